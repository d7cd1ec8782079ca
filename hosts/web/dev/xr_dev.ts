// Dev page for the XR session setup and the styled camera view. Build it with esbuild (splitting,
// ESM) next to dev/xr.html and serve both from 127.0.0.1; a browser script drives `window.xrDev`.
//
// It draws a small scene (a cube ahead, markers on the reported grip poses) so the app layer is
// visible over the room, and offers probes that set a pose or a button through the scripted
// controls and count the XR frames until WebXR reports it.

import * as THREE from 'three';
import { setupXR, emulatedControls, BUTTON_INDEX, type EmulatedControls, type PassthroughStyle, type Hand, type Vec3, type Quat, type ControllerButton } from '../src/xr/setup.js';
import { GREY_RAMP_HEX, NEUTRAL_STYLE } from '../src/xr/camera_view.js';

const container = document.getElementById('ui')!;
const statusEl = document.getElementById('status')!;
const status = (text: string) => {
  statusEl.textContent = text;
};

const renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true });
renderer.setPixelRatio(window.devicePixelRatio);
renderer.setSize(window.innerWidth, window.innerHeight);
renderer.setClearColor(0x000000, 0);
document.getElementById('app')!.appendChild(renderer.domElement);

const scene = new THREE.Scene();
const camera = new THREE.PerspectiveCamera(70, window.innerWidth / window.innerHeight, 0.05, 50);
camera.position.set(0, 1.6, 0);
scene.add(new THREE.HemisphereLight(0xffffff, 0x444444, 2));
const cube = new THREE.Mesh(new THREE.BoxGeometry(0.2, 0.2, 0.2), new THREE.MeshStandardMaterial({ color: 0xff8800 }));
cube.position.set(0, 1.5, -1.2);
scene.add(cube);
const markers: Record<Hand, THREE.Mesh> = {
  left: new THREE.Mesh(new THREE.SphereGeometry(0.02), new THREE.MeshBasicMaterial({ color: 0x00ff66 })),
  right: new THREE.Mesh(new THREE.SphereGeometry(0.02), new THREE.MeshBasicMaterial({ color: 0x3399ff })),
};
scene.add(markers.left, markers.right);

// --- colour maps, by the app's formula for its controls mode -------------------------------------

type Stop = [t: number, rgba: [number, number, number, number]];

function gradientAt(stops: Stop[], y: number): [number, number, number, number] {
  if (y <= stops[0][0]) return stops[0][1];
  for (let i = 1; i < stops.length; ++i) {
    const [t1, c1] = stops[i];
    const [t0, c0] = stops[i - 1];
    if (y <= t1) {
      const f = (y - t0) / (t1 - t0 || 1);
      return [0, 1, 2, 3].map((k) => c0[k] + (c1[k] - c0[k]) * f) as [number, number, number, number];
    }
  }
  return stops[stops.length - 1][1];
}

function controlsMap(contrast: number, brightness: number, posterize: number, gradient?: Stop[]): string {
  const bands = posterize > 0 ? 2 + Math.floor(30 * (1 - posterize) ** 2) : 0;
  const hex = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255).toString(16).toUpperCase().padStart(2, '0');
  let out = '';
  for (let i = 0; i < 256; ++i) {
    const b = i / 255;
    let y = Math.min(1, Math.max(0, (b - 0.5) * (1 + contrast) + 0.5 + brightness));
    if (bands > 0) y = Math.min(Math.floor(y * bands), bands - 1) / (bands - 1);
    const c = gradient ? gradientAt(gradient, y) : [y, y, y, 1];
    out += c.map(hex).join('');
  }
  return out;
}

const style = (over: Partial<PassthroughStyle>): PassthroughStyle => ({ ...NEUTRAL_STYLE, edgeColor: [1, 1, 1, 1], ...over });
const heat: Stop[] = [
  [0, [0.05, 0, 0.3, 1]],
  [0.5, [0.9, 0.1, 0.4, 1]],
  [1, [1, 0.95, 0.2, 1]],
];
const styles: Record<string, PassthroughStyle> = {
  neutral: style({}),
  highContrast: style({ colorMapEditorType: 'controls', contrast: 0.9, colorMap: controlsMap(0.9, 0, 0) }),
  posterized: style({ colorMapEditorType: 'controls', posterize: 0.8, colorMap: controlsMap(0, 0, 0.8) }),
  gradient: style({ colorMapEditorType: 'controls', colorMap: controlsMap(0.3, 0, 0, heat) }),
  translucent: style({
    colorMapEditorType: 'controls',
    colorMap: controlsMap(0, 0, 0, [
      [0, [0, 0.6, 1, 0.2]],
      [1, [0, 0.6, 1, 1]],
    ]),
  }),
  edges: style({ edgeRenderingEnabled: true, edgeColor: [0, 1, 0.3, 1] }),
  edgesOnGradient: style({ edgeRenderingEnabled: true, edgeColor: [1, 1, 1, 1], colorMapEditorType: 'controls', colorMap: controlsMap(0.3, 0, 0, heat) }),
  edgesInvisible: style({ edgeRenderingEnabled: true, edgeColor: [1, 0, 0, 0], colorMap: GREY_RAMP_HEX }),
};

