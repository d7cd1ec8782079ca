// The room on the emulated headset: the page passes the captured room's planes and meshes to the
// app through its own WebXR path, exports it as tests/data/rooms/living_room.json holds it, and a
// tape from wall to wall with tips on surfaces reads what the simulator reads in that file.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, beforeEach, describe, test } from 'node:test';
import { REPO, frames, openPage, play, shutdown, simulate } from './harness.mjs';

const ROOM_FILE = join(REPO, 'tests/data/rooms/living_room.json');
const PREFS = { tutorialComplete: { type: 'int', value: 1 }, tipsOnSurfaces: { type: 'int', value: 1 } };

// --- geometry of the room file (the app's frame) ---
const add = (a, b) => a.map((x, i) => x + b[i]);
const sub = (a, b) => a.map((x, i) => x - b[i]);
const mul = (a, s) => a.map((x) => x * s);
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const norm = (a) => Math.hypot(...a);
function rotate(q, v) {
  const u = q.slice(0, 3), t = mul(cross(u, v), 2);
  return add(add(v, mul(t, q[3])), cross(u, t));
}
const qmul = (a, b) => [
  a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
  a[3] * b[1] + a[1] * b[3] + a[2] * b[0] - a[0] * b[2],
  a[3] * b[2] + a[2] * b[3] + a[0] * b[1] - a[1] * b[0],
  a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
];
const conj = (q) => [-q[0], -q[1], -q[2], q[3]];

function planesOf(room) {
  return room.planes.map((p) => {
    const x = rotate(p.rotation, [1, 0, 0]), z = rotate(p.rotation, [0, 0, 1]);
    let outline = p.polygon;
    if (outline.length > 1 && outline[0][0] === outline.at(-1)[0] && outline[0][1] === outline.at(-1)[1]) outline = outline.slice(0, -1);
    return { ...p, normal: rotate(p.rotation, [0, 1, 0]), x, z, outline, corners: outline.map(([a, b]) => add(p.position, add(mul(x, a), mul(z, b)))) };
  });
}
function inside(outline, u, v) {
  let c = false;
  for (let i = 0, j = outline.length - 1; i < outline.length; j = i++) {
    const [ax, ay] = outline[i], [bx, by] = outline[j];
    if ((ay > v) !== (by > v) && u < ax + ((v - ay) / (by - ay)) * (bx - ax)) c = !c;
  }
  return c;
}
// The nearest plane the ray meets (planes only: the page and the simulator decide the rest).
function firstPlane(planes, o, d) {
  let best = null;
  for (const p of planes) {
    const den = dot(d, p.normal);
    if (den === 0) continue;
    const t = dot(sub(p.position, o), p.normal) / den;
    if (!(t > 0) || (best && t >= best.t)) continue;
    const h = add(o, mul(d, t)), r = sub(h, p.position);
    if (inside(p.outline, dot(r, p.x), dot(r, p.z))) best = { plane: p, t, point: h };
  }
  return best;
}

// A level ray from between two facing walls to the first, and one to the second, away from the
// walls' windows, pictures and sides.
function wallToWall(planes) {
  const walls = planes.filter((p) => p.label === 'wall');
  for (const a of walls) for (const b of walls) {
    if (a === b || dot(a.normal, b.normal) > -0.99) continue;
    const inward = mul(a.normal, dot(sub(b.position, a.position), a.normal) > 0 ? 1 : -1);
    for (let fu = 0.3; fu <= 0.7; fu += 0.05) for (let fv = 0.3; fv <= 0.7; fv += 0.05) {
      const [c0, c1, , c3] = a.corners;
      const p = add(c0, add(mul(sub(c1, c0), fu), mul(sub(c3, c0), fv)));
      if (p[1] < 1 || p[1] > 2.2) continue;
      const back = firstPlane(planes, p, inward);
      if (!back || back.plane !== b || back.t < 2) continue;
      const from = add(p, mul(inward, back.t / 2));
      const toA = firstPlane(planes, from, mul(inward, -1)), toB = firstPlane(planes, from, inward);
      if (toA?.plane !== a || toB?.plane !== b) continue;
      return { a, b, from, yawA: Math.atan2(-inward[0], -inward[2]), yawB: Math.atan2(inward[0], inward[2]) };
    }
  }
  throw new Error('no two facing walls to measure between');
}
const yaw = (angle) => [0, Math.sin(angle / 2), 0, Math.cos(angle / 2)];

let p;
beforeEach(async () => { p = await openPage({ store: JSON.stringify({ values: PREFS }) }); });
afterEach(async () => { await p?.close(); p = null; });
after(shutdown);

