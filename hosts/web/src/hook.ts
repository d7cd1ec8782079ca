// The page's test hook, `window.handspan`: the scene's dump and the controls listing in the
// simulator's shapes, the emulated headset, and a player for the simulator's session scripts.
import type { Shell } from './main';
import { playSession, type PlayReport } from './play';

export interface HandspanHook {
  dump(label?: string): unknown;
  controls(): unknown;
  device: unknown;
  play(session: string | object): Promise<PlayReport>;
  call(name: string, args?: unknown[]): string;
  stats: Shell['stats'];
  shell: Shell;
}

declare global {
  interface Window { handspan?: HandspanHook; }
}

export function installHook(shell: Shell): void {
  window.handspan = {
    dump: (label = '') => shell.app.dump(label),
    controls: () => shell.app.controls(),
    device: shell.xr.device,
    play: (session) => playSession(shell, session),
    call: (name, args = []) => shell.app.call(name, args),
    stats: shell.stats,
    shell,
  };
  window.dispatchEvent(new Event('handspan-ready'));
}
