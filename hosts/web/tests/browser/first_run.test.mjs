// The first run on the emulated headset, as a new user meets it: on an empty store the disclaimer
// fades in, then the tutorial offer shows and its voice is heard; Skip tour, clicked with the
// controller's ray, releases the tools; and after a reload the tutorial is not offered again.
//
// The three tests are one first run, in order, on one page (the notices are timed: the disclaimer
// shows for 8 s, the offer comes at 10 s), each going on from where the one before left it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';
import { SITE, artifact, dump, enterAR, openPage, play, settled, shutdown, sound, visuals } from './harness.mjs';

// Times in the app's clock (seconds from the start of the session).
const DISCLAIMER_SHOWN = 2.5;   // it fades in over its first 2 s
const OFFER_SHOWN = 12.5;       // the offer starts at 10 s, its buttons fade in over 2 s; its voice runs 7 s

const OFFER_CLIP = 'tutorial-0-offer';
const SOUND_NOTE = 'Sound starts with your first click, tap or key.';

const metres = (v) => `${Number(v.toFixed(2))} m`;
const AWAY = { right: { position: [0.35, 0.9, 0.3] } };

let p;
const fetched = new Map();  // path on the site → HTTP status, for every response the page got
let seen = { errors: 0, foreign: 0 };  // the problems before the running test
before(async () => {
  p = await openPage({ enter: false });
  p.page.on('response', (r) => fetched.set(new URL(r.url()).pathname, r.status()));
});
beforeEach(() => { seen = { errors: p.problems.errors.length, foreign: p.problems.foreign.length }; });
after(async () => {
  await p?.close();
  await shutdown();
});

// No console error and no request off 127.0.0.1 during this test.
function assertClean() {
  assert.deepEqual(p.problems.errors.slice(seen.errors), [], 'console errors');
  assert.deepEqual(p.problems.foreign.slice(seen.foreign), [], 'requests that left 127.0.0.1');
}

// Enters AR with a recorder on the app's steps, from the session's first step on: after each
// step it keeps the app's clock and what `probe(window.handspan, arg)` returns (`probe` is sent
// as source). `stop()` ends the recording and resolves to what it kept.
async function enterRecording(page, probe, arg = null) {
  await page.evaluate(([src, a]) => {
    const h = window.handspan;
    const fn = new Function('h', 'arg', `return (${src})(h, arg);`);
    const kept = [];
    let clock = 0;
    const stop = h.shell.onFrame((phase, dt) => {
      if (phase === 'before') clock += dt;
      else kept.push({ time: clock, value: fn(h, a) });
    });
    window.handspanTestRecording = () => { stop(); return kept; };
  }, [probe.toString(), arg]);
  await enterAR(page);
  return { stop: () => page.evaluate(() => window.handspanTestRecording()) };
}

// Plays until the app's clock reads `until`, with events at times on that clock.
async function playTo(page, until, events = []) {
  const now = (await dump(page)).time;
  return play(page, {
    until: Math.max(0, until - now),
    events: events.map((e) => ({ ...e, at: Math.max(0, e.at - now) })),
  });
}

// The labels of the objects whose path matches `pattern`: the app's text, and what the mirror
// sets for it (its text, its opacity, and whether it is in a drawn batch).
function labels(page, pattern) {
  return page.evaluate((src) => {
    const re = new RegExp(src);
    const h = window.handspan;
    return h.dump('').objects.filter((o) => re.test(o.path) && o.label).map((o) => {
      const l = h.shell.mirror.lookup(o.id)?.visuals.get('label');
      return { path: o.path, text: o.label.text, drawn: l?.text?.text ?? null, opacity: l?.text?.fillOpacity ?? 0, batched: Boolean(l?.batch) };
    });
  }, pattern);
}

function assertDrawn(list) {
  assert.ok(list.length > 0, 'no labels');
  for (const l of list) assert.ok(l.batched && l.drawn === l.text && l.opacity > 0.99, `${l.path} is not drawn as the app says: ${JSON.stringify(l)}`);
}

