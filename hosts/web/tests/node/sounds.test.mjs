// The sounds the page plays, made at build time (hosts/web/sounds/build.sh) from a clip listing:
// a voice clip's stated length is its speech plus a pause of at most 0.4 s, or the build fails and
// names the length to write; each file decodes to exactly its stated length; a track is made only
// from a recipe of its own.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const BUILD = resolve(dirname(fileURLToPath(import.meta.url)), '../../sounds/build.sh');
const dir = mkdtempSync(join(tmpdir(), 'handspan-sounds-'));
after(() => rmSync(dir, { recursive: true, force: true }));

// "Welcome" as espeak-ng says it at the build's voice and rate: about 0.5 s of speech.
const TEXT = 'Welcome';

// Runs the build on a listing of clips ({kind, name, text, length}); { status, stderr, out }.
let runs = 0;
function build(clips) {
  const n = ++runs;
  const sim = join(dir, `sim${n}`);
  const listing = join(dir, `clips${n}.txt`);
  writeFileSync(listing, clips.map((c) => JSON.stringify(c)).join('\n') + '\n');
  writeFileSync(sim, `#!/bin/sh\n[ "$1" = clips ] && exec cat ${JSON.stringify(listing)}\nexit 2\n`);
  chmodSync(sim, 0o755);
  const out = join(dir, `out${n}`);
  const r = spawnSync(BUILD, [sim, out], { encoding: 'utf8' });
  return { status: r.status, stderr: r.stderr, out };
}

// The length in seconds a file decodes to, from its samples at the decoder's 48 kHz.
function decodedLength(file) {
  const wav = `${file}.wav`;
  assert.equal(spawnSync('opusdec', ['--quiet', file, wav]).status, 0, `opusdec ${file}`);
  const samples = Number(spawnSync('soxi', ['-s', wav], { encoding: 'utf8' }).stdout.trim());
  return samples / 48000;
}

// The decoded samples of a file (16-bit, 48 kHz, mono).
function decoded(file) {
  const wav = `${file}.wav`;
  assert.equal(spawnSync('opusdec', ['--quiet', file, wav]).status, 0, `opusdec ${file}`);
  const b = readFileSync(wav);
  const data = b.indexOf('data') + 8;
  return new Int16Array(b.buffer.slice(b.byteOffset + data, b.byteOffset + data + ((b.length - data) & ~1)));
}

// The loudness of each `seconds` of a sound.
function envelope(pcm, seconds) {
  const hop = Math.round(seconds * 48000), out = [];
  for (let i = 0; i + hop <= pcm.length; i += hop) {
    let e = 0;
    for (let j = i; j < i + hop; ++j) e += pcm[j] * pcm[j];
    out.push(Math.sqrt(e / hop));
  }
  return out;
}

// How sharply notes or beats recur `lag` seconds apart: the autocorrelation of the rises in
// loudness at that lag, less its mean at the neighbouring lags (a slow swell correlates at every
// short lag alike, a pulse at its own). Near 1 for a strict pulse, near 0 for none. The loudness
// is taken over 50 ms, longer than the beating of a chord's notes against each other.
const STEP = 0.05;
function pulse(pcm) {
  const env = envelope(pcm, STEP);
  const rise = env.map((v, i) => Math.max(0, v - (env[i - 1] ?? v)));
  const mean = rise.reduce((a, b) => a + b, 0) / rise.length;
  const c = rise.map((v) => v - mean);
  const at = (steps) => { let a = 0; for (let i = 0; i + steps < c.length; ++i) a += c[i] * c[i + steps]; return a / (c.length - steps); };
  const zero = at(0);
  return (lag) => {
    const k = Math.round(lag / STEP);
    return (at(k) - (at(k - 1) + at(k + 1)) / 2) / zero;
  };
}
const lags = (from, to) => Array.from({ length: Math.round((to - from) / STEP) + 1 }, (_, i) => from + i * STEP);

// The speech's own length, from the build's message for a length far too long.
function speechLength() {
  const r = build([{ kind: 'voice', name: 'probe', text: TEXT, length: 30 }]);
  const m = /pauses [0-9.]+ s after its speech \(([0-9.]+) s\).*make its length ([0-9.]+) /.exec(r.stderr);
  assert.ok(r.status !== 0 && m, `the build took a 30 s clip for one word: ${r.stderr}`);
  return { speech: Number(m[1]), suggested: Number(m[2]) };
}

