// The simulator's session scripts played on the emulated headset give what the simulator gives:
// the same measurements with the same label texts, in every dump and at the end, and the same
// warnings about clicks that missed. A script the simulator refuses is refused with its message.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, afterEach, beforeEach, describe, test } from 'node:test';
import { REPO, artifact, openPage, play, shutdown, simulate } from './harness.mjs';

const DATA = join(REPO, 'tests/data');
const SCRIPTS = readdirSync(DATA).filter((f) => f.endsWith('.json')).sort();

// Positions to a millimetre (the emulator's float poses land within a few nanometres).
const mm = (v) => v.map((x) => Number(x.toFixed(3)) + 0);

// What a dump measured, in a form both hosts must agree on exactly.
function measured(d) {
  const m = d.measurements;
  const tools = Object.fromEntries(d.components
    .filter((c) => ['OneDimension', 'TwoDimension', 'AngleMeasure'].includes(c.type))
    .map((c) => [c.type, c.fields.enable]));
  return {
    label: d.label,
    tools,
    tapes: m.tapes.map((t) => ({ state: t.state, labels: t.labels, marks: t.marks, start: mm(t.start), end: mm(t.end) })),
    chains: m.chains.map((c) => ({
      state: c.state,
      total: c.total,
      points: c.points.map(mm),
      segments: c.segments.map((s) => ({ state: s.state, labels: s.labels, marks: s.marks })),
    })),
    areas: m.areas.map((a) => ({ name: a.name, labels: a.labels, points: a.points.map(mm) })),
    angles: m.angles.map((a) => ({ state: a.state, labels: a.labels, points: a.points.map(mm) })),
  };
}

// The simulator's warnings about events (stderr lines), as the player words them.
const simWarnings = (stderr) => stderr.split('\n').filter((l) => l.startsWith('handspan-sim: events[')).map((l) => l.slice('handspan-sim: '.length));
const webWarnings = (log) => log.filter((l) => l.startsWith('events['));

let p;
beforeEach(async () => { p = await openPage(); });
afterEach(async () => { await p?.close(); p = null; });
after(shutdown);

describe("the simulator's scripts on the emulated headset", () => {
  for (const file of SCRIPTS) {
    const path = join(DATA, file);
    const name = file.replace(/\.json$/, '');
    test(name, async () => {
      let sim;
      try {
        sim = simulate(path);
      } catch (e) {
        // Refused by the simulator: refused by the player with the same reason.
        const reason = /exited 2: handspan-sim: [^:]+: (.*)\n?$/.exec(e.message)?.[1];
        assert.ok(reason, `the simulator failed otherwise: ${e.message}`);
        await assert.rejects(play(p.page, readFileSync(path, 'utf8')), (err) => {
          assert.equal(/Error: ([^\n]*)/.exec(err.message)?.[1], reason);
          return true;
        });
        assert.deepEqual(p.problems.errors, []);
        return;
      }
      const web = await play(p.page, readFileSync(path, 'utf8'));
      await p.page.screenshot({ path: artifact(`session-${name}`) });
      assert.deepEqual(web.dumps.map(measured), sim.dumps.map(measured));
      assert.deepEqual(measured(web.final), measured(sim.final));
      assert.deepEqual(webWarnings(web.log), simWarnings(sim.stderr));
      assert.deepEqual(p.problems.errors, []);
      assert.deepEqual(p.problems.foreign, []);
    });
  }
});
