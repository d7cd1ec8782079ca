// The boundary's calls for tests and the session player (wasm/boundary_test.cpp): the scene's
// dump and controls listing, binding calls by name, session scripts read and checked as the
// simulator reads them, aims and picks. Loaded with the test hook, only on the emulated headset.
import type { EmscriptenModule, HandspanApp, Hand, Network, Quat, Vec3 } from './app_module';

interface TestModule extends EmscriptenModule {
  _hs_dump(label: number): number;
  _hs_controls(): number;
  _hs_call(name: number, args: number): number;
  _hs_session(text: number, length: number): number;
  _hs_session_device(text: number): void;
  _hs_session_room(): void;
  _hs_aim(path: number, withHand: number, slide: number, value: number): number;
  _hs_missed(path: number, hand: number): number;
  _hs_pick(path: number, r: number, g: number, b: number, a: number): number;
}

export interface Aim { hand: Hand; position: Vec3; rotation: Quat; }

export class AppTestCalls {
  private readonly m: TestModule;
  constructor(private readonly app: HandspanApp) { this.m = app.m as TestModule; }

  dump(label = ''): unknown { return JSON.parse(this.dumpText(label)); }
  // The dump as the app writes it (JSON).
  dumpText(label = ''): string {
    return this.app.withTexts([label], ([p]) => this.app.text(this.m._hs_dump(p)));
  }
  controls(): { path: string; kind: string; binding: string; panel: string }[] {
    return JSON.parse(this.app.text(this.m._hs_controls()));
  }
  // Calls a binding by name; '' or why it was refused.
  call(name: string, args: unknown[] = []): string {
    return this.app.withTexts([name, JSON.stringify(args)], ([n, a]) => this.app.text(this.m._hs_call(n, a)));
  }
  // A session script read and checked as the simulator does.
  session(text: string): SessionScript | { error: string } {
    return this.app.withTexts([text], ([p], [n]) => JSON.parse(this.app.text(this.m._hs_session(p, n))));
  }
  applySessionDevice(device: SessionScript['device']): void {
    this.app.withTexts([JSON.stringify(device)], ([p]) => this.m._hs_session_device(p));
  }
  // The room of the script `session` read last takes the place of the headset's.
  applySessionRoom(): void { this.m._hs_session_room(); }
  aim(path: string, withHand: string, slide: boolean, value: number): Aim | { error: string } {
    return this.app.withTexts([path, withHand], ([p, w]) =>
      JSON.parse(this.app.text(this.m._hs_aim(p, w, slide ? 1 : 0, value))));
  }
  missed(path: string, hand: Hand): string {
    return this.app.withTexts([path, hand], ([p, h]) => this.app.text(this.m._hs_missed(p, h)));
  }
  pick(path: string, c: [number, number, number, number]): string {
    return this.app.withTexts([path], ([p]) => this.app.text(this.m._hs_pick(p, c[0], c[1], c[2], c[3])));
  }
}

// A session script as hs_session returns it: events in time order, rotations as quaternions.
export interface SessionEvent {
  at: number;
  index: number;
  kind: 'pose' | 'press' | 'call' | 'handTracking' | 'network' | 'dump' | 'end' | 'click' | 'slide' | 'pick';
  poses?: Record<string, { position: Vec3 | null; rotation: Quat | null }>;
  over?: number;
  buttons?: string[];
  call?: string;
  args?: unknown[];
  handTracking?: boolean;
  network?: Network;
  dump?: string;
  end?: 'normal' | 'crash';
  control?: string;
  with?: string;
  value?: number;
  color?: [number, number, number, number];
}
export interface SessionScript {
  frameRate: number;
  until: number;
  seed: number | null;  // the random generator's seed the script names, if any
  // Whether the script gives a room of its own.
  room: boolean;
  // The name and the battery only where the script states them.
  device: { network: Network; handedness: string; battery?: number; hasBattery?: boolean; name?: string; decimalSeparator: string };
  // The store's values the script starts from, in the store's text ('' for none).
  prefs: string;
  maxReportBytes: number;  // what the dumps of the report may take at most
  events: SessionEvent[];
}

const calls = new WeakMap<HandspanApp, AppTestCalls>();
// The test calls of `app`, made once.
export function testCalls(app: HandspanApp): AppTestCalls {
  let c = calls.get(app);
  if (!c) calls.set(app, (c = new AppTestCalls(app)));
  return c;
}
