// WebXR input to the app's input block: the viewer pose for the head; per hand the grip pose
// for the controller, the target-ray pose (relative to the grip) for its ray, and the buttons of
// the standard gamepad mapping; tracked hands' wrists when the session reports hand input. A
// tracked hand's pinch (its select, button 0 of its gamepad) is that side's trigger, as a
// headset's runtime reports it, so the tools measure with hands as with controllers.
import { Quaternion, Vector3 } from 'three';
import { Button, HandspanApp, mirrorZ, type Hand, type Pose } from './app_module';

// Standard-mapping gamepad buttons and the app's buttons they are.
const BUTTONS: [index: number, mask: number][] = [
  [0, Button.trigger],  // index trigger
  [1, Button.grip],     // grip
  [4, Button.one],      // lower face button (A / X)
  [5, Button.two],      // upper face button (B / Y)
];

// A tracked hand has only its pinch.
const HAND_BUTTONS: [index: number, mask: number][] = [[0, Button.trigger]];

const IDENTITY: Pose = { position: [0, 0, 0], rotation: [0, 0, 0, 1] };

export function poseOf(t: XRRigidTransform): Pose {
  const p = t.position, o = t.orientation;
  return { position: [p.x, p.y, p.z], rotation: [o.x, o.y, o.z, o.w] };
}

// a⁻¹·b for rigid poses.
const qa = new Quaternion(), qb = new Quaternion(), d = new Vector3(), o = new Vector3();
function relative(a: Pose, b: Pose): Pose {
  qa.fromArray(a.rotation).invert();
  d.fromArray(b.position).sub(o.fromArray(a.position)).applyQuaternion(qa);
  qb.fromArray(b.rotation).premultiply(qa);
  return { position: [d.x, d.y, d.z], rotation: [qb.x, qb.y, qb.z, qb.w] };
}

export class XRInput {
  private readonly held: Record<Hand, number> = { left: 0, right: 0 };
  private readonly last: Record<Hand, { grip: Pose; rayOffset: Pose } | null> = { left: null, right: null };

  // Reads one XR frame into the app's input block.
  read(app: HandspanApp, frame: XRFrame, space: XRReferenceSpace): void {
    const viewer = frame.getViewerPose(space);
    if (viewer) app.setHead(mirrorZ(poseOf(viewer.transform)));
    let hands = false;
    const seen: Record<Hand, boolean> = { left: false, right: false };
    for (const source of frame.session.inputSources) {
      const hand = source.handedness;
      if (hand !== 'left' && hand !== 'right') continue;
      // A tracked hand stands where its controller would: its wrist, with its ray from there.
      let wristPose: Pose | null = null;
      if (source.hand) {
        hands = true;
        const wrist = source.hand.get('wrist');
        const joint = wrist && frame.getJointPose ? frame.getJointPose(wrist, space) : undefined;
        if (joint) app.setHand(hand, mirrorZ(wristPose = poseOf(joint.transform)));
      }
      seen[hand] = true;
      const grip = !source.hand && source.gripSpace ? frame.getPose(source.gripSpace, space) : undefined;
      const ray = frame.getPose(source.targetRaySpace, space);
      const gripPose = wristPose ?? (grip ? poseOf(grip.transform) : ray ? poseOf(ray.transform) : null);
      let held = 0;
      const pad = source.gamepad;
      if (pad) for (const [i, mask] of source.hand ? HAND_BUTTONS : BUTTONS) if (pad.buttons[i]?.pressed) held |= mask;
      const down = held & ~this.held[hand];
      this.held[hand] = held;
      if (!gripPose) continue;
      const rayOffset = ray && (grip || wristPose) ? relative(gripPose, poseOf(ray.transform)) : IDENTITY;
      const last = { grip: mirrorZ(gripPose), rayOffset: mirrorZ(rayOffset) };
      this.last[hand] = last;
      app.setController(hand, { ...last, down, held });
    }
    // A controller that went away (put down, or its hand no longer tracked) holds nothing.
    for (const hand of ['left', 'right'] as Hand[]) {
      const last = this.last[hand];
      if (seen[hand] || !this.held[hand]) continue;
      this.held[hand] = 0;
      if (last) app.setController(hand, { ...last, down: 0, held: 0 });
    }
    app.setHandTracking(hands);
  }
}
