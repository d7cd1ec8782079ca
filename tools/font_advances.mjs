// Reads a TrueType font's horizontal metrics and prints the advance widths of the characters
// the app writes on its panels, in em units, as src/platform/drawing/text_metrics.cpp holds
// them:
//
//   node tools/font_advances.mjs [FONT.ttf]     (default: Debian's DejaVu Sans, the page's font)
//
// The page's node tests compare that table with the served font, so that the two never drift.
import { readFileSync } from 'node:fs';

export const DEFAULT_FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
// Printable ASCII, then the few others the app's texts use (degrees, squared, the fractions'
// and feet's marks, the ellipsis, the middle dot, the dash).
export const EXTRA = [0xb0, 0xb2, 0xb7, 0x2013, 0x2026, 0x2032, 0x2033, 0xb5];

function tables(view) {
  const out = {};
  for (let i = 0; i < view.getUint16(4); i++) {
    const rec = 12 + i * 16;
    const tag = String.fromCharCode(...[0, 1, 2, 3].map((k) => view.getUint8(rec + k)));
    out[tag] = view.getUint32(rec + 8);
  }
  return out;
}

// The glyph of a code point through the Windows Unicode BMP subtable (format 4).
function glyphOf(view, cmap, cp) {
  for (let i = 0; i < view.getUint16(cmap + 2); i++) {
    const rec = cmap + 4 + i * 8;
    if (view.getUint16(rec) !== 3 || view.getUint16(rec + 2) !== 1) continue;
    const at = cmap + view.getUint32(rec + 4);
    const segX2 = view.getUint16(at + 6);
    const ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, offsets = deltas + segX2;
    for (let s = 0; s < segX2; s += 2) {
      const end = view.getUint16(ends + s), start = view.getUint16(starts + s);
      if (cp < start || cp > end) continue;
      const ro = view.getUint16(offsets + s);
      if (ro === 0) return (cp + view.getInt16(deltas + s)) & 0xffff;
      const g = view.getUint16(offsets + s + ro + (cp - start) * 2);
      return g === 0 ? 0 : (g + view.getInt16(deltas + s)) & 0xffff;
    }
  }
  return 0;
}

// { unitsPerEm, ascender, descender, advance(cp) } of a font file.
export function fontMetrics(path) {
  const b = readFileSync(path);
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const t = tables(view);
  const unitsPerEm = view.getUint16(t.head + 18);
  const ascender = view.getInt16(t.hhea + 4), descender = view.getInt16(t.hhea + 6);
  const longMetrics = view.getUint16(t.hhea + 34);
  const advanceOfGlyph = (g) => view.getUint16(t.hmtx + 4 * Math.min(g, longMetrics - 1));
  return {
    unitsPerEm, ascender, descender,
    advance: (cp) => advanceOfGlyph(glyphOf(view, t.cmap, cp)),
  };
}

export function codePoints() {
  const cps = [];
  for (let c = 0x20; c < 0x7f; c++) cps.push(c);
  return cps.concat(EXTRA);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const m = fontMetrics(process.argv[2] ?? DEFAULT_FONT);
  const cps = codePoints();
  console.log(`unitsPerEm ${m.unitsPerEm} ascender ${m.ascender} descender ${m.descender}`);
  const rows = [];
  for (let i = 0; i < cps.length; i += 8) {
    rows.push('    ' + cps.slice(i, i + 8).map((c) => `{0x${c.toString(16)}, ${m.advance(c)}}`).join(', ') + ',');
  }
  console.log(rows.join('\n'));
}
