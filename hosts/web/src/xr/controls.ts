// Scripted control of the emulated headset, in WebXR's frame: right-handed, metres, the session's
// 'local-floor' reference space (the emulator's global space: its local-floor space has no offset).
//
// How the emulator models inputs (read from its source):
// - A controller's `position`/`quaternion` are its TARGET-RAY pose. Its grip space is a child of
//   the target-ray space with a fixed per-hand offset from the controller profile
//   (`gripOffsetMatrix`, in the ray's frame: the grip origin 5 cm behind the ray origin (+z),
//   1.6 cm below it and 4 mm outwards, the grip turned about 45° about x and 7° about y), so
//   `frame.getPose(gripSpace)` = target-ray pose × grip offset. To make the grip arrive as asked,
//   the target-ray pose is set to grip × offset⁻¹.
// - A tracked hand's `position`/`quaternion` are its target-ray pose too; the joints (wrist
//   included) and the grip are children of it, their offsets taken from the hand pose ('default'
//   relaxed, 'pinch', 'point'), blended towards 'pinch' by the pinch value and mirrored for the
//   right hand. A wrist pose is set the same way: target ray = wrist × wrist offset⁻¹, using the
//   wrist offset of the current hand shape (a later change of pinch moves the wrist with it).
// - `device.primaryInputMode = 'hand' | 'controller'` switches between tracked hands and
//   controllers; hands reach the page only when the session enabled 'hand-tracking'. The switch
//   shows in the next frame's input sources (an 'inputsourceschange' event).
// - Each frame the emulator copies position/quaternion into the spaces and applies button values
//   set with `updateButtonValue`, before the page's frame callbacks; a trigger (or pinch) going
//   above 0 then fires 'select' and 'selectstart' together, back to 0 fires 'selectend' (the
//   squeeze likewise), and `pressed` is simply value > 0. These controls also write the spaces and button values at once, so a value set
//   inside a frame callback is already in that frame's getPose()/gamepad, and one set between
//   frames is in the next frame.
// - While the developer UI is in its manual mode it writes the headset and controller poses every
//   frame from its own mouse-driven rig; the first scripted change puts the device in its
//   'programmatic' control mode (the UI then follows the device and shows that it is being
//   driven) until `release()`.

import { Matrix4, Quaternion, Vector3 } from 'three';
import { P_SPACE } from 'iwer';
import type { XRDevice } from 'iwer';

import type { Hand, Quat, Vec3 } from '../mirror/types.js';
export type { Hand, Quat, Vec3 };
export type ControllerButton = 'trigger' | 'squeeze' | 'a-button' | 'x-button' | 'b-button' | 'y-button';

export interface EmulatedControls {
  setHeadPose(position: Vec3, quaternion: Quat): void;
  /** The grip pose as WebXR will report it. */
  setControllerPose(hand: Hand, position: Vec3, quaternion: Quat): void;
  /** 0..1. 'a-button'/'b-button' are the right controller's lower/upper face buttons, 'x-button'/'y-button' the left's; those take 0 or 1 (≥ 0.5 counts as 1). */
  setButton(hand: Hand, button: ControllerButton, value: number): void;
  /** Tracked hands instead of controllers (the session must have enabled 'hand-tracking'). */
  setHandTracking(on: boolean): void;
  /** The wrist pose of a tracked hand as WebXR will report it (the 'wrist' joint). */
  setHandPose(hand: Hand, position: Vec3, quaternion: Quat): void;
  /** How far a tracked hand pinches, 0..1 (the hand's select: its gamepad button 0). */
  setPinch(hand: Hand, value: number): void;
  /**
   * A controller whose pointing ray and grip are placed apart, both as WebXR will report them (a
   * desktop pointer: the ray from the eye through the cursor, the grip where the cursor's tip
   * is). The grip keeps its new offset from the ray until `restoreGrips`.
   */
  setControllerRayAndGrip(hand: Hand, ray: { position: Vec3; quaternion: Quat }, grip: { position: Vec3; quaternion: Quat }): void;
  /** Puts every controller's grip back at the controller profile's offset from its ray. */
  restoreGrips(): void;
  /** Gives the device back to the developer UI's mouse and keyboard. */
  release(): void;
}

// The standard mapping's indices, for readers of gamepad.buttons.
export const BUTTON_INDEX: Readonly<Record<ControllerButton, number>> = {
  trigger: 0,
  squeeze: 1,
  'a-button': 4,
  'x-button': 4,
  'b-button': 5,
  'y-button': 5,
};

const BINARY: ReadonlySet<ControllerButton> = new Set(['a-button', 'x-button', 'b-button', 'y-button']);

type Space = { [P_SPACE]: { offsetMatrix: ArrayLike<number> & { set(values: ArrayLike<number>): void } } };

// The controller profile's grip offsets, kept the first time a grip is placed apart.
const profileGrips = new WeakMap<object, number[]>();

