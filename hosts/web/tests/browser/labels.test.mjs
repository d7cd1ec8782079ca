// Room labels as the user sees them: every measurement label faces the eye within 60°, its
// capitals are tall enough on screen to read, and the labels of a chain do not cover each other;
// the ruler's ticks, the angle's sector and the area's fill on each built-in style. Read from the
// mirror's own state (where it draws each text, with the view's camera); screenshots of each
// scene are kept in build/browser-artifacts.
import assert from 'node:assert/strict';
import { after, afterEach, beforeEach, describe, test } from 'node:test';
import { artifact, openPage, play, settled, shutdown } from './harness.mjs';

const TUTORIAL_DONE = JSON.stringify({ values: { tutorialComplete: { type: 'int', value: 1 } } });
const AWAY = { right: { position: [0.35, 0.9, 0.3] } };

// The least height of a capital letter on screen, in pixels of the test's 600-pixel-high view:
// about what 1.2° of arc is on it, the least that reads without effort (and on a headset's
// denser display it is twice as many pixels).
const LEAST_CAP_PIXELS = 8;

// A measurement's points pressed in turn with the right trigger (and grips for a chain's
// joints), then the controller moved out of the view.
function measure(points, { mode = null, joints = [] } = {}) {
  const events = [];
  let t = 0;
  if (mode) events.push({ at: 0, call: 'MenuScript.ChangeMeasuringMode', args: [mode] });
  points.forEach((p, i) => {
    events.push({ at: t, pose: { right: { position: p } } });
    events.push({ at: t + 0.2, press: [i > 0 && joints.includes(i) ? 'right.grip' : 'right.trigger'] });
    t += 0.35;
  });
  events.push({ at: t, pose: AWAY });
  return { until: t + 0.5, events };
}

// Per measurement label with a text: its path, text, the cosine between its front and the line
// to the eye, its capitals' height on screen and its box there (pixels).
function labelsSeen(page, pattern) {
  return page.evaluate((src) => {
    const h = window.handspan, re = new RegExp(src);
    const xrCam = h.shell.renderer.xr.getCamera();
    const cam = xrCam.cameras?.[0] ?? h.shell.camera;
    const height = h.shell.renderer.domElement.clientHeight, width = h.shell.renderer.domElement.clientWidth;
    const eye = cam.matrixWorld.elements.slice(12, 15);
    const out = [];
    for (const o of h.dump('').objects) {
      if (!re.test(o.path)) continue;
      const v = h.shell.mirror.lookup(o.id)?.visuals.get('label');
      const t = v?.text, info = t?.textRenderInfo;
      if (!t || !v.batch || !info || t.text === '') continue;
      v.batch.updateWorldMatrix(true, false);
      const W = v.batch.matrixWorld.clone().multiply(t.matrix), e = W.elements;
      const p = [e[12], e[13], e[14]], d = [eye[0] - p[0], eye[1] - p[1], eye[2] - p[2]];
      const dl = Math.hypot(...d), zl = Math.hypot(e[8], e[9], e[10]);
      const cos = (e[8] * d[0] + e[9] * d[1] + e[10] * d[2]) / (dl * zl);
      const project = (x, y) => {
        const q = { x, y, z: 0 };
        const w = [0, 1, 2].map((i) => e[i] * q.x + e[4 + i] * q.y + e[8 + i] * q.z + e[12 + i]);
        const s = cam.matrixWorldInverse.elements, P = cam.projectionMatrix.elements;
        const c = [0, 1, 2, 3].map((i) => s[i] * w[0] + s[4 + i] * w[1] + s[8 + i] * w[2] + s[12 + i]);
        const clip = [0, 1, 3].map((i) => P[i] * c[0] + P[4 + i] * c[1] + P[8 + i] * c[2] + P[12 + i] * c[3]);
        return [((clip[0] / clip[2]) * 0.5 + 0.5) * width, (0.5 - (clip[1] / clip[2]) * 0.5) * height];
      };
      const b = info.visibleBounds ?? info.blockBounds;
      const corners = [[b[0], b[1]], [b[2], b[1]], [b[0], b[3]], [b[2], b[3]]].map(([x, y]) => project(x, y));
      const xs = corners.map((c) => c[0]), ys = corners.map((c) => c[1]);
      const font = info.fontData?.[0];
      const cap = font ? (font.capHeight / font.unitsPerEm) * t.fontSize : 0.7 * t.fontSize;
      const [, top] = project(0, cap / 2), [, bottom] = project(0, -cap / 2);
      out.push({
        path: o.path,
        text: t.text,
        cos,
        distance: dl,
        capPixels: Math.abs(bottom - top),
        box: [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)],
      });
    }
    return out;
  }, pattern);
}

// The label of a front/back pair the eye reads (the other shows its back and is not drawn).
function readLabels(seen) {
  const pairs = new Map();
  for (const l of seen) {
    const key = l.path.replace(/(Front|Back)(Label|Text)$|(Front|Back)Canvas\/Label$/, '');
    if (!pairs.has(key) || pairs.get(key).cos < l.cos) pairs.set(key, l);
  }
  return [...pairs.values()];
}

function assertReadable(labels) {
  assert.ok(labels.length > 0, 'no labels seen');
  for (const l of labels) {
    const off = (Math.acos(Math.min(1, l.cos)) * 180) / Math.PI;
    assert.ok(off <= 60 + 1e-6, `"${l.text}" (${l.path}) is seen ${off.toFixed(1)}° off its front`);
    assert.ok(l.capPixels >= LEAST_CAP_PIXELS, `"${l.text}" at ${l.distance.toFixed(2)} m has capitals ${l.capPixels.toFixed(1)} px high`);
  }
}

