// Sound for the app's audio players, with Web Audio.
//
// A player's description tells its clip, loop, volume, state ("stopped", "playing", "paused")
// and how often it was started (`plays`). A new play starts the clip from its beginning; a
// pause keeps the position; a stop ends it. Clips are made here (the tick) or loaded from the
// page's sound folder, whose listing (sounds/index.json) maps clip names to files (Ogg Opus, which
// the browsers with WebXR decode; one it cannot load or decode is silent, and said so once).
//
// What is heard leads: every frame the app is told how far each sounding clip has got, so a
// clip that started late (sound not yet allowed, a slow load) keeps the app's idea of it, such
// as the music player's elapsed time or a tutorial step waiting for its voice, in step with it.
// Until the browser allows sound (a user gesture), nothing is heard; clips still playing then
// start at that gesture.
import type { Description } from './mirror/types';

// What an audio player's description carries.
export interface AudioDescription { clip: string | null; loop: boolean; volume: number; state: string; plays: number; }

interface Playing { source: AudioBufferSourceNode; startedAt: number; offset: number; duration: number; ended: boolean; }
interface PlayerState {
  id: [number, number];
  plays: number; state: string; clip: string; loop: boolean; volume: number;
  position: number;  // seconds into the clip where a paused or waiting clip goes on
  waitingSince: number | null;  // when a clip that could not sound yet should have started
  playing: Playing | null;
  starting: boolean;
  done: boolean;  // this play has been heard to its end
}

const now = () => performance.now() / 1000;

export class AudioOut {
  private ctx: AudioContext | null = null;
  private readonly buffers = new Map<string, AudioBuffer | null>();
  private readonly players = new Map<string, PlayerState>();
  private listing: Record<string, string> = {};
  private warned = false;

  constructor(private readonly soundsUrl: URL) {}

  // Called on a user gesture: the browser lets a page start sound only after one.
  unlock(): void {
    if (!this.ctx) {
      const Ctor = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
      if (!Ctor) return;
      this.ctx = new Ctor();
    }
    if (this.ctx.state === 'suspended') void this.ctx.resume().then(() => this.startWaiting());
    else this.startWaiting();
  }

  get allowed(): boolean { return this.ctx?.state === 'running'; }

  async loadListing(): Promise<void> {
    try {
      const r = await fetch(new URL('index.json', this.soundsUrl));
      if (r.ok) this.listing = await r.json() as Record<string, string>;
    } catch {
      this.listing = {};
    }
  }

  private async buffer(clip: string): Promise<AudioBuffer | null> {
    const ctx = this.ctx;
    if (!ctx) return null;
    if (this.buffers.has(clip)) return this.buffers.get(clip) ?? null;
    let b: AudioBuffer | null = null;
    const file = this.listing[clip];
    if (file) {
      let why = '';
      try {
        const r = await fetch(new URL(file, this.soundsUrl));
        if (r.ok) b = await ctx.decodeAudioData(await r.arrayBuffer());
        else why = `HTTP ${r.status}`;
      } catch (e) {
        b = null;
        why = e instanceof Error ? e.message : String(e);
      }
      if (!b && !this.warned) {
        this.warned = true;
        console.warn(`Handspan: the sound ${file} could not be played (${why}); its clip stays silent.`);
      }
    }
    if (!b && clip === 'tick') b = AudioOut.tick(ctx);
    this.buffers.set(clip, b);
    return b;
  }

  // A short click: a decaying 2 kHz tone of 40 ms.
  private static tick(ctx: AudioContext): AudioBuffer {
    const n = Math.floor(ctx.sampleRate * 0.04);
    const b = ctx.createBuffer(1, n, ctx.sampleRate);
    const d = b.getChannelData(0);
    for (let i = 0; i < n; ++i) d[i] = Math.sin((2 * Math.PI * 2000 * i) / ctx.sampleRate) * Math.exp(-i / (n / 6)) * 0.5;
    return b;
  }