// The app has the emulator's room once its planes and meshes have crossed.
async function roomText(page) {
  await page.waitForFunction(() => window.handspan.room().planes.length > 0, null, { timeout: 20000 });
  await frames(page, 3);
  return page.evaluate(() => window.handspan.shell.room.text());
}

describe('the room on the emulated headset', () => {
  test('the page has the captured room as its export in tests/data holds it', async () => {
    const text = await roomText(p.page);
    assert.equal(text, readFileSync(ROOM_FILE, 'utf8'));
    const dump = await p.page.evaluate(() => window.handspan.dump(''));
    const room = JSON.parse(text);
    assert.equal(dump.room.length, room.planes.length + room.meshes.length);
    assert.deepEqual(dump.room[0], { id: 'plane-1', kind: 'plane', label: 'ceiling' });
    assert.deepEqual(p.problems.errors, []);
  });

  test("a script's own room stands in for the headset's while it plays, and gives way after", async () => {
    await roomText(p.page);
    // Two walls 3 m apart, facing each other across x.
    const wall = (id, x, turn) => ({ id, label: 'wall', position: [x, 1.5, 0], rotation: [0, 0, Math.sin(turn / 2), Math.cos(turn / 2)],
      polygon: [[-1.5, -2], [1.5, -2], [1.5, 2], [-1.5, 2]] });
    const room = { planes: [wall('west', -1.5, -Math.PI / 2), wall('east', 1.5, Math.PI / 2)] };
    const script = {
      room, prefs: PREFS, until: 0.8,
      events: [
        { at: 0.1, pose: { right: { position: [0, 1.4, 0] } } },
        { at: 0.2, dump: 'in the script room' },
      ],
    };
    const report = await play(p.page, script);
    assert.deepEqual(report.dumps[0].room, [{ id: 'west', kind: 'plane', label: 'wall' }, { id: 'east', kind: 'plane', label: 'wall' }]);
    await play(p.page, { until: 0.2, events: [] });
    const text = await roomText(p.page);
    assert.equal(text, readFileSync(ROOM_FILE, 'utf8'));
    assert.deepEqual(p.problems.errors, []);
  });

  test('a tape from wall to wall reads what the simulator reads in the exported room', async () => {
    await roomText(p.page);
    const room = JSON.parse(readFileSync(ROOM_FILE, 'utf8'));
    const { a, b, from, yawA, yawB } = wallToWall(planesOf(room));
    // Where the app points from on this headset, in the grip's frame: a ray pose R needs the grip
    // at R · offset⁻¹. (The simulator's controllers point along their grip.)
    const block = await p.page.evaluate(() => Array.from(window.handspan.shell.app.input().slice(32, 39)));
    const offset = { position: block.slice(0, 3), rotation: block.slice(3, 7) };
    const grip = (ray) => {
      const rotation = qmul(ray.rotation, conj(offset.rotation));
      return { position: sub(ray.position, rotate(rotation, offset.position)), rotation };
    };
    const rays = [{ position: from, rotation: yaw(yawA) }, { position: from, rotation: yaw(yawB) }];
    const events = (poses) => [
      { at: 0.1, pose: { right: poses[0] } },
      { at: 0.3, press: ['right.trigger'] },
      { at: 0.5, pose: { right: poses[1] } },
      { at: 0.7, press: ['right.trigger'] },
      { at: 0.9, dump: 'tape' },
    ];
    const dir = mkdtempSync(join(tmpdir(), 'handspan-room-'));
    try {
      const script = join(dir, 'wall_to_wall.json');
      writeFileSync(script, JSON.stringify({ room: ROOM_FILE, prefs: PREFS, until: 1, events: events(rays) }));
      const sim = simulate(script);
      const web = await play(p.page, { prefs: PREFS, until: 1, events: events(rays.map(grip)) });
      const simTape = sim.dumps[0].measurements.tapes[0], webTape = web.dumps[0].measurements.tapes[0];
      assert.ok(simTape && webTape, 'a tape in both');
      // On the two walls' planes, in both hosts, and the same label.
      for (const tape of [simTape, webTape]) {
        assert.equal(tape.state, 'fixed');
        assert.ok(Math.abs(dot(sub(tape.start, a.position), a.normal)) < 1e-3, `start off ${a.id}: ${tape.start}`);
        assert.ok(Math.abs(dot(sub(tape.end, b.position), b.normal)) < 1e-3, `end off ${b.id}: ${tape.end}`);
      }
      assert.deepEqual(webTape.labels, simTape.labels);
      assert.ok(norm(sub(webTape.start, simTape.start)) < 1e-3 && norm(sub(webTape.end, simTape.end)) < 1e-3);
      assert.deepEqual(p.problems.errors, []);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
