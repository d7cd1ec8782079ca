// The browser host: loads the app (WebAssembly), steps it once per animation frame with the
// frame's WebXR input, and mirrors what changed into a three.js scene. On a headset's browser
// the session is a real immersive-AR one; elsewhere an emulated headset stands in.
import * as THREE from 'three';
import { HandspanApp, fromAppFrame } from './app_module';
import { AudioOut } from './audio';
import { watchDevice } from './device';
import { XRInput } from './input';
import { Mirror } from './mirror';
import { KeptMeasurements } from './kept';
import { AppRoom, RoomFeed } from './room';
import { PageStore } from './store';
import { setupXR, type PassthroughStyle, type XRHost } from './xr/setup';

export type FramePhase = 'before' | 'after';
export type FrameHook = (phase: FramePhase, dt: number) => void;

// The costs of the last frames, for the benchmark: the WebAssembly step (with the changes read
// after it), the mirror, and the CPU side of the render call.
export class FrameStats {
  readonly step: number[] = [];
  readonly mirror: number[] = [];
  readonly render: number[] = [];
  record(step: number, mirror: number, render: number): void {
    this.step.push(step);
    this.mirror.push(mirror);
    this.render.push(render);
    if (this.step.length > 4096) for (const list of [this.step, this.mirror, this.render]) list.splice(0, 2048);
  }
  clear(): void { for (const list of [this.step, this.mirror, this.render]) list.length = 0; }
}

export class Shell {
  readonly scene = new THREE.Scene();
  readonly camera = new THREE.PerspectiveCamera(70, 1, 0.01, 100);
  readonly stats = new FrameStats();
  private readonly hooks = new Set<FrameHook>();
  private readonly input = new XRInput();
  // The planes and meshes the headset reports, passed to the app when they change.
  readonly roomFeed = new RoomFeed();
  readonly room: AppRoom;
  private lastTime: number | null = null;
  // Where the eye is (three.js frame): room labels are turned and sized for it.
  private readonly eye = new THREE.Vector3();
  // Until the app's first step: the kept measurements are found by their anchors.
  private restoring = true;

  constructor(
    readonly app: HandspanApp,
    readonly renderer: THREE.WebGLRenderer,
    readonly mirror: Mirror,
    readonly audio: AudioOut,
    readonly xr: XRHost,
    private readonly tellDevice: () => void,
    readonly kept: KeptMeasurements,
  ) {
    this.room = new AppRoom(app);
    this.scene.add(mirror.root);
    // The styled camera view, where the page draws it, goes behind everything.
    if (xr.cameraView.backdrop) this.scene.add(xr.cameraView.backdrop);
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x444444, 2.5));
    const sun = new THREE.DirectionalLight(0xffffff, 1.5);
    sun.position.set(1, 3, 2);
    this.scene.add(sun);
    // Outside a session the view stands where the headset rests.
    const head = fromAppFrame({ position: [0, 1.6, 0], rotation: [0, 0, 0, 1] });
    this.camera.position.set(...head.position);
    this.camera.quaternion.set(...head.rotation);
    this.resize();
    window.addEventListener('resize', () => this.resize());
  }

  // Builds the scene anew on the store's text (as a new start of the app would), and draws it;
  // `seed` starts its random generator (by default from the browser's randomness).
  restart(storeText: string, seed?: number): string {
    this.mirror.clear();
    this.audio.clear();
    const fault = this.app.create(storeText, seed);
    // A new start keeps nothing from an earlier run, as a simulator's run on a store of its own.
    this.kept.handOver(this.app, null);
    this.restoring = false;
    this.roomFeed.reset();  // the new scene's room is empty until the headset's is passed again
    this.tellDevice();
    this.mirror.apply(this.app.changes());
    this.mirror.update();
    return fault;
  }

  // Calls `hook` before and after every step of the app; returns what removes it.
  onFrame(hook: FrameHook): () => void {
    this.hooks.add(hook);
    return () => this.hooks.delete(hook);
  }

  private resize(): void {
    if (this.renderer.xr.isPresenting) return;
    const w = window.innerWidth, h = window.innerHeight;
    this.renderer.setSize(w, h, false);
    this.camera.aspect = w / Math.max(1, h);
    this.camera.updateProjectionMatrix();
  }

  start(): void {
    // The scene as it stands at start, drawn once before the session steps it.
    this.mirror.apply(this.app.changes());
    this.mirror.update();
    this.renderer.setAnimationLoop((time, frame) => this.frame(time, frame));
  }

  private frame(time: number, frame?: XRFrame): void {
    // The app runs while the headset is worn, that is while a session runs: a first run's
    // notices and voice start when the user enters, not while the page waits for the click.
    if (!frame) {
      this.lastTime = null;
      this.mirror.update(this.camera.position);
      this.renderer.render(this.scene, this.camera);
      return;
    }
    const dt = this.lastTime === null ? 1 / 72 : Math.min(Math.max((time - this.lastTime) / 1000, 0), 1);
    this.lastTime = time;
    const space = this.renderer.xr.getReferenceSpace();
    if (this.restoring && space) {
      if (!this.kept.restore(this.app, frame, space)) {
        this.lastTime = null;
        this.renderer.render(this.scene, this.camera);
        return;
      }
      this.restoring = false;
    }
    // The eye where the last frame drew the view from (the session's camera takes the viewer's
    // pose as it renders): asking the session for the viewer pose once more is not needed.
    this.eye.setFromMatrixPosition(this.renderer.xr.getCamera().matrixWorld);
    if (space) {
      this.input.read(this.app, frame, space);
      this.roomFeed.read(this.room, frame, space);
    }
    this.audio.report((id, elapsed) => this.app.audioElapsed(id, elapsed));
    for (const h of this.hooks) h('before', dt);
    const t0 = performance.now();
    this.app.step(dt);
    const changes = this.app.changes();
    const t1 = performance.now();
    this.mirror.apply(changes);
    this.mirror.update(this.eye);
    const t2 = performance.now();
    if (space) this.kept.follow(frame, space);
    for (const h of this.hooks) h('after', dt);
    const t3 = performance.now();
    this.renderer.render(this.scene, this.camera);
    this.stats.record(t1 - t0, t2 - t1, performance.now() - t3);
  }
}

