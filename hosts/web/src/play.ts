// Plays one of the simulator's session scripts on the emulated headset, in real time: poses and
// button presses go to the emulator and reach the app as WebXR input, as a user's would; calls,
// picks, network changes and dumps go to the app directly, as the simulator does them.
//
// Timing. The shell reads a frame's WebXR input before it runs the 'before' hooks of that frame,
// so whatever the player sets in frame n's 'before' reaches the app in step n + 1; what it does
// to the app directly (a call, a pick) acts in step n. The player keeps the script's order on
// top of that latency:
//   - an event at a later time than the one before it reaches the app in a later step;
//   - a press reaches the app at least one step after the last pose (the app has had the pose
//     for a frame when the button goes down), and one step after the same button's last release;
//   - a pressed button is released as soon as a step has seen it down (the WebXR gamepad shows
//     it pressed when the step read it), so the app sees it down for one frame;
//   - a click or slide aims from the state the app has after every earlier event, and the events
//     after the gesture's end wait for its release;
//   - a dump is taken after the step that has seen every earlier event;
//   - the session ends once every gesture whose press is due by its end is played out, and a
//     button it lets go of as it ends is pressed by the next session a step later at the
//     earliest, so that consecutive sessions play as one script would.
// When frames are slow this puts events a frame or two after their time; the script clock is the
// sum of the frames' times, the same clock the app's time runs on, so a pose moving `over` some
// seconds takes that long in the app's time too.
import type { Shell } from './main';
import { fromAppFrame, type Hand, type Pose, type Quat, type Vec3 } from './app_module';
import { testCalls, type SessionEvent, type SessionScript } from './app_test';
import { BUTTON_INDEX, emulatedControls, type ControllerButton, type EmulatedControls } from './xr/setup';

export interface PlayReport {
  dumps: unknown[];
  final: unknown;
  log: string[];
}

type Device = 'head' | 'left' | 'right' | 'leftHand' | 'rightHand';
const DEVICES: readonly Device[] = ['head', 'left', 'right', 'leftHand', 'rightHand'];

// The headset's resting poses in the app's frame, where every run of the simulator starts, and so
// the first session played on the page. A later session goes on from where the devices are.
const RESTING: Readonly<Record<Device, Pose>> = {
  head: { position: [0, 1.6, 0], rotation: [0, 0, 0, 1] },
  left: { position: [-0.2, 1.2, 0.3], rotation: [0, 0, 0, 1] },
  right: { position: [0.2, 1.2, 0.3], rotation: [0, 0, 0, 1] },
  leftHand: { position: [-0.2, 1.2, 0.3], rotation: [0, 0, 0, 1] },
  rightHand: { position: [0.2, 1.2, 0.3], rotation: [0, 0, 0, 1] },
};

// The click and slide gesture, as the simulator's: settle, hold the trigger, release.
const SETTLE = 0.1;
const HOLD = 0.1;
const EPS = 1e-9;

// A script button ("right.trigger") on the emulated controller: the hand, the emulator's name of
// the button and its index in the standard gamepad mapping.
interface ButtonRef { hand: Hand; name: ControllerButton; index: number; key: string; }

function buttonOf(text: string): ButtonRef {
  const dot = text.indexOf('.');
  const hand: Hand = text.slice(0, dot) === 'left' ? 'left' : 'right';
  const b = text.slice(dot + 1);
  let name: ControllerButton;
  let index: number;
  if (b === 'trigger') { name = 'trigger'; index = BUTTON_INDEX.trigger; }
  else if (b === 'grip') { name = 'squeeze'; index = BUTTON_INDEX.squeeze; }
  else if (b === 'a' || b === 'x') { name = hand === 'right' ? 'a-button' : 'x-button'; index = BUTTON_INDEX[name]; }
  else { name = hand === 'right' ? 'b-button' : 'y-button'; index = BUTTON_INDEX[name]; }  // "b", "y": the upper face button
  return { hand, name, index, key: `${hand}.${name}` };
}

function lerp(a: Vec3, b: Vec3, u: number): Vec3 {
  return [a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u];
}

function slerp(a: Quat, b: Quat, u: number): Quat {
  let [bx, by, bz, bw] = b;
  let cos = a[0] * bx + a[1] * by + a[2] * bz + a[3] * bw;
  if (cos < 0) { cos = -cos; bx = -bx; by = -by; bz = -bz; bw = -bw; }
  let wa: number, wb: number;
  if (cos > 0.9995) {
    wa = 1 - u; wb = u;
  } else {
    const angle = Math.acos(Math.min(1, cos));
    const s = Math.sin(angle);
    wa = Math.sin((1 - u) * angle) / s;
    wb = Math.sin(u * angle) / s;
  }
  const q: Quat = [a[0] * wa + bx * wb, a[1] * wa + by * wb, a[2] * wa + bz * wb, a[3] * wa + bw * wb];
  const n = Math.hypot(q[0], q[1], q[2], q[3]) || 1;
  return [q[0] / n, q[1] / n, q[2] / n, q[3] / n];
}

