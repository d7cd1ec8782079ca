// The app compiled to WebAssembly, behind a typed wrapper of its boundary (wasm/boundary.cpp).
//
// Poses cross the boundary in the app's frame: left-handed, y up, +z forward. WebXR's frame is
// right-handed with -z forward; `toAppFrame` and `fromAppFrame` turn one into the other (a
// mirror of z, so both directions are the same map).
import { readPoseBlock } from './mirror/pose_block';
import type { ChangeSet } from './mirror/types';

import type { Hand, Quat, Vec3 } from './mirror/types';
export type { Hand, Quat, Vec3 };
export interface Pose { position: Vec3; rotation: Quat; }

export function mirrorZ(p: Pose): Pose {
  return {
    position: [p.position[0], p.position[1], -p.position[2]],
    rotation: [-p.rotation[0], -p.rotation[1], p.rotation[2], p.rotation[3]],
  };
}
export const toAppFrame = mirrorZ;
export const fromAppFrame = mirrorZ;

// Virtual-button mask values of the app.
export const Button = {
  one: 1,           // lower face button (A right, X left)
  two: 2,           // upper face button (B right, Y left)
  trigger: 8192,    // index trigger
  grip: 16384,      // hand grip
} as const;


// The input block's layout (floats).
const HEAD = 0;
const CONTROLLER = (hand: Hand) => (hand === 'left' ? 7 : 23);
const HAND = (hand: Hand) => (hand === 'left' ? 39 : 46);
const HAND_TRACKING = 53;
const INPUT_FLOATS = 54;

export interface ControllerInput {
  grip: Pose;        // app frame
  rayOffset: Pose;   // the pointing pose in the grip's frame (app frame conventions)
  down: number;      // buttons that went down since the last step (mask)
  held: number;      // buttons held now (mask)
}

export interface EmscriptenModule {
  HEAPF32: Float32Array;
  UTF8ToString(ptr: number): string;
  stringToUTF8(text: string, ptr: number, max: number): void;
  lengthBytesUTF8(text: string): number;
  _malloc(n: number): number;
  _free(p: number): void;
  _hs_create(store: number, length: number): number;
  _hs_seed(seed: number): void;
  _hs_device(battery: number, name: number, network: number, separator: number, development: number, hasBattery: number): void;
  _hs_input(): number;
  _hs_step(dt: number): void;
  _hs_changes(): number;
  _hs_poses(): number;
  _hs_save(): number;
  _hs_audio_elapsed(slot: number, gen: number, elapsed: number): void;
  _hs_kept(text: number, length: number): number;
  _hs_export_csv(): number;
  _hs_export_json(): number;
}

// What the app hands the page besides its frames: the store's and the kept measurements' texts on
// every save (each returns whether it was kept), and the user's "Export".
export interface AppOutputs {
  storeWrite: (text: string) => boolean;
  keptWrite: (text: string) => boolean;
  exportAsked: () => void;
}

export type Network = 'none' | 'carrier' | 'lan';

export class HandspanApp {
  private constructor(readonly m: EmscriptenModule) {}

  // Loads the module from `baseUrl` (where handspan.mjs and handspan.wasm are served).
  static async load(baseUrl: URL, outputs: AppOutputs): Promise<HandspanApp> {
    const url = new URL('handspan.mjs', baseUrl).href;
    const { default: create } = await import(/* @vite-ignore */ url);
    const m = (await create({
      handspanStoreWrite: outputs.storeWrite,
      handspanKeptWrite: outputs.keptWrite,
      handspanExport: outputs.exportAsked,
      locateFile: (path: string) => new URL(path, baseUrl).href,
    })) as EmscriptenModule;
    return new HandspanApp(m);
  }