async function main(): Promise<void> {
  const status = document.getElementById('status')!;
  const notes = document.getElementById('notes')!;
  const controls = document.getElementById('controls')!;
  const say = (text: string) => { status.textContent = text; };
  const note = (text: string) => {
    if (notes.textContent?.includes(text)) return;
    notes.textContent = notes.textContent ? `${notes.textContent} ${text}` : text;
  };

  const base = new URL('./', document.baseURI);
  const store = new PageStore();
  const kept = new KeptMeasurements();
  // Set once the shell stands: an "Export" press downloads the measurements as two files.
  let exportFiles: () => void = () => {};
  const app = await HandspanApp.load(base, {
    storeWrite: (text) => store.write(text),
    keptWrite: (text) => kept.write(text),
    exportAsked: () => queueMicrotask(() => exportFiles()),
  });
  const stored = store.read();
  const fault = app.create(stored);
  if (fault && stored !== null) store.keepAside(stored, fault);
  kept.handOver(app);
  const tellDevice = watchDevice(app);

  const renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio, 2));
  renderer.setClearColor(0x000000, 0);
  renderer.domElement.className = 'handspan-view';
  document.body.prepend(renderer.domElement);

  const audio = new AudioOut(new URL('sounds/', base));
  void audio.loadListing();
  const xr = await setupXR(renderer, { container: controls, status: note });
  const mirror = new Mirror(new THREE.Group(), {
    fontUrl: new URL('fonts/DejaVuSans.ttf', base).href,
    outlets: { audio, passthrough: (style) => xr.cameraView.apply(style as PassthroughStyle) },
  });
  const shell = new Shell(app, renderer, mirror, audio, xr, tellDevice, kept);
  exportFiles = () => {
    download('measurements.csv', app.exportCsv(), 'text/csv;charset=utf-8');
    download('measurements.json', app.exportJson(), 'application/json');
  };

  // Sound may start only after a user gesture.
  const unlock = () => {
    audio.unlock();
    if (audio.allowed) notes.textContent = (notes.textContent ?? '').replace(SOUND_NOTE, '').trim();
  };
  for (const e of ['pointerdown', 'keydown', 'touchend']) window.addEventListener(e, unlock, { capture: true });
  xr.onSessionStart(() => { unlock(); say(xr.emulated ? 'Running on the emulated headset.' : 'Running.'); });
  xr.onSessionEnd(() => { void app.save(); say('Session ended. Enter AR to go on.'); });
  note(SOUND_NOTE);

  // The app's writes become durable when the page goes to the background or away.
  const save = () => {
    const why = app.save();
    if (why) console.warn(`Handspan: the preferences could not be saved: ${why}`);
  };
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') save(); });
  window.addEventListener('pagehide', save);

  // Mouse and keyboard drive the emulated headset; the test hook and the session player come
  // only with it too.
  if (xr.emulated && xr.device) {
    const desk = (await import('./xr/desk')).installDesk(shell, xr.device, document.getElementById('app')!);
    (await import('./hook')).installHook(shell, desk);
  }
  shell.start();
  say(xr.emulated ? 'Ready: press Enter AR to start the emulated headset.' : 'Ready: press Enter AR and put on the headset.');
}

const SOUND_NOTE = 'Sound starts with your first click, tap or key.';

// Offers `text` as a file named `name` for the browser to download.
function download(name: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.hidden = true;
  document.body.appendChild(a);
  a.click();
  a.remove();
  // The download has the file once it started; the address goes with the next exports' turn.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

main().catch((e) => {
  console.error('Handspan could not start:', e);
  const status = document.getElementById('status');
  if (status) status.textContent = `Handspan could not start: ${e instanceof Error ? e.message : String(e)}`;
});
