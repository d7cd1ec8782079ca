// Regenerates the mirror's fixtures: runs the simulator on each session in fixtures/sessions and
// writes, for every dump, fixtures/<dump label>.json: the dump's objects as a change set that
// creates them (what the browser gets on its first frame). The shell's own members
// (passthrough, audio) are left out and numbers are kept to 6 significant digits.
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
      const changes = { created: dump.objects, changed: [], moved: [], destroyed: [] };
      const file = join(outDir, `${dump.label}.json`);
      writeFileSync(file, JSON.stringify(changes, compact) + '\n');
      console.log(`${file}: ${dump.objects.length} objects`);
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
