// Where the desktop mapping puts the emulated devices, in WebXR's frame (right-handed, metres,
// -z forward, y up): pure functions of the head's pose and the cursor, so that they are testable
// without a page.
//
// - The cursor's ray starts just ahead of the eye and passes through the cursor's point on the
//   screen; a pointing pose looks along it (-z) with the head's up.
// - The measuring tip stands on that ray at the wheel's depth; the grip is placed so that the
//   app's measuring point (at a controller's origin, 5 cm ahead of a hand's wrist) lands there.
// - The menu hand is raised before the eye and rolled so that the menu fades in and reads
//   upright: the menu's panel rides 12 cm ahead of the hand and is turned back by its own roll on
//   either hand, so a hand rolled by the same angle shows it level, facing the eye.
import { Euler, Matrix4, Quaternion, Vector3 } from 'three';
import { fromAppFrame } from '../app_module.js';
import type { Quat, Vec3 } from '../mirror/types.js';

export interface Pose3 { position: Vec3; quaternion: Quat; }

/** Metres ahead of the eye where the cursor's ray starts. */
export const RAY_START = 0.05;
/** The wheel's depths of the tip along the cursor's ray: the first, and the range. */
export const DEPTH = { initial: 0.6, min: 0.1, max: 10 } as const;
/** Where the app's measuring point sits ahead of a tracked hand's wrist. */
export const HAND_TIP = 0.05;
/** Where the menu's panel rides ahead of the hand that carries it. */
export const MENU_AHEAD = 0.12;
/**
 * The roll of the raised menu hand, degrees as the app reads it (its rotation's Euler z in
 * [0, 360)): inside the range that shows the menu on that hand (35 to 210 on the left, 150 to
 * 325 on the right), and the turn the menu's panel takes back on that hand, so the panel is level.
 */
export const MENU_ROLL = { left: 122.5, right: 237.5 } as const;

const v = new Vector3(), w = new Vector3(), up = new Vector3();
const q = new Quaternion(), r = new Quaternion();
const e = new Euler();
const basis = new Matrix4();

function quat(p: Pose3): Quaternion { return q.fromArray(p.quaternion).normalize(); }
const vec = (x: Vector3): Vec3 => [x.x, x.y, x.z];
const arr = (x: Quaternion): Quat => [x.x, x.y, x.z, x.w];

/** The unit direction from the eye through a point of the view: ndc in -1..1, y up. */
export function cursorDirection(head: Pose3, ndc: readonly [number, number], fovy: number, aspect: number): Vec3 {
  const t = Math.tan(fovy / 2);
  v.set(ndc[0] * t * aspect, ndc[1] * t, -1).normalize().applyQuaternion(quat(head));
  return vec(v);
}

/** A pose at `origin` whose -z is `direction`, rolled as little as may be from `upHint`. */
export function pointingPose(origin: Vec3, direction: Vec3, upHint: Vec3): Pose3 {
  const back = w.fromArray(direction).normalize().negate();
  // x = up × back; a direction along the hint takes the world's z for its up.
  const x = v.crossVectors(up.fromArray(upHint), back);
  if (x.lengthSq() < 1e-8) x.crossVectors(up.set(0, 0, 1), back);
  x.normalize();
  const y = up.crossVectors(back, x);
  return { position: [...origin], quaternion: arr(q.setFromRotationMatrix(basis.makeBasis(x, y, back))) };
}

/** The head's up. */
export function headUp(head: Pose3): Vec3 {
  return vec(v.set(0, 1, 0).applyQuaternion(quat(head)));
}

/** A pose given in the head's frame, in the world. */
export function headLocal(head: Pose3, offset: Vec3, rotation: Quat = [0, 0, 0, 1]): Pose3 {
  const hq = quat(head).clone();
  const p = v.fromArray(offset).applyQuaternion(hq).add(w.fromArray(head.position));
  return { position: vec(p), quaternion: arr(hq.multiply(r.fromArray(rotation))) };
}

export interface CursorPointer {
  /** Where the pointing ray starts and looks. */
  ray: Pose3;
  /** The measuring tip, on the ray at the depth. */
  tip: Vec3;
}

/** The cursor's ray and its tip at `depth` metres from the eye. */
export function cursorPointer(head: Pose3, ndc: readonly [number, number], fovy: number, aspect: number, depth: number): CursorPointer {
  const dir = cursorDirection(head, ndc, fovy, aspect);
  const at = (d: number): Vec3 => [head.position[0] + dir[0] * d, head.position[1] + dir[1] * d, head.position[2] + dir[2] * d];
  return { ray: pointingPose(at(RAY_START), dir, headUp(head)), tip: at(depth) };
}