// `end`: the script time of the motion's last step, when the simulator would have it there.
interface Motion { from: Pose; to: Pose; start: number; over: number; end: number; }

interface Gesture {
  event: SessionEvent;
  hand: Hand;
  saved: Pose;
  start: number;       // script time of the aim
  poseStep: number;    // the step that first has the aimed pose
  pressStep: number;   // the step that first has the trigger down (0: not pressed yet)
  checked: boolean;
  released: boolean;
  doneStep: number;    // the step that has the release and the restored pose
}

interface Held { button: ButtonRef; pressStep: number; }

let playing = false;
let played = false;
// The buttons the last session let go of as it ended: that release reaches the app in the next
// session's first step, so a press of the same button waits for the step after it.
let releasedAtEnd: string[] = [];

// Where each device is as the app saw it in its last step (its tracked anchors), in its frame.
const ANCHORS: Readonly<Record<Device, string>> = {
  head: 'CameraRig/TrackingSpace/CenterEyeAnchor',
  left: 'CameraRig/TrackingSpace/LeftControllerAnchor',
  right: 'CameraRig/TrackingSpace/RightControllerAnchor',
  leftHand: 'CameraRig/TrackingSpace/LeftHandAnchor',
  rightHand: 'CameraRig/TrackingSpace/RightHandAnchor',
};

function currentPoses(shell: Shell): Record<Device, Pose> {
  const objects = (testCalls(shell.app).dump('') as { objects?: { path: string; position: Vec3; rotation: Quat }[] }).objects ?? [];
  const out = { ...RESTING };
  for (const d of DEVICES) {
    const o = objects.find((x) => x.path === ANCHORS[d]);
    if (o) out[d] = { position: o.position, rotation: o.rotation };
  }
  return out;
}

export function playSession(shell: Shell, session: string | object): Promise<PlayReport> {
  if (playing) return Promise.reject(new Error('a session is already playing'));
  const text = typeof session === 'string' ? session : JSON.stringify(session);
  const script = testCalls(shell.app).session(text);
  if ('error' in script) return Promise.reject(new Error(script.error));
  // The page's controllers point where the browser's WebXR says they do.
  if ((JSON.parse(text) as { device?: { rayOffset?: unknown } }).device?.rayOffset !== undefined)
    return Promise.reject(new Error('device.rayOffset: the page takes each controller\'s pointing pose from WebXR; a script\'s offset plays in the simulator only'));
  const device = shell.xr.device;
  if (!device) return Promise.reject(new Error('sessions play on the emulated headset only'));
  playing = true;
  const run = async () => {
    await shell.xr.start();
    if (!shell.renderer.xr.isPresenting) throw new Error('the emulated session did not start');
    // A script that states the store's values starts the app anew on a store holding just them,
    // as the simulator does on a store of its own.
    // Its seed, if it names one, starts that app's random generator (the music's first track).
    if (script.prefs) {
      const why = shell.restart(script.prefs, script.seed ?? undefined);
      if (why) throw new Error(`the script's prefs could not be read: ${why}`);
    }
    testCalls(shell.app).applySessionDevice(script.device);
    // A script's room stands in for the headset's while it plays, as in the simulator; a script
    // without one measures in the room the headset reports.
    shell.roomFeed.suspend(script.room, shell.room);
    if (script.room) testCalls(shell.app).applySessionRoom();
    const start = played && !script.prefs ? currentPoses(shell) : RESTING;
    played = true;
    return await new Player(shell, script, emulatedControls(device), start).run();
  };
  return run().finally(() => { playing = false; });
}

