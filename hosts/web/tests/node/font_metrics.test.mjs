// The app's text metrics (src/platform/drawing/text_metrics.cpp) are the served font's: every
// advance width in its table, and its units per em, ascender and descender, as the font file
// gives them, so that what the app fits on its panels is what the page draws.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { DEFAULT_FONT, codePoints, fontMetrics } from '../../../../tools/font_advances.mjs';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..');
const FONT = process.env.HANDSPAN_FONT ?? DEFAULT_FONT;  // as the page's build takes it

test("the app's advance table is the served font's", () => {
  const source = readFileSync(resolve(REPO, 'src/platform/drawing/text_metrics.cpp'), 'utf8');
  const font = fontMetrics(FONT);
  const constant = (name) => Number(new RegExp(`${name} = (-?\\d+);`).exec(source)?.[1]);
  assert.equal(constant('kUnitsPerEm'), font.unitsPerEm);
  assert.equal(constant('kAscender'), font.ascender);
  assert.equal(constant('kDescender'), font.descender);
  const table = [...source.matchAll(/\{0x([0-9a-f]+), (\d+)\}/g)].map((m) => [parseInt(m[1], 16), Number(m[2])]);
  // Printable ASCII first, in order (the app indexes it directly), then the others.
  assert.deepEqual(table.map(([cp]) => cp), codePoints());
  for (const [cp, units] of table) assert.equal(units, font.advance(cp), `U+${cp.toString(16)}`);
});
