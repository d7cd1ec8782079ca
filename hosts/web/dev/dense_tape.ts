// A fixed tape with a ruler mark every centimetre, built from a fixture's tape (the app marks
// whole spacings; a 1 cm spacing gives a 10 m tape 1000 marks): the draw-call and apply-cost
// checks need that many. Every mark copies the tape's first mark (its cube, label pivot and
// front/back label pair) at its place along the marks' line; every tenth mark's labels get text.
// The marks' line is rigid, as the app makes it, so a swing of the tape moves that one object.

import { FLAG_RIGID, poseBlock, type PoseBlock, type PoseEntry } from '../src/mirror/pose_block.js';
import type { Description, ObjectId, Quat, Vec3 } from '../src/mirror/types.js';

const TAPE = 'Tools/OneDimension/Tape';

export interface DenseTape {
  objects: Description[];
  poses: PoseEntry[];
  /** The marks' line and its local pose. */
  line: PoseEntry;
}

const key = (id: ObjectId) => `${id[0]}:${id[1]}`;
const lerp = (a: Vec3, b: Vec3, f: number): Vec3 => [a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f];

/** Adds marks so that the first tape of `objects` has `marks` of them in all. */
export function densifyTape(objects: Description[], poses: PoseEntry[], marks: number): DenseTape {
  const byPath = new Map(objects.map((o) => [o.path, o]));
  const poseOf = new Map(poses.map((p) => [key(p.id), p]));
  const at = (path: string) => {
    const d = byPath.get(path), p = d && poseOf.get(key(d.id));
    if (!d || !p) throw new Error(`fixture has no ${path} with a pose`);
    return { d, p };
  };
  const first = at(`${TAPE}/Sections/Section`), last = at(`${TAPE}/Sections/Section[1]`);
  const pivot = at(`${TAPE}/Sections/Section/CanvasPivot`);
  const front = at(`${TAPE}/Sections/Section/CanvasPivot/FrontLabel`);
  const back = at(`${TAPE}/Sections/Section/CanvasPivot/BackLabel`);
  const sections = at(`${TAPE}/Sections`);
  const line: PoseEntry = { ...sections.p, flags: FLAG_RIGID };
  const existing = objects.filter((o) => o.path.startsWith(`${TAPE}/Sections/Section`) && o.renderer).length;
  let slot = Math.max(...objects.map((o) => o.id[0])) + 1;
  const added: Description[] = [], addedPoses: PoseEntry[] = [];
  const count = Math.max(0, marks - existing);
  for (let k = 1; k <= count; k++) {
    const f = k / (count + 1);
    const shift = lerp(first.d.position, last.d.position, f).map((x, i) => x - first.d.position[i]) as Vec3;
    const copy = (o: { d: Description; p: PoseEntry }, id: ObjectId, parent: ObjectId, path: string, local?: Vec3): Description => {
      addedPoses.push({ ...o.p, id, position: local ?? o.p.position });
      return { ...structuredClone(o.d), id, parent, path, position: o.d.position.map((x, i) => x + shift[i]) as Vec3 };
    };
    const name = `${TAPE}/Sections/Section[m${k}]`;
    const mark = copy(first, [slot++, 1], sections.d.id, name, lerp(first.p.position, last.p.position, f));
    const p = copy(pivot, [slot++, 1], mark.id, `${name}/CanvasPivot`);
    const text = k % 10 === 0 ? `${Math.round(f * 1000)}cm` : '';
    const fl = copy(front, [slot++, 1], p.id, `${name}/CanvasPivot/FrontLabel`);
    const bl = copy(back, [slot++, 1], p.id, `${name}/CanvasPivot/BackLabel`);
    fl.label = { ...fl.label!, text, fontSize: 0.02 };
    bl.label = { ...bl.label!, text, fontSize: 0.02 };
    added.push(mark, p, fl, bl);
  }
  return {
    objects: [...objects, ...added],
    poses: [...poses.map((p) => (key(p.id) === key(line.id) ? line : p)), ...addedPoses],
    line,
  };
}

function qmul(a: Quat, b: Quat): Quat {
  return [
    a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
    a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
    a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
    a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
  ];
}

/** The tape's marks swung by `angle` radians about the vertical through their start, as while
 *  the tape is stretched sideways: one pose, the line's. */
export function swing(tape: DenseTape, angle: number): PoseBlock {
  const r: Quat = [0, Math.sin(angle / 2), 0, Math.cos(angle / 2)];
  return poseBlock([{ ...tape.line, rotation: qmul(r, tape.line.rotation) }], 1);
}
