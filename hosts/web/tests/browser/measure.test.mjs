// Measuring on the emulated headset: every gesture here goes through the emulator (poses and
// buttons of the emulated controllers, played by the page's session player), and the tests look
// at what the app made (its dump), what the mirror draws for it, and the pixels on screen.
import assert from 'node:assert/strict';
import { after, afterEach, beforeEach, describe, test } from 'node:test';
import { artifact, dump, openPage, pixelDifference, placements, play, settled, shutdown, visuals } from './harness.mjs';

// A store on which the first start (and its tutorial) is behind the user.
const TUTORIAL_DONE = JSON.stringify({ values: { tutorialComplete: { type: 'int', value: 1 } } });

// The texts the app writes (two decimals for lengths and areas, whole degrees; '.' here).
const metres = (v) => `${Number(v.toFixed(2))} m`;
const squareMetres = (v) => `${Number(v.toFixed(2))}m2`;
const degrees = (v) => `${Math.round(v)}°`;

const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const norm = (a) => Math.hypot(...a);
// v' = q v q* for q = [x, y, z, w].
const rotate = ([x, y, z, w], v) => {
  const t = [2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])];
  return [v[0] + w * t[0] + (y * t[2] - z * t[1]), v[1] + w * t[1] + (z * t[0] - x * t[2]), v[2] + w * t[2] + (x * t[1] - y * t[0])];
};
// A point of a matrix given column by column.
const apply = (m, v) => [0, 1, 2].map((r) => m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r]);

// The wrist turned so that the palm faces the user: the hand menu shows.
const MENU_UP = { left: { position: [-0.2, 1.2, 0.3], euler: [0, 0, 120] } };
const MENU_DOWN = { left: { euler: [0, 0, 0] } };
// The right controller moved out of the way of the view once the measuring is done.
const AWAY = { right: { position: [0.35, 0.9, 0.3] } };

// Each test has a page of its own (one browser for all).
let p;
beforeEach(async () => { p = await openPage({ store: TUTORIAL_DONE }); });
afterEach(async () => { await p?.close(); p = null; });
after(shutdown);

function assertClean() {
  assert.deepEqual(p.problems.errors, [], 'console errors');
  assert.deepEqual(p.problems.foreign, [], 'requests that left 127.0.0.1');
}

