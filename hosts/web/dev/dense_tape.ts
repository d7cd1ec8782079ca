// A fixed tape with a ruler mark every centimetre, built from a fixture's tape (the app marks
// whole spacings; a 1 cm spacing gives a 10 m tape 1000 marks): the draw-call and apply-cost
// checks need that many. Every mark copies the tape's first mark (its cube, label pivot and
// front/back label pair); every tenth mark's labels get text.

import type { Description, Moved, ObjectId, Quat, Vec3 } from '../src/mirror/types.js';

const TAPE = 'Tools/OneDimension/Tape';

export interface DenseTape {
  objects: Description[];
  /** The tape's whole subtree (for moving it). */
  tapeObjects: Description[];
  start: Vec3;
  end: Vec3;
}

function sub(a: Vec3, b: Vec3): Vec3 {
  return [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
}

/** Adds marks so that the first tape of `objects` has `marks` of them in all. */
export function densifyTape(objects: Description[], marks: number): DenseTape {
  const byPath = new Map(objects.map((o) => [o.path, o]));
  const first = byPath.get(`${TAPE}/Sections/Section`);
  const last = byPath.get(`${TAPE}/Sections/Section[1]`);
  const pivot = byPath.get(`${TAPE}/Sections/Section/CanvasPivot`);
  const front = byPath.get(`${TAPE}/Sections/Section/CanvasPivot/FrontLabel`);
  const back = byPath.get(`${TAPE}/Sections/Section/CanvasPivot/BackLabel`);
  const sections = byPath.get(`${TAPE}/Sections`);
  if (!first || !last || !pivot || !front || !back || !sections) throw new Error('fixture has no fixed tape');
  const start = first.position, end = last.position;
  const existing = objects.filter((o) => o.path.startsWith(`${TAPE}/Sections/Section`) && o.renderer).length;
  let slot = Math.max(...objects.map((o) => o.id[0])) + 1;
  const added: Description[] = [];
  const d = sub(end, start);
  const length = Math.hypot(d[0], d[1], d[2]);
  const count = Math.max(0, marks - existing);
  for (let k = 1; k <= count; k++) {
    const f = k / (count + 1);
    const at: Vec3 = [start[0] + d[0] * f, start[1] + d[1] * f, start[2] + d[2] * f];
    const shift = sub(at, start);
    const move = (o: Description, id: ObjectId, parent: ObjectId, path: string): Description => ({
      ...structuredClone(o),
      id,
      parent,
      path,
      position: [o.position[0] + shift[0], o.position[1] + shift[1], o.position[2] + shift[2]],
    });
    const name = `${TAPE}/Sections/Section[m${k}]`;
    const mark = move(first, [slot++, 1], sections.id, name);
    const p = move(pivot, [slot++, 1], mark.id, `${name}/CanvasPivot`);
    const text = k % 10 === 0 ? `${Math.round(f * length * 100)}cm` : '';
    const fl = move(front, [slot++, 1], p.id, `${name}/CanvasPivot/FrontLabel`);
    const bl = move(back, [slot++, 1], p.id, `${name}/CanvasPivot/BackLabel`);
    fl.label = { ...fl.label!, text, fontSize: 0.02 };
    bl.label = { ...bl.label!, text, fontSize: 0.02 };
    added.push(mark, p, fl, bl);
  }
  const all = [...objects, ...added];
  return { objects: all, tapeObjects: all.filter((o) => o.path === TAPE || o.path.startsWith(`${TAPE}/`)), start, end };
}

function qmul(a: Quat, b: Quat): Quat {
  return [
    a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
    a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
    a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
    a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
  ];
}

/** The tape swung by `angle` radians about the vertical through its start: every object of it
 *  moved, as while the tape is stretched sideways. */
export function swing(tape: DenseTape, angle: number): Moved[] {
  const c = Math.cos(angle), s = Math.sin(angle);
  const r: Quat = [0, Math.sin(angle / 2), 0, Math.cos(angle / 2)];
  const [sx, , sz] = tape.start;
  return tape.tapeObjects.map((o) => {
    const x = o.position[0] - sx, z = o.position[2] - sz;
    // A turn about +y in the app's frame takes +z towards +x.
    return {
      id: o.id,
      position: [sx + c * x + s * z, o.position[1], sz - s * x + c * z],
      rotation: qmul(r, o.rotation),
      scale: o.scale,
    };
  });
}
