// The page follows the window during a session: every canvas takes the window's size at once (no
// letterbox, no stretched drawing), with the room restyled by the page and as it is; and small
// windows get a compact layout in which nothing covers the emulator's toolbar and its controller
// panels leave the view free.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { GREY_RAMP, artifact, frames, openPage, settled, shutdown } from './harness.mjs';

const TUTORIAL_DONE = JSON.stringify({ values: { tutorialComplete: { type: 'int', value: 1 } } });
const SIZES = [[1280, 800], [390, 844], [844, 390]];

let p;
before(async () => { p = await openPage({ store: TUTORIAL_DONE, viewport: { width: SIZES[0][0], height: SIZES[0][1] } }); });
after(async () => {
  await p?.close();
  await shutdown();
});

// Every canvas that shows: its drawing buffer, where it stands, and the aspect the camera that
// draws it projects with; the window's size.
function canvases(page) {
  return page.evaluate(() => {
    const h = window.handspan;
    const room = h.device.sem;
    const xrCamera = h.shell.renderer.xr.getCamera();
    // The emulated mono view (the other view has no width).
    const view = xrCamera.cameras.find((c) => c.viewport?.z > 0);
    const aspect = (m) => m[5] / m[0];
    const projections = new Map([
      [h.shell.renderer.domElement, aspect(view.projectionMatrix.elements)],
      [room.environmentCanvas, aspect(room.camera.projectionMatrix.elements)],
    ]);
    const shown = [...document.querySelectorAll('canvas')].filter((c) => {
      const s = getComputedStyle(c);
      return s.display !== 'none' && s.visibility !== 'hidden';
    });
    return {
      window: [innerWidth, innerHeight],
      canvases: shown.map((c) => {
        const r = c.getBoundingClientRect();
        return { name: c.className || `z${getComputedStyle(c).zIndex}`, buffer: [c.width, c.height], rect: [r.left, r.top, r.width, r.height], projection: projections.get(c) ?? null };
      }),
    };
  });
}

// Each canvas covers the window exactly, its buffer at the window's size, and its camera
// projects with the window's aspect: nothing is letterboxed or stretched.
function assertFollows(seen, what) {
  const [w, h] = seen.window;
  assert.ok(seen.canvases.length > 0, `${what}: no canvas shows`);
  for (const c of seen.canvases) {
    assert.deepEqual(c.rect, [0, 0, w, h], `${what}: ${c.name} stands at ${c.rect}`);
    assert.deepEqual(c.buffer, [w, h], `${what}: ${c.name} draws ${c.buffer}`);
    if (c.projection !== null) assert.ok(Math.abs(c.projection - w / h) < 1e-3, `${what}: ${c.name} projects at ${c.projection}, the window is ${w / h}`);
  }
}

// The emulator's toolbar buttons and controller panels, and the page's own boxes over the view.
function layout(page) {
  return page.evaluate(() => {
    const root = window.handspan.device.devui.devUIContainer.shadowRoot;
    const column = root.querySelector('style + div');
    const [toolbar, ...panels] = column.children;
    const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    return {
      buttons: [...toolbar.querySelectorAll('button')].map((b) => {
        const [l, t, r, bt] = box(b);
        const x = (l + r) / 2, y = (t + bt) / 2;
        // What a click there reaches: in the page, and inside the panel's own tree.
        const top = document.elementFromPoint(x, y);
        const inner = root.elementFromPoint(x, y);
        return { box: [l, t, r, bt], reached: top === root.host && (inner === b || b.contains(inner)) };
      }),
      panels: panels.map(box),
      page: ['#app header', 'details.desk'].map((s) => box(document.querySelector(s))),
    };
  });
}

const overlap = (a, b) => Math.max(0, Math.min(a[2], b[2]) - Math.max(a[0], b[0])) * Math.max(0, Math.min(a[3], b[3]) - Math.max(a[1], b[1]));

describe('the page and the window', () => {
  test('every canvas follows the window at once, with the room restyled and as it is', async () => {
    const { page } = p;
    await settled(page);
    for (const plain of [false, true]) {
      if (plain) {
        // The room as it is: the page draws no style, the room's own canvas shows.
        await page.evaluate((ramp) => {
          const style = window.handspan.dump('').passthrough;
          window.handspan.shell.xr.cameraView.apply({ ...style, edgeRenderingEnabled: false, colorMap: ramp });
        }, GREY_RAMP);
      }
      for (const [width, height] of plain ? [...SIZES].reverse() : SIZES) {
        await page.setViewportSize({ width, height });
        await frames(page, 2);
        const seen = await canvases(page);
        assertFollows(seen, `${width}×${height}${plain ? ' (the room as it is)' : ''}`);
        assert.equal(seen.canvases.some((c) => c.projection !== null && c.name !== 'handspan-view'), plain, 'the room\'s own canvas shows exactly when the room is not restyled');
        await page.screenshot({ path: artifact(`window-${width}x${height}${plain ? '-plain' : ''}`) });
      }
    }
    assert.deepEqual(p.problems.errors, []);
  });

  test('with the developer panel open, small windows keep its toolbar clear and its controller panels small', async () => {
    const { page } = p;
    await page.evaluate(() => window.handspan.desk.setDevPanel(true));
    for (const [width, height] of SIZES) {
      await page.setViewportSize({ width, height });
      await frames(page, 2);
      assertFollows(await canvases(page), `${width}×${height} with the developer panel`);
      const seen = await layout(page);
      await page.screenshot({ path: artifact(`window-${width}x${height}-panel`) });
      assert.ok(seen.buttons.length >= 5, `${seen.buttons.length} toolbar buttons`);
      for (const b of seen.buttons) {
        assert.ok(b.box[0] >= 0 && b.box[2] <= width && b.box[1] >= 0, `${width}×${height}: a toolbar button stands at ${b.box}, off the window`);
        assert.ok(b.reached, `${width}×${height}: a click on the toolbar button at ${b.box} does not reach it`);
        for (const box of seen.page) assert.equal(overlap(b.box, box), 0, `${width}×${height}: the page's box ${box} covers the toolbar button at ${b.box}`);
      }
      const covered = seen.panels.reduce((sum, r) => sum + (r[2] - r[0]) * (r[3] - r[1]), 0) / (width * height);
      assert.ok(covered < 0.2, `${width}×${height}: the controller panels cover ${(covered * 100).toFixed(0)}% of the view`);
      for (const r of seen.panels) assert.equal(overlap(r, seen.page[1]), 0, `${width}×${height}: the keys' overlay covers a controller panel`);
    }
    await page.evaluate(() => window.handspan.desk.setDevPanel(false));
  });
});
