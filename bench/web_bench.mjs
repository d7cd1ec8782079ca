// The browser host's frame costs in headless Chromium (`make bench-web`): the WebAssembly step and
// the mirror (`handspan.stats`) per frame while a 10 m tape with 1000 ruler marks is stretched,
// the controller moving every frame, and while the same scene stands still; and the draw calls
// of a frame that shows the 1000 marks. The page is driven on the emulated headset through the
// page's session player, as a user's controller would move.
//
//   FRAMES  frames measured per phase (default 300)
// The page, the browser and the simulator are found as the browser tests find them
// (hosts/web/tests/browser/harness.mjs: HANDSPAN_SITE, HANDSPAN_CHROMIUM).
import { frames, openPage, play, settled, shutdown } from '../hosts/web/tests/browser/harness.mjs';

const FRAMES = Math.max(300, Number(process.env.FRAMES ?? 300));
const MARKS = 1000;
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

const p = await openPage({ store: TUTORIAL_DONE });
const { page } = p;
try {
  // 1000 marks on 10 m want a mark every centimetre. Without a way to set that spacing, the
  // same number of marks stands on a 1000 m tape at the default metre.
  const spacingRefused = await page.evaluate(() => window.handspan.call('Settings.SetDistanceBetweenMeasurementPoints', [0.01]));
  const length = spacingRefused ? MARKS * 1.0 : MARKS * 0.01;
  // Far enough ahead that a 10 m tape is in view whole; a little longer than the marks need, so
  // that the sideways sway below keeps the count.
  const z = spacingRefused ? 6 : 6;
  const half = length / 2 + 0.003;
  const start = [-half, 1.3, z], end = [half, 1.3, z];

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
  const marks = tape.marks.length;

  // The frame rate decides how long the controller must move to give FRAMES frames.
  const fps = await page.evaluate(() => new Promise((ok) => {
    const t = performance.now();
    let n = 0;
    const stop = window.handspan.shell.onFrame((ph) => { if (ph === 'after' && ++n === 30) { stop(); ok(30000 / (performance.now() - t)); } });
  }));

  // The step as the shell times it is the engine's step and the change text it reads after it;
  // both are timed apart here too, with the size of that text.
  await page.evaluate(() => {
    const app = window.handspan.shell.app;
    const split = { engine: [], changes: [], moves: [] };
    const step = app.step.bind(app), changes = app.changes.bind(app);
    app.step = (dt) => { const t = performance.now(); step(dt); split.engine.push(performance.now() - t); };
    app.changes = () => {
      const t = performance.now();
      const set = changes();
      split.changes.push(performance.now() - t);
      split.moves.push(set.movedBlock ? set.movedBlock.count : 0);
      return set;
    };
    window.benchSplit = split;
  });
  const sample = () => page.evaluate(() => {
    const s = window.handspan.stats, b = window.benchSplit;
    return { step: [...s.step], mirror: [...s.mirror], engine: [...b.engine], changes: [...b.changes], moves: [...b.moves] };
  });
  const clear = () => page.evaluate(() => {
    window.handspan.stats.clear();
    for (const k of ['engine', 'changes', 'moves']) window.benchSplit[k].length = 0;
  });

  // Stretching: the end sways sideways (every mark moves every frame), back and forth.
  const moving = { step: [], mirror: [], engine: [], changes: [], moves: [] };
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

  const row = (name, s, seconds) => {
    const total = s.step.map((v, i) => v + s.mirror[i]);
    return {
      phase: name,
      frames: total.length,
      'step+mirror ms': median(total).toFixed(1),
      'p90 ms': quantile(total, 0.9).toFixed(1),
      'step ms': median(s.step).toFixed(1),
      'mirror ms': median(s.mirror).toFixed(1),
      'engine ms': median(s.engine).toFixed(1),
      'changes ms': median(s.changes).toFixed(1),
      'moved objects': median(s.moves).toFixed(0),
      fps: (total.length / seconds).toFixed(1),
    };
  };
  console.log(`Handspan in headless Chromium (SwiftShader): a ${length} m tape with ${marks} marks` +
    `${spacingRefused ? ` (1 m apart: the page cannot set a 1 cm spacing: ${spacingRefused})` : ''}; medians per frame`);
  const table = [row('stretching', moving, movingSeconds), row('standing still', still, stillSeconds)];
  console.table(Object.fromEntries(table.map(({ phase, ...r }) => [phase, r])));
  console.log('(step = engine + changes, the WebAssembly side; the page\'s timer has a 0.1 ms grain)');
  console.log(`draw calls per frame with ${fixed.marks.length} marks shown: ${median(calls.map((c) => c.calls))}` +
    ` (${median(calls.map((c) => c.triangles))} triangles); frame rate before measuring ${fps.toFixed(1)} fps`);
  if (p.problems.errors.length) console.log(`console errors: ${p.problems.errors.join(' | ')}`);
} finally {
  await p.close();
  await shutdown();
}