export function emulatedControls(device: XRDevice): EmulatedControls {
  const m = new Matrix4();
  const offset = new Matrix4();
  const p = new Vector3();
  const q = new Quaternion();
  const s = new Vector3();

  const take = () => {
    if (device.controlMode !== 'programmatic') device.controlMode = 'programmatic';
  };
  const changed = () => device.notifyStateChange();

  // Sets a tracked input's target-ray pose so that `child` (a space under its target ray) lands on
  // the given pose, and writes the target-ray space at once.
  const placeThrough = (
    input: { position: { set(x: number, y: number, z: number): unknown }; quaternion: { set(x: number, y: number, z: number, w: number): unknown }; inputSource: { targetRaySpace: unknown } },
    child: unknown,
    position: Vec3,
    quaternion: Quat,
  ) => {
    m.compose(p.fromArray(position), q.fromArray(quaternion).normalize(), s.set(1, 1, 1));
    if (child) m.multiply(offset.fromArray(Array.from((child as Space)[P_SPACE].offsetMatrix)).invert());
    m.decompose(p, q, s);
    input.position.set(p.x, p.y, p.z);
    input.quaternion.set(q.x, q.y, q.z, q.w);
    m.compose(p, q, s.set(1, 1, 1));
    (input.inputSource.targetRaySpace as Space)[P_SPACE].offsetMatrix.set(m.elements);
  };

  const controller = (hand: Hand) => {
    const c = device.controllers[hand];
    if (!c) throw new Error(`the emulated headset has no ${hand} controller`);
    return c;
  };
  const trackedHand = (hand: Hand) => {
    const h = device.hands[hand];
    if (!h) throw new Error(`the emulated headset has no ${hand} hand`);
    return h;
  };

  return {
    setHeadPose(position, quaternion) {
      take();
      q.fromArray(quaternion).normalize();
      device.position.set(position[0], position[1], position[2]);
      device.quaternion.set(q.x, q.y, q.z, q.w);
      m.compose(p.fromArray(position), q, s.set(1, 1, 1));
      (device.viewerSpace as unknown as Space)[P_SPACE].offsetMatrix.set(m.elements);
      changed();
    },
    setControllerPose(hand, position, quaternion) {
      take();
      const c = controller(hand);
      placeThrough(c, c.inputSource.gripSpace, position, quaternion);
      changed();
    },
    setButton(hand, button, value) {
      take();
      const side = button === 'a-button' || button === 'b-button' ? 'right' : button === 'x-button' || button === 'y-button' ? 'left' : hand;
      if (side !== hand) {
        throw new Error(`${button} is on the ${side} controller`);
      }
      let v = Math.min(1, Math.max(0, Number.isFinite(value) ? value : 0));
      if (BINARY.has(button)) v = v >= 0.5 ? 1 : 0;
      controller(hand).setButtonValueImmediate(button, v);
      changed();
    },
    setHandTracking(on) {
      take();
      device.primaryInputMode = on ? 'hand' : 'controller';
      changed();
    },
    setHandPose(hand, position, quaternion) {
      take();
      const h = trackedHand(hand);
      placeThrough(h, h.inputSource.hand?.get('wrist' as never), position, quaternion);
      changed();
    },
    setPinch(hand, value) {
      take();
      trackedHand(hand).setPinchValueImmediate(Math.min(1, Math.max(0, Number.isFinite(value) ? value : 0)));
      changed();
    },
    setControllerRayAndGrip(hand, ray, grip) {
      take();
      const c = controller(hand);
      const gripSpace = c.inputSource.gripSpace as unknown as Space | undefined;
      m.compose(p.fromArray(ray.position), q.fromArray(ray.quaternion).normalize(), s.set(1, 1, 1));
      c.position.set(p.x, p.y, p.z);
      c.quaternion.set(q.x, q.y, q.z, q.w);
      (c.inputSource.targetRaySpace as unknown as Space)[P_SPACE].offsetMatrix.set(m.elements);
      if (gripSpace) {
        const own = gripSpace[P_SPACE].offsetMatrix;
        if (!profileGrips.has(gripSpace)) profileGrips.set(gripSpace, Array.from(own));
        // The grip in the ray's frame: ray⁻¹ × grip.
        offset.compose(p.fromArray(grip.position), q.fromArray(grip.quaternion).normalize(), s.set(1, 1, 1));
        own.set(m.invert().multiply(offset).elements);
      }
      changed();
    },
    restoreGrips() {
      for (const hand of ['left', 'right'] as const) {
        const gripSpace = device.controllers[hand]?.inputSource.gripSpace as unknown as Space | undefined;
        const kept = gripSpace && profileGrips.get(gripSpace);
        if (kept) gripSpace[P_SPACE].offsetMatrix.set(kept);
      }
    },
    release() {
      device.controlMode = 'manual';
    },
  };
}
