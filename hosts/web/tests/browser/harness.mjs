// The browser tests' harness: serves the built page on 127.0.0.1, opens it in headless Chromium
// (Debian's, through playwright-core), and watches every page for console errors and for requests
// that leave 127.0.0.1. Nothing is built here: `make test-browser` builds the page first.
//
//   HANDSPAN_SITE      the built page (default build-web/site)
//   HANDSPAN_CHROMIUM  the browser (default /usr/bin/chromium, else chromium on PATH)
//   HANDSPAN_SIM       the simulator (default build/handspan-sim)
//   HANDSPAN_CPU_SLOWDOWN  runs every page that many times slower (Chromium's CPU throttling), to
//                      see the tests hold on a slow machine
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const REPO = resolve(here, '../../../..');
const WEB = resolve(here, '../..');
export const SITE = resolve(process.env.HANDSPAN_SITE ?? join(REPO, 'build-web/site'));
export const SIM = resolve(process.env.HANDSPAN_SIM ?? join(REPO, 'build/handspan-sim'));
export const ARTIFACTS = join(REPO, 'build/browser-artifacts');

// playwright-core is one of the page's development packages.
const { chromium } = createRequire(join(WEB, 'package.json'))('playwright-core');

export function chromiumPath() {
  if (process.env.HANDSPAN_CHROMIUM) return process.env.HANDSPAN_CHROMIUM;
  if (existsSync('/usr/bin/chromium')) return '/usr/bin/chromium';
  for (const name of ['chromium', 'chromium-browser']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error('no chromium found: install Debian\'s chromium or set HANDSPAN_CHROMIUM');
}

// WebGL without a GPU (SwiftShader through ANGLE), and nothing that phones home.
export const CHROMIUM_ARGS = [
  '--use-gl=angle',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows',
];

// --- the server ------------------------------------------------------------------------------

let server = null;

// Starts serve.mjs on a free port; resolves to the page's address.
export async function serve() {
  if (server) return server.url;
  if (!existsSync(join(SITE, 'index.html'))) throw new Error(`${SITE} has no page: build it first (make web)`);
  const child = spawn(process.execPath, [join(WEB, 'serve.mjs'), SITE], {
    env: { ...process.env, PORT: '0', LAN: '' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const url = await new Promise((ok, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`serve.mjs did not start: ${out}`)), 10000);
    child.stdout.on('data', (b) => {
      out += b;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) { clearTimeout(timer); ok(m[0]); }
    });
    child.stderr.on('data', (b) => { out += b; });
    child.on('exit', (code) => { clearTimeout(timer); fail(new Error(`serve.mjs exited (${code}): ${out}`)); });
  });
  server = { child, url };
  return url;
}

// --- the browser -----------------------------------------------------------------------------

let browser = null;

export async function launch() {
  if (browser) return browser;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // Playwright adds --no-sandbox itself when it runs as root.
    args: CHROMIUM_ARGS,
  });
  return browser;
}

// Closes the browser and stops the server (call it in the test file's `after`).
export async function shutdown() {
  const b = browser;
  browser = null;
  if (b) await b.close().catch(() => undefined);
  const s = server;
  server = null;
  if (s) {
    s.child.kill('SIGTERM');
    await new Promise((ok) => { s.child.once('exit', ok); setTimeout(ok, 2000).unref(); });
  }
}

function isLocal(url) {
  let u;
  try { u = new URL(url); } catch { return false; }
  if (u.protocol === 'data:' || u.protocol === 'blob:' || u.protocol === 'about:') return true;
  return u.hostname === '127.0.0.1';
}

