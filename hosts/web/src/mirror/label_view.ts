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
// seen from a space (the eye moved, or the rigid space the label stands in did) noticeably since
// that space's labels were last placed (then every label of the space): by EYE_STEP, or by
// EYE_TURN of its distance to the nearest of the space's labels, whichever is more. A turn or a
// size a few degrees stale is not seen; a rigid space's labels ride on with it between
// placements. The labels of a rigid space (a tape's marks, on one line) share one facing: they
// are turned toward the eye as seen from the middle of them, all alike, and only a label that
// this would leave more than 60° off its own line of sight is turned for itself. A label whose
// drawn matrix came out the same is not handed to its batch again.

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
/** How far the eye moves (as a share of its distance to a space's nearest label) before the
 *  space's labels are placed again: about 6°, as much as a drawn label may be off before it is
 *  written again (DRAWN_TOLERANCE). */
export const EYE_TURN = 0.1;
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

/** A facing shared by the labels of a space: the unit direction toward the eye from the middle
 *  of them, and the upright axes of a label turned to it (all in the world). */
export interface Facing {
  readonly d: Vector3;
  readonly x: Vector3;
  readonly y: Vector3;
}

const tmpW = new Matrix4(), tmpOut = new Matrix4();
const p = new Vector3(), d = new Vector3(), x = new Vector3(), y = new Vector3(), c = new Vector3();

/** The upright axes `x`, `y` of a label whose front looks along the unit `d`; `hint` gives x
 *  where d is straight up or down. */
function uprightAxes(dir: Vector3, hintX: number, hintZ: number, outX: Vector3, outY: Vector3): void {
  outX.crossVectors(UP, dir);
  if (outX.lengthSq() < 1e-6) outX.set(hintX, 0, hintZ);
  if (outX.lengthSq() < 1e-12) outX.set(1, 0, 0);
  outX.normalize();
  outY.crossVectors(dir, outX);
}

/** Sets `out` to the facing toward `eye` from `from` (world); false when they coincide. */
export function facingFrom(from: Vector3, eye: Vector3, out: { d: Vector3; x: Vector3; y: Vector3 }): boolean {
  out.d.subVectors(eye, from);
  const l = out.d.length();
  if (!(l > 1e-6)) return false;
  out.d.divideScalar(l);
  uprightAxes(out.d, 1, 0, out.x, out.y);
  return true;
}

/** Where a label is drawn for an eye at `eye`: writes `out` (in its space) from its base and
 *  the space's world matrix `S` (with its inverse), lifted by `lift` metres; returns whether
 *  its front is toward the eye. With a shared `facing`, a label that must be turned is turned
 *  to it, unless that would leave it more than 60° off its own line of sight. */
export function viewMatrix(
  base: Matrix4, S: Matrix4, Sinv: Matrix4, eye: Vector3, fontSize: number, lift: number, out: Matrix4,
  facing: Facing | null = null,
): boolean {
  const W = tmpW.multiplyMatrices(S, base), e = W.elements;
  p.set(e[12], e[13], e[14]);
  const sx = length3(e[0], e[1], e[2]), sy = length3(e[4], e[5], e[6]), sz = length3(e[8], e[9], e[10]);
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
  // Turned when seen more than 60° off: to the space's facing where that is near enough the
  // line of sight, else to the line of sight itself.
  const turned = cos < MOST_OFF_SIGHT_COS;
  const shared = turned && facing !== null && facing.d.dot(d) >= MOST_OFF_SIGHT_COS;
  // Its size as seen: the font over the distance, foreshortened by how far its front is off the
  // line of sight.
  const angular = ((fontSize * sy) / dist) * (!turned ? cos : shared ? facing!.d.dot(d) : 1);
  const s = angular < LEAST_ANGULAR_SIZE ? LEAST_ANGULAR_SIZE / angular : angular > MOST_ANGULAR_SIZE ? MOST_ANGULAR_SIZE / angular : 1;
  if (!turned && s === 1 && lift === 0) {
    out.copy(base);
    return true;
  }
  const o = out.elements;
  if (!turned) {
    for (let i = 0; i < 11; i++) o[i] = e[i] * (i % 4 === 3 ? 1 : s);
    o[3] = 0; o[7] = 0; o[11] = 0;
  } else {
    // Facing the eye, upright: x level, y the rest of up.
    if (shared) {
      d.copy(facing!.d);
      x.copy(facing!.x);
      y.copy(facing!.y);
    } else {
      uprightAxes(d, e[0], e[2], x, y);
    }
    o[0] = x.x * sx * s; o[1] = x.y * sx * s; o[2] = x.z * sx * s; o[3] = 0;
    o[4] = y.x * sy * s; o[5] = y.y * sy * s; o[6] = y.z * sy * s; o[7] = 0;
    o[8] = d.x * sz * s; o[9] = d.y * sz * s; o[10] = d.z * sz * s; o[11] = 0;
  }
  o[12] = p.x; o[13] = p.y + lift; o[14] = p.z; o[15] = 1;
  out.premultiply(Sinv);
  return true;
}

