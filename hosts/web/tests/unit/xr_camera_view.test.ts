import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  GREY_RAMP_HEX,
  NEUTRAL_STYLE,
  NOT_RESTYLABLE_MESSAGE,
  createEmulatedCameraView,
  createFixedCameraView,
  filterPrimitives,
  isNeutralStyle,
  parseColorMap,
  planFilter,
  type PassthroughStyle,
} from '../../src/xr/camera_view';

const hex2 = (v: number) => v.toString(16).toUpperCase().padStart(2, '0');
const mapOf = (entry: (i: number) => [number, number, number, number]) =>
  Array.from({ length: 256 }, (_, i) => entry(i).map(hex2).join('')).join('');
const style = (over: Partial<PassthroughStyle>): PassthroughStyle => ({ ...NEUTRAL_STYLE, edgeColor: [1, 1, 1, 1], ...over });
// A map unlike the ramp in every channel, with some translucent entries.
const colourful = mapOf((i) => [255 - i, (i * 3) % 256, i >> 1, i < 16 ? 128 : 255]);
const opaqueColourful = mapOf((i) => [255 - i, (i * 3) % 256, i >> 1, 255]);

test('parseColorMap reads RRGGBBAA entries and refuses anything else', () => {
  const rgba = parseColorMap(colourful)!;
  assert.deepEqual(Array.from(rgba.subarray(0, 4)), [255, 0, 0, 128]);
  assert.deepEqual(Array.from(rgba.subarray(100 * 4, 101 * 4)), [155, 44, 50, 255]);
  assert.deepEqual(Array.from(rgba.subarray(255 * 4)), [0, 253, 127, 255]);
  assert.deepEqual(parseColorMap(GREY_RAMP_HEX.toLowerCase()), parseColorMap(GREY_RAMP_HEX));
  for (const bad of ['', GREY_RAMP_HEX.slice(8), GREY_RAMP_HEX + '00', 'G' + GREY_RAMP_HEX.slice(1), undefined as unknown as string]) {
    assert.equal(parseColorMap(bad), null, `accepted ${String(bad).slice(0, 12)}…`);
  }
});

test('a style is neutral exactly when it shows no edges and maps through the grey ramp', () => {
  const oneEntryOff = GREY_RAMP_HEX.slice(0, 8 * 128) + '807F80FF' + GREY_RAMP_HEX.slice(8 * 129);
  const cases: Array<[string, PassthroughStyle, boolean]> = [
    ['default', style({}), true],
    ['lower-case ramp', style({ colorMap: GREY_RAMP_HEX.toLowerCase() }), true],
    ['contrast fields alone (the map is what is drawn)', style({ contrast: 0.8, posterize: 0.5, colorMapEditorType: 'controls' }), true],
    ['edges on but fully transparent', style({ edgeRenderingEnabled: true, edgeColor: [1, 0, 0, 0] }), true],
    ['edge colour set but edges off', style({ edgeColor: [1, 0, 0, 1] }), true],
    ['malformed map', style({ colorMap: 'FFFFFFFF' }), true],
    ['edges on', style({ edgeRenderingEnabled: true, edgeColor: [1, 0, 0, 0.5] }), false],
    ['one entry off the ramp', style({ colorMap: oneEntryOff }), false],
    ['ramp at half alpha', style({ colorMap: mapOf((i) => [i, i, i, 128]) }), false],
  ];
  for (const [name, s, neutral] of cases) assert.equal(isNeutralStyle(s), neutral, name);
});

test('the filter tables give entry i at brightness i/255 for each channel', () => {
  assert.equal(planFilter(style({})), null);
  const plan = planFilter(style({ colorMap: colourful }))!;
  const expected = parseColorMap(colourful)!;
  const channels = [plan.map!.r, plan.map!.g, plan.map!.b, plan.map!.a!];
  channels.forEach((values, c) => {
    const numbers = values.split(' ').map(Number);
    assert.equal(numbers.length, 256);
    numbers.forEach((v, i) => assert.ok(Math.abs(v * 255 - expected[i * 4 + c]) < 0.01, `channel ${c} entry ${i}: ${v}`));
  });
  assert.equal(planFilter(style({ colorMap: opaqueColourful }))!.map!.a, null, 'an opaque map needs no alpha pass');
  assert.equal(planFilter(style({ edgeRenderingEnabled: true }))!.map, null, 'the grey ramp keeps the room\'s colours');
});

