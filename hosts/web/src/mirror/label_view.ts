// Room labels as the one who looks at them sees them. The app gives each label its orientation
// (the dumps show it, and it stays so); the renderer draws a label turned toward the eye about
// its anchor when that orientation would show it more than 60° off the line of sight, upright
// (its x axis level), and keeps its text between a least and a most angular size. Labels in the
// world's own space (lengths, totals, areas, angles) that would overlap on screen are drawn one
// above the other: the smaller text stays where it is, the larger is lifted.
//
// Text below ROOM_TEXT (a caption on a hand-held card) is left as the app places it.
//
// The work is done only when something moved: a label's own anchor (that label), or the eye as
// seen from a space (the eye moved, or the rigid space the label stands in did) by more than
// EYE_STEP since that space's labels were last placed (then every label of the space). A turn
// or a size a few millimetres stale is not seen; a rigid space's labels ride on with it between
// placements. A label whose drawn matrix came out the same is not handed to its batch again.

import { Matrix4, Vector3 } from 'three';
import type { Space } from './space.js';

/** Cosine of the most a label may be seen off its own front before it is turned (60°). */
export const MOST_OFF_SIGHT_COS = 0.5;
/** The least and the most font size over distance (radians) a room label is drawn at. */
export const LEAST_ANGULAR_SIZE = 0.04;
export const MOST_ANGULAR_SIZE = 0.12;
/** Text at least this big (metres) is a room label; smaller text is a caption held at hand. */
export const ROOM_TEXT = 0.02;
/** How far the eye moves (metres, as seen from a space) before the space's labels are placed
 *  again. */
export const EYE_STEP = 0.01;
/** Lifts tried per label to clear the others, the angular gap kept between them, and the
 *  margin round a text's glyphs that its outline takes (a share of the font size). */
const MOST_LIFTS = 8;
const GAP = 0.008;
const OUTLINE_MARGIN = 0.14;

/** How far a drawn label's axes may be from where it would be drawn now (a share of its size)
 *  before it is written again. */
const DRAWN_TOLERANCE = 0.1;

const UP = new Vector3(0, 1, 0);

/** What the view places: a label's matrix in its space before any turn, and its text. */
export interface ViewedLabel {
  /** The matrix the app's pose gives the text in its space. */
  readonly base: Matrix4;
  /** The matrix drawn (written by the view). */
  readonly drawn: Matrix4;
  readonly space: Space;
  /** The text's font size in its own units (metres before scale). */
  readonly fontSize: number;
  /** The laid-out text's visible bounds (minX, minY, maxX, maxY), once known. */
  bounds(): readonly number[] | null;
  /** The drawn matrix changed. */
  redrawn(): void;
  /** Set by the view: how far it is lifted to clear others, and whether its front is seen. */
  lift: number;
  facing: boolean;
}

interface Rect {
  az: number;
  half: number;
  lo: number;
  hi: number;
}

const tmpW = new Matrix4(), tmpOut = new Matrix4();
const p = new Vector3(), d = new Vector3(), x = new Vector3(), y = new Vector3(), c = new Vector3();

/** Where a label is drawn for an eye at `eye`: writes `out` (in its space) from its base and
 *  the space's world matrix `S` (with its inverse), lifted by `lift` metres; returns whether
 *  its front is toward the eye. */
export function viewMatrix(
  base: Matrix4, S: Matrix4, Sinv: Matrix4, eye: Vector3, fontSize: number, lift: number, out: Matrix4,
): boolean {
  const W = tmpW.multiplyMatrices(S, base), e = W.elements;
  p.set(e[12], e[13], e[14]);
  const sx = Math.hypot(e[0], e[1], e[2]), sy = Math.hypot(e[4], e[5], e[6]), sz = Math.hypot(e[8], e[9], e[10]);
  d.subVectors(eye, p);
  const dist = d.length();
  if (!(dist > 1e-6) || !(sz > 0) || fontSize * sy < ROOM_TEXT) {
    out.copy(base);
    return true;
  }
  d.divideScalar(dist);
  const cos = (e[8] * d.x + e[9] * d.y + e[10] * d.z) / sz;
  // Seen from behind: its partner (the back label of the pair) reads from here.
  if (cos < 0) {
    out.copy(base);
    return false;
  }
  // Its size as seen: the font over the distance, foreshortened unless it is turned.
  const angular = ((fontSize * sy) / dist) * (cos >= MOST_OFF_SIGHT_COS ? cos : 1);
  const s = angular < LEAST_ANGULAR_SIZE ? LEAST_ANGULAR_SIZE / angular : angular > MOST_ANGULAR_SIZE ? MOST_ANGULAR_SIZE / angular : 1;
  if (cos >= MOST_OFF_SIGHT_COS && s === 1 && lift === 0) {
    out.copy(base);
    return true;
  }
  const o = out.elements;
  if (cos >= MOST_OFF_SIGHT_COS) {
    for (let i = 0; i < 11; i++) o[i] = e[i] * (i % 4 === 3 ? 1 : s);
    o[3] = 0; o[7] = 0; o[11] = 0;
  } else {
    // Facing the eye, upright: x level, y the rest of up.
    x.crossVectors(UP, d);
    if (x.lengthSq() < 1e-6) x.set(e[0], 0, e[2]);
    if (x.lengthSq() < 1e-12) x.set(1, 0, 0);
    x.normalize();
    y.crossVectors(d, x);
    o[0] = x.x * sx * s; o[1] = x.y * sx * s; o[2] = x.z * sx * s; o[3] = 0;
    o[4] = y.x * sy * s; o[5] = y.y * sy * s; o[6] = y.z * sy * s; o[7] = 0;
    o[8] = d.x * sz * s; o[9] = d.y * sz * s; o[10] = d.z * sz * s; o[11] = 0;
  }
  o[12] = p.x; o[13] = p.y + lift; o[14] = p.z; o[15] = 1;
  out.premultiply(Sinv);
  return true;
}