  // Takes a player's new description.
  update(d: Description): void {
    const a = d.audio as AudioDescription | undefined;
    if (!a) return;
    const key = `${d.id[0]}:${d.id[1]}`;
    let p = this.players.get(key);
    if (!p) {
      p = { id: d.id, plays: a.plays, state: 'stopped', clip: a.clip ?? '', loop: a.loop, volume: a.volume, position: 0, waitingSince: null, playing: null, starting: false, done: false };
      this.players.set(key, p);
      // A player first seen playing: its current play is heard, not its past ones.
      if (a.state !== 'stopped' && a.plays > 0) p.plays = a.plays - 1;
    }
    const restarted = a.plays > p.plays;
    p.clip = a.clip ?? '';
    p.loop = a.loop;
    p.volume = a.volume;
    if (restarted) {
      this.stop(p);
      p.position = 0;
      p.done = false;
      p.waitingSince = now();
    }
    if (a.state === 'paused') {
      if (p.playing) this.pause(p);
      else if (p.waitingSince !== null) p.position += now() - p.waitingSince;
      p.waitingSince = null;
    } else if (a.state === 'stopped') {
      this.stop(p);
      p.position = 0;
      p.waitingSince = null;
    } else if (p.state === 'paused') {
      p.waitingSince = now();  // resumed
    }
    p.plays = a.plays;
    p.state = a.state;
    if (a.state === 'playing' && !p.playing && !p.done) void this.start(p);
  }

  // Silences every player, as when the scene is built anew.
  clear(): void {
    for (const p of this.players.values()) this.stop(p);
    this.players.clear();
  }

  remove(id: [number, number]): void {
    const key = `${id[0]}:${id[1]}`;
    const p = this.players.get(key);
    if (p) this.stop(p);
    this.players.delete(key);
  }

  // Tells the app how far each sounding clip has got (once a frame).
  report(tell: (id: [number, number], elapsed: number) => void): void {
    const ctx = this.ctx;
    if (!ctx) return;
    for (const p of this.players.values()) {
      const s = p.playing;
      if (!s) continue;
      let elapsed = s.offset + (ctx.currentTime - s.startedAt);
      if (s.ended || (!p.loop && elapsed >= s.duration)) elapsed = Math.max(elapsed, s.duration);
      tell(p.id, elapsed);
      if (s.ended) {
        p.playing = null;
        p.done = true;
      }
    }
  }

  private startWaiting(): void {
    for (const p of this.players.values()) if (p.state === 'playing' && !p.playing && !p.done) void this.start(p);
  }

  private async start(p: PlayerState): Promise<void> {
    const ctx = this.ctx;
    if (!ctx || ctx.state !== 'running' || !p.clip || p.starting) return;
    p.starting = true;
    const b = await this.buffer(p.clip);
    p.starting = false;
    if (!b || p.playing || p.state !== 'playing' || p.done) return;
    // A clip that could not sound at once joins where it would be by now (the app followed the
    // frame clock meanwhile); one that would be over by now is not heard at all.
    if (p.waitingSince !== null) {
      p.position += now() - p.waitingSince;
      p.waitingSince = null;
    }
    if (!p.loop && p.position >= b.duration) {
      p.done = true;
      return;
    }
    const source = ctx.createBufferSource();
    source.buffer = b;
    source.loop = p.loop;
    const gain = ctx.createGain();
    gain.gain.value = p.volume;
    source.connect(gain).connect(ctx.destination);
    const offset = p.loop ? p.position % b.duration : Math.min(p.position, b.duration);
    source.start(0, offset);
    const playing: Playing = { source, startedAt: ctx.currentTime, offset: p.position, duration: b.duration, ended: false };
    p.playing = playing;
    source.onended = () => { playing.ended = true; };
  }

  private pause(p: PlayerState): void {
    if (!p.playing || !this.ctx) return;
    p.position = p.playing.offset + (this.ctx.currentTime - p.playing.startedAt);
    this.stop(p);
  }

  private stop(p: PlayerState): void {
    if (!p.playing) return;
    const source = p.playing.source;
    source.onended = null;
    try { source.stop(); } catch { /* already ended */ }
    source.disconnect();
    p.playing = null;
  }
}