describe('measuring on the emulated headset', () => {
  test('two trigger presses fix a tape whose label reads its length, with its ruler marks drawn', async () => {
    const report = await play(p.page, {
      until: 2.2,
      events: [
        { at: 0.0, pose: { right: { position: [-0.55, 1.3, 1.2] } } },
        { at: 0.3, press: ['right.trigger'] },
        { at: 0.4, pose: { right: { position: [0.65, 1.3, 1.2] } }, over: 0.5 },
        { at: 1.0, dump: 'stretched' },
        { at: 1.2, press: ['right.trigger'] },
        { at: 1.4, pose: AWAY },
      ],
    });
    assert.equal(report.dumps[0].measurements.tapes[0]?.state, 'stretching', 'the first press starts a tape that follows the controller');
    const { tapes } = report.final.measurements;
    assert.equal(tapes.length, 1);
    const tape = tapes[0];
    assert.equal(tape.state, 'fixed');
    const length = norm(sub(tape.end, tape.start));
    assert.ok(Math.abs(length - 1.2) < 1e-3, `length ${length}`);
    assert.deepEqual(tape.labels, [metres(length), metres(length)]);
    assert.deepEqual(tape.marks, ['0m', '1m']);

    await settled(p.page);
    // The mirror draws each mark's block and its text, and the length label as the app says it.
    const marks = await visuals(p.page, '^Tools/OneDimension/Tape/Sections/Section(\\[\\d+\\])?$');
    assert.ok(marks.length >= 2, `${marks.length} marks`);
    for (const m of marks) assert.ok(m.shown && m.shape, `${m.path} is not drawn: ${JSON.stringify(m)}`);
    const markTexts = (await visuals(p.page, '^Tools/OneDimension/Tape/Sections/Section(\\[\\d+\\])?/CanvasPivot/FrontLabel$'))
      .filter((v) => v.active).map((v) => v.label).filter(Boolean);
    assert.deepEqual(markTexts.sort(), ['0m', '1m']);
    const label = await visuals(p.page, '^Tools/OneDimension/Tape/FrontCanvas/Label$');
    assert.equal(label[0]?.label, metres(length));

    // On screen: clearing the tape changes the pixels where it was.
    const shown = await p.page.screenshot({ path: artifact('tape') });
    await p.page.evaluate(() => window.handspan.call('OneDimension.ClearTapes', []));
    await settled(p.page);
    const cleared = await p.page.screenshot({ path: artifact('tape-cleared') });
    const changed = await pixelDifference(p.page, shown, cleared);
    assert.ok(changed > 0.002, `the tape covered only ${(changed * 100).toFixed(2)}% of the view`);
    assertClean();
  });

  test('a tape swung about while it is stretched draws every mark and every label where the app has them', async () => {
    // A mark every 5 cm: the marks hang under one object that takes the tape's turn, and the page
    // gets that object's move, not theirs.
    const refused = await p.page.evaluate(() => window.handspan.call('Settings.SetDistanceBetweenMeasurementPoints', [0.05]));
    assert.ok(!refused, refused);
    await play(p.page, {
      until: 2.0,
      events: [
        { at: 0.0, pose: { right: { position: [-0.5, 1.3, 1.2] } } },
        { at: 0.2, press: ['right.trigger'] },
        { at: 0.3, pose: { right: { position: [0.5, 1.3, 1.2] } }, over: 0.3 },
        { at: 0.7, pose: { right: { position: [0.3, 1.6, 1.7] } }, over: 0.4 },
        { at: 1.2, pose: { right: { position: [0.45, 1.0, 0.9] } }, over: 0.3 },
        { at: 1.6, press: ['right.trigger'] },
        { at: 1.8, pose: AWAY },
      ],
    });
    await settled(p.page);
    const placed = await placements(p.page, '^Tools/OneDimension/Tape/Sections/Section(\\[\\d+\\])?(/CanvasPivot/(Front|Back)Label)?$');
    const corners = [[0, 0, 0], [0.5, 0, 0], [0, 0.5, 0], [0, 0, 0.5]];
    let shapes = 0, labels = 0;
    for (const o of placed.filter((x) => x.active)) {
      // A mark is drawn as a tick of its own size, turned as the app turns the mark: its centre
      // and its axes are the app's. A label is turned and sized for the eye about its anchor:
      // its anchor is the app's.
      const check = (drawn, size, what, axes) => {
        assert.ok(drawn, `${o.path}: no ${what} drawn`);
        const centre = apply(drawn, [0, 0, 0]);
        assert.ok(norm(sub(centre, o.position)) < 1e-4, `${o.path}: its ${what} at ${centre}, the app's at ${o.position}`);
        if (!axes) return;
        for (const c of corners.slice(1)) {
          const want = rotate(o.rotation, c.map((v, i) => v * size[i] * o.scale[i]));
          const got = sub(apply(drawn, c), centre);
          const cos = dot(got, want) / (norm(got) * norm(want));
          assert.ok(cos > 1 - 1e-6, `${o.path}: its ${what} along ${got} for ${c}, the app's along ${want}`);
        }
      };
      if (o.size) {
        check(o.shape, o.size, 'block', true);
        shapes++;
      }
      if (o.text) {
        check(o.label, [1, 1, 1], 'label', false);
        labels++;
      }
    }
    // 1.2 m or so at 5 cm: every mark and both its labels were looked at.
    assert.ok(shapes >= 20 && labels >= 40, `${shapes} marks and ${labels} labels`);
    assertClean();
  });

  test('turning the wrist shows the menu; its area button switches the tool; three points and a close make a labelled area', async () => {
    const report = await play(p.page, {
      until: 5.2,
      events: [
        { at: 0.0, dump: 'menu-hidden' },
        { at: 0.1, pose: MENU_UP },
        { at: 1.6, dump: 'menu-shown' },
        { at: 1.7, click: 'HandMenu/Canvas/Measure/Area' },
        { at: 2.1, dump: 'area-chosen' },
        { at: 2.2, pose: MENU_DOWN },
        { at: 3.0, pose: { right: { position: [-0.4, 1.0, 1.0] } } },
        { at: 3.2, press: ['right.trigger'] },
        { at: 3.3, pose: { right: { position: [0.4, 1.0, 1.0] } } },
        { at: 3.5, press: ['right.grip'] },
        { at: 3.6, pose: { right: { position: [0.4, 1.0, 1.8] } } },
        { at: 3.8, press: ['right.grip'] },
        { at: 3.9, press: ['right.trigger'] },
        { at: 4.1, pose: AWAY },
      ],
    });
    assert.deepEqual(report.log.filter((l) => /click/.test(l)), [], 'the click landed');
    const canvas = (d) => d.objects.find((o) => o.path === 'HandMenu/Canvas').opacity;
    const tool = (d, type) => d.components.find((c) => c.type === type).fields.enable;
    const [hidden, shown, chosen] = report.dumps;
    assert.equal(canvas(hidden), 0);
    assert.equal(canvas(shown), 1, 'the menu faded in');
    assert.deepEqual([tool(shown, 'OneDimension'), tool(shown, 'TwoDimension')], [true, false]);
    assert.deepEqual([tool(chosen, 'OneDimension'), tool(chosen, 'TwoDimension')], [false, true]);

    const { areas } = report.final.measurements;
    assert.equal(areas.length, 1);
    const [a, b, c] = areas[0].points;
    assert.equal(areas[0].points.length, 3);
    const size = norm(cross(sub(b, a), sub(c, a))) / 2;
    assert.ok(Math.abs(size - 0.32) < 1e-3, `area ${size}`);
    assert.deepEqual(areas[0].labels, [squareMetres(size), squareMetres(size)]);

    await settled(p.page);
    const base = `^Tools/TwoDimension/${areas[0].name}`;
    const [fill] = await visuals(p.page, `${base}$`);
    assert.ok(fill.shown && fill.mesh, `the area is not filled: ${JSON.stringify(fill)}`);
    const [text] = await visuals(p.page, `${base}/Canvas/FrontText$`);
    assert.equal(text.label, squareMetres(size));
    await p.page.screenshot({ path: artifact('area') });
    assertClean();
  });

  test('three presses measure an angle, drawn with its two arcs and its label', async () => {
    // In a level plane below the eyes: the label stands upright beside the arcs.
    const vertex = [-0.1, 1.1, 1.2];
    const at = (dx, dz) => [vertex[0] + dx, vertex[1], vertex[2] + dz];
    const report = await play(p.page, {
      until: 1.8,
      events: [
        { at: 0.0, call: 'MenuScript.ChangeMeasuringMode', args: ['angle'] },
        { at: 0.0, pose: { right: { position: at(0.35, 0) } } },
        { at: 0.2, press: ['right.trigger'] },
        { at: 0.3, pose: { right: { position: vertex } } },
        { at: 0.5, press: ['right.trigger'] },
        { at: 0.6, pose: { right: { position: at(0.2, 0.2 * Math.sqrt(3)) } } },
        { at: 0.8, press: ['right.trigger'] },
        { at: 1.0, pose: AWAY },
      ],
    });
    const { angles } = report.final.measurements;
    assert.equal(angles.length, 1);
    const [first, apex, second] = angles[0].points;
    assert.ok(norm(sub(apex, vertex)) < 1e-4, `vertex at ${apex}`);
    const u = sub(first, apex), v = sub(second, apex);
    const deg = (Math.acos(dot(u, v) / (norm(u) * norm(v))) * 180) / Math.PI;
    assert.ok(Math.abs(deg - 60) < 0.1, `angle ${deg}`);
    assert.equal(angles[0].state, 'fixed');
    assert.deepEqual(angles[0].labels, [degrees(deg), degrees(deg)]);
    assert.ok(Math.abs(angles[0].innerFill - deg / 360) < 1e-3, `inner arc ${angles[0].innerFill}`);

    await settled(p.page);
    const arcs = await visuals(p.page, '^Tools/AngleMeasure/Angle/Canvas/(Inner|Outer)Circle$');
    assert.equal(arcs.length, 2);
    for (const arc of arcs) assert.ok(arc.shown && arc.image, `${arc.path} is not drawn: ${JSON.stringify(arc)}`);
    const [label] = await visuals(p.page, '^Tools/AngleMeasure/Angle/MoveText/FrontText$');
    assert.equal(label.label, degrees(deg));
    await p.page.screenshot({ path: artifact('angle') });
    assertClean();
  });

  test('consecutive sessions play on as one script would: a click cut short by the end is played out', async () => {
    // The first session ends as the release of its click is due; the second clicks on in the
    // angle mode the first chose.
    const first = await play(p.page, {
      until: 1.8,
      events: [{ at: 0.1, pose: MENU_UP }, { at: 1.6, click: 'HandMenu/Canvas/Measure/Angle' }],
    });
    const second = await play(p.page, {
      until: 1.2,
      events: [
        { at: 0.1, click: 'HandMenu/Canvas/Pages' },
        { at: 0.5, click: 'HandMenu/Canvas/Settings/Passthrough/Style1' },
        { at: 0.9, pose: MENU_DOWN },
      ],
    });
    assert.deepEqual([...first.log, ...second.log].filter((l) => l.startsWith('events[')), [], 'every click landed');
    const menu = second.final.components.find((c) => c.type === 'MenuScript').fields;
    assert.equal(menu.currentMode, 'angle');
    assert.deepEqual(second.final.measurements.angles, [], 'no click started an angle');
    assert.equal(second.final.passthrough.contrast, 0.8, 'the style took');
    const rightAnchor = second.final.objects.find((o) => o.path === 'CameraRig/TrackingSpace/RightControllerAnchor');
    assert.deepEqual(rightAnchor.position.map((x) => Number(x.toFixed(3))), [0.2, 1.2, 0.3], 'the hand came back after each click');
    assertClean();
  });

  test('a built-in style chosen on the menu restyles the camera view', async () => {
    // The same poses before and after, so that only the style differs.
    const rest = { until: 0.5, events: [{ at: 0.0, pose: AWAY }] };
    await play(p.page, rest);
    await settled(p.page);
    const beforeShot = await p.page.screenshot({ path: artifact('style-before') });
    const beforeStyle = (await dump(p.page)).passthrough;
    const report = await play(p.page, {
      until: 3.6,
      events: [
        { at: 0.0, pose: AWAY },
        { at: 0.1, pose: MENU_UP },
        { at: 1.6, click: 'HandMenu/Canvas/Pages' },
        { at: 2.0, click: 'HandMenu/Canvas/Settings/Passthrough/Style1' },
        { at: 2.4, pose: MENU_DOWN },
      ],
    });
    assert.deepEqual(report.log.filter((l) => /click/.test(l)), [], 'the clicks landed');
    const style = report.final.passthrough;
    assert.notEqual(style.colorMap, beforeStyle.colorMap);
    await settled(p.page);
    const afterShot = await p.page.screenshot({ path: artifact('style-after') });
    const changed = await pixelDifference(p.page, beforeShot, afterShot);
    assert.ok(changed > 0.3, `only ${(changed * 100).toFixed(1)}% of the view changed with the style`);
    assertClean();
  });
});
