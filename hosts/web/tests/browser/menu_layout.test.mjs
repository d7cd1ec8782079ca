// The hand menu as the page draws it: on every page, every text the mirror laid out stands
// within the control it captions (or its panel), measured from the text renderer's own bounds;
// a screenshot of each page is kept. The battery readout names the page's device, after a
// play() too, and says so when the browser reports no battery.
import assert from 'node:assert/strict';
import { after, afterEach, describe, test } from 'node:test';
import { artifact, dump, openPage, play, settled, shutdown } from './harness.mjs';

const TUTORIAL_DONE = JSON.stringify({ values: { tutorialComplete: { type: 'int', value: 1 } } });
const PREFS = { firstStart: { type: 'int', value: 1 }, tutorialComplete: { type: 'int', value: 1 } };
// The wrist turned so that the palm faces the user, at the resting height: the hand menu shows.
const MENU_UP = { left: { position: [-0.2, 1.2, 0.3], euler: [0, 0, 120] } };
// A 1.2 m tape measured with the right controller, away from the menu, for the list's row.
const TAPE = {
  until: 1.6,
  events: [
    { at: 0.0, pose: { right: { position: [-0.55, 1.0, 1.2] } } },
    { at: 0.3, press: ['right.trigger'] },
    { at: 0.4, pose: { right: { position: [0.65, 1.0, 1.2] } }, over: 0.5 },
    { at: 1.1, press: ['right.trigger'] },
    { at: 1.3, pose: { right: { position: [0.35, 0.9, 0.3] } } },
  ],
};

let p;
afterEach(async () => { await p?.close(); p = null; });
after(shutdown);

const call = (name, args = []) => p.page.evaluate(([n, a]) => window.handspan.call(n, a), [name, args]);
const battery = async () => (await dump(p.page)).objects.find((o) => o.path === 'HandMenu/Canvas/Battery').label.text;

// The corners of the menu's panel and of its music strip below it, in each eye's view (normalised
// device coordinates, -1 to 1 across the view), as the emulated headset's cameras see them.
function menuCorners(page) {
  return page.evaluate(() => {
    const h = window.handspan;
    const objects = h.dump('').objects;
    const apply = (m, [x, y, z, w]) => {
      const e = m.elements;
      return [0, 1, 2, 3].map((r) => e[r] * x + e[4 + r] * y + e[8 + r] * z + e[12 + r] * w);
    };
    const out = [];
    for (const path of ['HandMenu/Canvas', 'HandMenu/Canvas/Music']) {
      const o = objects.find((x) => x.path === path);
      // The mirror's entry stands in its space, whose group stands in the world.
      const entry = h.shell.mirror.lookup(o.id);
      const group = entry.space.group;
      group.updateWorldMatrix(true, false);
      const world = group.matrixWorld.clone().multiply(entry.matrix);
      const [w, ht] = o.panel.size;
      for (const [x, y] of [[-w / 2, -ht / 2], [w / 2, -ht / 2], [-w / 2, ht / 2], [w / 2, ht / 2]]) {
        for (const [eye, cam] of h.shell.renderer.xr.getCamera().cameras.entries()) {
          const clip = apply(cam.projectionMatrix, apply(cam.matrixWorldInverse, apply(world, [x, y, 0, 1])));
          out.push({ path, eye, x: clip[0] / clip[3], y: clip[1] / clip[3] });
        }
      }
    }
    return out;
  });
}

// Every text on the menu's panels within its box, to half a millimetre (the renderer's bounds
// include the glyphs' side bearings).
async function checkTexts(page) {
  const all = (await p.page.evaluate(() => window.handspan.textBounds())).filter((t) => t.path.startsWith('HandMenu/'));
  assert.ok(all.length > 5, `${all.length} texts on the menu`);
  const slack = 0.0005;
  for (const t of all) {
    assert.ok(t.bounds, `${t.path} "${t.text}" was not laid out`);
    const [x0, y0, x1, y1] = t.bounds;
    const [w, h] = t.box.size;
    const inside = x0 >= -w / 2 - slack && x1 <= w / 2 + slack && y0 >= -h / 2 - slack && y1 <= h / 2 + slack;
    assert.ok(inside, `${page}: ${t.path} "${t.text}" at ${t.fontSize} m spans [${t.bounds.map((v) => v.toFixed(4))}], past its ${t.box.kind} ${t.box.path} (${w} × ${h} m)`);
  }
  return all;
}