class Player {
  private readonly report: PlayReport = { dumps: [], final: null, log: [] };
  private readonly poses = {} as Record<Device, Pose>;
  private readonly motions = new Map<Device, Motion>();
  private readonly gestures: Gesture[] = [];
  private readonly held: Held[] = [];
  private readonly releasedAt = new Map<string, number>();  // button key → step that has its release
  private readonly dumpsDue: { event: SessionEvent; step: number }[] = [];  // each after its step
  private dumpBytes = 0;       // what the report's dumps take, as the simulator counts its file's
  private reportFull = false;  // a dump passed the cap: it and every later one are left out
  private next = 0;
  private step = 0;        // the frame being run (its step is `step`)
  private time = 0;        // script time at the end of this frame's step
  private lastAt = -Infinity;
  private lastStep = 0;    // the step that has every event applied so far
  private lastPoseStep = 0;
  private gestureWait = 0; // the step that has the release of the last gesture (Infinity: not yet released)
  private gestureEnd = -Infinity;  // script time the last gesture's release is due
  private dt = 0;          // this frame's time step
  private finished: 'normal' | 'crash' | null = null;  // by an end event

  constructor(
    private readonly shell: Shell,
    private readonly script: SessionScript,
    private readonly controls: EmulatedControls,
    private readonly start: Readonly<Record<Device, Pose>>,
  ) {
    for (const d of DEVICES) this.poses[d] = start[d];
    for (const key of releasedAtEnd) this.releasedAt.set(key, 1);
    releasedAtEnd = [];
  }

  run(): Promise<PlayReport> {
    return new Promise<PlayReport>((resolve, reject) => {
      let ended = false;
      const stop = this.shell.onFrame((phase, dt) => {
        if (ended) return;
        try {
          if (phase === 'before') this.before(dt);
          else if (this.after()) {
            ended = true;
            stop();
            resolve(this.report);
          }
        } catch (e) {
          ended = true;
          stop();
          reject(e);
        }
      });
      this.shell.xr.onSessionEnd(() => {
        if (ended) return;
        ended = true;
        stop();
        reject(new Error(`the emulated session ended at ${this.time.toFixed(3)} s of the script`));
      });
    });
  }

  private warn(ev: SessionEvent, what: string): void {
    this.report.log.push(`events[${ev.index}].${ev.kind}: ${what}`);
  }

  // --- the emulated devices ---

  private put(d: Device, p: Pose): void {
    this.poses[d] = p;
    const w = fromAppFrame(p);
    if (d === 'head') this.controls.setHeadPose(w.position, w.rotation);
    else if (d === 'left' || d === 'right') this.controls.setControllerPose(d, w.position, w.rotation);
    else this.controls.setHandPose(d === 'leftHand' ? 'left' : 'right', w.position, w.rotation);
  }

  // Whether the step that just read the input had the button down.
  private seenDown(b: ButtonRef): boolean {
    const frame = this.shell.renderer.xr.getFrame();
    if (!frame) return false;
    for (const source of frame.session.inputSources) {
      if (source.handedness !== b.hand || source.hand) continue;
      return source.gamepad?.buttons[b.index]?.pressed === true;
    }
    return false;
  }

  private setButton(b: ButtonRef, down: boolean): void {
    this.controls.setButton(b.hand, b.name, down ? 1 : 0);
  }

  // --- the frame ---

  private before(dt: number): void {
    ++this.step;
    this.time += dt;
    this.dt = dt;
    const n = this.step;
    if (n === 1) for (const d of DEVICES) this.put(d, this.start[d]);
    this.releaseSeen(n);
    this.moveOn(n);
    this.runGestures(n);
    this.applyDue(n);
  }

  // Buttons that a step has seen down go up again.
  private releaseSeen(n: number): void {
    for (let i = 0; i < this.held.length;) {
      const h = this.held[i];
      if (n >= h.pressStep && (this.seenDown(h.button) || n > h.pressStep + 2)) {
        this.setButton(h.button, false);
        this.releasedAt.set(h.button.key, n + 1);
        this.lastStep = Math.max(this.lastStep, n + 1);
        this.held.splice(i, 1);
      } else {
        ++i;
      }
    }
  }

  // Poses moving `over` a time take their next step; the last one lands exactly on the target.
  private moveOn(n: number): void {
    for (const [d, m] of this.motions) {
      const u = Math.min(1, (this.time - m.start) / m.over);
      this.put(d, u >= 1 ? m.to : { position: lerp(m.from.position, m.to.position, u), rotation: slerp(m.from.rotation, m.to.rotation, u) });
      if (u >= 1) {
        this.motions.delete(d);
        this.lastStep = Math.max(this.lastStep, n + 1);
      }
    }
  }

