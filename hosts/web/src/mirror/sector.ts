// The radially filled image: a sector of the ellipse inscribed in the image's rectangle, in its
// object's x–y plane. Seen from the side the app reads it from (x right, y up), the sector starts
// `origin` degrees clockwise from the top and sweeps `fill` of a full turn, clockwise or not.
// The z mirror leaves x and y alone, so the same x–y coordinates serve in three.js; the reading
// side is three.js's local +z there, and the triangles wind counter-clockwise seen from it.

import { BufferAttribute, BufferGeometry } from 'three';

/** Segments for a full turn; a sector gets its share (at least one). */
const SEGMENTS_PER_TURN = 96;

/** The outline points (x, y pairs) of the sector's arc, in sweep order. */
export function sectorArc(
  fill: number,
  originDeg: number,
  clockwise: boolean,
  width: number,
  height: number,
): Float32Array {
  const f = Math.min(Math.max(Number.isFinite(fill) ? fill : 0, 0), 1);
  const segments = Math.max(1, Math.ceil(f * SEGMENTS_PER_TURN));
  const start = (originDeg * Math.PI) / 180;
  const sweep = f * 2 * Math.PI * (clockwise ? 1 : -1);
  const rx = width / 2, ry = height / 2;
  const out = new Float32Array((segments + 1) * 2);
  for (let i = 0; i <= segments; i++) {
    // An angle measured clockwise from +y: (sin, cos).
    const a = start + (sweep * i) / segments;
    out[i * 2] = rx * Math.sin(a);
    out[i * 2 + 1] = ry * Math.cos(a);
  }
  return out;
}

/** A triangle fan from the centre over the arc; nothing for an empty fill. */
export function sectorGeometry(
  fill: number,
  originDeg: number,
  clockwise: boolean,
  width: number,
  height: number,
): BufferGeometry {
  const geometry = new BufferGeometry();
  if (!(fill > 0) || !(width > 0) || !(height > 0)) return geometry;
  const arc = sectorArc(fill, originDeg, clockwise, width, height);
  const n = arc.length / 2;
  const positions = new Float32Array((n + 1) * 3);
  for (let i = 0; i < n; i++) {
    positions[(i + 1) * 3] = arc[i * 2];
    positions[(i + 1) * 3 + 1] = arc[i * 2 + 1];
  }
  const indices: number[] = [];
  for (let i = 1; i < n; i++) {
    // A clockwise sweep seen from +z runs against the counter-clockwise front winding.
    if (clockwise) indices.push(0, i + 1, i);
    else indices.push(0, i, i + 1);
  }
  geometry.setAttribute('position', new BufferAttribute(positions, 3));
  geometry.setIndex(indices);
  geometry.computeBoundingSphere();
  return geometry;
}

/** A plain rectangle (a colour swatch): the image's whole rectangle, facing +z. */
export function rectGeometry(width: number, height: number): BufferGeometry {
  const geometry = new BufferGeometry();
  if (!(width > 0) || !(height > 0)) return geometry;
  const x = width / 2, y = height / 2;
  geometry.setAttribute(
    'position',
    new BufferAttribute(new Float32Array([-x, -y, 0, x, -y, 0, x, y, 0, -x, y, 0]), 3),
  );
  geometry.setIndex([0, 1, 2, 0, 2, 3]);
  geometry.computeBoundingSphere();
  return geometry;
}