describe('the sounds build', () => {
  test('a voice clip is as long as its speech plus at most 0.4 s, or the build fails and names the length', () => {
    const { speech, suggested } = speechLength();
    assert.ok(speech > 0.2 && speech < 2, `speech of ${speech} s`);
    assert.ok(suggested >= speech && suggested - speech <= 0.4, `suggested ${suggested} s for ${speech} s of speech`);
    const cases = [
      { length: Math.floor((speech - 0.05) * 100) / 100, ok: false, says: /longer than its stated/ },
      { length: Math.ceil((speech + 0.45) * 100) / 100, ok: false, says: /more than 0\.4 s/ },
      { length: suggested, ok: true },
      { length: Math.ceil((speech + 0.38) * 100) / 100, ok: true },
    ];
    for (const c of cases) {
      const r = build([{ kind: 'voice', name: 'tutorial-x', text: TEXT, length: c.length }]);
      assert.equal(r.status === 0, c.ok, `${c.length} s for ${speech} s of speech: ${r.stderr}`);
      if (!c.ok) {
        assert.match(r.stderr, c.says);
        assert.match(r.stderr, new RegExp(`make its length ${suggested} in src/app/clips\\.cpp`));
        continue;
      }
      const index = JSON.parse(readFileSync(join(r.out, 'index.json'), 'utf8'));
      assert.deepEqual(index, { 'tutorial-x': 'tutorial-x.ogg' });
      // Exactly the stated length: not one sample more (nor fewer).
      assert.equal(decodedLength(join(r.out, 'tutorial-x.ogg')), c.length);
    }
  });

  test('every track is what its description says and decodes to exactly its length; a track without a recipe fails the build', () => {
    const tracks = [['Measured Steps', 24.5], ['Chalk Lines', 26.25], ['Quiet Room', 25]];
    const r = build(tracks.map(([name, length]) => ({ kind: 'music', name, text: 'a track', length })));
    assert.equal(r.status, 0, r.stderr);
    const index = JSON.parse(readFileSync(join(r.out, 'index.json'), 'utf8'));
    for (const [name, length] of tracks) assert.equal(decodedLength(join(r.out, index[name])), length, name);
    const sound = Object.fromEntries(tracks.map(([name]) => [name, decoded(join(r.out, index[name]))]));

    // "slow chords in C major over a soft beat, 80 beats a minute": a beat every 0.75 s, and
    // nothing as regular at a quicker pace.
    const steps = pulse(sound['Measured Steps']);
    assert.ok(steps(0.75) > 0.5, `the beat at 0.75 s: ${steps(0.75)}`);
    for (const lag of lags(0.2, 0.7)) assert.ok(steps(lag) < 0.3, `Measured Steps repeats at ${lag} s: ${steps(lag)}`);
    // "a plucked line over a low drone": a note every 0.4 s, and under it a sound that never
    // stops, rests included (its quietest tenth of a second, past the fades, is most of its
    // usual loudness).
    const chalk = pulse(sound['Chalk Lines']);
    assert.ok(chalk(0.4) > 0.5, `the notes at 0.4 s: ${chalk(0.4)}`);
    const loud = envelope(sound['Chalk Lines'], 0.1).slice(30, -30).sort((a, b) => a - b);
    assert.ok(loud[0] > 0.5 * loud[loud.length >> 1], `the drone drops to ${loud[0]} of ${loud[loud.length >> 1]}`);
    // "soft pads in F major, no beat".
    const quiet = pulse(sound['Quiet Room']);
    for (const lag of lags(0.3, 1.5)) assert.ok(quiet(lag) < 0.3, `Quiet Room repeats at ${lag} s: ${quiet(lag)}`);

    const unknown = build([{ kind: 'music', name: 'Loud Room', text: 'drums', length: 5 }]);
    assert.notEqual(unknown.status, 0);
    assert.match(unknown.stderr, /no recipe for the track "Loud Room" \(drums\)/);
  });
});
