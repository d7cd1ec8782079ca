// The XR session: on a headset whose browser offers immersive AR, the real one; anywhere else an
// emulated standalone headset (runtime, synthetic room as the camera view, and a developer UI for
// mouse and keyboard). Either way the page gets an "Enter AR" button that starts the session on
// the three.js renderer with the 'local-floor' reference space.
//
// The emulator, its room and its UI are loaded only when needed (dynamic imports), so a headset's
// browser does not download them; the room's capture, the largest of them, only when the emulated
// session starts. The room module is the package's ES build, which imports the room captures from
// the package itself (its UMD build fetches them from a CDN instead); the page serves everything
// from its own origin.

import type * as THREE from 'three';
import type { XRDevice } from 'iwer';
import type { SyntheticEnvironmentModule } from '@iwer/sem';
import { createEmulatedCameraView, createFixedCameraView, type CameraView, type RoomSource } from './camera_view.js';

export type { CameraView, PassthroughStyle } from './camera_view.js';
export { emulatedControls, BUTTON_INDEX } from './controls.js';
export type { EmulatedControls, Hand, Vec3, Quat, ControllerButton } from './controls.js';

export interface XRHost {
  /** True when the emulated headset was installed. */
  emulated: boolean;
  /** The emulated headset, or null on a real one. */
  device: XRDevice | null;
  cameraView: CameraView;
  /** Starts the immersive-ar session on the renderer (reference space 'local-floor'). */
  start(): Promise<void>;
  onSessionStart(cb: (session: XRSession) => void): void;
  onSessionEnd(cb: () => void): void;
}

export interface XRPage {
  container: HTMLElement;
  status: (text: string) => void;
}

/**
 * What the session asks for. Hand tracking, the room's planes and meshes and anchors are
 * optional, so a device without them still starts (its room stays empty, and kept measurements
 * stay where they were in the 'local-floor' space).
 */
export const SESSION_INIT: XRSessionInit = {
  requiredFeatures: ['local-floor'],
  optionalFeatures: ['hand-tracking', 'plane-detection', 'mesh-detection', 'anchors'],
};

/**
 * The synthetic room shown as the emulated camera view (one of the package's captures); the
 * page's `?room=NAME` picks another of them (living_room, meeting_room, music_room,
 * office_large, office_small).
 */
export const EMULATED_ROOM = 'living_room';

export const EMULATED_STATUS =
  'Emulated headset (this browser has no immersive-AR device): the mouse points and clicks as your controller, the keys move your head (see "Mouse and keys").';

// How long to wait for the browser's answer on immersive-AR support before emulating.
const SUPPORT_TIMEOUT_MS = 2000;

