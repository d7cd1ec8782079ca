// Screenshots of the mirror harness in headless Chromium (Debian's /usr/bin/chromium through
// playwright-core), with the draw calls and the apply cost of each view.
//
//   node dev/shoot.mjs [--out DIR] [--only NAME,...] [--chromium PATH]
//
// Bundles dev/mirror_dev.ts into dist-dev/, serves hosts/web on 127.0.0.1 (fonts/DejaVuSans.ttf
// from Debian's fonts-dejavu-core), opens dev/mirror.html for every view below, writes
// DIR/NAME.png (default DIR: /tmp/mirror-shots) and DIR/report.json. Any request that leaves
// the local server is refused and makes the run fail.

import { build } from 'esbuild';
import { createServer } from 'node:http';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const outDir = resolve(opt('--out', '/tmp/mirror-shots'));
const only = opt('--only', '') ? new Set(opt('--only', '').split(',')) : null;
const fontFile = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';

// name: [fixture and view parameters]
const VIEWS = {
  tape: 'fixture=tape',
  'tape-far-side': 'fixture=tape&eye=0.05,1.55,2.2&look=0.05,1.25,1.0',
  'tape-marks-close': 'fixture=tape&eye=-0.35,1.35,0.75&look=-0.55,1.27,1.0&fov=50',
  chain: 'fixture=chain',
  area: 'fixture=area',
  angle: 'fixture=angle',
  'angle-below': 'fixture=angle&eye=0.05,0.75,0.35&look=0.0,1.1,0.5',
  menu: 'fixture=menu',
  'menu-settings': 'fixture=menu-settings',
  'menu-settings-clear': 'fixture=menu-settings&eye=-0.22,1.5,0.12&look=0,1.42,0.42&fov=55',
  'menu-fading': 'fixture=menu-fading',
  'menu-settings-fading': 'fixture=menu-settings-fading&eye=0.05,1.55,0.0&look=0,1.42,0.42&fov=55',
  'menu-behind': 'fixture=menu-settings&eye=0.0,1.45,0.85&look=0,1.42,0.42',
  glyphs: 'fixture=glyphs',
  tape1000: 'fixture=tape10&marks=1000&bench=600',
  'tape1000-menu': 'fixture=tape10-menu&marks=1000',
  'tape1000-close': 'fixture=tape10&marks=1000&eye=-1.2,1.35,1.55&look=-1.6,1.2,2.0&fov=50',
};

const types = { '.html': 'text/html', '.js': 'text/javascript', '.json': 'application/json', '.ttf': 'font/ttf', '.map': 'application/json' };

function serve() {
  const server = createServer((req, res) => {
    const path = decodeURIComponent((req.url ?? '/').split(/[?#]/, 1)[0]);
    const file = path === '/fonts/DejaVuSans.ttf' ? fontFile : join(web, normalize(path));
    if (!file.startsWith(web) && file !== fontFile) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      res.end(readFileSync(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

async function main() {
  mkdirSync(outDir, { recursive: true });
  await build({
    entryPoints: [join(web, 'dev/mirror_dev.ts')],
    bundle: true,
    format: 'esm',
    outfile: join(web, 'dist-dev/mirror_dev.js'),
    sourcemap: true,
    logLevel: 'warning',
  });
  const server = await serve();
  const origin = `http://127.0.0.1:${server.address().port}`;
  const flags = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--use-gl=angle', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  ];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: opt('--chromium', '/usr/bin/chromium'), args: flags });
  const offsite = [];
  const report = {};
  let failed = false;
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith(origin + '/')) return route.continue();
      offsite.push(url);
      return route.abort();
    });
    context.on('request', (r) => {
      const url = r.url();
      if (!url.startsWith(origin + '/') && !url.startsWith('blob:') && !url.startsWith('data:')) offsite.push(url);
    });
    for (const [name, query] of Object.entries(VIEWS)) {
      if (only && !only.has(name)) continue;
      const page = await context.newPage();
      const logs = [];
      page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') logs.push(`${m.type()}: ${m.text()}`); });
      page.on('pageerror', (e) => logs.push(`pageerror: ${e.message}`));
      await page.goto(`${origin}/dev/mirror.html?${query}`);
      await page.waitForFunction(() => window.mirrorDev && window.mirrorDev.ready, null, { timeout: 120000 });
      const result = await page.evaluate(() => window.mirrorDev);
      await page.locator('#view').screenshot({ path: join(outDir, `${name}.png`) });
      report[name] = { query, ...result, logs };
      if (result.error) failed = true;
      const bench = result.bench
        ? `  apply ${result.bench.applyMeanMs.toFixed(2)} ms mean, ${result.bench.applyMedianMs.toFixed(2)} median, ${result.bench.applyMaxMs.toFixed(2)} max for ${result.bench.movedPerFrame} moved`
        : '';
      const made = result.createMs !== undefined ? `, created in ${result.createMs.toFixed(1)} ms` : '';
      console.log(`${name}: ${result.error ?? `${result.calls} draw calls, ${result.objects} objects${made}`}${bench}`);
      for (const l of logs) console.log(`  ${l}`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  report.offsiteRequests = offsite;
  writeFileSync(join(outDir, 'report.json'), JSON.stringify(report, null, 2) + '\n');
  if (offsite.length) {
    console.log(`requests that left the page's server: ${offsite.join(', ')}`);
    failed = true;
  }
  console.log(`screenshots in ${outDir}`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
