// Measurements kept across runs on the page: with keepMeasurements on, a tape, a chain, an area
// and an angle are saved in their own localStorage entry and tied to the emulated headset's
// persistent anchors; after a reload in which the headset's origin has moved, each stands at the
// same place of the room (its coordinates moved as the origin did), with the same labels. And the
// measurements page's "Export" downloads the list as CSV and JSON, which read back (Python's csv
// module for the CSV) as the dump lists them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { after, afterEach, describe, test } from 'node:test';
import { dump, enterAR, frames, openPage, play, shutdown } from './harness.mjs';

const KEPT_KEY = 'handspan.measurements';
const ANCHORS_KEY = 'handspan.anchors';

// Every kind of measurement, with keeping on.
const MEASURE = {
  prefs: {
    tutorialComplete: { type: 'int', value: 1 },
    keepMeasurements: { type: 'int', value: 1 },
  },
  events: [
    { at: 0.0, pose: { right: { position: [0.0, 1.0, 0.5] } } },
    { at: 0.2, press: ['right.trigger'] },
    { at: 0.4, pose: { right: { position: [1.5, 1.0, 0.5] } } },
    { at: 0.6, press: ['right.trigger'] },
    { at: 0.8, call: 'OneDimension.EnableMultiMeasuring', args: [true] },
    { at: 1.0, pose: { right: { position: [0.0, 1.2, 1.0] } } },
    { at: 1.2, press: ['right.trigger'] },
    { at: 1.4, pose: { right: { position: [1.0, 1.2, 1.0] } } },
    { at: 1.6, press: ['right.grip'] },
    { at: 1.8, pose: { right: { position: [1.0, 1.2, 2.0] } } },
    { at: 2.0, press: ['right.trigger'] },
    { at: 2.2, call: 'OneDimension.EnableMeasuring', args: [false] },
    { at: 2.2, call: 'TwoDimension.EnableMeasuring', args: [true] },
    { at: 2.4, pose: { right: { position: [0.0, 0.5, 0.5] } } },
    { at: 2.6, press: ['right.trigger'] },
    { at: 2.8, pose: { right: { position: [1.0, 0.5, 0.5] } } },
    { at: 3.0, press: ['right.grip'] },
    { at: 3.2, pose: { right: { position: [0.0, 0.5, 2.5] } } },
    { at: 3.4, press: ['right.grip'] },
    { at: 3.6, press: ['right.trigger'] },
    { at: 3.8, call: 'TwoDimension.EnableMeasuring', args: [false] },
    { at: 3.8, call: 'AngleMeasure.EnableMeasuring', args: [true] },
    { at: 4.0, pose: { right: { position: [1.0, 0.8, 0.5] } } },
    { at: 4.2, press: ['right.trigger'] },
    { at: 4.4, pose: { right: { position: [0.0, 0.8, 0.5] } } },
    { at: 4.6, press: ['right.trigger'] },
    { at: 4.8, pose: { right: { position: [0.0, 0.8, 1.5] } } },
    { at: 5.0, press: ['right.trigger'] },
    { at: 5.2, dump: 'measured' },
  ],
};

// Where a point of the app's frame stands after the headset's origin moved by `o` ({x, y, z,
// yaw} in WebXR's frame): the same place of the room, in the moved space's coordinates.
function moved(o) {
  const a = (-o.yaw * Math.PI) / 180;
  return ([x, y, z]) => {
    const px = x - o.x, py = y - o.y, pz = -z - o.z;  // into WebXR's frame, from the new origin
    const rx = Math.cos(a) * px + Math.sin(a) * pz;
    const rz = -Math.sin(a) * px + Math.cos(a) * pz;
    return [rx, py, -rz];
  };
}

const near = (a, b, what) => {
  assert.equal(a.length, b.length, what);
  a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) < 2e-3, `${what}: ${JSON.stringify(a)} is not near ${JSON.stringify(b)}`));
};

// The measured places and texts of a dump's measurements.
function places(m) {
  return {
    tapes: m.tapes.map((t) => ({ labels: t.labels, points: [t.start, t.end] })),
    chains: m.chains.map((c) => ({ total: c.total, points: c.points, segments: c.segments.map((s) => [s.start, s.end]) })),
    areas: m.areas.map((a) => ({ name: a.name, labels: a.labels, points: a.points })),
    angles: m.angles.map((a) => ({ labels: a.labels, points: a.points })),
  };
}

let p;
afterEach(async () => { await p?.close(); p = null; });
after(shutdown);