// --- frame loop and probes -----------------------------------------------------------------------

type FrameHook = (frame: XRFrame, ref: XRReferenceSpace) => boolean; // true: done, drop it
let hooks: FrameHook[] = [];
let frames = 0;
let sessionActive = false;
let inputSourceNames: string[] = [];

renderer.setAnimationLoop((_time, frame) => {
  const ref = renderer.xr.getReferenceSpace();
  if (frame && ref) {
    frames++;
    const current = hooks;
    hooks = [];
    for (const hook of current) if (!hook(frame, ref)) hooks.push(hook);
    inputSourceNames = [];
    for (const source of frame.session.inputSources) {
      inputSourceNames.push(`${source.handedness}:${source.hand ? 'hand' : 'controller'}`);
      const marker = markers[source.handedness as Hand];
      const space = source.gripSpace ?? source.targetRaySpace;
      const pose = marker && frame.getPose(space, ref);
      if (pose) marker.position.set(pose.transform.position.x, pose.transform.position.y, pose.transform.position.z);
    }
  }
  cube.rotation.y += 0.01;
  renderer.render(scene, camera);
});

const near = (a: ArrayLike<number>, b: ArrayLike<number>, eps = 1e-4) => {
  for (let i = 0; i < a.length; ++i) if (Math.abs(a[i] - b[i]) > eps) return false;
  return true;
};
// q and -q are the same rotation.
const sameRotation = (a: Quat, b: Quat, eps = 1e-4) => near(a, b, eps) || near(a, b.map((v) => -v), eps);

function poseOf(p: XRPose | undefined | null): { position: Vec3; quaternion: Quat } | null {
  if (!p) return null;
  const { position: t, orientation: o } = p.transform;
  return { position: [t.x, t.y, t.z], quaternion: [o.x, o.y, o.z, o.w] };
}

function sourceFor(frame: XRFrame, hand: Hand, kind: 'controller' | 'hand'): XRInputSource | undefined {
  for (const s of frame.session.inputSources) if (s.handedness === hand && Boolean(s.hand) === (kind === 'hand')) return s;
  return undefined;
}

interface ProbeResult {
  frames: number;
  reported: unknown;
}

/**
 * Runs `set` either now (between frames) or at the start of the next frame callback, then checks
 * each frame callback (the one it was set in included) with `check`. frames = 0 means the value was
 * in the same frame it was set in, 1 the next frame.
 */
function probe(when: 'between' | 'inFrame', set: () => void, check: (frame: XRFrame, ref: XRReferenceSpace) => unknown | null, maxFrames = 30): Promise<ProbeResult> {
  return new Promise((resolve, reject) => {
    let elapsed = -1;
    let last: unknown = null;
    const watch: FrameHook = (frame, ref) => {
      elapsed++;
      const got = check(frame, ref);
      if (got !== null) {
        resolve({ frames: elapsed, reported: got });
        return true;
      }
      if (elapsed >= maxFrames) {
        reject(new Error(`not reported after ${maxFrames} frames (last: ${JSON.stringify(last)})`));
        return true;
      }
      return false;
    };
    if (when === 'between') {
      set();
      elapsed = 0;
      hooks.push(watch);
    } else {
      hooks.push((frame, ref) => {
        set();
        elapsed = -1;
        return watch(frame, ref);
      });
    }
  });
}

let controls: EmulatedControls | null = null;

