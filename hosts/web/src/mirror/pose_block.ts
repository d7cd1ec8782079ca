// The pose block: the poses of a change set as the app lays them out in its memory (see
// wasm/boundary.cpp), read in place. Two 32-bit unsigned integers (the entries, and how many
// objects the app reports moved), then per entry POSE_STRIDE numbers: the object's slot,
// generation and flags (unsigned integers), its local position (3), rotation (4) and scale (3)
// under its parent, in the app's frame.

/** Numbers an entry. */
export const POSE_STRIDE = 13;
/** Where an entry's numbers lie, from its start. */
export const POSE_SLOT = 0, POSE_GEN = 1, POSE_FLAGS = 2, POSE_POSITION = 3, POSE_ROTATION = 6, POSE_SCALE = 10;
/** The flag of an object whose subtree moves as one with it (a tape's ruler marks). */
export const FLAG_RIGID = 1;
const HEAD = 2;

export interface PoseBlock {
  /** Entries in the block. */
  count: number;
  /** How many objects the app reports moved (the others' entries come with their descriptions). */
  moved: number;
  /** The entries' numbers from the first entry on, as floats (poses) and as whole numbers (ids). */
  floats: Float32Array;
  ids: Uint32Array;
}

/** The block at byte `at` of `buffer`. */
export function readPoseBlock(buffer: ArrayBufferLike, at: number): PoseBlock {
  const head = new Uint32Array(buffer, at, HEAD);
  const count = head[0], n = count * POSE_STRIDE, from = at + HEAD * 4;
  return { count, moved: head[1], floats: new Float32Array(buffer, from, n), ids: new Uint32Array(buffer, from, n) };
}

/** One entry as numbers: the id, the flags and the local pose (for blocks made in JavaScript). */
export interface PoseEntry {
  id: [number, number];
  flags?: number;
  position: [number, number, number];
  rotation: [number, number, number, number];
  scale: [number, number, number];
}

/** A block holding `entries`, laid out as the app lays one out (for fixtures and tests). */
export function poseBlock(entries: PoseEntry[], moved = 0): PoseBlock {
  const buffer = new ArrayBuffer((HEAD + entries.length * POSE_STRIDE) * 4);
  new Uint32Array(buffer, 0, HEAD).set([entries.length, moved]);
  const block = readPoseBlock(buffer, 0);
  entries.forEach((e, i) => {
    const at = i * POSE_STRIDE;
    block.ids.set([e.id[0], e.id[1], e.flags ?? 0], at);
    block.floats.set([...e.position, ...e.rotation, ...e.scale], at + POSE_POSITION);
  });
  return block;
}
