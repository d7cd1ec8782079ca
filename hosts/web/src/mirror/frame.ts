// From the app's left-handed frame (y up, +z forward) to three.js's right-handed one (-z
// forward): a mirror in z. A point (x, y, z) becomes (x, y, -z); a rotation (x, y, z, w) becomes
// (-x, -y, z, w), the same turn seen in the mirror; a matrix M becomes Z·M·Z. Everything the
// mirror builds is converted here once, so the scene graph holds ordinary right-handed
// transforms and nothing is drawn through a negative scale.
//
// The app's world scale is the per-axis product of the scales down the hierarchy, which is the
// true one only while no rotated child sits under a non-uniformly scaled parent. The tape's
// cylinder is such a child (its parent is stretched along z, the cylinder turned to lie on
// that axis), so a world matrix is rebuilt from the parent's whole matrix and the child's local
// pose wherever the shortcut would be wrong.

import { Matrix4, Quaternion, Vector3 } from 'three';
import type { Quat, Vec3 } from './types.js';

export function positionToThree(p: Vec3, out: Vector3): Vector3 {
  return out.set(p[0], p[1], -p[2]);
}

export function rotationToThree(q: Quat, out: Quaternion): Quaternion {
  return out.set(-q[0], -q[1], q[2], q[3]);
}

export function scaleToThree(s: Vec3, out: Vector3): Vector3 {
  return out.set(s[0], s[1], s[2]);
}

/** A pose laid out as 10 numbers from `at` (position, rotation, scale, in the app's frame). */
export function poseToThreeAt(f: ArrayLike<number>, at: number, out: { position: Vector3; quaternion: Quaternion; scale: Vector3 }): void {
  out.position.set(f[at], f[at + 1], -f[at + 2]);
  out.quaternion.set(-f[at + 3], -f[at + 4], f[at + 5], f[at + 6]);
  out.scale.set(f[at + 7], f[at + 8], f[at + 9]);
}

/** A pose in the three.js frame, as the description gives it (the app's shortcut scale). */
export interface Pose {
  position: Vector3;
  quaternion: Quaternion;
  scale: Vector3;
}

export function isUniform(s: Vector3): boolean {
  const m = Math.max(Math.abs(s.x), Math.abs(s.y), Math.abs(s.z));
  const tol = 1e-6 * m;
  return Math.abs(s.x - s.y) <= tol && Math.abs(s.y - s.z) <= tol;
}

const tmpPos = new Vector3();
const tmpScale = new Vector3();
const tmpQuat = new Quaternion();
const tmpInv = new Quaternion();
const tmpLocal = new Matrix4();

function safeDiv(a: number, b: number): number {
  return b !== 0 ? a / b : 0;
}

/**
 * The world matrix of `child` (three.js frame). With no parent, or a parent whose matrix is its
 * own pose and whose scale is uniform, that is the child's pose as given; otherwise the child's
 * local pose is recovered the way the app derived the world one (the inverse of
 * p = P + Q·(S∘l), q = Q·r, s = S∘ls) and put under the parent's whole matrix.
 * Returns whether the result is the child's own pose (so its children may take the shortcut).
 */
export function worldMatrix(
  child: Pose,
  parent: { pose: Pose; world: Matrix4; exact: boolean } | null,
  out: Matrix4,
): boolean {
  if (!parent || (parent.exact && isUniform(parent.pose.scale))) {
    out.compose(child.position, child.quaternion, child.scale);
    return true;
  }
  const P = parent.pose;
  tmpInv.copy(P.quaternion).invert();
  tmpPos.copy(child.position).sub(P.position).applyQuaternion(tmpInv);
  tmpPos.set(safeDiv(tmpPos.x, P.scale.x), safeDiv(tmpPos.y, P.scale.y), safeDiv(tmpPos.z, P.scale.z));
  tmpQuat.copy(tmpInv).multiply(child.quaternion);
  tmpScale.set(
    safeDiv(child.scale.x, P.scale.x),
    safeDiv(child.scale.y, P.scale.y),
    safeDiv(child.scale.z, P.scale.z),
  );
  tmpLocal.compose(tmpPos, tmpQuat, tmpScale);
  out.multiplyMatrices(parent.world, tmpLocal);
  return false;
}

/** Mesh data in the three.js frame: z mirrored, and each triangle's winding reversed so that
 *  the side the app calls front stays the front. */
export function meshToThree(
  vertices: Vec3[],
  triangles: number[],
  normals: Vec3[],
): { positions: Float32Array; normals: Float32Array | null; indices: Uint32Array } {
  const positions = new Float32Array(vertices.length * 3);
  for (let i = 0; i < vertices.length; i++) {
    const v = vertices[i];
    positions[i * 3] = v[0];
    positions[i * 3 + 1] = v[1];
    positions[i * 3 + 2] = -v[2];
  }
  let outNormals: Float32Array | null = null;
  if (normals.length === vertices.length) {
    outNormals = new Float32Array(normals.length * 3);
    for (let i = 0; i < normals.length; i++) {
      const n = normals[i];
      outNormals[i * 3] = n[0];
      outNormals[i * 3 + 1] = n[1];
      outNormals[i * 3 + 2] = -n[2];
    }
  }
  const count = triangles.length - (triangles.length % 3);
  const indices = new Uint32Array(count);
  let k = 0;
  for (let t = 0; t < count; t += 3) {
    const a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    // A triangle naming a vertex that does not exist is dropped rather than drawn to the origin.
    if (!(a < vertices.length && b < vertices.length && c < vertices.length && a >= 0 && b >= 0 && c >= 0))
      continue;
    indices[k++] = a;
    indices[k++] = c;
    indices[k++] = b;
  }
  return { positions, normals: outNormals, indices: k === count ? indices : indices.slice(0, k) };
}
