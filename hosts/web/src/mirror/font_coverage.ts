// Which characters the served font has, read from its cmap table, and labels cleaned to those.
//
// The text renderer looks up a fallback font on a public CDN for any character the given font
// lacks (and goes to the CDN as well when a configured local fallback fails). Handing it only
// characters the font covers keeps every page off the network: a character the font lacks is
// shown as U+FFFD (or "?"), never fetched.

/** Code point coverage of one font. */
export interface FontCoverage {
  has(codePoint: number): boolean;
}

interface Range {
  start: number;
  end: number;
}

/**
 * Reads the character map of a TrueType/OpenType font, choosing the subtable the text
 * renderer's own font parser uses (Unicode full repertoire, then Windows BMP, then Mac Roman,
 * then Unicode BMP), so that "has" agrees with what it will find. Throws on a file that is not a
 * font.
 */
export function parseFontCoverage(data: ArrayBuffer): FontCoverage {
  const view = new DataView(data);
  const numTables = view.getUint16(4);
  let cmap = -1;
  for (let i = 0; i < numTables; i++) {
    const rec = 12 + i * 16;
    const tag = String.fromCharCode(
      view.getUint8(rec), view.getUint8(rec + 1), view.getUint8(rec + 2), view.getUint8(rec + 3),
    );
    if (tag === 'cmap') cmap = view.getUint32(rec + 8);
  }
  if (cmap < 0) throw new Error('font has no cmap table');

  const byEncoding = new Map<string, number>();
  const subtables = view.getUint16(cmap + 2);
  for (let i = 0; i < subtables; i++) {
    const rec = cmap + 4 + i * 8;
    const key = `${view.getUint16(rec)}/${view.getUint16(rec + 2)}`;
    if (!byEncoding.has(key)) byEncoding.set(key, cmap + view.getUint32(rec + 4));
  }
  const chosen = ['0/4', '3/1', '1/0', '0/3'].map((k) => byEncoding.get(k)).find((o) => o !== undefined);
  if (chosen === undefined) throw new Error('font has no usable cmap subtable');
  switch (view.getUint16(chosen)) {
    case 0: return coverageOf(readFormat0(view, chosen));
    case 4: return coverageOf(readFormat4(view, chosen));
    case 12: return coverageOf(readFormat12(view, chosen));
    default: return coverageOf([]);  // a format the renderer cannot read either
  }
}

function readFormat0(view: DataView, at: number): Range[] {
  const out: Range[] = [];
  for (let c = 0; c < 256; c++) if (view.getUint8(at + 6 + c) !== 0) out.push({ start: c, end: c });
  return out;
}

function readFormat12(view: DataView, at: number): Range[] {
  const groups = view.getUint32(at + 12);
  const out: Range[] = [];
  for (let g = 0; g < groups; g++) {
    const rec = at + 16 + g * 12;
    const start = view.getUint32(rec), end = view.getUint32(rec + 4), glyph = view.getUint32(rec + 8);
    // A group starting at glyph 0 maps its first character to "missing".
    const first = glyph === 0 ? start + 1 : start;
    if (first <= end) out.push({ start: first, end });
  }
  return out;
}

function readFormat4(view: DataView, at: number): Range[] {
  const segX2 = view.getUint16(at + 6);
  const ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, rangeOffsets = deltas + segX2;
  const out: Range[] = [];
  for (let s = 0; s < segX2; s += 2) {
    const end = view.getUint16(ends + s), start = view.getUint16(starts + s);
    const delta = view.getInt16(deltas + s), rangeOffset = view.getUint16(rangeOffsets + s);
    for (let c = start; c <= end && c !== 0xffff; c++) {
      let glyph: number;
      if (rangeOffset === 0) {
        glyph = (c + delta) & 0xffff;
      } else {
        // The renderer's parser takes the array entry as it is (without the delta).
        glyph = view.getUint16(rangeOffsets + s + rangeOffset + (c - start) * 2);
      }
      if (glyph === 0) continue;
      const last = out[out.length - 1];
      if (last && last.end === c - 1) last.end = c;
      else out.push({ start: c, end: c });
    }
  }
  return out;
}

function coverageOf(ranges: Range[]): FontCoverage {
  ranges.sort((a, b) => a.start - b.start);
  const starts = Int32Array.from(ranges, (r) => r.start);
  const ends = Int32Array.from(ranges, (r) => r.end);
  return {
    has(cp: number): boolean {
      let lo = 0, hi = starts.length - 1;
      while (lo <= hi) {
        const mid = (lo + hi) >> 1;
        if (cp < starts[mid]) hi = mid - 1;
        else if (cp > ends[mid]) lo = mid + 1;
        else return true;
      }
      return false;
    },
  };
}

const WHITESPACE = /\s/;

/**
 * The text with every character the font lacks replaced. The text renderer lets whitespace
 * after the first character ride on the previous character's font, so such whitespace (a line
 * break, say) stays even where the font has no glyph for it; anywhere else a missing
 * whitespace character becomes a space.
 */
export function sanitizeText(text: string, font: FontCoverage): string {
  let out = '';
  let changed = false;
  const replacement = font.has(0xfffd) ? '\ufffd' : '?';
  for (let i = 0; i < text.length; ) {
    const cp = text.codePointAt(i)!;
    const units = cp > 0xffff ? 2 : 1;
    const ch = text.slice(i, i + units);
    if (font.has(cp) || (i > 0 && out.length > 0 && WHITESPACE.test(ch))) {
      out += ch;
    } else {
      out += WHITESPACE.test(ch) && font.has(0x20) ? ' ' : replacement;
      changed = true;
    }
    i += units;
  }
  return changed ? out : text;
}
