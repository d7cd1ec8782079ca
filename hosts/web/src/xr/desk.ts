// Mouse and keyboard on the emulated headset: the page's own mapping of a desktop's input onto
// the emulated devices, which reach the app as any headset's WebXR input does.
//
//   the cursor        the dominant controller. Its ray starts just ahead of the eye and passes
//                     through the cursor, so a click presses what is under the cursor; its
//                     measuring tip stands on that ray at the wheel's depth (shown by a ring
//                     there), or where the app puts it on the room with tips on surfaces. While
//                     the ray rests on a panel the controller itself is held low at the side,
//                     out of the way of what is pressed.
//   left button       the trigger (a tracked hand's pinch)
//   right button, G   the grip
//   X, Backspace      the lower face button (the tools' cancel)
//   wheel             the tip nearer or farther
//   M                 raises the menu hand before the eye, rolled so the menu shows; again lowers it
//   W A S D           walk; arrow keys or dragging with the middle button turn the head
//   H                 tracked hands instead of controllers, and back
//
// The mapping moves nothing until the user's first input: the devices stay where the page or a
// script left them. While a script plays (`aside`) it stands aside, and after it waits for the
// user's next input again, so scripted sessions drive the devices exactly as before. The
// emulator's own developer panel is there behind a toggle, collapsed at first; while it is open
// it drives the devices and this mapping rests.
import { DoubleSide, Mesh, MeshBasicMaterial, Quaternion, RingGeometry, Vector3 } from 'three';
import type { XRDevice } from 'iwer';
import { toAppFrame, type Hand, type Vec3 } from '../app_module.js';
import { testCalls } from '../app_test.js';
import type { ObjectId } from '../mirror/types.js';
import { emulatedControls, type ControllerButton, type EmulatedControls } from './controls.js';
import {
  DEPTH, cursorPointer, headLocal, menuHand, samePose, tipHolder, turned, walked, wheelDepth, type Pose3,
} from './desk_pose.js';

/** What the desk mapping needs of the page. */
export interface DeskShell {
  readonly scene: { add(o: Mesh): unknown };
  readonly app: import('../app_module.js').HandspanApp;
  readonly mirror: { lookup(id: ObjectId): { shown: boolean } | undefined };
  onFrame(hook: (phase: 'before' | 'after', dt: number) => void): () => void;
  readonly xr: { onSessionStart(cb: () => void): void; onSessionEnd(cb: () => void): void };
}

export interface DeskState {
  /** The mapping drives the devices (the user has used mouse or keyboard since the last script). */
  engaged: boolean;
  /** The emulator's developer panel is open (and drives the devices). */
  devPanel: boolean;
  hands: boolean;
  menuRaised: boolean;
  /** Metres from the eye to the tip along the cursor's ray. */
  depth: number;
  /** The dominant ray rests on a panel. */
  overPanel: boolean;
}

export interface Desk {
  readonly state: Readonly<DeskState>;
  /** Runs `play` (a scripted session) with the mapping standing aside. */
  aside<T>(play: () => Promise<T>): Promise<T>;
  /** Where a point of the app's world (app frame) shows in the window, in CSS pixels; null behind the eye. */
  screenPoint(appPosition: Vec3): [number, number] | null;
  /** Opens or closes the developer panel. */
  setDevPanel(open: boolean): void;
}

// Head-relative rests, WebXR frame (right hand; the left mirrors x): the dominant controller while
// its ray rests on a panel, and the menu hand lowered.
const POINTER_REST: Vec3 = [0.2, -0.32, -0.35];
const MENU_REST: Vec3 = [-0.2, -0.4, -0.3];
const WALK_SPEED = 1.2;             // m/s
const TURN_SPEED = Math.PI / 2;     // rad/s with the arrow keys
const DRAG_TURN = Math.PI / 900;    // rad per pixel of a middle-button drag

type Logical = 'trigger' | 'grip' | 'lower';

interface ButtonState {
  sources: Set<string>;   // what holds it: 'mouse0', 'KeyG', …
  down: boolean;          // as set on the device
  pressedAt: number;      // frames seen when it went down
  hand: Hand;             // the hand it went down on
  button: ControllerButton | 'pinch';
}

