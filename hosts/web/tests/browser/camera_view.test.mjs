// The camera view's style as the page draws it: for each built-in style, every pixel of the
// styled room is the style's colour map at that pixel's brightness in the plain room (over the
// black page where the map is translucent), and the edges are laid in the edge colour where the
// plain room steps in brightness. The app's own objects are hidden, so that the view shows the
// room alone.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { GREY_RAMP, artifact, builtInStyles, frames, openPage, settled, shutdown } from './harness.mjs';

const TUTORIAL_DONE = JSON.stringify({ values: { tutorialComplete: { type: 'int', value: 1 } } });

let p;
before(async () => { p = await openPage({ store: TUTORIAL_DONE, viewport: { width: 480, height: 320 } }); });
after(async () => {
  await p?.close();
  await shutdown();
});

// The view with `style` applied to the camera view, as RGBA bytes.
async function view(style, name) {
  await p.page.evaluate((s) => window.handspan.shell.xr.cameraView.apply(s), style);
  await frames(p.page, 3);
  const png = await p.page.screenshot({ path: artifact(name) });
  return p.page.evaluate(async (b64) => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, data: Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data) };
  }, png.toString('base64'));
}

const hexByte = (hex, i) => parseInt(hex.substr(i * 2, 2), 16);

describe('the camera view\'s style', () => {
  test('each built-in style draws the room through its colour map, with its edges', async () => {
    const { page } = p;
    await settled(page);
    // The room alone: the app's objects and the page's text out of the way.
    await page.evaluate(() => {
      window.handspan.shell.mirror.root.visible = false;
      document.getElementById('app').style.display = 'none';
    });
    const styles = await builtInStyles(page);
    const plain = await view({ ...styles[0], edgeRenderingEnabled: false, colorMap: GREY_RAMP }, 'camera-view-plain');
    const { width, height } = plain;
    const grey = new Float64Array(width * height);
    for (let i = 0; i < grey.length; ++i) {
      const o = i * 4;
      grey[i] = Math.min(255, 0.2126 * plain.data[o] + 0.7152 * plain.data[o + 1] + 0.0722 * plain.data[o + 2]);
    }
    for (let k = 0; k < styles.length; ++k) {
      const s = styles[k];
      const styled = await view(s, `camera-view-style${k + 1}`);
      assert.equal(styled.width, width);
      let checked = 0, wrong = 0, edgesSeen = 0, edgesWrong = 0;
      const worst = [];
      for (let y = 1; y < height - 1; ++y) {
        for (let x = 1; x < width - 1; ++x) {
          const i = y * width + x;
          // The step the edges follow: to the left and upper neighbours; a pixel near any step
          // at all is left out of the map's check.
          const step = Math.max(Math.abs(grey[i] - grey[i - 1]), Math.abs(grey[i] - grey[i - width]));
          const near = Math.max(step, Math.abs(grey[i] - grey[i + 1]), Math.abs(grey[i] - grey[i + width]));
          const entry = Math.round(grey[i]);
          const alpha = hexByte(s.colorMap, entry * 4 + 3) / 255;
          const want = [0, 1, 2].map((c) => hexByte(s.colorMap, entry * 4 + c) * alpha);
          const o = i * 4;
          const got = [styled.data[o], styled.data[o + 1], styled.data[o + 2]];
          const off = (expected) => Math.max(...expected.map((v, c) => Math.abs(v - got[c])));
          if (near <= 2) {
            ++checked;
            if (off(want) > 6) {
              ++wrong;
              if (worst.length < 3) worst.push({ x, y, want, got });
            }
          } else if (s.edgeRenderingEnabled && step >= 40 && near === step) {
            // A strong step: the edge colour laid over the map at full strength (a step of 40
            // levels is past what gives an edge its whole alpha).
            ++edgesSeen;
            const a = Math.min(1, Math.max(0, 12 * s.edgeColor[3] * ((step - 3) / 255)));
            const edge = [0, 1, 2].map((c) => s.edgeColor[c] * 255 * a + want[c] * (1 - a));
            if (off(edge) > 12) ++edgesWrong;
          }
        }
      }
      assert.ok(checked > width * height * 0.3, `style ${k + 1}: only ${checked} smooth pixels to check`);
      assert.ok(wrong / checked < 0.01, `style ${k + 1}: ${wrong} of ${checked} pixels are off the map, e.g. ${JSON.stringify(worst)}`);
      if (edgesSeen > 0) assert.ok(edgesWrong / edgesSeen < 0.1, `style ${k + 1}: ${edgesWrong} of ${edgesSeen} strong steps show no edge`);
    }
    assert.deepEqual(p.problems.errors, []);
  });
});
