// The browser host's frame costs in headless Chromium (`make bench-web`): what the user pays in
// JavaScript each frame — the WebAssembly step, the change set read after it, the mirror and the
// CPU side of the render call — while a 10 m tape with 1000 ruler marks is stretched (the
// controller moving every frame) and while the same scene stands still, with the objects the
// app reports moved each frame; beside the floor page (bench/floor_page.ts: three.js and troika
// drawing the same marks and labels with the least work, the poses computed in JavaScript),
// measured in the same run before and after the app, so that a change in the machine's load
// shows in both.
//
//   FRAMES  frames measured per phase (default 300)
// The page, the browser and the simulator are found as the browser tests find them
// (hosts/web/tests/browser/harness.mjs: HANDSPAN_SITE, HANDSPAN_CHROMIUM).
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { frames, launch, openPage, play, serve, settled, shutdown } from '../hosts/web/tests/browser/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// esbuild is one of the page's development packages.
const { build } = createRequire(join(here, '../hosts/web/package.json'))('esbuild');
const FRAMES = Math.max(300, Number(process.env.FRAMES ?? 300));
const MARKS = 1000;
const SPACING = 0.01;
const TUTORIAL_DONE = JSON.stringify({ values: { tutorialComplete: { type: 'int', value: 1 } } });

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const n = s.length;
  return n === 0 ? NaN : n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const ms = (x) => (Number.isFinite(x) ? x.toFixed(2) : '-');

// --- the floor page ----------------------------------------------------------------------------

// Bundled here and served beside the site (same origin, so it reads the site's font).
const floorScript = (await build({
  entryPoints: [join(here, 'floor_page.ts')],
  bundle: true,
  format: 'esm',
  target: 'es2022',
  write: false,
  nodePaths: [join(here, '../hosts/web/node_modules')],
  logLevel: 'warning',
})).outputFiles[0].text;
const FLOOR_HTML = '<!doctype html><meta charset="utf-8"><title>floor</title><body style="margin:0"><script type="module" src="floor.js"></script>';

async function floorPhases(length) {
  const url = await serve();
  const b = await launch();
  const context = await b.newContext({ viewport: { width: 960, height: 600 }, deviceScaleFactor: 1 });
  const errors = [];
  try {
    await context.route(`${url}bench-floor/**`, (route) => {
      const path = new URL(route.request().url()).pathname;
      if (path.endsWith('/floor.js')) return route.fulfill({ contentType: 'text/javascript', body: floorScript });
      return route.fulfill({ contentType: 'text/html', body: FLOOR_HTML });
    });
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    await page.goto(`${url}bench-floor/?marks=${MARKS}&spacing=${SPACING}&length=${length}&z=6`);
    await page.waitForFunction(() => window.floor?.ready === true, null, { timeout: 120000 });
    const phase = async (name) => {
      await page.evaluate((p) => { window.floor.phase = p; window.floor.clear(); }, name);
      await page.waitForFunction((n) => window.floor.update.length >= n, FRAMES, { timeout: 0, polling: 500 });
      return page.evaluate(() => ({ update: [...window.floor.update], render: [...window.floor.render] }));
    };
    const moving = await phase('moving');
    const still = await phase('still');
    if (errors.length) console.log(`floor page errors: ${errors.join(' | ')}`);
    return { moving, still };
  } finally {
    await context.close();
  }
}

// --- the app -------------------------------------------------------------------------------------

