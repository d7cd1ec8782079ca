// From the app's left-handed frame (y up, +z forward) to three.js's right-handed one (-z
// forward): a mirror in z. A point (x, y, z) becomes (x, y, -z); a rotation (x, y, z, w) becomes
// (-x, -y, z, w), the same turn seen in the mirror; a matrix M becomes Z·M·Z. Everything the
// mirror builds is converted here once, so the scene graph holds ordinary right-handed
// transforms and nothing is drawn through a negative scale.
//
// Poses arrive local to their parent (the pose block), so a world matrix is the parent's matrix
// times the local one, as three.js composes its own, whatever the scales and turns down the tree.

import { Matrix4, Quaternion, Vector3 } from 'three';
import type { Quat, Vec3 } from './types.js';

export function positionToThree(p: Vec3, out: Vector3): Vector3 {
  return out.set(p[0], p[1], -p[2]);
}

export function rotationToThree(q: Quat, out: Quaternion): Quaternion {
  return out.set(-q[0], -q[1], q[2], q[3]);
}

/** The matrix of a pose laid out as 10 numbers from `at` (position, rotation, scale, in the
 *  app's frame), written into `out` in the three.js frame. */
export function poseMatrixAt(f: ArrayLike<number>, at: number, out: Matrix4): Matrix4 {
  // Matrix4.compose of (x, y, -z), (-qx, -qy, qz, qw) and the scale, element by element.
  const x = -f[at + 3], y = -f[at + 4], z = f[at + 5], w = f[at + 6];
  const sx = f[at + 7], sy = f[at + 8], sz = f[at + 9];
  const x2 = x + x, y2 = y + y, z2 = z + z;
  const xx = x * x2, xy = x * y2, xz = x * z2, yy = y * y2, yz = y * z2, zz = z * z2;
  const wx = w * x2, wy = w * y2, wz = w * z2;
  const e = out.elements;
  e[0] = (1 - (yy + zz)) * sx; e[1] = (xy + wz) * sx; e[2] = (xz - wy) * sx; e[3] = 0;
  e[4] = (xy - wz) * sy; e[5] = (1 - (xx + zz)) * sy; e[6] = (yz + wx) * sy; e[7] = 0;
  e[8] = (xz + wy) * sz; e[9] = (yz - wx) * sz; e[10] = (1 - (xx + yy)) * sz; e[11] = 0;
  e[12] = f[at]; e[13] = f[at + 1]; e[14] = -f[at + 2]; e[15] = 1;
  return out;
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
