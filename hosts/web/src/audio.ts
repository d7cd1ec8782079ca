// Sound for the app's audio players, with Web Audio.
//
// A player's description tells its clip, loop, volume, state ("stopped", "playing", "paused")
// and how often it was started (`plays`). A new play starts the clip from its beginning; a
// pause keeps the position; a stop ends it. Clips are made here (the tick) or loaded from the
// page's sound folder when its listing names them. Until the browser allows sound (a user
// gesture), plays are remembered and nothing is heard.
import type { Description } from './mirror/types';

// What an audio player's description carries.
export interface AudioDescription { clip: string | null; loop: boolean; volume: number; state: string; plays: number; }

interface Playing { source: AudioBufferSourceNode; gain: GainNode; startedAt: number; offset: number; }
interface PlayerState { plays: number; state: string; clip: string; position: number; playing: Playing | null; }

export class AudioOut {
  private ctx: AudioContext | null = null;
  private readonly buffers = new Map<string, AudioBuffer>();
  private readonly players = new Map<string, PlayerState>();
  private listing: Set<string> | null = null;

  constructor(private readonly soundsUrl: URL) {}

  // Called on a user gesture: the browser lets a page start sound only after one.
  unlock(): void {
    if (!this.ctx) {
      const Ctor = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
      if (!Ctor) return;
      this.ctx = new Ctor();
    }
    if (this.ctx.state === 'suspended') void this.ctx.resume();
  }

  get allowed(): boolean { return this.ctx?.state === 'running'; }

  // The sound folder's listing (sounds/index.json: clip names); absent means made clips only.
  async loadListing(): Promise<void> {
    try {
      const r = await fetch(new URL('index.json', this.soundsUrl));
      if (r.ok) this.listing = new Set(await r.json() as string[]);
    } catch {
      this.listing = null;
    }
  }

  private async buffer(clip: string): Promise<AudioBuffer | null> {
    const ctx = this.ctx;
    if (!ctx) return null;
    const known = this.buffers.get(clip);
    if (known) return known;
    let b: AudioBuffer | null = null;
    if (this.listing?.has(clip)) {
      try {
        const r = await fetch(new URL(`${encodeURIComponent(clip)}.wav`, this.soundsUrl));
        if (r.ok) b = await ctx.decodeAudioData(await r.arrayBuffer());
      } catch { b = null; }
    }
    if (!b && clip === 'tick') b = AudioOut.tick(ctx);
    if (b) this.buffers.set(clip, b);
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
      // A player seen for the first time: its past plays are not heard again.
      p = { plays: a.plays, state: a.state, clip: a.clip ?? '', position: 0, playing: null };
      this.players.set(key, p);
      if (a.state !== 'playing' || a.plays === 0) return;
      p.plays = a.plays - 1;
    }
    if (a.plays > p.plays) {
      this.stop(p);
      p.position = 0;
      p.clip = a.clip ?? '';
      if (a.state === 'playing') void this.start(p, a.loop, a.volume);
    } else if (a.state === 'paused' && p.state === 'playing') {
      this.pause(p);
    } else if (a.state === 'playing' && p.state === 'paused') {
      void this.start(p, a.loop, a.volume);
    } else if (a.state === 'stopped') {
      this.stop(p);
      p.position = 0;
    }
    p.plays = a.plays;
    p.state = a.state;
  }

  remove(id: [number, number]): void {
    const key = `${id[0]}:${id[1]}`;
    const p = this.players.get(key);
    if (p) this.stop(p);
    this.players.delete(key);
  }

  private async start(p: PlayerState, loop: boolean, volume: number): Promise<void> {
    const ctx = this.ctx;
    if (!ctx || !p.clip) return;
    const b = await this.buffer(p.clip);
    if (!b || p.playing) return;
    const source = ctx.createBufferSource();
    source.buffer = b;
    source.loop = loop;
    const gain = ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain).connect(ctx.destination);
    const offset = p.position % b.duration;
    source.start(0, offset);
    p.playing = { source, gain, startedAt: ctx.currentTime, offset };
    source.onended = () => { if (p.playing?.source === source) p.playing = null; };
  }

  private pause(p: PlayerState): void {
    if (!p.playing || !this.ctx) return;
    p.position = p.playing.offset + (this.ctx.currentTime - p.playing.startedAt);
    this.stop(p);
  }

  private stop(p: PlayerState): void {
    if (!p.playing) return;
    try { p.playing.source.stop(); } catch { /* already ended */ }
    p.playing.source.disconnect();
    p.playing = null;
  }
}