export class LabelView {
  private readonly labels = new Map<Space, Set<ViewedLabel>>();
  private readonly dirty = new Set<ViewedLabel>();
  private readonly movedSpaces = new Set<Space>();
  private readonly eye = new Vector3();
  private readonly lastEye = new Vector3();
  private hasEye = false;
  /** Per space, the eye in its own frame when its labels were last placed. */
  private readonly eyeSeen = new Map<Space, Vector3>();
  private readonly worlds = new Map<Space, { S: Matrix4; Sinv: Matrix4 }>();

  constructor(private readonly world: Space) {}

  /** A label's base changed, or it came to be drawn in the room. */
  placed(label: ViewedLabel): void {
    let set = this.labels.get(label.space);
    if (!set) this.labels.set(label.space, (set = new Set()));
    set.add(label);
    this.dirty.add(label);
  }

  /** A label is no longer drawn (or moved to another space; `placed` follows). */
  forget(label: ViewedLabel, space: Space): void {
    const set = this.labels.get(space);
    set?.delete(label);
    if (set && set.size === 0) {
      this.labels.delete(space);
      this.eyeSeen.delete(space);
    }
    this.dirty.delete(label);
  }

  /** A rigid space took a new pose: what stands in it (and in spaces within it) moved. */
  spaceMoved(space: Space): void {
    this.movedSpaces.add(space);
  }

  /** Places what moved for the eye at `eye` (three.js frame); without one, the last eye. */
  update(eye?: Vector3): void {
    let eyeMoved = false;
    if (eye) {
      eyeMoved = !this.hasEye || !eye.equals(this.lastEye);
      this.lastEye.copy(eye);
      this.eye.copy(eye);
      this.hasEye = true;
    }
    if (!eyeMoved && this.dirty.size === 0 && this.movedSpaces.size === 0) return;
    this.worlds.clear();
    let worldTouched = false;
    for (const [space, set] of this.labels) {
      const whole = this.hasEye && (eyeMoved || this.withinMoved(space)) && this.seenAnew(space);
      if (!whole && !this.anyDirty(set)) continue;
      for (const label of set) {
        if (!whole && !this.dirty.has(label)) continue;
        this.draw(label);
        if (space === this.world) worldTouched = true;
      }
    }
    this.dirty.clear();
    this.movedSpaces.clear();
    if (worldTouched) this.declutter();
  }

  /** Whether the eye, seen from the space, moved past its step since the space's labels were
   *  placed (and if so, takes note of where it is now). */
  private seenAnew(space: Space): boolean {
    const local = p.copy(this.eye).applyMatrix4(this.frameOf(space).Sinv);
    const seen = this.eyeSeen.get(space);
    if (seen && seen.distanceToSquared(local) <= EYE_STEP * EYE_STEP) return false;
    if (seen) seen.copy(local);
    else this.eyeSeen.set(space, local.clone());
    return true;
  }

  /** The space's world matrix and its inverse, once a pass. */
  private frameOf(space: Space): { S: Matrix4; Sinv: Matrix4 } {
    let f = this.worlds.get(space);
    if (!f) {
      space.group.updateWorldMatrix(true, false);
      const S = space.group.matrixWorld.clone();
      f = { S, Sinv: S.clone().invert() };
      this.worlds.set(space, f);
    }
    return f;
  }