const xrDev = {
  get frames() {
    return frames;
  },
  get sessionActive() {
    return sessionActive;
  },
  get inputSources() {
    return inputSourceNames;
  },
  get blendMode() {
    return renderer.xr.getSession()?.environmentBlendMode ?? null;
  },
  styles,
  get statusText() {
    return statusEl.textContent;
  },
  endSession(): Promise<void> {
    return renderer.xr.getSession()?.end() ?? Promise.resolve();
  },
  host: null as Awaited<ReturnType<typeof setupXR>> | null,
  applyStyle(name: string) {
    const s = styles[name];
    if (!s) throw new Error(`no style ${name}`);
    xrDev.host!.cameraView.apply(s);
  },
  /** Whether the page draws the styled room (and the room's own canvas is hidden). */
  roomState() {
    const canvas = xrDev.host?.device?.sem?.environmentCanvas;
    return { styledByPage: xrDev.host?.cameraView.backdrop?.visible === true, canvasVisibility: canvas?.style.visibility ?? null };
  },
  waitFrames(n: number): Promise<number> {
    const target = frames + n;
    return new Promise((resolve) => {
      hooks.push(() => {
        if (frames < target) return false;
        resolve(frames);
        return true;
      });
    });
  },
  headPose(when: 'between' | 'inFrame', position: Vec3, quaternion: Quat) {
    return probe(
      when,
      () => controls!.setHeadPose(position, quaternion),
      (frame, ref) => {
        const p = poseOf(frame.getViewerPose(ref));
        return p && near(p.position, position) && sameRotation(p.quaternion, quaternion) ? p : null;
      },
    );
  },
  gripPose(when: 'between' | 'inFrame', hand: Hand, position: Vec3, quaternion: Quat) {
    return probe(
      when,
      () => controls!.setControllerPose(hand, position, quaternion),
      (frame, ref) => {
        const s = sourceFor(frame, hand, 'controller');
        const p = s?.gripSpace ? poseOf(frame.getPose(s.gripSpace, ref)) : null;
        return p && near(p.position, position) && sameRotation(p.quaternion, quaternion) ? p : null;
      },
    );
  },
  /** The target-ray pose WebXR reports for a controller now (to show its offset from the grip). */
  rayAndGrip(hand: Hand): Promise<{ ray: unknown; grip: unknown }> {
    return new Promise((resolve) => {
      hooks.push((frame, ref) => {
        const s = sourceFor(frame, hand, 'controller');
        resolve({ ray: poseOf(s && frame.getPose(s.targetRaySpace, ref)), grip: poseOf(s?.gripSpace && frame.getPose(s.gripSpace, ref)) });
        return true;
      });
    });
  },
  button(when: 'between' | 'inFrame', hand: Hand, button: ControllerButton, value: number) {
    const index = BUTTON_INDEX[button];
    return probe(
      when,
      () => controls!.setButton(hand, button, value),
      (frame) => {
        const b = sourceFor(frame, hand, 'controller')?.gamepad?.buttons[index];
        return b && b.pressed === value > 0 && Math.abs(b.value - value) < 1e-6 ? { pressed: b.pressed, value: b.value, index } : null;
      },
    );
  },
  handTracking(on: boolean) {
    return probe(
      'between',
      () => controls!.setHandTracking(on),
      (frame) => {
        const names = Array.from(frame.session.inputSources, (s) => (s.hand ? 'hand' : 'controller'));
        return names.length > 0 && names.every((n) => n === (on ? 'hand' : 'controller')) ? names : null;
      },
    );
  },
  wristPose(when: 'between' | 'inFrame', hand: Hand, position: Vec3, quaternion: Quat) {
    return probe(
      when,
      () => controls!.setHandPose(hand, position, quaternion),
      (frame, ref) => {
        const s = sourceFor(frame, hand, 'hand');
        const wrist = s?.hand?.get('wrist');
        const p = wrist && frame.getJointPose ? poseOf(frame.getJointPose(wrist, ref)) : null;
        return p && near(p.position, position) && sameRotation(p.quaternion, quaternion) ? p : null;
      },
    );
  },
  pinch(when: 'between' | 'inFrame', hand: Hand, value: number) {
    return probe(
      when,
      () => controls!.setPinch(hand, value),
      (frame) => {
        const b = sourceFor(frame, hand, 'hand')?.gamepad?.buttons[0];
        return b && Math.abs(b.value - value) < 1e-6 ? { pressed: b.pressed, value: b.value } : null;
      },
    );
  },
};
(window as unknown as { xrDev: typeof xrDev }).xrDev = xrDev;

// ?native stands in for a headset's browser: a bare emulated runtime, installed before setup,
// that setup takes for the browser's own (no room, no developer UI, no restyling).
if (new URLSearchParams(location.search).has('native')) {
  const { XRDevice, metaQuest3 } = await import('iwer');
  new XRDevice(metaQuest3).installRuntime({ forceInstall: true });
}

const host = await setupXR(renderer, { container, status });
xrDev.host = host;
if (host.cameraView.backdrop) scene.add(host.cameraView.backdrop);
if (host.device) controls = emulatedControls(host.device);
host.onSessionStart(() => {
  sessionActive = true;
});
host.onSessionEnd(() => {
  sessionActive = false;
});

window.addEventListener('resize', () => {
  if (renderer.xr.isPresenting) return;
  camera.aspect = window.innerWidth / window.innerHeight;
  camera.updateProjectionMatrix();
  renderer.setSize(window.innerWidth, window.innerHeight);
});