test('filter chains are wired and end in the styled image', () => {
  const plans: Array<[string, PassthroughStyle, string]> = [
    ['map', style({ colorMap: opaqueColourful }), 'mapped'],
    ['translucent map', style({ colorMap: colourful }), 'mappedAlpha'],
    ['edges', style({ edgeRenderingEnabled: true, edgeColor: [0.2, 0.6, 1, 0.5] }), 'SourceGraphic'],
    ['edges on a map', style({ edgeRenderingEnabled: true, edgeColor: [0.2, 0.6, 1, 0.5], colorMap: colourful }), 'mappedAlpha'],
  ];
  for (const [name, s, base] of plans) {
    const rows = filterPrimitives(planFilter(s)!);
    const made = new Set(['SourceGraphic']);
    for (const [el, attrs] of rows) {
      for (const input of [attrs.in, attrs.in2]) if (input) assert.ok(made.has(input), `${name}: ${el} reads ${input} before it is made`);
      if (attrs.result) made.add(attrs.result);
    }
    const [lastName, last] = rows[rows.length - 1];
    if (s.edgeRenderingEnabled) {
      assert.equal(lastName, 'feComposite', name);
      assert.deepEqual([last.in, last.in2, last.operator], ['edges', base, 'over'], name);
      const edges = rows.find(([, a]) => a.result === 'edges')![1];
      const m = edges.values.split(' ').map(Number);
      assert.deepEqual([m[4], m[9], m[14]], [0.2, 0.6, 1], `${name}: the edge colour`);
      assert.ok(m[15] > 0 && m[19] < 0, `${name}: alpha grows with edge strength above a floor`);
    } else {
      assert.equal(last.result, base, name);
    }
  }
  const gain = (a: number) => {
    const rows = filterPrimitives(planFilter(style({ edgeRenderingEnabled: true, edgeColor: [1, 1, 1, a] }))!);
    return Number(rows.find(([, at]) => at.result === 'edges')![1].values.split(' ')[15]);
  };
  assert.ok(Math.abs(gain(0.25) * 4 - gain(1)) < 1e-4, 'edge alpha scales the edge strength');
});

// Just enough of a document for the emulated view: elements with attributes and children.
class FakeElement {
  attributes = new Map<string, string>();
  children: FakeElement[] = [];
  style: Record<string, string> = {};
  constructor(readonly ownerDocument: FakeDocument, readonly tagName: string) {}
  setAttribute(k: string, v: string) { this.attributes.set(k, v); }
  appendChild(c: FakeElement) { this.children.push(c); return c; }
  removeChild(c: FakeElement) { this.children.splice(this.children.indexOf(c), 1); return c; }
  get firstChild() { return this.children[0] ?? null; }
}
class FakeDocument {
  created = 0;
  body = new FakeElement(this, 'body');
  createElementNS(_ns: string, tag: string) { this.created++; return new FakeElement(this, tag); }
  filterIds(): string[] {
    return this.body.children.flatMap((svg) => svg.children.map((f) => f.attributes.get('id')!));
  }
}

test('the emulated view restyles on change only, with ids unique across views', () => {
  const doc = new FakeDocument();
  const room = doc.createElementNS('', 'canvas');
  const view = createEmulatedCameraView(room as unknown as HTMLElement);
  assert.equal(view.restylable, true);

  view.apply(style({ contrast: 0.5 }));
  assert.equal(room.style.filter, undefined, 'a neutral style before any other leaves the room alone');

  view.apply(style({ colorMap: colourful }));
  const first = room.style.filter;
  assert.match(first, /^url\(#[\w-]+\)$/);
  const made = doc.created;
  view.apply(style({ colorMap: colourful.toLowerCase() }));
  view.apply({ ...style({ colorMap: colourful }), contrast: 0.9 });
  assert.equal(doc.created, made, 'the same picture again builds nothing');
  assert.equal(room.style.filter, first);

  view.apply(style({ colorMap: colourful, edgeRenderingEnabled: true }));
  assert.notEqual(room.style.filter, first);
  assert.equal(doc.filterIds().length, 1, 'the old filter is dropped');

  const other = doc.createElementNS('', 'canvas');
  createEmulatedCameraView(other as unknown as HTMLElement).apply(style({ colorMap: opaqueColourful }));
  const ids = doc.filterIds();
  assert.equal(new Set(ids).size, ids.length, `ids ${ids.join(', ')}`);
  assert.equal(other.style.filter, `url(#${ids[1]})`);

  view.apply(style({}));
  assert.equal(room.style.filter, 'none');
  assert.equal(doc.filterIds().length, 1);
});

test('a real headset says once, on the first style it cannot show, that it cannot restyle', () => {
  const said: string[] = [];
  const view = createFixedCameraView((t) => said.push(t));
  assert.equal(view.restylable, false);
  view.apply(style({}));
  view.apply(style({ edgeRenderingEnabled: true, edgeColor: [1, 1, 1, 0] }));
  assert.deepEqual(said, []);
  view.apply(style({ colorMap: colourful }));
  view.apply(style({ edgeRenderingEnabled: true }));
  view.apply(style({}));
  view.apply(style({ colorMap: opaqueColourful }));
  assert.deepEqual(said, [NOT_RESTYLABLE_MESSAGE]);
});