async function appPhases() {
  const p = await openPage({ store: TUTORIAL_DONE });
  const { page } = p;
  try {
    // 1000 marks on 10 m: a mark every centimetre.
    const refused = await page.evaluate((s) => window.handspan.call('Settings.SetDistanceBetweenMeasurementPoints', [s]), SPACING);
    if (refused) throw new Error(`the page cannot set a ${SPACING} m spacing: ${refused}`);
    const length = MARKS * SPACING;
    // A little longer than the marks need, so that the sideways sway below keeps the count.
    const half = length / 2 + 0.003;
    const start = [-half, 1.3, 6], end = [half, 1.3, 6];

    // The tape: started at one end, stretched to the other; it follows the controller from then on.
    await play(page, {
      until: 1.2,
      events: [
        { at: 0.0, pose: { head: { position: [0, 1.6, 0] }, right: { position: start } } },
        { at: 0.3, press: ['right.trigger'] },
        { at: 0.4, pose: { right: { position: end } }, over: 0.6 },
      ],
    });
    await settled(page);
    const tape = await page.evaluate(() => window.handspan.dump('').measurements.tapes[0]);
    if (!tape || tape.state !== 'stretching') throw new Error(`no tape being stretched: ${JSON.stringify(tape)}`);

    // The frame rate decides how long the controller must move to give FRAMES frames.
    const fps = await page.evaluate(() => new Promise((ok) => {
      const t = performance.now();
      let n = 0;
      const stop = window.handspan.shell.onFrame((ph) => { if (ph === 'after' && ++n === 30) { stop(); ok(30000 / (performance.now() - t)); } });
    }));

    // The step as the shell times it is the engine's step and the change set read after it;
    // both are timed apart here too, with the objects moved.
    await page.evaluate(() => {
      const app = window.handspan.shell.app;
      const split = { engine: [], changes: [], moves: [] };
      const step = app.step.bind(app), changes = app.changes.bind(app);
      app.step = (dt) => { const t = performance.now(); step(dt); split.engine.push(performance.now() - t); };
      app.changes = () => {
        const t = performance.now();
        const set = changes();
        split.changes.push(performance.now() - t);
        split.moves.push(set.poses ? set.poses.moved : set.movedBlock ? set.movedBlock.count : 0);
        return set;
      };
      window.benchSplit = split;
    });
    const sample = () => page.evaluate(() => {
      const s = window.handspan.stats, b = window.benchSplit;
      return { step: [...s.step], mirror: [...s.mirror], render: [...s.render], engine: [...b.engine], changes: [...b.changes], moves: [...b.moves] };
    });
    const clear = () => page.evaluate(() => {
      window.handspan.stats.clear();
      for (const k of ['engine', 'changes', 'moves']) window.benchSplit[k].length = 0;
    });

    // Stretching: the end sways sideways (the tape turns every frame), back and forth.
    const moving = { step: [], mirror: [], render: [], engine: [], changes: [], moves: [] };
    let movingSeconds = 0;
    while (moving.step.length < FRAMES) {
      const seconds = Math.max(2, (1.15 * (FRAMES - moving.step.length)) / fps);
      const legs = Math.max(2, Math.round(seconds));
      const events = [];
      for (let i = 0; i < legs; ++i) {
        const side = i % 2 === 0 ? 0.25 : -0.25;
        events.push({ at: i * (seconds / legs), pose: { right: { position: [end[0], end[1], end[2] + side] } }, over: seconds / legs });
      }
      await clear();
      const t0 = Date.now();
      await play(page, { until: seconds, events });
      movingSeconds += (Date.now() - t0) / 1000;
      const s = await sample();
      for (const k of Object.keys(moving)) moving[k].push(...s[k]);
    }

    // The same scene standing still: the tape fixed where it is, nothing moving.
    await play(page, { until: 0.3, events: [{ at: 0.0, press: ['right.trigger'] }] });
    await settled(page);
    const fixed = await page.evaluate(() => window.handspan.dump('').measurements.tapes[0]);
    await clear();
    const t1 = Date.now();
    await frames(page, FRAMES);
    const stillSeconds = (Date.now() - t1) / 1000;
    const still = await sample();

    // Draw calls: the renderer's count for a whole frame (read in the next frame, before its render).
    const calls = await page.evaluate(() => new Promise((ok) => {
      const r = window.handspan.shell.renderer;
      const seen = [];
      const stop = window.handspan.shell.onFrame((ph) => {
        if (ph !== 'before') return;
        seen.push({ calls: r.info.render.calls, triangles: r.info.render.triangles });
        if (seen.length === 10) { stop(); ok(seen.slice(2)); }
      });
    }));
    if (p.problems.errors.length) console.log(`console errors: ${p.problems.errors.join(' | ')}`);
    return { length, marks: fixed.marks.length, fps, moving, movingSeconds, still, stillSeconds, calls };
  } finally {
    await p.close();
  }
}

try {
  const length = MARKS * SPACING + 0.006;
  const before = await floorPhases(length);
  const app = await appPhases();
  const after = await floorPhases(length);
  const floor = {
    moving: { update: [...before.moving.update, ...after.moving.update], render: [...before.moving.render, ...after.moving.render] },
    still: { update: [...before.still.update, ...after.still.update], render: [...before.still.render, ...after.still.render] },
  };

  const appRow = (s, seconds) => {
    const whole = s.step.map((v, i) => v + s.mirror[i] + s.render[i]);
    return {
      frames: whole.length,
      'frame ms': median(whole), 'p90 ms': quantile(whole, 0.9),
      'engine ms': median(s.engine), 'changes ms': median(s.changes), 'mirror ms': median(s.mirror), 'render ms': median(s.render),
      'moved objects': median(s.moves), fps: whole.length / seconds,
    };
  };
  const floorRow = (s) => {
    const whole = s.update.map((v, i) => v + s.render[i]);
    return {
      frames: whole.length,
      'frame ms': median(whole), 'p90 ms': quantile(whole, 0.9),
      'engine ms': NaN, 'changes ms': NaN, 'mirror ms': median(s.update), 'render ms': median(s.render),
      'moved objects': NaN, fps: NaN,
    };
  };
  const rows = {
    'app, stretching': appRow(app.moving, app.movingSeconds),
    'floor, stretching': floorRow(floor.moving),
    'app, standing still': appRow(app.still, app.stillSeconds),
    'floor, standing still': floorRow(floor.still),
  };
  const shown = Object.fromEntries(Object.entries(rows).map(([k, r]) => [k, Object.fromEntries(Object.entries(r).map(([c, v]) =>
    [c, c === 'frames' ? v : c === 'moved objects' ? (Number.isFinite(v) ? v.toFixed(0) : '-') : c === 'fps' ? (Number.isFinite(v) ? v.toFixed(1) : '-') : ms(v)]))]));
  console.log(`Handspan in headless Chromium (SwiftShader): a ${app.length} m tape with ${app.marks} marks; medians per frame of the JavaScript`);
  console.log('a frame pays (frame = step + changes + mirror + render\'s CPU side; the floor\'s "mirror" is its own update)');
  console.table(shown);
  const ratio = rows['app, stretching']['frame ms'] / rows['floor, stretching']['frame ms'];
  console.log(`stretching: the app's frame is ${ratio.toFixed(2)}× the floor's (aim: at most 2×); standing still: ` +
    `${ms(rows['app, standing still']['frame ms'])} ms (aim: under 1 ms); moved objects a frame while stretching: ` +
    `${rows['app, stretching']['moved objects']} (aim: at most 20)`);
  console.log(`draw calls per frame with ${app.marks} marks shown: ${median(app.calls.map((c) => c.calls))}` +
    ` (${median(app.calls.map((c) => c.triangles))} triangles); frame rate before measuring ${app.fps.toFixed(1)} fps`);
} finally {
  await shutdown();
}