describe('kept measurements on the page', () => {
  test('stay at their places of the room across a reload, through the persistent anchors', async () => {
    p = await openPage();
    const report = await play(p.page, MEASURE);
    const before = places(report.final.measurements);
    assert.equal(before.tapes.length, 1);
    assert.equal(before.chains.length, 1);
    assert.equal(before.areas.length, 1);
    assert.equal(before.angles.length, 1);
    // Kept, and each tied to an anchor.
    await p.page.waitForFunction(([k, a]) => {
      const kept = JSON.parse(localStorage.getItem(k) ?? 'null');
      const anchors = JSON.parse(localStorage.getItem(a) ?? '{}');
      return kept?.measurements?.length === 4 && kept.measurements.every((m) => anchors[m.id]?.uuid);
    }, [KEPT_KEY, ANCHORS_KEY], { timeout: 20000 });

    // The next session's origin stands elsewhere in the room.
    const origin = { x: 0.4, y: 0, z: -0.3, yaw: 30 };
    await p.page.goto(`${p.url}?origin=${origin.x},${origin.y},${origin.z},${origin.yaw}`, { waitUntil: 'load' });
    await p.page.waitForFunction(() => window.handspan !== undefined, null, { timeout: 30000 });
    await enterAR(p.page);
    const after = places((await dump(p.page, 'restored')).measurements);
    const move = moved(origin);
    assert.equal(after.tapes.length, 1);
    assert.deepEqual(after.tapes[0].labels, before.tapes[0].labels);
    after.tapes[0].points.forEach((q, i) => near(q, move(before.tapes[0].points[i]), `tape point ${i}`));
    assert.equal(after.chains[0].total, before.chains[0].total);
    after.chains[0].points.forEach((q, i) => near(q, move(before.chains[0].points[i]), `chain point ${i}`));
    after.chains[0].segments.forEach((s, i) => s.forEach((q, j) => near(q, move(before.chains[0].segments[i][j]), `segment ${i}`)));
    assert.equal(after.areas[0].name, before.areas[0].name);
    assert.deepEqual(after.areas[0].labels, before.areas[0].labels);
    after.areas[0].points.forEach((q, i) => near(q, move(before.areas[0].points[i]), `area point ${i}`));
    assert.deepEqual(after.angles[0].labels, before.angles[0].labels);
    after.angles[0].points.forEach((q, i) => near(q, move(before.angles[0].points[i]), `angle point ${i}`));
    // Cleared ones are kept no more, and their anchors go.
    await p.page.evaluate(() => window.handspan.call('OneDimension.ClearTapes'));
    await p.page.waitForFunction(([k, a]) => {
      const kept = JSON.parse(localStorage.getItem(k) ?? 'null');
      const anchors = JSON.parse(localStorage.getItem(a) ?? '{}');
      return kept?.measurements?.length === 3 && Object.keys(anchors).length === 3 && kept.measurements.every((m) => m.kind !== 'tape');
    }, [KEPT_KEY, ANCHORS_KEY], { timeout: 20000 });
    assert.deepEqual(p.problems.errors, []);
  });

  test('Export downloads the list as CSV and JSON, as the dump lists it', async () => {
    p = await openPage();
    await play(p.page, MEASURE);
    const downloads = new Promise((ok) => {
      const got = [];
      p.page.on('download', (d) => { got.push(d); if (got.length === 2) ok(got); });
    });
    await p.page.evaluate(() => window.handspan.call('MenuScript.ShowMeasurements'));
    await frames(p.page, 2);
    await p.page.evaluate(() => window.handspan.call('MeasurementsPage.Export'));
    const files = Object.fromEntries(await Promise.all((await downloads).map(async (d) => [d.suggestedFilename(), await d.path()])));
    assert.deepEqual(Object.keys(files).sort(), ['measurements.csv', 'measurements.json']);
    const { list } = (await dump(p.page)).measurements;
    assert.equal(list.length, 4);
    // The CSV as a spreadsheet reads it: Python's csv module, with the byte order mark.
    const read = spawnSync('python3', ['-c', 'import csv, json, sys\nprint(json.dumps(list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline="")))))', files['measurements.csv']], { encoding: 'utf8' });
    assert.equal(read.status, 0, read.stderr);
    const [header, ...rows] = JSON.parse(read.stdout);
    assert.deepEqual(header, ['name', 'kind', 'value', 'unit', 'label', 'points']);
    assert.deepEqual(rows.map(([name, kind, value, unit, label, points]) => ({ name, kind, value: Number(value), unit, label, points: JSON.parse(points) })),
      list.map(({ name, kind, value, unit, label, points }) => ({ name, kind, value, unit, label, points })));
    assert.deepEqual(JSON.parse(readFileSync(files['measurements.json'], 'utf8')).measurements, list);
    assert.deepEqual(p.problems.errors, []);
  });
});