function assertClear(labels) {
  const overlap = (a, b) => a.box[0] < b.box[2] && b.box[0] < a.box[2] && a.box[1] < b.box[3] && b.box[1] < a.box[3];
  for (let a = 0; a < labels.length; a++)
    for (let b = a + 1; b < labels.length; b++)
      assert.ok(!overlap(labels[a], labels[b]), `"${labels[a].text}" covers "${labels[b].text}": ${labels[a].box} / ${labels[b].box}`);
}

let p;
beforeEach(async () => { p = await openPage({ store: TUTORIAL_DONE }); });
afterEach(async () => { await p?.close(); p = null; });
after(shutdown);

const MEASUREMENT_LABELS = '^(Tools/|ChainLabel)';

describe('room labels read from where the user stands', () => {
  const scenes = [
    ['a 1.5 m tape across the view', measure([[-0.75, 1.3, 1.2], [0.75, 1.3, 1.2]])],
    ['a tape pointing away', measure([[0.15, 1.1, 0.6], [0.15, 1.1, 2.8]])],
    ['a tape 5 m away and one at 0.3 m', {
      until: 2.4,
      events: [
        ...measure([[-0.6, 1.4, 5], [0.6, 1.4, 5]]).events,
        ...measure([[-0.08, 1.45, 0.3], [0.08, 1.45, 0.3]]).events.map((e) => ({ ...e, at: e.at + 1.2 })),
      ],
    }],
    ['an angle on a wall beside the user', measure([[0.7, 1.6, 1.3], [0.7, 1.2, 1.0], [0.7, 1.2, 1.6]], { mode: 'angle' })],
    ['an area on a table', measure([[-0.4, 0.8, 1.0], [0.4, 0.8, 1.0], [0.4, 0.8, 1.6]], { mode: 'area', joints: [1, 2] })],
  ];
  for (const [name, script] of scenes) {
    test(`${name}: every label faces the eye within 60° and is tall enough`, async () => {
      if (name.startsWith('an area')) {
        // Three points with the grip, then the trigger closes the outline.
        script.events.splice(script.events.length - 1, 0, { at: script.until - 0.5, press: ['right.trigger'] });
      }
      await play(p.page, script);
      await settled(p.page);
      await p.page.screenshot({ path: artifact(`labels-${name.replace(/[^a-z0-9]+/gi, '-')}`) });
      assertReadable(readLabels(await labelsSeen(p.page, MEASUREMENT_LABELS)));
      assert.deepEqual(p.problems.errors, []);
    });
  }

  test('the labels of a chain stand clear of each other, the total among them', async () => {
    // A chain of one segment (its total stands where the segment's label does), then one with a
    // joint: each is checked alone.
    for (const [i, points] of [
      [[-0.5, 1.1, 1.3], [0.4, 1.1, 1.3]],
      [[-0.6, 1.1, 1.2], [0.1, 1.1, 1.2], [0.1, 1.1, 2.0]],
    ].entries()) {
      await play(p.page, { until: 0.1, events: [{ at: 0, call: 'OneDimension.ClearTapes' }, { at: 0, call: 'OneDimension.ClearMultiTapes' }] });
      const script = measure(points, { mode: 'lengthMulti', joints: points.map((_, k) => k).slice(1, -1) });
      await play(p.page, script);
      await settled(p.page);
      await p.page.screenshot({ path: artifact(`labels-chain-${i + 1}`) });
      const labels = readLabels(await labelsSeen(p.page, '^(ChainLabel|Tools/OneDimension/Tape(\\[\\d+\\])?/(Front|Back)Canvas)'));
      assert.ok(labels.some((l) => l.path.startsWith('ChainLabel')), 'the total is drawn');
      assert.equal(labels.length, points.length, `the total and a label per segment: ${labels.map((l) => l.text)}`);
      assertReadable(labels);
      assertClear(labels);
    }
    assert.deepEqual(p.problems.errors, []);
  });

  test('the five built-in styles each with a tape, an angle on a wall and an area', async () => {
    await play(p.page, measure([[-0.7, 1.25, 1.3], [0.5, 1.25, 1.3]]));
    // The angle on the wall ahead, its sector toward the user.
    await play(p.page, measure([[0.25, 1.5, 1.5], [0.45, 1.1, 1.5], [0.75, 1.3, 1.5]], { mode: 'angle' }));
    const area = measure([[-0.5, 0.85, 1.0], [0.2, 0.85, 1.0], [0.2, 0.85, 1.5]], { mode: 'area', joints: [1, 2] });
    area.events.splice(area.events.length - 1, 0, { at: area.until - 0.5, press: ['right.trigger'] });
    await play(p.page, area);
    for (let style = 0; style < 5; style++) {
      await play(p.page, { until: 0.3, events: [{ at: 0, call: 'MenuScript.SetBuiltInPassthroughGradient', args: [style] }] });
      await settled(p.page);
      await p.page.screenshot({ path: artifact(`labels-style-${style + 1}`) });
    }
    const seen = readLabels(await labelsSeen(p.page, MEASUREMENT_LABELS));
    assert.equal(seen.filter((l) => /m2$/.test(l.text)).length, 1, 'the area label');
    assert.equal(seen.filter((l) => /°$/.test(l.text)).length, 1, 'the angle label');
    assertReadable(seen);
    // The tape's length, the angle and the area stand clear of each other (the marks' labels
    // ride on the tape and are not moved).
    assertClear(seen.filter((l) => !/Sections/.test(l.path)));
    assert.deepEqual(p.problems.errors, []);
  });
});