  // Runs `f` with the texts as C strings (null: a null pointer) and their lengths in bytes, freed
  // afterwards. A text read as a whole document crosses with its length, so that a NUL in it
  // reaches the app as the simulator reads it from a file, instead of ending the text there.
  withTexts<T>(texts: (string | null)[], f: (ptrs: number[], lengths: number[]) => T): T {
    const lengths = texts.map((t) => (t === null ? 0 : this.m.lengthBytesUTF8(t)));
    const ptrs = texts.map((t, i) => {
      if (t === null) return 0;
      const p = this.m._malloc(lengths[i] + 1);
      this.m.stringToUTF8(t, p, lengths[i] + 1);
      return p;
    });
    try {
      return f(ptrs, lengths);
    } finally {
      for (const p of ptrs) if (p) this.m._free(p);
    }
  }
  text(ptr: number): string { return this.m.UTF8ToString(ptr); }
  // The bytes `text` takes as UTF-8.
  bytes(text: string): number { return this.m.lengthBytesUTF8(text); }

  // Builds the scene on the stored text, its random generator (the music's first track) started
  // from `seed`: by default one of the browser's cryptographic randomness, so that every start
  // differs. Returns why the stored text could not be read ('' if it was).
  create(storeText: string | null, seed: number = randomSeed()): string {
    const fault = this.withTexts([storeText], ([p], [n]) => this.text(this.m._hs_create(p, n)));
    this.m._hs_seed(seed >>> 0);
    return fault;
  }

  // Device facts; undefined leaves a fact as it is.
  setDevice(facts: { battery?: number; hasBattery?: boolean; name?: string; network?: Network; decimalSeparator?: string; developmentBuild?: boolean }): void {
    const flag = (b: boolean | undefined) => (b === undefined ? -1 : b ? 1 : 0);
    this.withTexts([facts.name ?? null, facts.network ?? null, facts.decimalSeparator ?? null], ([name, network, sep]) =>
      this.m._hs_device(facts.battery ?? -1, name, network, sep, flag(facts.developmentBuild), flag(facts.hasBattery)));
  }

  private input(): Float32Array { return new Float32Array(this.m.HEAPF32.buffer, this.m._hs_input(), INPUT_FLOATS); }

  private static put(block: Float32Array, at: number, p: Pose): void {
    block[at] = p.position[0]; block[at + 1] = p.position[1]; block[at + 2] = p.position[2];
    block[at + 3] = p.rotation[0]; block[at + 4] = p.rotation[1]; block[at + 5] = p.rotation[2]; block[at + 6] = p.rotation[3];
  }

  setHead(p: Pose): void { HandspanApp.put(this.input(), HEAD, p); }
  setController(hand: Hand, c: ControllerInput): void {
    const block = this.input();
    const at = CONTROLLER(hand);
    HandspanApp.put(block, at, c.grip);
    block[at + 7] = c.down;
    block[at + 8] = c.held;
    HandspanApp.put(block, at + 9, c.rayOffset);
  }
  setHand(hand: Hand, p: Pose): void { HandspanApp.put(this.input(), HAND(hand), p); }
  setHandTracking(on: boolean): void { this.input()[HAND_TRACKING] = on ? 1 : 0; }

  step(dt: number): void { this.m._hs_step(dt); }
  // What changed since the last call. The poses are a view into the module's memory, valid
  // until the next step.
  changes(): ChangeSet {
    const set = JSON.parse(this.text(this.m._hs_changes())) as ChangeSet;
    set.poses = readPoseBlock(this.m.HEAPF32.buffer, this.m._hs_poses());
    return set;
  }
  save(): string { return this.text(this.m._hs_save()); }
  // The kept measurements' text (null: nothing kept), for the app to rebuild at its first step;
  // returns why it could not be read ('' if it was).
  keep(text: string | null): string {
    return this.withTexts([text], ([p], [n]) => this.text(this.m._hs_kept(p, n)));
  }
  // The room's measurements as the export files' texts.
  exportCsv(): string { return this.text(this.m._hs_export_csv()); }
  exportJson(): string { return this.text(this.m._hs_export_json()); }
  // How far the page's playback of an audio player's clip has got since it was started.
  audioElapsed(id: [number, number], elapsed: number): void { this.m._hs_audio_elapsed(id[0], id[1], elapsed); }
}

// A whole number from 0 to 2³² − 1 of the browser's cryptographic randomness.
export function randomSeed(): number {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}
