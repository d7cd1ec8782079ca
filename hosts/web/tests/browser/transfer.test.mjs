// What a first visit downloads, counted as the browser received it (the encoded bytes of every
// response, headers included, from the page and its workers): at most 2.5 MB until "Enter AR" can
// be pressed, and at most 4 MB for a whole first run. The run is bounded from above: after the
// session starts the page loads every sound it lists, all the music tracks included, where a
// first run plays one. Each sound decodes in the page to its stated length.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, describe, test } from 'node:test';
import { SIM, enterAR, launch, serve, shutdown } from './harness.mjs';

after(shutdown);

const BEFORE_ENTER_AR = 2.5e6;
const FIRST_RUN = 4e6;

const local = (url) => /^(data|blob|about):/.test(url) || new URL(url).hostname === '127.0.0.1';

// Counts what the context's pages and workers receive: `bytes()` is the sum so far (once every
// finished response has been measured), `idle()` resolves when no request is open.
function meter(context) {
  const responses = [];
  const foreign = [];
  let open = 0;
  let waiting = [];
  const settle = () => { if (open === 0) { for (const ok of waiting) ok(); waiting = []; } };
  // Only what comes over the network counts (a blob's request may never report its end).
  const fetched = (r) => /^https?:/.test(r.url());
  context.on('request', (r) => {
    if (!local(r.url())) foreign.push(r.url());
    if (fetched(r)) ++open;
  });
  context.on('requestfinished', (r) => {
    if (!fetched(r)) return;
    responses.push(r.sizes().then((s) => ({ url: r.url(), bytes: s.responseHeadersSize + s.responseBodySize }), () => ({ url: r.url(), bytes: 0 })));
    --open;
    settle();
  });
  context.on('requestfailed', (r) => { if (fetched(r)) { --open; settle(); } });
  return {
    foreign,
    idle: () => new Promise((ok) => { waiting.push(ok); settle(); }),
    list: () => Promise.all(responses),
  };
}

const total = (list) => list.reduce((s, r) => s + r.bytes, 0);
const table = (list) => list.map((r) => `${(r.bytes / 1e3).toFixed(1).padStart(8)} kB  ${new URL(r.url).pathname}`).join('\n');

describe('the first visit', () => {
  test('downloads at most 2.5 MB before Enter AR and 4 MB for a whole first run, and every sound decodes', async () => {
    const url = await serve();
    const browser = await launch();
    const context = await browser.newContext({ viewport: { width: 960, height: 600 }, serviceWorkers: 'block' });
    try {
      const m = meter(context);
      const page = await context.newPage();
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.handspan !== undefined && document.getElementById('status').textContent.startsWith('Ready'), null, { timeout: 60000 });
      await page.waitForFunction(() => !window.handspan.shell.mirror.textPending(), null, { timeout: 60000 });
      await m.idle();
      const before = await m.list();
      const beforeBytes = total(before);
      console.log(`before Enter AR: ${(beforeBytes / 1e6).toFixed(2)} MB in ${before.length} responses\n${table(before)}`);
      assert.ok(beforeBytes <= BEFORE_ENTER_AR, `${beforeBytes} bytes before Enter AR`);
      assert.deepEqual(before.filter((r) => /living_room/.test(r.url)).map((r) => r.url), [], 'the room capture loads only with the session');

      await enterAR(page);
      // Every sound the page lists, decoded by the page's own loader: its length in seconds.
      const decoded = await page.evaluate(async () => {
        const out = window.handspan.shell.audio;
        const lengths = {};
        for (const clip of Object.keys(out.listing)) lengths[clip] = (await out.buffer(clip))?.duration ?? null;
        return lengths;
      });
      await m.idle();
      const run = await m.list();
      const runBytes = total(run);
      console.log(`a first run with every sound: ${(runBytes / 1e6).toFixed(2)} MB in ${run.length} responses\n${table(run.slice(before.length))}`);
      assert.ok(runBytes <= FIRST_RUN, `${runBytes} bytes for a first run`);
      assert.deepEqual(m.foreign, [], 'requests that left 127.0.0.1');

      const r = spawnSync(SIM, ['clips'], { encoding: 'utf8' });
      assert.equal(r.status, 0, r.stderr);
      const stated = Object.fromEntries(r.stdout.trim().split('\n').map((l) => JSON.parse(l)).map((c) => [c.name, c.length]));
      assert.deepEqual(Object.keys(decoded).sort(), Object.keys(stated).sort(), 'the listing names every clip');
      const rate = await page.evaluate(() => window.handspan.shell.audio.ctx.sampleRate);
      for (const [clip, length] of Object.entries(decoded)) {
        assert.ok(length !== null, `${clip} does not decode`);
        // Never longer; the browser's resampling from 48 kHz may leave a sample off the end.
        assert.ok(length <= stated[clip] + 0.5 / rate && length >= stated[clip] - 2 / rate, `${clip} lasts ${length} s, stated ${stated[clip]} s`);
      }
    } finally {
      await context.close();
    }
  });
});
