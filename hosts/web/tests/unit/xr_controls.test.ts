// The scripted controls against the real emulator (its device model runs without a page; the
// only thing it needs from the document is a container element).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Matrix4, Quaternion, Vector3 } from 'three';

(globalThis as { document?: unknown }).document ??= { createElement: () => ({ dataset: {}, style: {} }) };
const { XRDevice, metaQuest3 } = await import('iwer');
const { XRSpaceUtils } = await import('iwer/lib/spaces/XRSpace.js');
const { emulatedControls, BUTTON_INDEX } = await import('../../src/xr/controls');

type Vec3 = [number, number, number];
type Quat = [number, number, number, number];

function globalPose(space: unknown): { position: Vec3; quaternion: Quat } {
  const m = new Matrix4().fromArray(Array.from(XRSpaceUtils.calculateGlobalOffsetMatrix(space as never)));
  const p = new Vector3();
  const q = new Quaternion();
  m.decompose(p, q, new Vector3());
  return { position: p.toArray() as Vec3, quaternion: q.toArray() as Quat };
}

function assertPose(space: unknown, position: Vec3, quaternion: Quat, what: string) {
  const got = globalPose(space);
  got.position.forEach((v, i) => assert.ok(Math.abs(v - position[i]) < 1e-5, `${what}: position ${got.position} ≠ ${position}`));
  // q and −q are one rotation.
  const dot = got.quaternion.reduce((s, v, i) => s + v * quaternion[i], 0);
  assert.ok(Math.abs(Math.abs(dot) - 1) < 1e-5, `${what}: rotation ${got.quaternion} ≠ ${quaternion}`);
}

// What the emulator does at the start of every frame, before the page's callbacks.
function frameStart(device: InstanceType<typeof XRDevice>, session = new EventTarget()) {
  for (const input of device.activeInputs) input.onFrameStart({ session } as never);
  return session;
}

const turned = (axis: Vec3, angle: number): Quat =>
  new Quaternion().setFromAxisAngle(new Vector3(...axis).normalize(), angle).toArray() as Quat;

const poses: Array<[string, Vec3, Quat]> = [
  ['level', [0.2, 1.1, -0.3], [0, 0, 0, 1]],
  ['turned and tilted', [-0.35, 1.4, -0.5], turned([0.3, 1, -0.2], 1.1)],
  ['not normalised', [0, 0.9, 0.1], [0, 0, 0.5, 0.5]],
];

test('a controller grip set through the controls is the grip WebXR reports, now and after the next frame start', () => {
  const device = new XRDevice(metaQuest3);
  const controls = emulatedControls(device);
  for (const hand of ['left', 'right'] as const) {
    for (const [name, position, quaternion] of poses) {
      controls.setControllerPose(hand, position, quaternion);
      const q = new Quaternion(...quaternion).normalize().toArray() as Quat;
      const grip = device.controllers[hand]!.inputSource.gripSpace;
      assertPose(grip, position, q, `${hand} ${name}, same frame`);
      frameStart(device);
      assertPose(grip, position, q, `${hand} ${name}, next frame`);
    }
  }
  // The grip sits off the target ray: the emulator's controller pose is the ray's.
  const ray = globalPose(device.controllers.right!.inputSource.targetRaySpace);
  assert.ok(new Vector3(...ray.position).distanceTo(new Vector3(...poses[2][1])) > 0.03);
});

test('a wrist set through the controls is the wrist joint WebXR reports, for both hands', () => {
  const device = new XRDevice({ ...metaQuest3 });
  const controls = emulatedControls(device);
  controls.setHandTracking(true);
  assert.equal(device.primaryInputMode, 'hand');
  assert.ok(device.inputSources.every((s) => s.hand));
  for (const hand of ['left', 'right'] as const) {
    for (const [name, position, quaternion] of poses.slice(0, 2)) {
      controls.setHandPose(hand, position, quaternion);
      const wrist = device.hands[hand]!.inputSource.hand!.get('wrist' as never)!;
      assertPose(wrist, position, quaternion, `${hand} ${name}`);
      frameStart(device);
      assertPose(wrist, position, quaternion, `${hand} ${name}, next frame`);
    }
  }
  controls.setPinch('right', 1);
  assert.equal(device.hands.right!.inputSource.gamepad!.buttons[0]!.value, 1);
  controls.setHandTracking(false);
  assert.ok(device.inputSources.every((s) => !s.hand));
});

test('the head pose is the viewer pose at once', () => {
  const device = new XRDevice(metaQuest3);
  const [, position, quaternion] = poses[1];
  emulatedControls(device).setHeadPose(position, quaternion);
  assertPose(device.viewerSpace, position, quaternion, 'viewer');
  [device.position.x, device.position.y, device.position.z].forEach((v, i) => assert.ok(Math.abs(v - position[i]) < 1e-6));
});

test('buttons land on the standard indices, at once, and fire their events on the next frame', () => {
  const device = new XRDevice(metaQuest3);
  const controls = emulatedControls(device);
  const cases: Array<['left' | 'right', 'trigger' | 'squeeze' | 'a-button' | 'x-button', number, number, string | null]> = [
    ['right', 'trigger', 0.6, 0.6, 'selectstart'],
    ['left', 'squeeze', 1, 1, 'squeezestart'],
    ['right', 'a-button', 0.7, 1, null],
    ['left', 'x-button', 0.3, 0, null],
  ];
  for (const [hand, button, value, reported, event] of cases) {
    controls.setButton(hand, button, value);
    const b = device.controllers[hand]!.inputSource.gamepad!.buttons[BUTTON_INDEX[button]]!;
    assert.equal(b.value, reported, `${hand} ${button}`);
    assert.equal(b.pressed, reported > 0, `${hand} ${button}`);
    const events: string[] = [];
    const session = new EventTarget();
    for (const type of ['selectstart', 'squeezestart']) session.addEventListener(type, () => events.push(type));
    frameStart(device, session);
    assert.deepEqual(events, event ? [event] : [], `${hand} ${button}`);
    assert.equal(b.value, reported, `${hand} ${button} after the frame start`);
  }
  assert.throws(() => controls.setButton('left', 'a-button', 1), /right/);
  assert.throws(() => controls.setButton('right', 'x-button', 1), /left/);
});

test('scripted control takes the device from the developer UI until released', () => {
  const device = new XRDevice(metaQuest3);
  const controls = emulatedControls(device);
  assert.equal(device.controlMode, 'manual');
  let notified = 0;
  device.onStateChange(() => notified++);
  controls.setControllerPose('left', [0, 1, 0], [0, 0, 0, 1]);
  assert.equal(device.controlMode, 'programmatic');
  assert.equal(notified, 1, 'the UI is told to follow');
  controls.release();
  assert.equal(device.controlMode, 'manual');
});