  private runGestures(n: number): void {
    for (const g of this.gestures) {
      if (g.released) continue;
      if (!g.pressStep && this.time >= g.start + SETTLE - EPS && n >= g.poseStep &&
          n + 1 > (this.releasedAt.get(`${g.hand}.trigger`) ?? 0)) {
        this.controls.setButton(g.hand, 'trigger', 1);
        g.pressStep = n + 1;
      } else if (g.pressStep && g.checked && this.time >= g.start + SETTLE + HOLD - EPS) {
        this.controls.setButton(g.hand, 'trigger', 0);
        this.put(g.hand, g.saved);
        g.released = true;
        g.doneStep = n + 1;
        this.releasedAt.set(`${g.hand}.trigger`, n + 1);
        this.lastPoseStep = Math.max(this.lastPoseStep, n + 1);
        this.lastStep = Math.max(this.lastStep, n + 1);
        this.gestureWait = n + 1;
      }
    }
  }

  // Applies the events whose time has come, in order, as far as the order allows in this frame.
  private applyDue(n: number): void {
    const events = this.script.events;
    while (!this.finished && this.next < events.length) {
      const ev = events[this.next];
      if (ev.at > this.time + EPS) break;
      // Events from a gesture's end on wait for its release to reach the app, and events from a
      // motion's end on for its last step.
      if (ev.at >= this.gestureEnd - EPS && this.gestureWait > n) break;
      if ([...this.motions.values()].some((m) => ev.at >= m.end - EPS)) break;
      if (!this.apply(ev, n, ev.at > this.lastAt + EPS)) break;
      this.lastAt = ev.at;
      ++this.next;
    }
  }

  // Applies one event in frame n; false when it must wait for a later frame. `later`: its time
  // is after the previous event's, so it must reach the app in a later step than that one.
  private apply(ev: SessionEvent, n: number, later: boolean): boolean {
    const reachesBy = (step: number) => (later ? step > this.lastStep : step >= this.lastStep);
    switch (ev.kind) {
      case 'pose': {
        if (!reachesBy(n + 1)) return false;
        for (const [name, target] of Object.entries(ev.poses ?? {})) {
          const d = name as Device;
          if (!DEVICES.includes(d)) continue;
          this.motions.delete(d);
          const from = this.poses[d];
          const to: Pose = { position: target.position ?? from.position, rotation: target.rotation ?? from.rotation };
          const over = ev.over ?? 0;
          if (over * this.script.frameRate >= 1.5) {
            // As in the simulator, the first step is taken in the event's frame.
            const steps = Math.round(over * this.script.frameRate);
            const motion = { from, to, start: this.time - this.dt, over, end: ev.at + (steps - 1) / this.script.frameRate };
            this.motions.set(d, motion);
            const u = Math.min(1, (this.time - motion.start) / over);
            this.put(d, { position: lerp(from.position, to.position, u), rotation: slerp(from.rotation, to.rotation, u) });
          } else {
            this.put(d, to);
          }
        }
        this.lastPoseStep = n + 1;
        this.lastStep = n + 1;
        return true;
      }
      case 'press': {
        const buttons = (ev.buttons ?? []).map(buttonOf);
        const free = (b: ButtonRef) =>
          n + 1 > (this.releasedAt.get(b.key) ?? 0) && !this.held.some((h) => h.button.key === b.key) &&
          !this.gestures.some((g) => !g.released && b.name === 'trigger' && g.hand === b.hand);
        if (!reachesBy(n + 1) || n + 1 <= this.lastPoseStep || !buttons.every(free)) return false;
        for (const b of buttons) {
          this.setButton(b, true);
          this.held.push({ button: b, pressStep: n + 1 });
        }
        this.lastStep = n + 1;
        return true;
      }
      case 'handTracking':
        if (!reachesBy(n + 1)) return false;
        this.controls.setHandTracking(ev.handTracking === true);
        this.lastStep = n + 1;
        return true;
      case 'call': {
        if (!reachesBy(n)) return false;
        const why = testCalls(this.shell.app).call(ev.call ?? '', ev.args ?? []);
        if (why) this.warn(ev, why);
        this.lastStep = Math.max(this.lastStep, n);
        return true;
      }
      case 'network':
        if (!reachesBy(n)) return false;
        this.shell.app.setDevice({ network: ev.network });
        this.lastStep = Math.max(this.lastStep, n);
        return true;
      case 'pick': {
        if (!reachesBy(n)) return false;
        const why = testCalls(this.shell.app).pick(ev.control ?? '', ev.color ?? [0, 0, 0, 1]);
        if (why) this.warn(ev, why);
        this.lastStep = Math.max(this.lastStep, n);
        return true;
      }
      case 'dump':
        if (!reachesBy(n)) return false;
        this.dumpsDue.push({ event: ev, step: n });
        this.lastStep = Math.max(this.lastStep, n);
        return true;
      case 'end':
        if (n < this.lastStep) return false;
        this.finished = ev.end === 'crash' ? 'crash' : 'normal';
        return true;
      case 'click':
      case 'slide': {
        // The aim reads the scene as the last step left it: every earlier event must be in it.
        if (n - 1 < this.lastStep) return false;
        if (this.gestures.some((g) => !g.released)) return false;
        const aim = testCalls(this.shell.app).aim(ev.control ?? '', ev.with ?? '', ev.kind === 'slide', ev.value ?? 0);
        if ('error' in aim) {
          this.warn(ev, `${ev.control}: ${aim.error}`);
          return true;
        }
        const hand = aim.hand;
        this.motions.delete(hand);
        const g: Gesture = {
          event: ev, hand, saved: this.poses[hand], start: this.time, poseStep: n + 1,
          pressStep: 0, checked: false, released: false, doneStep: 0,
        };
        this.gestures.push(g);
        this.put(hand, { position: aim.position, rotation: aim.rotation });
        this.lastPoseStep = n + 1;
        this.lastStep = n + 1;
        this.gestureEnd = ev.at + SETTLE + HOLD;
        this.gestureWait = Number.POSITIVE_INFINITY;  // until the release is set
        return true;
      }
    }
    return true;
  }