// A page of its own (fresh storage) on the served site.
//   store:   the text of the `handspan.store` entry before the first load (null: none)
//   enter:   press "Enter AR" and wait for the emulated session (default true)
// Returns { page, context, problems: {errors, warnings, foreign}, reload(), close() }.
export async function openPage({ store = null, enter = true, viewport = { width: 960, height: 600 } } = {}) {
  const url = await serve();
  const b = await launch();
  const context = await b.newContext({ viewport, deviceScaleFactor: 1, serviceWorkers: 'block' });
  const problems = { errors: [], warnings: [], foreign: [] };
  // Nothing may leave 127.0.0.1: such a request is noted and refused.
  await context.route('**/*', (route) => {
    const u = route.request().url();
    if (isLocal(u)) return route.continue();
    problems.foreign.push(u);
    return route.abort('blockedbyclient');
  });
  context.on('request', (r) => { if (!isLocal(r.url()) && !problems.foreign.includes(r.url())) problems.foreign.push(r.url()); });
  if (store !== null) {
    // Only before the first load: a reload keeps what the page itself stored.
    await context.addInitScript((text) => {
      if (!sessionStorage.getItem('handspan-test.seeded')) {
        sessionStorage.setItem('handspan-test.seeded', '1');
        localStorage.setItem('handspan.store', text);
      }
    }, store);
  }
  const page = await context.newPage();
  const slowdown = Number(process.env.HANDSPAN_CPU_SLOWDOWN ?? 1);
  if (slowdown > 1) await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  page.on('console', (m) => {
    if (m.type() === 'error') problems.errors.push(m.text());
    else if (m.type() === 'warning') problems.warnings.push(m.text());
  });
  page.on('pageerror', (e) => problems.errors.push(`uncaught: ${e.message}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.errors.push(`HTTP ${r.status()} for ${r.url()}`); });

  const load = async () => {
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.handspan !== undefined, null, { timeout: 30000 });
    if (enter) await enterAR(page);
  };
  await load();
  return {
    page,
    context,
    problems,
    url,
    reload: load,
    close: () => context.close(),
  };
}

// Presses "Enter AR" and waits until the emulated session runs and the app has stepped in it.
export async function enterAR(page) {
  await page.click('button[data-xr="enter"]');
  await page.waitForFunction(() => window.handspan?.shell.renderer.xr.isPresenting === true, null, { timeout: 20000 });
  await frames(page, 3);
}

// Waits for `n` more frames of the app.
export async function frames(page, n) {
  await page.evaluate((count) => new Promise((ok) => {
    let left = count;
    const stop = window.handspan.shell.onFrame((phase) => {
      if (phase === 'after' && --left <= 0) { stop(); ok(); }
    });
  }), n);
}

// The dump of the app at this moment.
export function dump(page, label = '') {
  return page.evaluate((l) => window.handspan.dump(l), label);
}

// --- pixels ------------------------------------------------------------------------------------

export function artifact(name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  return join(ARTIFACTS, `${name}.png`);
}

// Takes a screenshot into build/browser-artifacts/NAME.png and returns its pixel statistics, as
// the page decodes it: { width, height, nonBlack, mean: [r, g, b], histogram (16 bins of grey) }
// and, when `region` ({x, y, width, height}) is given, the same for that region.
export async function screenshot(page, name, region = null) {
  const png = await page.screenshot({ path: artifact(name) });
  return pixelStats(page, png, region);
}

export async function pixelStats(page, png, region = null) {
  return page.evaluate(async ({ b64, region }) => {
    const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const r = region ?? { x: 0, y: 0, width: bitmap.width, height: bitmap.height };
    const data = g.getImageData(r.x, r.y, r.width, r.height).data;
    let nonBlack = 0;
    const sum = [0, 0, 0];
    const histogram = new Array(16).fill(0);
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] + data[i + 1] + data[i + 2] > 24) nonBlack++;
      sum[0] += data[i]; sum[1] += data[i + 1]; sum[2] += data[i + 2];
      histogram[Math.min(15, Math.floor((data[i] + data[i + 1] + data[i + 2]) / 48))]++;
    }
    const n = data.length / 4;
    return { width: r.width, height: r.height, pixels: n, nonBlack, mean: sum.map((s) => s / n), histogram };
  }, { b64: png.toString('base64'), region });
}

// The share of pixels that differ (any channel by more than `threshold`) between two screenshots.
export async function pixelDifference(page, pngA, pngB, threshold = 24) {
  return page.evaluate(async ({ a, b, threshold }) => {
    const decode = async (b64) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    };
    const [da, db] = await Promise.all([decode(a), decode(b)]);
    let differ = 0;
    for (let i = 0; i < da.length; i += 4) {
      if (Math.abs(da[i] - db[i]) > threshold || Math.abs(da[i + 1] - db[i + 1]) > threshold || Math.abs(da[i + 2] - db[i + 2]) > threshold) differ++;
    }
    return differ / (da.length / 4);
  }, { a: pngA.toString('base64'), b: pngB.toString('base64'), threshold });
}

// --- the camera view ----------------------------------------------------------------------------

// The colour map of the plain camera: brightness i/255 stays grey i/255, opaque (256 RRGGBBAA
// entries, as the app writes a map).
export const GREY_RAMP = Array.from({ length: 256 }, (_, i) => {
  const c = i.toString(16).toUpperCase().padStart(2, '0');
  return `${c}${c}${c}FF`;
}).join('');

// The five built-in styles as the app describes them, each chosen as the menu chooses it (the
// last one stays chosen).
export async function builtInStyles(page) {
  const styles = [];
  for (let i = 0; i < 5; ++i) {
    const refused = await page.evaluate((k) => window.handspan.call('MenuScript.SetBuiltInPassthroughGradient', [k]), i);
    if (refused) throw new Error(`style ${i + 1}: ${refused}`);
    await frames(page, 2);
    styles.push(await page.evaluate(() => window.handspan.dump('').passthrough));
  }
  return styles;
}

// --- the simulator -----------------------------------------------------------------------------

// Runs a script in the simulator; returns its report ({dumps, final, log}).
export function simulate(scriptPath) {
  if (!existsSync(SIM)) throw new Error(`${SIM} is missing: build the simulator first (make build)`);
  const out = mkdtempSync(join(tmpdir(), 'handspan-sim-'));
  try {
    const r = spawnSync(SIM, ['run', scriptPath, '--out', out], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`handspan-sim run ${scriptPath} exited ${r.status}: ${r.stderr}`);
    return { ...JSON.parse(readFileSync(join(out, 'report.json'), 'utf8')), stderr: r.stderr };
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// --- the mirror and the player ----------------------------------------------------------------

// How the mirror shows the dump's objects whose path matches `pattern` (a RegExp source): per
// object its state in the dump and which visuals the mirror keeps for it, with a label's text.
export function visuals(page, pattern) {
  return page.evaluate((src) => {
    const re = new RegExp(src);
    const h = window.handspan;
    return h.dump('').objects.filter((o) => re.test(o.path)).map((o) => {
      const e = h.shell.mirror.lookup(o.id);
      return {
        path: o.path,
        active: o.activeInHierarchy,
        opacity: o.opacity,
        mirrored: e !== undefined,
        shown: e?.shown === true,
        shape: Boolean(e?.visuals.get('renderer')?.slot.pool),
        mesh: e?.visuals.get('mesh')?.object.visible ?? false,
        image: e?.visuals.get('image')?.object.visible ?? false,
        line: Boolean(e?.visuals.get('line')),
        label: e?.visuals.get('label')?.text?.text ?? null,
      };
    });
  }, pattern);
}

// Where the mirror draws the dump's objects whose path matches `pattern` (a RegExp source): per
// object its world pose in the dump, whether it is active, its renderer's size and its label's
// text, and the world matrices (16 numbers,
// column by column, in the app's frame) of its shape's instance and its label's text as the
// mirror hands them to three.js (null where it draws none).
export function placements(page, pattern) {
  return page.evaluate((src) => {
    const re = new RegExp(src);
    const h = window.handspan;
    const mul = (a, b) => Array.from({ length: 16 }, (_, i) => {
      const c = Math.floor(i / 4), r = i % 4;
      return a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] + a[12 + r] * b[c * 4 + 3];
    });
    // three.js's frame mirrors the app's z: an element changes sign when one of its row and
    // column (not both) is z's.
    const inApp = (m) => m.map((v, i) => ((i % 4 === 2) !== (Math.floor(i / 4) === 2) ? -v : v));
    const inWorld = (object, local) => {
      object.updateWorldMatrix(true, false);
      return inApp(mul(object.matrixWorld.elements, local));
    };
    return h.dump('').objects.filter((o) => re.test(o.path)).map((o) => {
      const e = h.shell.mirror.lookup(o.id);
      const slot = e?.visuals.get('renderer')?.slot;
      const label = e?.visuals.get('label');
      return {
        path: o.path,
        active: o.activeInHierarchy,
        text: o.label?.text ?? null,
        position: o.position,
        rotation: o.rotation,
        scale: o.scale,
        size: o.renderer?.size ?? null,
        shape: slot?.pool
          ? inWorld(slot.pool.mesh, Array.from(slot.pool.mesh.instanceMatrix.array.slice(slot.index * 16, slot.index * 16 + 16)))
          : null,
        label: label?.text && label.batch ? inWorld(label.batch, Array.from(label.text.matrix.elements)) : null,
      };
    });
  }, pattern);
}

// Waits until the mirror has set every text (font loaded, glyphs laid out) and a few frames ran.
export async function settled(page) {
  await page.waitForFunction(() => !window.handspan.shell.mirror.textPending(), null, { timeout: 15000 });
  await frames(page, 3);
}

// Plays a session script (text or object) through the page's player; resolves to its report.
export function play(page, script) {
  return page.evaluate((s) => window.handspan.play(s), typeof script === 'string' ? script : JSON.stringify(script));
}

// --- sound -----------------------------------------------------------------------------------

// What the page's Web Audio output does now: the AudioContext's state (null before the first
// gesture made one) and, per audio player of the app, its clip, the state the app gave it,
// whether a buffer source is sounding, and how far into the clip that source is as heard
// (seconds, on the context's clock). Read from the shell's AudioOut.
export function sound(page) {
  return page.evaluate(() => {
    const out = window.handspan.shell.audio;
    const ctx = out.ctx ?? null;
    return {
      context: ctx?.state ?? null,
      players: [...out.players.values()].map((p) => ({
        clip: p.clip,
        state: p.state,
        sounding: Boolean(p.playing),
        heard: p.playing && ctx ? p.playing.offset + (ctx.currentTime - p.playing.startedAt) : null,
      })),
    };
  });
}