export async function setupXR(renderer: THREE.WebGLRenderer, page: XRPage): Promise<XRHost> {
  const native = await nativeImmersiveAR();
  let device: XRDevice | null = null;
  let cameraView: CameraView;
  // What a session waits for before it shows: on the emulated headset, its room.
  let prepare: () => Promise<void> = () => Promise.resolve();
  if (native) {
    cameraView = createFixedCameraView(page.status);
  } else {
    const emulated = await installEmulatedHeadset();
    device = emulated.device;
    cameraView = createEmulatedCameraView(roomSource(emulated.room));
    page.status(EMULATED_STATUS);
    let loading: Promise<void> | null = null;
    // `?room=NAME` picks another of the emulator's captured rooms.
    const asked = new URLSearchParams(location.search).get('room');
    const load = (): Promise<void> => {
      if (!asked || !/^[a-z_]+$/.test(asked) || asked === EMULATED_ROOM) return emulated.room.loadDefaultEnvironment(EMULATED_ROOM);
      return emulated.room.loadDefaultEnvironment(asked).catch(() => {
        console.warn(`Handspan: the emulated headset has no room "${asked}"; showing ${EMULATED_ROOM}`);
        return emulated.room.loadDefaultEnvironment(EMULATED_ROOM);
      });
    };
    prepare = () => (loading ??= load().catch((err: unknown) => {
      // The session goes on in an empty room; a later session tries again.
      loading = null;
      page.status(`The emulated room could not be loaded (${err instanceof Error ? err.message : String(err)}); the camera view shows an empty room.`);
    }));
  }

  renderer.xr.enabled = true;
  renderer.xr.setReferenceSpaceType('local-floor');

  const startCallbacks: Array<(session: XRSession) => void> = [];
  const endCallbacks: Array<() => void> = [];
  let session: XRSession | null = null;
  let starting: Promise<void> | null = null;

  const button = page.container.ownerDocument.createElement('button');
  button.type = 'button';
  button.className = 'xr-enter';
  button.dataset.xr = 'enter';
  button.textContent = 'Enter AR';
  page.container.appendChild(button);

  const onEnd = () => {
    session = null;
    button.hidden = false;
    button.disabled = false;
    for (const cb of endCallbacks) cb();
  };

  const start = (): Promise<void> => {
    if (session) return Promise.resolve();
    if (starting) return starting;
    const xr = navigator.xr;
    if (!xr) return Promise.reject(new Error('WebXR is not available'));
    button.disabled = true;
    // requestSession is called before any await, so a click's user activation still holds.
    const requested = xr.requestSession('immersive-ar', SESSION_INIT);
    const prepared = prepare();
    starting = (async () => {
      const s = await requested;
      await prepared;
      try {
        await renderer.xr.setSession(s);
      } catch (err) {
        await s.end().catch(() => undefined);
        throw err;
      }
      session = s;
      s.addEventListener('end', onEnd, { once: true });
      button.hidden = true;
      for (const cb of startCallbacks) cb(s);
    })();
    return starting.then(
      () => {
        starting = null;
      },
      (err: unknown) => {
        starting = null;
        button.disabled = false;
        throw err;
      },
    );
  };

  button.addEventListener('click', () => {
    start().catch((err: unknown) => {
      page.status(`Could not start AR: ${err instanceof Error ? err.message : String(err)}`);
    });
  });

  return {
    emulated: !native,
    device,
    cameraView,
    start,
    onSessionStart(cb) {
      startCallbacks.push(cb);
    },
    onSessionEnd(cb) {
      endCallbacks.push(cb);
    },
  };
}

// The synthetic room as the styled camera view takes it: its scene, and its canvas, which it
// draws every frame unless told not to.
function roomSource(room: SyntheticEnvironmentModule): RoomSource {
  const own = room.render.bind(room);
  let drawOwn = true;
  room.render = () => { if (drawOwn) own(); };
  return {
    // The module keeps its scene to itself; it is a plain three.js scene.
    scene: (room as unknown as { scene: THREE.Object3D }).scene,
    canvas: room.environmentCanvas,
    drawOwnCanvas(on) { drawOwn = on; },
  };
}

async function nativeImmersiveAR(): Promise<boolean> {
  const xr = typeof navigator !== 'undefined' ? navigator.xr : undefined;
  if (!xr) return false;
  const timeout = new Promise<boolean>((resolve) => setTimeout(() => resolve(false), SUPPORT_TIMEOUT_MS));
  try {
    return await Promise.race([xr.isSessionSupported('immersive-ar'), timeout]);
  } catch {
    return false;
  }
}

async function installEmulatedHeadset(): Promise<{ device: XRDevice; room: SyntheticEnvironmentModule }> {
  const [{ XRDevice, metaQuest3 }, { SyntheticEnvironmentModule }, { DevUI }] = await Promise.all([
    import('iwer'),
    import('@iwer/sem'),
    import('@iwer/devui'),
  ]);
  // A standalone headset with controllers, able to track hands when the page switches to them.
  const features: typeof metaQuest3.supportedFeatures = Array.from(
    new Set([...metaQuest3.supportedFeatures, 'hand-tracking' as const]),
  );
  const device = new XRDevice({ ...metaQuest3, supportedFeatures: features });
  // The browser may have a WebXR runtime of its own without AR; the emulator replaces it.
  device.installRuntime({ forceInstall: true });
  device.installSEM(SyntheticEnvironmentModule);
  device.installDevUI(DevUI);
  // What shows through where the styled camera view is transparent: black, as in a headset.
  device.canvasContainer.style.background = '#000';
  // The emulator sizes the page's canvas to the window as a session starts; it follows the
  // window from then on, and the room's canvas and the developer panel's follow the page's in
  // their next frame (they take its size). The projection takes the canvas's aspect every frame.
  window.addEventListener('resize', () => {
    const canvas = device.appCanvas;
    if (!canvas) return;
    const w = Math.max(1, window.innerWidth), h = Math.max(1, window.innerHeight);
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
  });
  const room = device.sem as unknown as SyntheticEnvironmentModule;
  return { device, room };
}