const KEYS: Array<[keys: string, what: string]> = [
  ['Mouse', 'points: your controller (its ray, its tip)'],
  ['Left button', 'trigger'],
  ['Right button, G', 'grip'],
  ['X, Backspace', 'cancel (lower button)'],
  ['Wheel', 'tip nearer / farther'],
  ['M', 'menu hand up / down'],
  ['W A S D', 'walk'],
  ['Arrows, middle drag', 'turn the head'],
  ['H', 'tracked hands on / off'],
];

/** Windows this small get the compact layout. */
export const COMPACT_WINDOW = '(max-width: 640px), (max-height: 520px)';

export const DESK_FIRST_STEP = 'Point at a panel with the mouse and click it.';

export function installDesk(shell: DeskShell, device: XRDevice, overlayParent: HTMLElement): Desk {
  let controls: EmulatedControls | null = null;
  const state: DeskState = { engaged: false, devPanel: false, hands: false, menuRaised: false, depth: DEPTH.initial, overPanel: false };
  let asideCount = 0;
  let cursor: [number, number] | null = null;   // client px
  let framesSeen = 0;
  let readAgainAt = -1;
  const app = { dominantRight: true, tipsOnSurfaces: false, reticles: { left: null as ObjectId | null, right: null as ObjectId | null } };
  const held = new Set<string>();   // keys held (event.code)
  const written: Record<string, Pose3 | null> = { head: null, pointer: null, ray: null, menu: null };
  const buttons: Record<Logical, ButtonState> = {
    trigger: { sources: new Set(), down: false, pressedAt: 0, hand: 'right', button: 'trigger' },
    grip: { sources: new Set(), down: false, pressedAt: 0, hand: 'right', button: 'squeeze' },
    lower: { sources: new Set(), down: false, pressedAt: 0, hand: 'right', button: 'a-button' },
  };

  // --- the overlay ---
  const doc = overlayParent.ownerDocument;
  const overlay = doc.createElement('details');
  overlay.className = 'desk';
  overlay.hidden = true;
  const summary = doc.createElement('summary');
  summary.textContent = 'Mouse and keys';
  const first = doc.createElement('p');
  first.className = 'desk-first';
  first.textContent = DESK_FIRST_STEP;
  const list = doc.createElement('dl');
  for (const [k, what] of KEYS) {
    const dt = doc.createElement('dt');
    dt.textContent = k;
    const dd = doc.createElement('dd');
    dd.textContent = what;
    list.append(dt, dd);
  }
  const depthText = doc.createElement('p');
  depthText.className = 'desk-depth';
  const panelButton = doc.createElement('button');
  panelButton.type = 'button';
  panelButton.className = 'desk-devui';
  panelButton.dataset.desk = 'devui';
  overlay.append(summary, first, list, depthText, panelButton);
  overlayParent.appendChild(overlay);
  panelButton.addEventListener('click', () => setDevPanel(!state.devPanel));
  // The overlay shows while a session runs.
  shell.xr.onSessionStart(() => { overlay.hidden = false; });
  shell.xr.onSessionEnd(() => { overlay.hidden = true; standDown(); });

  const showText = () => {
    depthText.textContent = app.tipsOnSurfaces
      ? `Tip on the room where the cursor points (else ${state.depth.toFixed(2)} m ahead)`
      : `Tip ${state.depth.toFixed(2)} m ahead`;
    panelButton.textContent = state.devPanel ? 'Close the developer panel' : 'Developer panel';
    panelButton.setAttribute('aria-pressed', String(state.devPanel));
  };

  // The depth ring: where the tip stands on the cursor's ray.
  const ring = new Mesh(
    new RingGeometry(0.022, 0.03, 40),
    new MeshBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0.8, side: DoubleSide, depthWrite: false }),
  );
  ring.name = 'desk-tip';
  ring.visible = false;
  ring.renderOrder = 1;
  shell.scene.add(ring);

  // --- the developer panel ---
  // Its toolbar and controller panels live in the container's shadow tree; its on-screen handles
  // are drawn on a canvas of their own.
  const devui = device.devui as unknown as { devUIContainer?: HTMLElement; inputLayer?: { renderer?: { domElement?: HTMLElement } } } | undefined;
  const panelElements = () => [devui?.devUIContainer, devui?.inputLayer?.renderer?.domElement];
  const showDevPanel = (open: boolean) => {
    for (const el of panelElements()) if (el) el.style.display = open ? '' : 'none';
    doc.body.classList.toggle('dev-panel', open);
  };
  showDevPanel(false);
  const shadow = devui?.devUIContainer?.shadowRoot;
  if (shadow) {
    // In a small window the toolbar is drawn smaller so that it fits, and the controller panels
    // (the toolbar row's siblings) smaller still, so that they leave the view free.
    const css = doc.createElement('style');
    css.textContent = ':host(.compact) style + div > div:first-child { zoom: 0.8; } :host(.compact) style + div > div:not(:first-child) { zoom: 0.5; }';
    shadow.appendChild(css);
  }

  // --- small windows ---
  // The page's text and this overlay take less room, the overlay shows its summary alone until
  // opened, and the developer panel is drawn smaller.
  const compact = window.matchMedia(COMPACT_WINDOW);
  const fitWindow = () => {
    doc.body.classList.toggle('compact', compact.matches);
    devui?.devUIContainer?.classList.toggle('compact', compact.matches);
    overlay.open = !compact.matches;
  };
  fitWindow();
  compact.addEventListener('change', fitWindow);

  function setDevPanel(open: boolean): void {
    if (open === state.devPanel) return;
    state.devPanel = open;
    showDevPanel(open);
    if (open) {
      standDown();
      if (asideCount === 0) device.controlMode = 'manual';
    }
    showText();
  }

  // --- the app's facts the mapping follows ---
  const readApp = () => {
    readAgainAt = -1;
    const d = testCalls(shell.app).dump('') as {
      settings?: { dominantHandRight?: boolean; tipsOnSurfaces?: boolean | number };
      objects?: { id: ObjectId; path: string }[];
    };
    app.dominantRight = d.settings?.dominantHandRight !== false;
    app.tipsOnSurfaces = Boolean(d.settings?.tipsOnSurfaces);
    const reticle = (side: string) => d.objects?.find((o) => o.path === `CameraRig/TrackingSpace/${side}ControllerAnchor/${side}Pointer/Ray/Reticle`)?.id ?? null;
    app.reticles = { left: reticle('Left'), right: reticle('Right') };
    showText();
  };
  const dominant = (): Hand => (app.dominantRight ? 'right' : 'left');
  const other = (): Hand => (app.dominantRight ? 'left' : 'right');

  // --- engaging and standing aside ---
  const ready = () => asideCount === 0 && !state.devPanel && device.appCanvas !== undefined;
  const engage = (): boolean => {
    if (!ready()) return false;
    if (!state.engaged) {
      state.engaged = true;
      controls ??= emulatedControls(device);
      for (const k of Object.keys(written)) written[k] = null;
      readApp();
    }
    return true;
  };
  // Lets go of everything the mapping holds and gives the grips back their usual offset.
  function standDown(): void {
    for (const b of Object.values(buttons)) {
      b.sources.clear();
      if (b.down) setDevice(b, false);
    }
    held.clear();
    controls?.restoreGrips();
    state.engaged = false;
    state.menuRaised = false;
    state.overPanel = false;
    ring.visible = false;
  }

  // --- buttons ---
  function setDevice(b: ButtonState, down: boolean): void {
    b.down = down;
    if (!controls) return;
    if (b.button === 'pinch') controls.setPinch(b.hand, down ? 1 : 0);
    else controls.setButton(b.hand, b.button, down ? 1 : 0);
  }
  const hold = (which: Logical, source: string) => {
    const b = buttons[which];
    b.sources.add(source);
    if (b.down) return;
    b.hand = dominant();
    b.button = which === 'trigger' ? (state.hands ? 'pinch' : 'trigger')
      : which === 'grip' ? 'squeeze'
      : b.hand === 'right' ? 'a-button' : 'x-button';
    if (state.hands && which !== 'trigger') return;  // a tracked hand has no such button
    b.pressedAt = framesSeen;
    setDevice(b, true);
  };
  // A press is let go once a frame has read it, so that even the shortest click reaches the app.
  const letGo = (which: Logical, source: string) => {
    const b = buttons[which];
    b.sources.delete(source);
    if (b.sources.size === 0 && b.down && framesSeen > b.pressedAt) setDevice(b, false);
  };

  // --- where things go ---
  const head = (): Pose3 => ({
    position: [device.position.x, device.position.y, device.position.z],
    quaternion: [device.quaternion.x, device.quaternion.y, device.quaternion.z, device.quaternion.w],
  });
  const view = () => {
    const canvas = device.appCanvas;
    if (!canvas) return null;
    const rect = canvas.getBoundingClientRect();
    return { rect, aspect: canvas.width / Math.max(1, canvas.height) };
  };
  const mirrorX = (p: Vec3, hand: Hand): Vec3 => (hand === 'right' ? p : [-p[0], p[1], p[2]]);

  const reticleShown = (): boolean => {
    const id = app.reticles[dominant()];
    return id ? shell.mirror.lookup(id)?.shown === true : false;
  };

  function place(): void {
    if (!state.engaged || !controls) return;
    const v = view();
    if (!v) return;
    const h = head();
    const hand = dominant();
    // The pointer.
    const at = cursor ?? [v.rect.left + v.rect.width / 2, v.rect.top + v.rect.height / 2];
    const ndc: [number, number] = [((at[0] - v.rect.left) / v.rect.width) * 2 - 1, 1 - ((at[1] - v.rect.top) / v.rect.height) * 2];
    const { ray, tip } = cursorPointer(h, ndc, device.fovy, v.aspect, state.depth);
    state.overPanel = reticleShown();
    const holder = state.overPanel ? headLocal(h, mirrorX(POINTER_REST, hand)) : tipHolder(ray, tip, state.hands);
    if (!samePose(written.pointer, holder) || !samePose(written.ray, ray)) {
      if (state.hands) controls.setHandPose(hand, holder.position, holder.quaternion);
      else controls.setControllerRayAndGrip(hand, ray, holder);
      written.pointer = holder;
      written.ray = ray;
    }
    // The menu hand.
    const menu = state.menuRaised ? menuHand(h, !app.dominantRight, v.aspect) : headLocal(h, mirrorX(MENU_REST, hand));
    if (!samePose(written.menu, menu)) {
      if (state.hands) controls.setHandPose(other(), menu.position, menu.quaternion);
      else controls.setControllerPose(other(), menu.position, menu.quaternion);
      written.menu = menu;
    }
    // The ring marks the tip where it stands at the wheel's depth.
    ring.visible = !state.overPanel && !app.tipsOnSurfaces;
    ring.position.set(...tip);
    ring.quaternion.set(...ray.quaternion);
  }

  const moveHead = (next: Pose3) => {
    if (!controls || samePose(written.head, next)) return;
    controls.setHeadPose(next.position, next.quaternion);
    written.head = next;
  };

  // --- the frame ---
  shell.onFrame((phase, dt) => {
    if (phase !== 'before') return;
    ++framesSeen;
    for (const b of Object.values(buttons)) if (b.down && b.sources.size === 0 && framesSeen > b.pressedAt) setDevice(b, false);
    if (!state.engaged || !ready()) return;
    let h = head();
    const forward = (held.has('KeyW') ? 1 : 0) - (held.has('KeyS') ? 1 : 0);
    const right = (held.has('KeyD') ? 1 : 0) - (held.has('KeyA') ? 1 : 0);
    if (forward || right) h = walked(h, forward * WALK_SPEED * dt, right * WALK_SPEED * dt);
    const yaw = (held.has('ArrowLeft') ? 1 : 0) - (held.has('ArrowRight') ? 1 : 0);
    const pitch = (held.has('ArrowUp') ? 1 : 0) - (held.has('ArrowDown') ? 1 : 0);
    if (yaw || pitch) h = turned(h, yaw * TURN_SPEED * dt, pitch * TURN_SPEED * dt);
    if (forward || right || yaw || pitch) moveHead(h);
    if (readAgainAt >= 0 && framesSeen >= readAgainAt) readApp();
    place();
  });

  // --- the mouse ---
  const container = device.canvasContainer;
  let dragFrom: [number, number] | null = null;
  const point = (e: PointerEvent | WheelEvent | MouseEvent) => { cursor = [e.clientX, e.clientY]; };
  container.addEventListener('pointermove', (e) => {
    // A move the browser makes up (after a layout change) has no movement: it is no input.
    if (e.movementX === 0 && e.movementY === 0) return;
    point(e);
    if (!engage()) return;
    if (dragFrom && (e.buttons & 4)) {
      const next = turned(head(), -(e.clientX - dragFrom[0]) * DRAG_TURN, -(e.clientY - dragFrom[1]) * DRAG_TURN);
      dragFrom = [e.clientX, e.clientY];
      moveHead(next);
    }
    place();
  });
  container.addEventListener('pointerdown', (e) => {
    point(e);
    if (!engage()) return;
    e.preventDefault();
    place();
    if (e.button === 0) {
      // A press on a panel may change what the app does with the hands (the dominant one, tips
      // on surfaces): look again a few frames later.
      if (state.overPanel) readAgainAt = framesSeen + 3;
      hold('trigger', 'mouse0');
    } else if (e.button === 2) hold('grip', 'mouse2');
    else if (e.button === 1) dragFrom = [e.clientX, e.clientY];
    container.setPointerCapture?.(e.pointerId);
  });
  const up = (e: PointerEvent) => {
    if (e.button === 0) letGo('trigger', 'mouse0');
    else if (e.button === 2) letGo('grip', 'mouse2');
    else if (e.button === 1) dragFrom = null;
  };
  container.addEventListener('pointerup', up);
  container.addEventListener('pointercancel', up);
  container.addEventListener('contextmenu', (e) => { if (ready()) e.preventDefault(); });
  container.addEventListener('wheel', (e) => {
    point(e);
    if (!engage()) return;
    e.preventDefault();
    state.depth = wheelDepth(state.depth, e.deltaMode === 1 ? e.deltaY * 40 : e.deltaY);
    showText();
    place();
  }, { passive: false });

  // --- the keys ---
  const typing = (t: EventTarget | null) => {
    const el = t as HTMLElement | null;
    return !!el && (el.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName));
  };
  const MOVES = new Set(['KeyW', 'KeyA', 'KeyS', 'KeyD', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']);
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey || typing(e.target)) return;
    const code = e.code;
    const known = MOVES.has(code) || ['KeyG', 'KeyX', 'Backspace', 'KeyM', 'KeyH'].includes(code);
    if (!known || !engage()) return;
    e.preventDefault();
    if (MOVES.has(code)) held.add(code);
    else if (code === 'KeyG') hold('grip', code);
    else if (code === 'KeyX' || code === 'Backspace') hold('lower', code);
    else if (e.repeat) return;
    else if (code === 'KeyM') state.menuRaised = !state.menuRaised;
    else if (code === 'KeyH') {
      state.hands = !state.hands;
      for (const b of Object.values(buttons)) { b.sources.clear(); if (b.down) setDevice(b, false); }
      controls!.setHandTracking(state.hands);
      for (const k of Object.keys(written)) written[k] = null;
    }
    place();
  });
  window.addEventListener('keyup', (e) => {
    const code = e.code;
    held.delete(code);
    if (code === 'KeyG') letGo('grip', code);
    else if (code === 'KeyX' || code === 'Backspace') letGo('lower', code);
  });
  window.addEventListener('blur', () => held.clear());

  showText();
  return {
    state,
    async aside(play) {
      ++asideCount;
      standDown();
      // A script starts on controllers, as on a headset just put on, unless it says otherwise.
      if (state.hands) {
        state.hands = false;
        controls?.setHandTracking(false);
      }
      try {
        return await play();
      } finally {
        --asideCount;
        if (asideCount === 0 && state.devPanel) device.controlMode = 'manual';
      }
    },
    screenPoint(appPosition) {
      const v = view();
      if (!v) return null;
      const h = head();
      const p = new Vector3(...toAppFrame({ position: appPosition, rotation: [0, 0, 0, 1] }).position)
        .sub(new Vector3(...h.position))
        .applyQuaternion(new Quaternion(...h.quaternion).invert());
      if (p.z >= 0) return null;
      const t = Math.tan(device.fovy / 2);
      const nx = p.x / -p.z / (t * v.aspect), ny = p.y / -p.z / t;
      return [v.rect.left + ((nx + 1) / 2) * v.rect.width, v.rect.top + ((1 - ny) / 2) * v.rect.height];
    },
    setDevPanel,
  };
}
