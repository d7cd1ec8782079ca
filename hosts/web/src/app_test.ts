// The boundary's calls for tests and the session player (wasm/boundary_test.cpp): the scene's
// dump and controls listing, binding calls by name, and the simulator's session player, which
// plays a script on the app and says what the emulated headset's devices should do. Loaded with
// the test hook, only on the emulated headset.
import type { EmscriptenModule, HandspanApp, Hand, Quat, Vec3 } from './app_module';

interface TestModule extends EmscriptenModule {
  _hs_dump(label: number): number;
  _hs_controls(): number;
  _hs_call(name: number, args: number): number;
  _hs_session(text: number, length: number): number;
  _hs_play_begin(): number;
  _hs_play_before(dt: number): number;
  _hs_play_after(): number;
  _hs_play_time(): number;
  _hs_play_stop(): void;
}

// What a session script asks of the page before it plays (hs_session).
export interface SessionScript {
  prefs: string;        // the store's values it starts from, in the store's text ('' for none)
  seed: number | null;  // the random generator's seed it names, if any
  room: boolean;        // whether it gives a room of its own
}

// What the player sets on an emulated device, in the app's frame (see boundary_test.cpp).
export type DeviceCommand =
  | ['pose', 'head' | 'left' | 'right' | 'leftHand' | 'rightHand', Vec3, Quat]
  | ['button', Hand, number, 0 | 1]
  | ['handTracking', boolean];

// A session's report, as the simulator's report file has it.
export interface PlayReport {
  dumps: unknown[];
  final: unknown;
  log: string[];
}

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
  // A session script read and checked as the simulator does, kept for playBegin.
  session(text: string): SessionScript | { error: string } {
    return this.app.withTexts([text], ([p], [n]) => JSON.parse(this.app.text(this.m._hs_session(p, n))));
  }
  // Begins to play the script `session` read last: '' or why not.
  playBegin(): string { return this.app.text(this.m._hs_play_begin()); }
  // Before the step of a frame `dt` seconds long: what the devices should do.
  playBefore(dt: number): DeviceCommand[] { return JSON.parse(this.app.text(this.m._hs_play_before(dt))); }
  // After the step: null while the session goes on, else its last commands and its report.
  playAfter(): { commands: DeviceCommand[]; report: PlayReport } | null {
    const text = this.app.text(this.m._hs_play_after());
    return text ? JSON.parse(text) : null;
  }
  playTime(): number { return this.m._hs_play_time(); }
  playStop(): void { this.m._hs_play_stop(); }
}

const calls = new WeakMap<HandspanApp, AppTestCalls>();
// The test calls of `app`, made once.
export function testCalls(app: HandspanApp): AppTestCalls {
  let c = calls.get(app);
  if (!c) calls.set(app, (c = new AppTestCalls(app)));
  return c;
}