describe('the hand menu on the emulated headset', () => {
  test('every text on every page fits its control', async () => {
    p = await openPage({ store: TUTORIAL_DONE });
    await play(p.page, { until: 1.8, events: [{ at: 0.1, pose: MENU_UP }] });
    // Held at the resting height, the whole menu is in view of both eyes.
    for (const c of await menuCorners(p.page))
      assert.ok(Math.abs(c.x) < 1 && Math.abs(c.y) < 1, `a corner of ${c.path} is out of view of eye ${c.eye}: ${c.x.toFixed(3)}, ${c.y.toFixed(3)}`);
    const pages = [
      ['measure', []],
      ['measure-area', [['MenuScript.ChangeMeasuringMode', ['area']]]],
      ['settings', [['MenuScript.ChangeMeasuringMode', ['length']], ['MenuScript.ToggleSettings'],
        ['MenuScript.SetGridActiveSlider', [1]], ['MenuScript.SetAngleActiveSlider', [1]],
        ['MenuScript.SetGridMeasurement', [3]], ['MenuScript.SetPassthroughEdge', [true]]]],
      ['settings-imperial', [['MeasurementOptions.SetImperialSlider', [1]], ['MenuScript.SetGridMeasurement', [0]]]],
      ['measurements', [['MenuScript.ShowMeasurements']], TAPE],
      ['tutorial', [['MenuScript.ChangeMeasuringMode', ['tutorial']]]],
    ];
    const seen = new Set();
    for (const [name, calls, script] of pages) {
      if (script) await play(p.page, script);
      for (const [n, a] of calls) assert.equal(await call(n, a ?? []), '', `${n} was refused`);
      await settled(p.page);
      for (const t of await checkTexts(name)) seen.add(t.text);
      await p.page.screenshot({ path: artifact(`menu-${name}`) });
    }
    // The captions the complaints were about are among those checked, and the readouts show.
    for (const text of ['Right-handed', 'Left-handed', 'Style 1', 'Style 5', 'Grid step', '0.25m', '45°', 'Clear angles', 'Measurements', 'On', 'Off'])
      assert.ok(seen.has(text), `"${text}" was not on any page`);
    assert.ok([...seen].some((t) => /^#[0-9A-F]{8}$/.test(t)), 'a colour picker\'s hex text');
    assert.ok([...seen].some((t) => /tape/.test(t) && /1\.2 m|1\.2m|3' 11/.test(t)), `the tape's row on the list: ${[...seen].filter((t) => /tape/i.test(t))}`);
    assert.deepEqual(p.problems.errors, []);
  });

  test("the readout names the page's device after a play(), and a device without a battery says so", async () => {
    p = await openPage({ store: TUTORIAL_DONE });
    await settled(p.page);
    const before = await battery();
    assert.match(before, /^.+ 100% Battery$/);
    assert.ok(!before.startsWith('Handspan Simulator'), before);
    // A script with device facts of its own but no name; its prefs build the scene anew, whose
    // first frame writes the readout.
    await play(p.page, { prefs: PREFS, device: { network: 'lan' }, until: 0.3, events: [] });
    assert.equal(await battery(), before);

    await p.context.addInitScript(() => { delete Navigator.prototype.getBattery; });
    await p.reload();
    await settled(p.page);
    assert.equal(await battery(), before.replace(' 100% Battery', ' (no battery)'));
    assert.deepEqual(p.problems.errors, []);
  });
});