  private draw(label: ViewedLabel): void {
    const { S, Sinv } = this.frameOf(label.space);
    const eye = this.hasEye ? this.eye : null;
    if (eye) label.facing = viewMatrix(label.base, S, Sinv, eye, label.fontSize, label.lift, tmpOut);
    else tmpOut.copy(label.base);
    if (!tmpOut.equals(label.drawn) && !nearlyAs(tmpOut, label.drawn)) {
      label.drawn.copy(tmpOut);
      label.redrawn();
    }
  }

  /** Lifts the world's labels that would overlap another on screen, larger text first lifted. */
  private declutter(): void {
    const set = this.labels.get(this.world);
    if (!set || !this.hasEye) return;
    const { S } = this.frameOf(this.world);
    const items = [...set].filter((l) => l.facing && l.bounds() && l.fontSize >= ROOM_TEXT);
    items.sort((a, b) => a.fontSize - b.fontSize);
    const kept: Rect[] = [];
    for (const label of items) {
      let lift = 0;
      let rect = this.rectOf(label, S, lift);
      for (let i = 0; i < MOST_LIFTS && rect; i++) {
        const hit = kept.find((r) => overlaps(r, rect!));
        if (!hit) break;
        // Up by the angle it still overlaps, as metres at its distance.
        const dist = this.eye.distanceTo(p.setFromMatrixPosition(tmpW.multiplyMatrices(S, label.drawn)));
        lift += Math.max(hit.hi - rect.lo + GAP, GAP) * dist;
        rect = this.rectOf(label, S, lift);
      }
      if (rect) kept.push(rect);
      if (lift !== label.lift) {
        label.lift = lift;
        this.draw(label);
      }
    }
  }

  /** The label's on-screen box as angles from the eye (azimuth about up, elevation). */
  private rectOf(label: ViewedLabel, S: Matrix4, lift: number): Rect | null {
    const b = label.bounds();
    if (!b) return null;
    const { Sinv } = this.frameOf(label.space);
    viewMatrix(label.base, S, Sinv, this.eye, label.fontSize, lift, tmpOut);
    const W = tmpW.multiplyMatrices(S, tmpOut);
    c.setFromMatrixPosition(W).sub(this.eye);
    const az0 = Math.atan2(c.x, -c.z);
    const m = OUTLINE_MARGIN * label.fontSize;
    let half = 0, lo = Infinity, hi = -Infinity;
    for (const [bx, by] of [[b[0] - m, b[1] - m], [b[2] + m, b[1] - m], [b[0] - m, b[3] + m], [b[2] + m, b[3] + m]]) {
      c.set(bx, by, 0).applyMatrix4(W).sub(this.eye);
      half = Math.max(half, Math.abs(wrap(Math.atan2(c.x, -c.z) - az0)));
      const el = Math.atan2(c.y, Math.hypot(c.x, c.z));
      lo = Math.min(lo, el);
      hi = Math.max(hi, el);
    }
    return { az: az0, half, lo, hi };
  }

  private withinMoved(space: Space): boolean {
    if (this.movedSpaces.size === 0) return false;
    for (let s: Space | null = space; s; s = s.outer) if (this.movedSpaces.has(s)) return true;
    return false;
  }

  private anyDirty(set: Set<ViewedLabel>): boolean {
    if (this.dirty.size === 0) return false;
    for (const l of this.dirty) if (set.has(l)) return true;
    return false;
  }
}

/** Whether a label drawn with `b` shows much as with `a`: at the same anchor (to a tenth of a
 *  millimetre), turned and sized within DRAWN_TOLERANCE of its font's size (about 6° and 10%).
 *  A label so close is not written again: a stretched tape's marks are not rewritten each frame
 *  for a turn no one sees. */
function nearlyAs(a: Matrix4, b: Matrix4): boolean {
  const x = a.elements, y = b.elements;
  if (Math.abs(x[12] - y[12]) > 1e-4 || Math.abs(x[13] - y[13]) > 1e-4 || Math.abs(x[14] - y[14]) > 1e-4) return false;
  const tolerance = DRAWN_TOLERANCE * Math.hypot(y[4], y[5], y[6]);
  for (const i of [0, 1, 2, 4, 5, 6, 8, 9, 10]) if (Math.abs(x[i] - y[i]) > tolerance) return false;
  return true;
}

function wrap(a: number): number {
  return a > Math.PI ? a - 2 * Math.PI : a < -Math.PI ? a + 2 * Math.PI : a;
}

function overlaps(a: Rect, b: Rect): boolean {
  return Math.abs(wrap(a.az - b.az)) < a.half + b.half && a.lo < b.hi && b.lo < a.hi;
}
