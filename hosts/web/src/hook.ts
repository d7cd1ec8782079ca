// The page's test hook, `window.handspan`: the scene's dump and the controls listing in the
// simulator's shapes, the emulated headset, and a player for the simulator's session scripts.
// Loaded on demand, only on the emulated headset: a real headset's page has none of it.
import type { Shell } from './main';
import { testCalls } from './app_test';
import { playSession, type PlayReport } from './play';
import type { Desk } from './xr/desk';
import { textBounds, type TextBounds } from './text_bounds';

export interface HandspanHook {
  dump(label?: string): unknown;
  controls(): unknown;
  device: unknown;
  play(session: string | object): Promise<PlayReport>;
  call(name: string, args?: unknown[]): string;
  /** The room the app has, in the simulator's room form ({"planes", "meshes"}). */
  room(): unknown;
  /** Where the mirror laid out every text shown on a panel, in the box it must fit. */
  textBounds(): TextBounds[];
  stats: Shell['stats'];
  shell: Shell;
  /** The mouse and keyboard mapping (it stands aside while a script plays). */
  desk: Desk | null;
}

declare global {
  interface Window { handspan?: HandspanHook; }
}

// `?origin=x,y,z,yaw` (metres, and degrees about the vertical, in WebXR's frame): every session's
// reference space is the 'local-floor' one moved by that much, as a headset's origin may move
// between sessions (the emulated one's never does). The emulated runtime takes the offset as its
// matrix.
function shiftOrigin(shell: Shell, text: string): void {
  const [x, y, z, yaw] = text.split(',').map(Number);
  if (![x, y, z, yaw].every(Number.isFinite)) return;
  const base = shell.renderer.xr.getReferenceSpace();
  if (!base) return;
  const half = (yaw * Math.PI) / 360;
  const offset = new XRRigidTransform({ x, y, z }, { x: 0, y: Math.sin(half), z: 0, w: Math.cos(half) });
  shell.renderer.xr.setReferenceSpace(base.getOffsetReferenceSpace(offset.matrix as unknown as XRRigidTransform));
}

export function installHook(shell: Shell, desk: Desk | null = null): void {
  const calls = testCalls(shell.app);
  const origin = new URLSearchParams(location.search).get('origin');
  if (origin) shell.xr.onSessionStart(() => shiftOrigin(shell, origin));
  window.handspan = {
    dump: (label = '') => calls.dump(label),
    controls: () => calls.controls(),
    device: shell.xr.device,
    play: (session) => (desk ? desk.aside(() => playSession(shell, session)) : playSession(shell, session)),
    call: (name, args = []) => calls.call(name, args),
    room: () => shell.room.contents(),
    textBounds: () => textBounds(shell.mirror, (calls.dump('') as { objects: Parameters<typeof textBounds>[1] }).objects),
    stats: shell.stats,
    shell,
    desk,
  };
  window.dispatchEvent(new Event('handspan-ready'));
}
