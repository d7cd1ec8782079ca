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

  test('every track comes from its own recipe and decodes to exactly its length; a track without one fails the build', () => {
    const tracks = [['Measured Steps', 9.5], ['Chalk Lines', 7.25], ['Quiet Room', 13]];
    const r = build(tracks.map(([name, length]) => ({ kind: 'music', name, text: 'a track', length })));
    assert.equal(r.status, 0, r.stderr);
    const index = JSON.parse(readFileSync(join(r.out, 'index.json'), 'utf8'));
    for (const [name, length] of tracks) assert.equal(decodedLength(join(r.out, index[name])), length, name);
    const unknown = build([{ kind: 'music', name: 'Loud Room', text: 'drums', length: 5 }]);
    assert.notEqual(unknown.status, 0);
    assert.match(unknown.stderr, /no recipe for the track "Loud Room" \(drums\)/);
  });
});
