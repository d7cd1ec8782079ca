// Regenerates the mirror's fixtures: runs the simulator on each session in fixtures/sessions and
// writes, for every dump, fixtures/<dump label>.json: the dump's objects as a change set that
// creates them (what the browser gets on its first frame), with `poses`, the entries of the pose
// block the page would get with it (see src/mirror/pose_block.ts): each object's pose local to
// its parent, found from the dump's world poses by undoing the app's composition (position
// P + Q·(S∘l), rotation Q·r, scale S∘s). The shell's own members (passthrough, audio) are left
// out and numbers are kept to 6 significant digits.
// fixtures/glyphs.json (labels with the characters the font must cover, and one it lacks) is
// written by hand and left alone.
//
//   node dev/make_fixtures.mjs [--sim PATH]   (default: ../../build/handspan-sim from here)

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const simAt = args.indexOf('--sim');
const sim = simAt >= 0 ? resolve(args[simAt + 1]) : resolve(here, '../../../build/handspan-sim');
const sessions = join(here, 'fixtures/sessions');
const outDir = join(here, 'fixtures');

// Quaternions as [x, y, z, w].
const qmul = (a, b) => [
  a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
  a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
  a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
  a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
];
const conj = (q) => [-q[0], -q[1], -q[2], q[3]];
const rotate = (q, v) => qmul(qmul(q, [...v, 0]), conj(q)).slice(0, 3);
const div = (a, b) => a.map((x, i) => (b[i] !== 0 ? x / b[i] : 0));
const unit = (q) => { const n = Math.hypot(...q); return q.map((x) => x / n); };

// The local pose of every object under its parent, from the world poses of the dump.
function localPoses(objects) {
  const byId = new Map(objects.map((o) => [o.id.join(':'), o]));
  return objects.map((o) => {
    const p = o.parent && byId.get(o.parent.join(':'));
    if (!p) return { id: o.id, position: o.position, rotation: o.rotation, scale: o.scale };
    const inv = conj(p.rotation);
    const d = o.position.map((x, i) => x - p.position[i]);
    return {
      id: o.id,
      position: div(rotate(inv, d), p.scale),
      rotation: unit(qmul(inv, o.rotation)),
      scale: div(o.scale, p.scale),
    };
  });
}

function compact(key, value) {
  if (key === 'passthrough' || key === 'audio') return undefined;
  if (typeof value === 'number' && !Number.isInteger(value)) return Number(value.toPrecision(6));
  return value;
}

const work = mkdtempSync(join(tmpdir(), 'mirror-fixtures-'));
try {
  for (const name of readdirSync(sessions).filter((f) => f.endsWith('.json')).sort()) {
    const out = join(work, name.replace(/\.json$/, ''));
    execFileSync(sim, ['run', join(sessions, name), '--out', out], { stdio: ['ignore', 'ignore', 'inherit'] });
    const report = JSON.parse(readFileSync(join(out, 'report.json'), 'utf8'));
    for (const dump of report.dumps) {
      const changes = { created: dump.objects, changed: [], destroyed: [], poses: localPoses(dump.objects) };
      const file = join(outDir, `${dump.label}.json`);
      writeFileSync(file, JSON.stringify(changes, compact) + '\n');
      console.log(`${file}: ${dump.objects.length} objects`);
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
