// The page itself: it loads clean, starts the emulated session over the synthetic room, seeds
// each start afresh, and keeps its preferences in localStorage across reloads, surviving a
// damaged entry.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { SIM, dump, enterAR, openPage, pixelDifference, pixelStats, play, screenshot, shutdown, simulate, artifact } from './harness.mjs';

after(shutdown);

const STORE_KEY = 'handspan.store';

// Why the simulator could not read a store file holding `text`, as its warning says.
function simStoreFault(text) {
  const dir = mkdtempSync(join(tmpdir(), 'handspan-store-'));
  try {
    writeFileSync(join(dir, 'script.json'), '{"events": []}');
    writeFileSync(join(dir, 'store.json'), text);
    const r = spawnSync(SIM, ['run', join(dir, 'script.json'), '--store', join(dir, 'store.json')], { encoding: 'utf8' });
    return /could not be read \((.*)\); it was kept/.exec(r.stderr)?.[1];
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function assertClean(problems) {
  assert.deepEqual(problems.errors, [], 'console errors');
  assert.deepEqual(problems.foreign, [], 'requests that left 127.0.0.1');
}

// The largest difference of one 8-bit channel between two colour maps (hex RRGGBBAA × 256).
function maxChannelStep(a, b) {
  assert.equal(a.length, b.length);
  let most = 0;
  for (let i = 0; i < a.length; i += 2) most = Math.max(most, Math.abs(parseInt(a.substr(i, 2), 16) - parseInt(b.substr(i, 2), 16)));
  return most;
}

describe('the page', () => {
  test('loads without errors or outside requests, and the emulated session shows the synthetic room', async () => {
    const p = await openPage({ enter: false });
    try {
      const before = await p.page.screenshot({ path: artifact('page-before-enter') });
      await enterAR(p.page);
      const session = await p.page.evaluate(() => ({
        emulated: window.handspan.shell.xr.emulated,
        presenting: window.handspan.shell.renderer.xr.isPresenting,
        status: document.getElementById('status').textContent,
      }));
      assert.deepEqual(session, { emulated: true, presenting: true, status: 'Running on the emulated headset.' });

      // The camera view covers the page with the room: most pixels change from the bare page,
      // and they are an image (a spread of brightness), not one flat colour.
      const room = await p.page.screenshot({ path: artifact('page-room') });
      const changed = await pixelDifference(p.page, before, room);
      assert.ok(changed > 0.6, `only ${(changed * 100).toFixed(1)}% of the view changed when the session started`);
      const stats = await pixelStats(p.page, room);
      const bins = stats.histogram.filter((n) => n > stats.pixels * 0.01).length;
      assert.ok(bins >= 4, `the camera view looks flat: ${JSON.stringify(stats.histogram)}`);

      // The head the app sees is the emulated headset's.
      const head = (await dump(p.page)).objects.find((o) => o.path === 'CameraRig/TrackingSpace/CenterEyeAnchor');
      assert.ok(head.position[1] > 1, `head at ${head.position}`);
      assertClean(p.problems);
      assert.deepEqual(p.problems.warnings, []);
    } finally {
      await p.close();
    }
  });
});

describe('the random start', () => {
  test('each start of the page is seeded afresh, and a script\'s seed replays the simulator\'s first track', async () => {
    const p = await openPage();
    try {
      const first = (await dump(p.page)).seed;
      await p.reload();
      const second = (await dump(p.page)).seed;
      assert.notEqual(first, second, 'two starts, two seeds');
      // A script that starts the app anew with a seed starts it as the simulator does.
      const dir = mkdtempSync(join(tmpdir(), 'handspan-seed-'));
      try {
        for (const seed of [1, 2, 3]) {
          const script = { seed, prefs: { tutorialComplete: { type: 'int', value: 1 } }, until: 0.3, events: [{ at: 0.1, dump: 'start' }] };
          const path = join(dir, `seed${seed}.json`);
          writeFileSync(path, JSON.stringify(script));
          const sim = simulate(path);
          const web = await play(p.page, script);
          assert.equal(web.dumps[0].seed, seed);
          assert.equal(web.dumps[0].firstRun.music.track, sim.dumps[0].firstRun.music.track, `seed ${seed}`);
        }
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
      assertClean(p.problems);
    } finally {
      await p.close();
    }
  });
});

describe('the preferences', () => {
  test('a reload keeps the changed settings the app restores (music off, a built-in camera style)', async () => {
    const p = await openPage();
    try {
      const before = await dump(p.page);
      assert.equal(before.settings.playMusic, true);
      for (const [name, args] of [['Settings.SetPlayMusic', [false]], ['MenuScript.SetBuiltInPassthroughGradient', [2]]]) {
        assert.equal(await p.page.evaluate(([n, a]) => window.handspan.call(n, a), [name, args]), '', name);
      }
      const styled = (await dump(p.page)).passthrough;
      assert.notEqual(styled.colorMap, before.passthrough.colorMap, 'the style changed the colour map');
      await p.reload();
      const after = await dump(p.page);
      assert.equal(after.settings.playMusic, false);
      // The style's colours are stored as 8-bit hex, as in the simulator's store, so the map
      // rebuilt from them may be one step off in a channel; the controls come back exactly.
      for (const k of ['contrast', 'brightness', 'posterize', 'edgeRenderingEnabled', 'colorMapEditorType']) {
        assert.equal(after.passthrough[k], styled[k], k);
      }
      assert.ok(maxChannelStep(after.passthrough.colorMap, styled.colorMap) <= 1, 'the colour map came back');
      const stored = JSON.parse(await p.page.evaluate((k) => localStorage.getItem(k), STORE_KEY));
      assert.deepEqual(stored.values.playMusic, { type: 'int', value: 0 });
      assertClean(p.problems);
    } finally {
      await p.close();
    }
  });

  test('a damaged stored entry is kept aside with one warning, and the app starts empty', async () => {
    const damaged = '{"values": {';
    const p = await openPage({ store: damaged });
    try {
      const d = await dump(p.page);
      assert.equal(d.settings.snapToGrid, false);
      const kept = await p.page.evaluate(() => {
        const out = {};
        for (let i = 0; i < localStorage.length; ++i) out[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
        return out;
      });
      assert.equal(kept[`${STORE_KEY}.unreadable-1`], damaged);
      // What is under the key now, if anything, is the app's own fresh text.
      if (kept[STORE_KEY] !== undefined) assert.doesNotThrow(() => JSON.parse(kept[STORE_KEY]));
      assert.equal(p.problems.warnings.length, 1, `warnings: ${JSON.stringify(p.problems.warnings)}`);
      assert.match(p.problems.warnings[0], /could not be read.*handspan\.store\.unreadable-1/);
      assertClean(p.problems);
      await screenshot(p.page, 'page-damaged-store');
    } finally {
      await p.close();
    }
  });

  // A second copy of 3 MB does not fit beside the first in the page's quota: the text is moved,
  // and the saves that follow leave it where it was moved.
  test('a damaged entry of 3 MB is moved aside within the quota and outlives the saves', async () => {
    const damaged = `{"values": {"notes": {"type": "string", "value": "${'x'.repeat(3 * 1024 * 1024)}"}`;
    const p = await openPage({ store: damaged });
    try {
      const aside = `${STORE_KEY}.unreadable-1`;
      const keptAside = (text) => p.page.evaluate(([k, t]) => localStorage.getItem(k) === t, [aside, text]);
      assert.equal(await keptAside(damaged), true, 'moved aside');
      assert.equal(p.problems.warnings.length, 1, `warnings: ${JSON.stringify(p.problems.warnings)}`);
      assert.match(p.problems.warnings[0], /could not be read.*they were kept as "handspan\.store\.unreadable-1"/);
      // A change the app saves, and a reload (which saves as the page goes), keep it.
      assert.equal(await p.page.evaluate(() => window.handspan.call('Settings.SetPlayMusic', [false])), '');
      assert.equal(await p.page.evaluate(() => window.handspan.shell.app.save()), '');
      await p.reload();
      assert.equal(await keptAside(damaged), true, 'still there after the saves');
      assert.equal((await dump(p.page)).settings.playMusic, false, 'the app saved beside it');
      assertClean(p.problems);
    } finally {
      await p.close();
    }
  });

  test('a NUL after the stored JSON is refused as the simulator refuses it', async () => {
    const damaged = '{"values": {}}\u0000';
    const p = await openPage({ store: damaged });
    try {
      const fault = simStoreFault(damaged);
      assert.ok(fault, 'the simulator refuses it');
      assert.equal(p.problems.warnings.length, 1, `warnings: ${JSON.stringify(p.problems.warnings)}`);
      assert.ok(p.problems.warnings[0].includes(`could not be read (${fault}); they were kept`), p.problems.warnings[0]);
      assert.equal(await p.page.evaluate((k) => localStorage.getItem(k), `${STORE_KEY}.unreadable-1`), damaged);
      assertClean(p.problems);
    } finally {
      await p.close();
    }
  });
});

describe('the bounds of a session in the page', () => {
  test("a script whose dumps would pass the report's cap is refused before it plays", async () => {
    const p = await openPage();
    try {
      const events = Array.from({ length: 5000 }, () => ({ at: 0.5, dump: 'd' }));
      await assert.rejects(play(p.page, { events }), /events\[\d+\]\.dump: is dump \d+ of the script.*the report would pass its cap of 256 MiB/);
      assertClean(p.problems);
    } finally {
      await p.close();
    }
  });
});