/** What the view keeps of one space: its labels, its frame this pass, the eye as seen from it
 *  when they were last placed, where they stand, and (a rigid space's) their shared facing. */
class SpaceLabels {
  readonly labels = new Set<ViewedLabel>();
  readonly S = new Matrix4();
  readonly Sinv = new Matrix4();
  /** The pass its frame was read in, and the last pass that placed all of its labels. */
  framePass = -1;
  placedPass = -1;
  readonly eyeSeen = new Vector3();
  seen = false;
  /** The box round its labels' anchors (in the space), and its middle. */
  readonly lo = new Vector3();
  readonly hi = new Vector3();
  readonly middle = new Vector3();
  extentStale = true;
  readonly facing = { d: new Vector3(), x: new Vector3(), y: new Vector3() };
  hasFacing = false;

  constructor(readonly space: Space, readonly shares: boolean) {}

  /** The box round its labels' anchors, read again if a label came or went. */
  extent(): void {
    if (!this.extentStale) return;
    this.extentStale = false;
    const lo = this.lo.set(Infinity, Infinity, Infinity), hi = this.hi.set(-Infinity, -Infinity, -Infinity);
    for (const l of this.labels) {
      const e = l.base.elements;
      lo.set(Math.min(lo.x, e[12]), Math.min(lo.y, e[13]), Math.min(lo.z, e[14]));
      hi.set(Math.max(hi.x, e[12]), Math.max(hi.y, e[13]), Math.max(hi.z, e[14]));
    }
    if (this.labels.size === 0) {
      lo.set(0, 0, 0);
      hi.set(0, 0, 0);
    }
    this.middle.addVectors(lo, hi).multiplyScalar(0.5);
  }

  /** How far `at` (in the space) is from the nearest point of the box. */
  distanceTo(at: Vector3): number {
    const dx = Math.max(this.lo.x - at.x, 0, at.x - this.hi.x);
    const dy = Math.max(this.lo.y - at.y, 0, at.y - this.hi.y);
    const dz = Math.max(this.lo.z - at.z, 0, at.z - this.hi.z);
    return length3(dx, dy, dz);
  }
}

export class LabelView {
  private readonly spaces = new Map<Space, SpaceLabels>();
  private readonly dirty = new Set<ViewedLabel>();
  private readonly movedSpaces = new Set<Space>();
  private readonly eye = new Vector3();
  private readonly lastEye = new Vector3();
  private hasEye = false;
  private pass = 0;
  private worldTouched = false;

  constructor(private readonly world: Space) {}

  /** A label's base changed, or it came to be drawn in the room. */
  placed(label: ViewedLabel): void {
    let rec = this.spaces.get(label.space);
    if (!rec) this.spaces.set(label.space, (rec = new SpaceLabels(label.space, label.space !== this.world)));
    rec.labels.add(label);
    rec.extentStale = true;
    this.dirty.add(label);
  }

