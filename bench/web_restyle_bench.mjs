// What the camera view's style costs a frame on the emulated headset (`make bench-web`): frames
// per second of the idle page (nothing moving, the tutorial behind the user) with the room as it
// is and with each of the five built-in styles, side by side in one run, at two window sizes.
// Each style is measured right after the plain room, so that a machine busy with other work slows
// both alike, and its cost is its frame's extra time over that plain frame's; each figure is the
// median over the rounds.
//
//   FRAMES  frames measured per style and round (default 30)
//   ROUNDS  rounds (default 4)
// The page and the browser are found as the browser tests find them
// (hosts/web/tests/browser/harness.mjs: HANDSPAN_SITE, HANDSPAN_CHROMIUM).
import { GREY_RAMP, builtInStyles, openPage, settled, shutdown } from '../hosts/web/tests/browser/harness.mjs';

const FRAMES = Math.max(30, Number(process.env.FRAMES ?? 30));
const ROUNDS = Math.max(1, Number(process.env.ROUNDS ?? 4));
const SIZES = [[1280, 800], [1920, 1080]];
const TUTORIAL_DONE = JSON.stringify({ values: { tutorialComplete: { type: 'int', value: 1 } } });

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const n = s.length;
  return n === 0 ? NaN : n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};

// Frames per second over the next `n` frames of the app, with `style` on the camera view.
function measure(page, style, n) {
  return page.evaluate(([s, count]) => new Promise((ok) => {
    const shell = window.handspan.shell;
    shell.xr.cameraView.apply(s);
    let seen = -5;  // a few frames to settle the change first
    let t0 = 0;
    const stop = shell.onFrame((phase) => {
      if (phase !== 'after') return;
      ++seen;
      if (seen === 0) t0 = performance.now();
      if (seen === count) { stop(); ok((count * 1000) / (performance.now() - t0)); }
    });
  }), [style, n]);
}

const rows = {};
for (const [width, height] of SIZES) {
  const p = await openPage({ store: TUTORIAL_DONE, viewport: { width, height } });
  const { page } = p;
  try {
    await settled(page);
    // The five built-in styles as the app describes them (chosen as the menu chooses them).
    const styles = await builtInStyles(page);
    const plain = { ...styles[0], edgeRenderingEnabled: false, colorMap: GREY_RAMP };
    const plainFps = [];
    const styled = styles.map(() => ({ fps: [], cost: [] }));
    for (let r = 0; r < ROUNDS; ++r) {
      for (let i = 0; i < styles.length; ++i) {
        const without = await measure(page, plain, FRAMES);
        const withStyle = await measure(page, styles[i], FRAMES);
        plainFps.push(without);
        styled[i].fps.push(withStyle);
        styled[i].cost.push(without / withStyle - 1);
      }
    }
    const size = `${width}×${height}`;
    styles.forEach((s, i) => {
      rows[`${size} Style ${i + 1}`] = {
        'fps without': median(plainFps).toFixed(1),
        'fps with': median(styled[i].fps).toFixed(1),
        'cost of the style': `${(median(styled[i].cost) * 100).toFixed(0)}%`,
        edges: s.edgeRenderingEnabled ? 'on' : 'off',
      };
    });
    if (p.problems.errors.length) console.log(`console errors at ${width}×${height}: ${p.problems.errors.join(' | ')}`);
  } finally {
    await p.close();
  }
}
await shutdown();
console.log(`The camera view's style in headless Chromium (SwiftShader), the idle page; medians of ${ROUNDS} rounds of ${FRAMES} frames`);
console.table(rows);
console.log('(without = the room as it is, drawn to its own canvas; cost = the styled frame\'s extra time over the plain one measured just before it)');
