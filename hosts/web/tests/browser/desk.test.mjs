// Mouse and keyboard on the emulated headset: a first run driven only as a person at a desktop
// drives it, with mouse and key events on the page (no session player, no device calls). The
// tests read the app's dump to know where things are and what happened; the hook's
// `desk.screenPoint` turns a point of the room into the window's pixels, as the view shows it.
//
// The tests are one first run, in order, on one page, each going on from where the one before
// left it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { artifact, dump, frames, openPage, play, settled, shutdown } from './harness.mjs';

const SKIP = 'PlayTutorialPanel/Canvas/SkipTour';
const AREA = 'HandMenu/Canvas/Measure/Area';
const EYE = 'CameraRig/TrackingSpace/CenterEyeAnchor';

const metres = (v) => `${Number(v.toFixed(2))} m`;
const squareMetres = (v) => `${Number(v.toFixed(2))}m2`;
const sub = (a, b) => a.map((v, i) => v - b[i]);
const norm = (a) => Math.hypot(...a);
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];

let p;
before(async () => { p = await openPage({ viewport: { width: 1280, height: 800 } }); });
after(async () => {
  await p?.close();
  await shutdown();
});

const object = async (path) => (await dump(p.page)).objects.find((o) => o.path === path);
const screenPoint = (position) => p.page.evaluate((at) => window.handspan.desk.screenPoint(at), position);
const deskState = () => p.page.evaluate(() => ({ ...window.handspan.desk.state }));
const eye = async () => (await object(EYE)).position;
// The point markers of the outline in progress.
const outlineMarkers = async () => (await dump(p.page)).objects.filter((o) => /^Tools\/TwoDimension\/AreaPoint(\[\d+\])?$/.test(o.path) && o.activeInHierarchy);

// A click as a hand makes it: the button held for a couple of frames.
async function click(at, button = 'left') {
  await p.page.mouse.move(at[0], at[1], { steps: 4 });
  await frames(p.page, 2);
  await p.page.mouse.down({ button });
  await frames(p.page, 2);
  await p.page.mouse.up({ button });
  await frames(p.page, 2);
}

// Where the window shows a point, checked against where the cursor was (a pixel or two).
async function assertUnderCursor(position, cursor, what) {
  const at = await screenPoint(position);
  assert.ok(at && Math.hypot(at[0] - cursor[0], at[1] - cursor[1]) < 2, `${what} shows at ${at}, the cursor was at ${cursor}`);
}