  /** A label is no longer drawn (or moved to another space; `placed` follows). */
  forget(label: ViewedLabel, space: Space): void {
    const rec = this.spaces.get(space);
    if (rec?.labels.delete(label)) {
      rec.extentStale = true;
      if (rec.labels.size === 0) this.spaces.delete(space);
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
    const pass = ++this.pass;
    this.worldTouched = false;
    if (this.hasEye && (eyeMoved || this.movedSpaces.size > 0)) {
      for (const rec of this.spaces.values()) {
        if (!eyeMoved && !this.withinMoved(rec.space)) continue;
        if (!this.seenAnew(rec)) continue;
        rec.placedPass = pass;
        this.face(rec);
        for (const label of rec.labels) this.draw(label, rec);
      }
    }
    for (const label of this.dirty) {
      const rec = this.spaces.get(label.space);
      if (rec && rec.placedPass !== pass) this.draw(label, rec);
    }
    this.dirty.clear();
    this.movedSpaces.clear();
    if (this.worldTouched) this.declutter();
  }

  /** Whether the eye, seen from the space, moved noticeably since the space's labels were
   *  placed (and if so, takes note of where it is now). */
  private seenAnew(rec: SpaceLabels): boolean {
    const local = p.copy(this.eye).applyMatrix4(this.frameOf(rec).Sinv);
    if (rec.seen) {
      rec.extent();
      const step = Math.max(EYE_STEP, EYE_TURN * rec.distanceTo(local));
      if (rec.eyeSeen.distanceToSquared(local) <= step * step) return false;
    }
    rec.eyeSeen.copy(local);
    rec.seen = true;
    return true;
  }

  /** A rigid space's facing: toward the eye from the middle of its labels. */
  private face(rec: SpaceLabels): void {
    if (!rec.shares || !this.hasEye) return;
    rec.extent();
    const { S } = this.frameOf(rec);
    rec.hasFacing = facingFrom(c.copy(rec.middle).applyMatrix4(S), this.eye, rec.facing);
  }

  /** The space's world matrix and its inverse, read once a pass. */
  private frameOf(rec: SpaceLabels): { S: Matrix4; Sinv: Matrix4 } {
    if (rec.framePass !== this.pass) {
      rec.space.group.updateWorldMatrix(true, false);
      rec.S.copy(rec.space.group.matrixWorld);
      rec.Sinv.copy(rec.S).invert();
      rec.framePass = this.pass;
    }
    return rec;
  }

  private draw(label: ViewedLabel, rec: SpaceLabels): void {
    const { S, Sinv } = this.frameOf(rec);
    if (this.hasEye) {
      if (rec.shares && !rec.hasFacing) this.face(rec);
      const facing = rec.shares && rec.hasFacing ? rec.facing : null;
      label.facing = viewMatrix(label.base, S, Sinv, this.eye, label.fontSize, label.lift, tmpOut, facing);
    } else {
      tmpOut.copy(label.base);
    }
    if (rec.space === this.world) this.worldTouched = true;
    if (!tmpOut.equals(label.drawn) && !nearlyAs(tmpOut, label.drawn)) {
      label.drawn.copy(tmpOut);
      label.redrawn();
    }
  }

  /** Lifts the world's labels that would overlap another on screen, larger text first lifted. */
  private declutter(): void {
    const rec = this.spaces.get(this.world);
    if (!rec || !this.hasEye) return;
    const { S } = this.frameOf(rec);
    const items = [...rec.labels].filter((l) => l.facing && l.bounds() && l.fontSize >= ROOM_TEXT);
    items.sort((a, b) => a.fontSize - b.fontSize);
    const kept: Rect[] = [];
    for (const label of items) {
      let lift = 0;
      let rect = this.rectOf(label, rec, lift);
      for (let i = 0; i < MOST_LIFTS && rect; i++) {
        const hit = kept.find((r) => overlaps(r, rect!));
        if (!hit) break;
        // Up by the angle it still overlaps, as metres at its distance.
        const dist = this.eye.distanceTo(p.setFromMatrixPosition(tmpW.multiplyMatrices(S, label.drawn)));
        lift += Math.max(hit.hi - rect.lo + GAP, GAP) * dist;
        rect = this.rectOf(label, rec, lift);
      }
      if (rect) kept.push(rect);
      if (lift !== label.lift) {
        label.lift = lift;
        this.draw(label, rec);
      }
    }
  }

  /** The label's on-screen box as angles from the eye (azimuth about up, elevation). */
  private rectOf(label: ViewedLabel, rec: SpaceLabels, lift: number): Rect | null {
    const b = label.bounds();
    if (!b) return null;
    const { S, Sinv } = this.frameOf(rec);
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
}

/** The matrix elements that hold a label's axes. */
const AXES = [0, 1, 2, 4, 5, 6, 8, 9, 10];

/** Whether a label drawn with `b` shows much as with `a`: at the same anchor (to a tenth of a
 *  millimetre), turned and sized within DRAWN_TOLERANCE of its font's size (about 6° and 10%).
 *  A label so close is not written again: a stretched tape's marks are not rewritten each frame
 *  for a turn no one sees. */
function nearlyAs(a: Matrix4, b: Matrix4): boolean {
  const x = a.elements, y = b.elements;
  if (Math.abs(x[12] - y[12]) > 1e-4 || Math.abs(x[13] - y[13]) > 1e-4 || Math.abs(x[14] - y[14]) > 1e-4) return false;
  const tolerance = DRAWN_TOLERANCE * length3(y[4], y[5], y[6]);
  for (const i of AXES) if (Math.abs(x[i] - y[i]) > tolerance) return false;
  return true;
}

/** A vector's length (Math.hypot is slower, and these are never near overflow). */
function length3(a: number, b: number, c: number): number {
  return Math.sqrt(a * a + b * b + c * c);
}

function wrap(a: number): number {
  return a > Math.PI ? a - 2 * Math.PI : a < -Math.PI ? a + 2 * Math.PI : a;
}

function overlaps(a: Rect, b: Rect): boolean {
  return Math.abs(wrap(a.az - b.az)) < a.half + b.half && a.lo < b.hi && b.lo < a.hi;
}
