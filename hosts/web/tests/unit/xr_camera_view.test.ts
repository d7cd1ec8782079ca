import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  GREY_RAMP_HEX,
  NEUTRAL_STYLE,
  NOT_RESTYLABLE_MESSAGE,
  createEmulatedCameraView,
  createFixedCameraView,
  EDGE_FLOOR,
  isNeutralStyle,
  parseColorMap,
  planStyle,
  styleUniforms,
  type PassthroughStyle,
} from '../../src/xr/camera_view';
import { Object3D, type DataTexture, type ShaderMaterial } from 'three';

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

test("the plan carries the map's entries, whether any is translucent, and the edge colour", () => {
  assert.equal(planStyle(style({})), null);
  assert.equal(planStyle(style({ edgeRenderingEnabled: true, edgeColor: [1, 0, 0, 0] })), null, 'invisible edges draw nothing');
  const plan = planStyle(style({ colorMap: colourful }))!;
  assert.deepEqual(plan.map!.rgba, parseColorMap(colourful));
  assert.equal(plan.map!.opaque, false);
  assert.equal(planStyle(style({ colorMap: opaqueColourful }))!.map!.opaque, true);
  const edged = planStyle(style({ edgeRenderingEnabled: true, edgeColor: [0.2, 0.6, 7, 0.5] }))!;
  assert.equal(edged.map, null, 'the grey ramp keeps the room\'s colours');
  assert.deepEqual(edged.edge, { rgb: [0.2, 0.6, 1], alpha: 0.5 });
});

test("the shader's inputs: the map or the ramp, and an edge alpha that grows with the step above a floor", () => {
  const mapped = styleUniforms(planStyle(style({ colorMap: colourful }))!);
  assert.deepEqual([mapped.useMap, mapped.useEdges], [true, false]);
  assert.deepEqual(mapped.map, parseColorMap(colourful));
  const edges = styleUniforms(planStyle(style({ edgeRenderingEnabled: true, edgeColor: [0.2, 0.6, 1, 0.5] }))!);
  assert.deepEqual([edges.useMap, edges.useEdges, edges.edgeColor], [false, true, [0.2, 0.6, 1]]);
  assert.deepEqual(edges.map, parseColorMap(GREY_RAMP_HEX));
  const alpha = (u: typeof edges, step: number) => Math.min(1, Math.max(0, u.edgeGain * step - u.edgeOffset));
  assert.equal(alpha(edges, EDGE_FLOOR), 0, 'a step at the floor is no edge');
  assert.ok(alpha(edges, 2 * EDGE_FLOOR) > 0);
  const full = styleUniforms(planStyle(style({ edgeRenderingEnabled: true, edgeColor: [1, 1, 1, 1] }))!);
  assert.ok(Math.abs(alpha(full, 0.05) - 2 * alpha(edges, 0.05)) < 1e-9, 'the edge colour\'s alpha scales the edge');
});

// The room as the view takes it, with what the view did to it.
function fakeRoom() {
  const room = { scene: new Object3D(), canvas: { style: { visibility: '' } }, drawsOwn: true, drawOwnCanvas(on: boolean) { room.drawsOwn = on; } };
  return room;
}

test("the emulated view draws a style that changes the look itself, and leaves the room's canvas to a neutral one", () => {
  const room = fakeRoom();
  const view = createEmulatedCameraView(room);
  assert.equal(view.restylable, true);
  const shown = () => [view.backdrop.visible, room.canvas.style.visibility, room.drawsOwn];

  view.apply(style({ contrast: 0.5 }));
  assert.deepEqual(shown(), [false, '', true], 'a neutral style leaves the room alone');

  view.apply(style({ colorMap: colourful }));
  assert.deepEqual(shown(), [true, 'hidden', false]);
  const u = (view.backdrop.material as ShaderMaterial).uniforms;
  const texture = u.colorMap.value as DataTexture;
  assert.deepEqual(texture.image.data, parseColorMap(colourful));
  const version = texture.version;
  view.apply(style({ colorMap: colourful.toLowerCase() }));
  view.apply({ ...style({ colorMap: colourful }), contrast: 0.9 });
  assert.equal(texture.version, version, 'the same picture again uploads nothing');

  view.apply(style({ colorMap: colourful, edgeRenderingEnabled: true }));
  assert.equal(u.useEdges.value, true);

  view.apply(style({}));
  assert.deepEqual(shown(), [false, '', true], 'back to the room\'s own canvas');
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