/** A grip (controller) or wrist (hand) pose that puts the app's measuring point at `tip`, looking along `ray`. */
export function tipHolder(ray: Pose3, tip: Vec3, hand: boolean): Pose3 {
  const back = hand ? HAND_TIP : 0;
  const f = v.set(0, 0, -1).applyQuaternion(quat(ray));
  return { position: [tip[0] - f.x * back, tip[1] - f.y * back, tip[2] - f.z * back], quaternion: [...ray.quaternion] };
}

/** The next depth after a wheel turn of `deltaY` pixels (positive: nearer, as a page scrolls down). */
export function wheelDepth(depth: number, deltaY: number): number {
  const next = depth * Math.exp(-deltaY / 1000);
  return Math.min(DEPTH.max, Math.max(DEPTH.min, next));
}

/**
 * The raised menu hand: its panel's centre `ahead` metres before the eye (a little left of the
 * middle in a wide view), facing the eye, level; the hand's rotation has the app's Euler roll
 * `MENU_ROLL`, and the hand looks from the eye through the panel, so the panel faces the eye.
 */
export function menuHand(head: Pose3, menuOnRight: boolean, aspect: number, ahead = 0.5): Pose3 {
  const side = aspect >= 1 ? (menuOnRight ? 0.08 : -0.08) : 0;
  const centre = headLocal(head, [side, -0.04, -ahead]).position;
  // In the app's frame (z forward), as the app reads the hand's roll.
  const c = fromAppFrame({ position: centre, rotation: [0, 0, 0, 1] }).position;
  const eye = fromAppFrame({ position: head.position, rotation: [0, 0, 0, 1] }).position;
  const f = v.set(c[0] - eye[0], c[1] - eye[1], c[2] - eye[2]).normalize();
  const pitch = Math.asin(Math.max(-1, Math.min(1, -f.y)));
  const yaw = Math.atan2(f.x, f.z);
  const roll = (menuOnRight ? MENU_ROLL.right : MENU_ROLL.left) * Math.PI / 180;
  // The app's Euler angles: turn about z, then x, then y (fixed axes): three.js's 'YXZ' order.
  const rotation = arr(q.setFromEuler(e.set(pitch, yaw, roll, 'YXZ')));
  const hand: Vec3 = [c[0] - f.x * MENU_AHEAD, c[1] - f.y * MENU_AHEAD, c[2] - f.z * MENU_AHEAD];
  const world = fromAppFrame({ position: hand, rotation });
  return { position: world.position, quaternion: world.rotation };
}

/** The head walked by `forward` and `right` metres along the floor, in the direction it faces. */
export function walked(head: Pose3, forward: number, right: number): Pose3 {
  const f = v.set(0, 0, -1).applyQuaternion(quat(head));
  f.y = 0;
  if (f.lengthSq() < 1e-8) f.set(0, 0, -1);
  f.normalize();
  const x = w.set(-f.z, 0, f.x);  // f turned a quarter to the right about +y
  return {
    position: [head.position[0] + f.x * forward + x.x * right, head.position[1], head.position[2] + f.z * forward + x.z * right],
    quaternion: [...head.quaternion],
  };
}

/** Greatest look up or down, radians. */
export const PITCH_LIMIT = (80 * Math.PI) / 180;

/** The head turned by `yaw` (radians, positive to the left) about the world's up and by `pitch` (positive up) about its own x, its look kept within PITCH_LIMIT of level; roll is kept. */
export function turned(head: Pose3, yaw: number, pitch: number): Pose3 {
  e.setFromQuaternion(quat(head), 'YXZ');
  const x = Math.max(-PITCH_LIMIT, Math.min(PITCH_LIMIT, e.x + pitch));
  const turnedQ = q.setFromEuler(e.set(x, e.y + yaw, e.z, 'YXZ'));
  return { position: [...head.position], quaternion: arr(turnedQ) };
}

/** Two poses alike to well under what a screen shows. */
export function samePose(a: Pose3 | null, b: Pose3): boolean {
  if (!a) return false;
  for (let i = 0; i < 3; ++i) if (Math.abs(a.position[i] - b.position[i]) > 1e-6) return false;
  let dot = 0;
  for (let i = 0; i < 4; ++i) dot += a.quaternion[i] * b.quaternion[i];
  return Math.abs(dot) > 1 - 1e-10;
}