  // After the step: the checks and dumps that step was waited for; true when the run is over.
  private after(): boolean {
    const n = this.step;
    for (const g of this.gestures) {
      if (g.pressStep && !g.checked && n >= g.pressStep) {
        g.checked = true;
        const why = testCalls(this.shell.app).missed(g.event.control ?? '', g.hand);
        if (why) this.warn(g.event, `${g.event.control}: the press landed on nothing: ${why}`);
      }
    }
    for (let i = this.gestures.length - 1; i >= 0; --i) {
      const g = this.gestures[i];
      if (g.released && n >= g.doneStep) this.gestures.splice(i, 1);
    }
    while (this.dumpsDue.length > 0 && n >= this.dumpsDue[0].step) this.takeScriptedDump(this.dumpsDue.shift()!.event);
    if (this.finished) return this.finish(this.finished);
    const events = this.script.events;
    const pending = this.next < events.length && events[this.next].at <= this.script.until + EPS;
    // A gesture whose press is due by the end is played out, release and return included, as
    // the next session goes on from where it leaves the hand.
    const gesture = this.gestures.some((g) => g.event.at + SETTLE <= this.script.until + EPS);
    if (this.time >= this.script.until - EPS && !pending && !gesture && n >= this.lastStep && this.dumpsDue.length === 0) return this.finish('until');
    return false;
  }

  private takeDump(label: string, text = testCalls(this.shell.app).dumpText(label)): unknown {
    const d: unknown = JSON.parse(text);
    const log = (d as { log?: unknown } | null)?.log;
    if (Array.isArray(log)) for (const line of log) this.report.log.push(String(line));
    return d;
  }

  // A dump the script asks for, unless it would take the report's dumps past their cap (as in
  // the simulator: that one and every later one are left out, said once in the log).
  private takeScriptedDump(ev: SessionEvent): void {
    if (this.reportFull) return;
    const text = testCalls(this.shell.app).dumpText(ev.dump ?? '');
    const bytes = this.shell.app.bytes(text);
    if (this.dumpBytes + bytes > this.script.maxReportBytes) {
      this.reportFull = true;
      this.report.log.push(`events[${ev.index}].dump: left out with every later dump: the report's dumps may take at most ${this.script.maxReportBytes / 1048576} MiB`);
      return;
    }
    this.dumpBytes += bytes;
    this.report.dumps.push(this.takeDump(ev.dump ?? '', text));
  }

  private finish(how: 'until' | 'normal' | 'crash'): true {
    for (const due of this.dumpsDue.splice(0)) this.takeScriptedDump(due.event);
    for (const h of this.held.splice(0)) {
      this.setButton(h.button, false);
      releasedAtEnd.push(h.button.key);
    }
    // A gesture cut short by the end (its press was not due yet, or an end event came) lets go
    // and brings the hand back.
    for (const g of this.gestures) {
      if (g.released) continue;
      this.controls.setButton(g.hand, 'trigger', 0);
      this.put(g.hand, g.saved);
      releasedAtEnd.push(`${g.hand}.trigger`);
    }
    // A normal end makes every write durable, as the platform does when the app quits.
    if (how !== 'crash') {
      const why = this.shell.app.save();
      if (why) this.report.log.push(`the store could not be saved: ${why}`);
    }
    this.report.final = this.takeDump(how === 'crash' ? 'crash' : 'final');
    return true;
  }
}
