// A thin dark rim along the free edges of a see-through fill (an area, an angle's sector), so
// that the fill's shape shows on a camera view of its own colour.
//
// The rim is a ribbon of quads in the fill's plane, one a free edge (an edge of one triangle
// only), centred on the edge, drawn over the fill (polygon offset) as a child of the fill's mesh.

import { BufferAttribute, BufferGeometry, DoubleSide, Mesh, MeshBasicMaterial, Vector3, type Object3D } from 'three';

/** The rim's width (metres) and opacity. */
export const RIM_WIDTH = 0.003;
const RIM_OPACITY = 0.6;

const a = new Vector3(), b = new Vector3(), c = new Vector3(), n = new Vector3(), o = new Vector3();

/** The ribbon along the free edges of an indexed triangle list. */
export function rimGeometry(positions: ArrayLike<number>, indices: ArrayLike<number>, width = RIM_WIDTH): BufferGeometry {
  const count = new Map<string, number>();
  const key = (i: number, j: number) => (i < j ? `${i} ${j}` : `${j} ${i}`);
  for (let t = 0; t + 2 < indices.length; t += 3)
    for (let k = 0; k < 3; k++) {
      const id = key(indices[t + k], indices[t + ((k + 1) % 3)]);
      count.set(id, (count.get(id) ?? 0) + 1);
    }
  const out: number[] = [];
  const tri: number[] = [];
  for (let t = 0; t + 2 < indices.length; t += 3) {
    const i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    a.fromArray(positions as number[], i0 * 3);
    b.fromArray(positions as number[], i1 * 3);
    c.fromArray(positions as number[], i2 * 3);
    n.subVectors(b, a).cross(c.sub(a));
    if (n.lengthSq() < 1e-18) continue;
    n.normalize();
    for (let k = 0; k < 3; k++) {
      const p = indices[t + k], q = indices[t + ((k + 1) % 3)];
      if (count.get(key(p, q)) !== 1) continue;
      a.fromArray(positions as number[], p * 3);
      b.fromArray(positions as number[], q * 3);
      o.subVectors(b, a).cross(n);
      if (o.lengthSq() < 1e-18) continue;
      o.normalize().multiplyScalar(width / 2);
      const at = out.length / 3;
      out.push(a.x - o.x, a.y - o.y, a.z - o.z, b.x - o.x, b.y - o.y, b.z - o.z);
      out.push(b.x + o.x, b.y + o.y, b.z + o.z, a.x + o.x, a.y + o.y, a.z + o.z);
      tri.push(at, at + 1, at + 2, at, at + 2, at + 3);
    }
  }
  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(new Float32Array(out), 3));
  g.setIndex(tri);
  return g;
}

/** The rim of a fill mesh: made once, its shape set anew with the fill's. */
export class FillRim {
  readonly mesh = new Mesh(
    new BufferGeometry(),
    new MeshBasicMaterial({
      color: 0x000000,
      transparent: true,
      opacity: RIM_OPACITY,
      depthWrite: false,
      side: DoubleSide,
      polygonOffset: true,
      polygonOffsetFactor: -1,
      polygonOffsetUnits: -4,
    }),
  );

  constructor(parent: Object3D) {
    this.mesh.name = 'mirror-fill-rim';
    this.mesh.matrixAutoUpdate = false;
    parent.add(this.mesh);
  }

  /** The fill's shape changed (its geometry's positions and index). */
  shape(fill: BufferGeometry): void {
    this.mesh.geometry.dispose();
    const pos = fill.getAttribute('position'), index = fill.getIndex();
    this.mesh.geometry = pos && index ? rimGeometry(pos.array, index.array) : new BufferGeometry();
  }

  /** Shown with the fill, drawn after it; `alpha` is the fill's. */
  show(visible: boolean, renderOrder: number, alpha: number): void {
    this.mesh.visible = visible;
    this.mesh.renderOrder = renderOrder;
    this.mesh.material.opacity = RIM_OPACITY * Math.min(1, alpha * 2.5);
  }

  dispose(): void {
    this.mesh.removeFromParent();
    this.mesh.geometry.dispose();
    this.mesh.material.dispose();
  }
}