describe('the first run', () => {
  test('on an empty store the disclaimer fades in, then the tutorial offer shows and its voice plays', async () => {
    const { page } = p;
    // The disclaimer panel's opacity as the mirror has it, step by step from the first.
    const panel = (await dump(page)).objects.find((o) => o.path === 'DisclaimerPanel').id;
    const recording = await enterRecording(page, (h, id) => h.shell.mirror.lookup(id)?.desc.opacity ?? null, panel);
    const shown = (await playTo(page, DISCLAIMER_SHOWN)).final.firstRun;
    const trace = await recording.stop();
    const rise = trace.filter((s) => s.time <= DISCLAIMER_SHOWN).map((s) => s.value);
    assert.ok(rise[0] < 0.1, `the disclaimer starts at ${rise[0]}`);
    assert.ok(rise.every((v, i) => i === 0 || v >= rise[i - 1]), `the disclaimer's opacity falls while it fades in: ${rise}`);
    assert.ok(rise.some((v) => v > 0.1 && v < 0.9), `the disclaimer jumps in: ${rise}`);
    assert.ok(shown.notices.disclaimer > 0.99, `disclaimer at ${shown.notices.disclaimer}`);
    assert.deepEqual([shown.tutorial.section, shown.notices.playTutorial, shown.toolsTakeClicks], [null, 0, { tape: false, area: false }]);
    await settled(page);
    const disclaimer = await labels(page, '^DisclaimerPanel/');
    assert.equal(disclaimer[0]?.text, 'Before you measure');
    assertDrawn(disclaimer);
    await page.screenshot({ path: artifact('first-run-disclaimer') });

    const offer = (await playTo(page, OFFER_SHOWN)).final;
    assert.deepEqual([offer.firstRun.tutorial.step, offer.firstRun.tutorial.section], [0, 'Welcome to Handspan']);
    assert.equal(offer.firstRun.notices.disclaimer, 0);
    assert.ok(offer.firstRun.notices.playTutorial > 0.99, `offer at ${offer.firstRun.notices.playTutorial}`);
    assert.deepEqual(offer.firstRun.toolsTakeClicks, { tape: false, area: false });
    await settled(page);
    const offerTexts = await labels(page, '^(TutorialPanel/Canvas/Section0|PlayTutorialPanel)/');
    assert.ok(offerTexts.some((l) => l.text === 'Skip tour'), 'the offer has its Skip tour button');
    assertDrawn(offerTexts);
    await page.screenshot({ path: artifact('first-run-offer') });

    // The voice is heard: its file was fetched, the context runs, and a source sounds it about
    // where the app, which follows what is heard, has it.
    const file = JSON.parse(readFileSync(join(SITE, 'sounds/index.json'), 'utf8'))[OFFER_CLIP];
    assert.equal(fetched.get(`/sounds/${file}`), 200, `${file} was not fetched`);
    const out = await sound(page);
    assert.equal(out.context, 'running');
    const voice = out.players.find((x) => x.clip === OFFER_CLIP);
    assert.ok(voice?.sounding, `the offer's clip does not sound: ${JSON.stringify(out.players)}`);
    const appTime = (await dump(page)).audio.find((a) => a.object === 'Tutorial').time;
    assert.ok(voice.heard > 1 && Math.abs(voice.heard - appTime) < 0.5, `heard ${voice.heard} s, the app at ${appTime} s`);
    assert.ok(!(await page.textContent('#notes')).includes(SOUND_NOTE), 'the page still asks for a gesture to start sound');
    assertClean();
  });

  test('Skip tour clicked at the offer releases the tools, and a tape can then be measured', async () => {
    const { page } = p;
    // A first run started anew (a store holding only an option at its default) and played to the
    // offer in one script: between two plays the page runs on in real time, and on a loaded
    // machine the offer's voice could end (which frees the tools) before a second play's first dump.
    const start = [-0.3, 1.1, 1.2], end = [0.3, 1.1, 1.2];
    const report = await play(page, {
      prefs: { tipsOnSurfaces: { type: 'int', value: 0 } },
      until: OFFER_SHOWN + 2.0,
      events: [
        { at: 0.0, dump: 'offer' },
        { at: 0.0, click: 'PlayTutorialPanel/Canvas/SkipTour' },
        { at: 0.4, dump: 'quit' },
        { at: 0.5, pose: { right: { position: start } } },
        { at: 0.7, press: ['right.trigger'] },
        { at: 0.8, pose: { right: { position: end } }, over: 0.3 },
        { at: 1.3, press: ['right.trigger'] },
        { at: 1.5, pose: AWAY },
      ].map((e) => ({ ...e, at: e.at + OFFER_SHOWN })),
    });
    assert.deepEqual(report.log.filter((l) => l.startsWith('events[')), [], 'the click landed');
    const [offer, quit] = report.dumps;
    assert.deepEqual(offer.firstRun.toolsTakeClicks, { tape: false, area: false });
    const button = quit.objects.find((o) => o.path === 'PlayTutorialPanel/Canvas/SkipTour').button;
    assert.equal(button.clicks, 1, 'Skip tour took the click');
    assert.deepEqual(quit.firstRun.toolsTakeClicks, { tape: true, area: true });
    assert.deepEqual([quit.firstRun.tutorial.step, quit.firstRun.tutorial.section, quit.firstRun.handMenu], [1, 'Tour skipped', true]);

    const { tapes } = report.final.measurements;
    assert.equal(tapes.length, 1);
    assert.equal(tapes[0].state, 'fixed');
    const length = Math.hypot(...tapes[0].end.map((v, i) => v - tapes[0].start[i]));
    assert.ok(Math.abs(length - 0.6) < 1e-3, `length ${length}`);
    assert.deepEqual(tapes[0].labels, [metres(length), metres(length)]);
    await settled(page);
    const [label] = await visuals(page, '^Tools/OneDimension/Tape/FrontCanvas/Label$');
    assert.equal(label?.label, metres(length));
    await page.screenshot({ path: artifact('first-run-tape') });
    assertClean();
  });

  test('after a reload the tutorial is skipped: the tools are free at once and no tutorial section shows', async () => {
    const { page } = p;
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.handspan !== undefined, null, { timeout: 30000 });
    const recording = await enterRecording(page, (h) => h.dump('').firstRun);
    const first = (await recording.stop())[0].value;  // after the session's first step
    assert.deepEqual([first.toolsTakeClicks, first.handMenu], [{ tape: true, area: true }, true]);
    assert.equal(first.tutorial.section, null);

    // Past the time the disclaimer would be fully in: none of the first run's notices came.
    const later = (await play(page, { until: DISCLAIMER_SHOWN, events: [] })).final.firstRun;
    assert.deepEqual([later.notices.disclaimer, later.notices.playTutorial, later.tutorial.section], [0, 0, null]);
    assert.deepEqual(later.toolsTakeClicks, { tape: true, area: true });
    await settled(page);
    const drawn = (await labels(page, '^(DisclaimerPanel|PlayTutorialPanel|TutorialPanel/Canvas/Section\\d+)/')).filter((l) => l.batched);
    assert.deepEqual(drawn.map((l) => l.path), [], 'first-run panels drawn');
    const voices = (await sound(page)).players.filter((x) => x.sounding && x.clip.startsWith('tutorial-'));
    assert.deepEqual(voices, [], 'a tutorial voice sounds');
    await page.screenshot({ path: artifact('first-run-reload') });
    assertClean();
  });
});