describe('mouse and keyboard on the emulated headset', () => {
  test('the page says what to do first, and the keys are listed', async () => {
    const first = await p.page.textContent('details.desk .desk-first');
    assert.match(first, /mouse/i);
    const keys = await p.page.$$eval('details.desk dt', (dts) => dts.map((d) => d.textContent));
    for (const k of ['Left button', 'Right button, G', 'X, Backspace', 'M', 'W A S D', 'H']) assert.ok(keys.includes(k), `${k} is not listed: ${keys}`);
    // The emulator's developer panel is there, collapsed.
    assert.equal((await deskState()).devPanel, false);
    assert.match(await p.page.textContent('button[data-desk="devui"]'), /developer panel/i);
  });

  test('a click on Skip tour presses it', async () => {
    await p.page.waitForFunction((path) => window.handspan.dump('').objects.find((o) => o.path === path)?.opacity > 0.99, SKIP, { timeout: 60000 });
    const skip = await object(SKIP);
    await click(await screenPoint(skip.position));
    const d = await dump(p.page);
    assert.equal(d.objects.find((o) => o.path === SKIP).button.clicks, 1, 'Skip tour took the click');
    assert.deepEqual(d.firstRun.toolsTakeClicks, { tape: true, area: true });
    assert.equal(d.measurements.tapes.length, 0, 'the click on the panel started no tape');
  });

  test('two clicks measure a tape where the cursor points, the wheel setting the depth of its end', async () => {
    await p.page.waitForFunction(() => window.handspan.dump('').firstRun.notices.playTutorial === 0, null, { timeout: 20000 });
    const from = [500, 520], to = [820, 500];
    const { depth } = await deskState();
    await click(from);
    const started = (await dump(p.page)).measurements.tapes;
    assert.deepEqual(started.map((t) => t.state), ['stretching']);
    // Farther for the end: the wheel turned towards the user.
    await p.page.mouse.move(to[0], to[1], { steps: 4 });
    await p.page.mouse.wheel(0, -300);
    await frames(p.page, 2);
    const deeper = (await deskState()).depth;
    assert.ok(deeper > depth * 1.2, `the wheel left the depth at ${deeper} m (from ${depth} m)`);
    await click(to);
    const [tape] = (await dump(p.page)).measurements.tapes;
    assert.equal(tape.state, 'fixed');
    const head = await eye();
    assert.ok(Math.abs(norm(sub(tape.start, head)) - depth) < 0.01, `start ${norm(sub(tape.start, head))} m from the eye`);
    assert.ok(Math.abs(norm(sub(tape.end, head)) - deeper) < 0.01, `end ${norm(sub(tape.end, head))} m from the eye`);
    await assertUnderCursor(tape.start, from, 'the start');
    await assertUnderCursor(tape.end, to, 'the end');
    const length = norm(sub(tape.end, tape.start));
    assert.deepEqual(tape.labels, [metres(length), metres(length)]);
  });

  test('M raises the menu, a click on Area chooses the area tool, and clicks outline an area', async () => {
    await p.page.keyboard.press('m');
    await p.page.waitForFunction((path) => window.handspan.dump('').objects.find((o) => o.path === path)?.opacity > 0.99, AREA, { timeout: 20000 });
    await settled(p.page);
    await p.page.screenshot({ path: artifact('desk-menu') });
    const area = await object(AREA);
    // Off the button's middle towards its text, clear of the menu hand's controller in front.
    const at = await screenPoint(area.position);
    await click([at[0] - 25, at[1]]);
    let d = await dump(p.page);
    assert.equal(d.objects.find((o) => o.path === AREA).button.clicks, 1, 'Area took the click');
    assert.equal(d.measurements.tapes.length, 1, 'the click on the menu measured nothing');
    await p.page.keyboard.press('m');
    await p.page.waitForFunction(() => !window.handspan.desk.state.menuRaised && !window.handspan.desk.state.overPanel);

    // The trigger starts the outline, the grip (right button, then G) adds points, the trigger closes it.
    const corners = [[480, 430], [800, 430], [800, 640], [480, 640]];
    await click(corners[0]);
    await click(corners[1], 'right');
    await click(corners[2], 'right');
    await p.page.mouse.move(...corners[3], { steps: 4 });
    await frames(p.page, 2);
    await p.page.keyboard.down('g');
    await frames(p.page, 2);
    await p.page.keyboard.up('g');
    await frames(p.page, 2);
    await click(corners[3]);
    await settled(p.page);
    await p.page.screenshot({ path: artifact('desk-area') });
    d = await dump(p.page);
    const [outlined] = d.measurements.areas;
    assert.equal(d.measurements.areas.length, 1);
    assert.equal(outlined.points.length, 4);
    for (let i = 0; i < 4; ++i) await assertUnderCursor(outlined.points[i], corners[i], `corner ${i}`);
    const [a, b, c, e] = outlined.points;
    const surface = (norm(cross(sub(b, a), sub(c, a))) + norm(cross(sub(c, a), sub(e, a)))) / 2;
    assert.deepEqual(outlined.labels, [squareMetres(surface), squareMetres(surface)]);
    assert.deepEqual(p.problems.errors, []);
  });

  test('X cancels an outline in progress, and W walks and the arrows turn the head', async () => {
    await click([1000, 250]);
    const markers = async () => (await outlineMarkers()).length;
    assert.equal(await markers(), 1, 'the click started an outline');
    await p.page.keyboard.press('x');
    await frames(p.page, 3);
    const d = await dump(p.page);
    assert.equal(d.measurements.areas.length, 1, 'the cancel left the finished area alone');
    assert.equal(await markers(), 0, 'the outline\'s marker is gone');

    const start = await eye();
    await p.page.keyboard.down('w');
    await p.page.waitForFunction(([x, y, z]) => {
      const e = window.handspan.dump('').objects.find((o) => o.path === 'CameraRig/TrackingSpace/CenterEyeAnchor').position;
      return Math.hypot(e[0] - x, e[2] - z) > 0.3 && Math.abs(e[1] - y) < 1e-3;
    }, start, { timeout: 20000 });
    await p.page.keyboard.up('w');
    const facing = (await object(EYE)).rotation;
    await p.page.keyboard.down('ArrowLeft');
    await p.page.waitForFunction((q) => {
      const r = window.handspan.dump('').objects.find((o) => o.path === 'CameraRig/TrackingSpace/CenterEyeAnchor').rotation;
      return Math.abs(r[0] * q[0] + r[1] * q[1] + r[2] * q[2] + r[3] * q[3]) < Math.cos(0.2);
    }, facing, { timeout: 20000 });
    await p.page.keyboard.up('ArrowLeft');
  });

  test('with tips on surfaces a click starts the outline on the room under the cursor, and Backspace cancels it', async () => {
    assert.equal(await p.page.evaluate(() => window.handspan.call('Settings.SetTipsOnSurfaces', [1])), '');
    const at = [900, 600];
    await click(at);
    const markers = await outlineMarkers();
    assert.equal(markers.length, 1, 'the click started an outline');
    await assertUnderCursor(markers[0].position, at, 'the first point on the room');
    const { depth } = await deskState();
    assert.ok(Math.abs(norm(sub(markers[0].position, await eye())) - depth) > 0.1, 'the point stands at the wheel\'s depth, not on the room');
    await p.page.keyboard.press('Backspace');
    await frames(p.page, 3);
    assert.deepEqual(await outlineMarkers(), [], 'the cancel removed the outline');
    assert.equal(await p.page.evaluate(() => window.handspan.call('Settings.SetTipsOnSurfaces', [0])), '');
  });

  test('H switches to tracked hands, with which the menu shows, and back to controllers', async () => {
    const shown = (path) => p.page.waitForFunction((at) => window.handspan.dump('').objects.find((o) => o.path === at)?.opacity > 0.99, path, { timeout: 20000 });
    await p.page.keyboard.press('h');
    await p.page.waitForFunction(() => [...window.handspan.shell.renderer.xr.getSession().inputSources].every((s) => s.hand), null, { timeout: 20000 });
    await shown('HandMenu/Canvas');
    await p.page.keyboard.press('h');
    await p.page.waitForFunction(() => [...window.handspan.shell.renderer.xr.getSession().inputSources].every((s) => !s.hand), null, { timeout: 20000 });
    assert.equal((await deskState()).hands, false);
  });

  test('a script played after the mouse was used drives the devices as written, the mouse moving meanwhile', async () => {
    // Left on tracked hands by the user: the script still starts on controllers.
    await p.page.keyboard.press('h');
    await p.page.waitForFunction(() => [...window.handspan.shell.renderer.xr.getSession().inputSources].every((s) => s.hand), null, { timeout: 20000 });
    const target = [0.1, 1.2, 0.8];
    let playing = true;
    const played = play(p.page, {
      until: 1.5,
      events: [
        { at: 0.0, pose: { head: { position: [0, 1.6, 0] }, right: { position: target } } },
        { at: 1.4, dump: 'held' },
      ],
    }).finally(() => { playing = false; });
    // The mouse moves all the while the script plays.
    let moves = 0;
    while (playing) await p.page.mouse.move(300 + (moves++ % 10) * 60, 300, { steps: 2 });
    const report = await played;
    assert.ok(moves > 1);
    const anchor = report.dumps[0].objects.find((o) => o.path === 'CameraRig/TrackingSpace/RightControllerAnchor');
    assert.ok(norm(sub(anchor.position, target)) < 1e-3, `the controller stands at ${anchor.position}`);
    // The next input takes the devices again.
    await p.page.mouse.move(640, 300, { steps: 2 });
    await p.page.waitForFunction(() => window.handspan.desk.state.engaged);
  });
});
