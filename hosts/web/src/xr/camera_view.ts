// The styled camera view: the room as the headset's cameras show it, drawn through the app's
// colour map and with coloured edges.
//
// The app sends the passthrough description with its colour map already computed: contrast,
// brightness and posterize are folded into `colorMap` by the app, so the view draws through the
// map alone and keeps those three fields only as information.
//
// On the emulated headset the camera view is the synthetic room's canvas, and the style is an SVG
// filter chain set as that canvas's CSS `filter`:
//   grey       the room's luminance (Rec. 709 weights), opaque;
//   mapped     feComponentTransfer `table` per channel: entry i of the map at brightness i/255
//              (a 256-value table hits every entry exactly at its brightness); the map's alpha,
//              when any entry is not opaque, masks the result, so the black page shows through;
//   edges      the grey image's step to its left and upper neighbours (feOffset + feBlend
//              difference, the larger of the two), turned into the edge colour with alpha = edge
//              strength × the edge colour's alpha, laid over the mapped image. (A 3×3
//              feConvolveMatrix draws much the same edges, but in software rendering it took a
//              full-window view from 30 to 7 frames a second; these primitives cost a few.)
// When the map is the plain grey ramp the room keeps its own colours (the camera as it normally
// looks); edges, when on, are still laid over it. With the grey ramp and edges off there is no
// filter at all.
//
// A real headset's browser composites its cameras itself and offers no way to restyle them, so
// that view keeps the values and says once that it cannot show them.

export interface PassthroughStyle {
  edgeRenderingEnabled: boolean;
  edgeColor: [number, number, number, number];
  colorMapEditorType: string;
  contrast: number;
  brightness: number;
  posterize: number;
  /** 256 colours of eight hex digits RRGGBBAA: entry i is what camera brightness i/255 becomes. */
  colorMap: string;
}

export interface CameraView {
  readonly restylable: boolean;
  apply(style: PassthroughStyle): void;
}

export const COLOR_MAP_ENTRIES = 256;
const HEX_DIGITS_PER_ENTRY = 8;

/** The neutral map: brightness i/255 stays grey i/255, opaque. */
export const GREY_RAMP_HEX: string = (() => {
  let out = '';
  for (let i = 0; i < COLOR_MAP_ENTRIES; ++i) {
    const c = i.toString(16).toUpperCase().padStart(2, '0');
    out += c + c + c + 'FF';
  }
  return out;
})();

export const NEUTRAL_STYLE: Readonly<PassthroughStyle> = Object.freeze({
  edgeRenderingEnabled: false,
  edgeColor: [1, 1, 1, 1] as [number, number, number, number],
  colorMapEditorType: 'none',
  contrast: 0,
  brightness: 0,
  posterize: 0,
  colorMap: GREY_RAMP_HEX,
});

/** RGBA bytes of the 256 entries, or null when the text is not 2048 hex digits. */
export function parseColorMap(hex: string): Uint8Array | null {
  if (typeof hex !== 'string' || hex.length !== COLOR_MAP_ENTRIES * HEX_DIGITS_PER_ENTRY) return null;
  if (!/^[0-9a-fA-F]*$/.test(hex)) return null;
  const out = new Uint8Array(COLOR_MAP_ENTRIES * 4);
  for (let i = 0; i < out.length; ++i) out[i] = parseInt(hex.substr(i * 2, 2), 16);
  return out;
}

export function isGreyRamp(rgba: Uint8Array): boolean {
  for (let i = 0; i < COLOR_MAP_ENTRIES; ++i) {
    const o = i * 4;
    if (rgba[o] !== i || rgba[o + 1] !== i || rgba[o + 2] !== i || rgba[o + 3] !== 255) return false;
  }
  return true;
}

function edgesVisible(style: PassthroughStyle): boolean {
  return style.edgeRenderingEnabled === true && clamp01(style.edgeColor?.[3] ?? 0) > 0;
}

/** True when the style looks like the plain camera: no visible edges and the grey ramp (or no usable map). */
export function isNeutralStyle(style: PassthroughStyle): boolean {
  if (edgesVisible(style)) return false;
  const rgba = parseColorMap(style.colorMap);
  return rgba === null || isGreyRamp(rgba);
}

/** What the filter chain must do for a style; null means no filter. Pure, so it is testable without a page. */
export interface FilterPlan {
  /** tableValues lists (0..1) per channel; `a` is null when every entry is opaque. */
  map: { r: string; g: string; b: string; a: string | null } | null;
  /** Edge colour (0..1) and the alpha an edge of full strength gets. */
  edge: { rgb: [number, number, number]; alpha: number } | null;
}

export function planFilter(style: PassthroughStyle): FilterPlan | null {
  const rgba = parseColorMap(style.colorMap);
  let map: FilterPlan['map'] = null;
  if (rgba !== null && !isGreyRamp(rgba)) {
    const channel = (c: number): string => {
      const values: string[] = new Array(COLOR_MAP_ENTRIES);
      for (let i = 0; i < COLOR_MAP_ENTRIES; ++i) values[i] = unit(rgba[i * 4 + c]);
      return values.join(' ');
    };
    let opaque = true;
    for (let i = 0; i < COLOR_MAP_ENTRIES && opaque; ++i) opaque = rgba[i * 4 + 3] === 255;
    map = { r: channel(0), g: channel(1), b: channel(2), a: opaque ? null : channel(3) };
  }
  const edge: FilterPlan['edge'] = edgesVisible(style)
    ? {
        rgb: [clamp01(style.edgeColor[0]), clamp01(style.edgeColor[1]), clamp01(style.edgeColor[2])],
        alpha: clamp01(style.edgeColor[3]),
      }
    : null;
  return map === null && edge === null ? null : { map, edge };
}

// A step of a twentieth of the full range between neighbours already draws a clearly visible edge.
const EDGE_GAIN = 12;
// Steps below this are the one-level steps of smooth 8-bit shading, not edges.
const EDGE_FLOOR = 3 / 255;
const SVG_NS = 'http://www.w3.org/2000/svg';
const LUMA = '0.2126 0.7152 0.0722 0 0';

type Attributes = Record<string, string>;
/** One filter primitive: element name, attributes, and its child elements (transfer functions, merge nodes). */
export type FilterPrimitive = [name: string, attributes: Attributes, children?: Array<[string, Attributes]>];

/** The filter primitives for a plan, in order; the last one is the filter's output. */
export function filterPrimitives(plan: FilterPlan): FilterPrimitive[] {
  const rows: FilterPrimitive[] = [];
  rows.push(['feColorMatrix', { in: 'SourceGraphic', type: 'matrix', values: `${LUMA} ${LUMA} ${LUMA} 0 0 0 1 0`, result: 'grey' }]);
  let base = 'SourceGraphic';
  if (plan.map) {
    const table = (v: string): Attributes => ({ type: 'table', tableValues: v });
    rows.push(['feComponentTransfer', { in: 'grey', result: 'mapped' }, [
      ['feFuncR', table(plan.map.r)],
      ['feFuncG', table(plan.map.g)],
      ['feFuncB', table(plan.map.b)],
    ]]);
    base = 'mapped';
    if (plan.map.a !== null) {
      // Carry the alpha table through the red channel of an opaque image, then move it into alpha:
      // keeping every intermediate opaque avoids premultiplied rounding of dark tones.
      rows.push(['feComponentTransfer', { in: 'grey', result: 'alphaGrey' }, [['feFuncR', table(plan.map.a)]]]);
      rows.push(['feColorMatrix', { in: 'alphaGrey', type: 'matrix', values: '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0', result: 'alphaMask' }]);
      rows.push(['feComposite', { in: 'mapped', in2: 'alphaMask', operator: 'in', result: 'mappedAlpha' }]);
      base = 'mappedAlpha';
    }
  }
  if (plan.edge) {
    // Edge strength = the larger of the steps to the left and upper neighbours (the image shifted
    // right and down by a pixel; feBlend difference = |a − b|). Offsets and blends are cheap where feConvolveMatrix is not:
    // in software rendering a 3×3 convolution of a full-window canvas costs several times a frame.
    rows.push(['feOffset', { in: 'grey', dx: '1', dy: '0', result: 'greyRight' }]);
    rows.push(['feOffset', { in: 'grey', dx: '0', dy: '1', result: 'greyDown' }]);
    rows.push(['feBlend', { in: 'grey', in2: 'greyRight', mode: 'difference', result: 'stepX' }]);
    rows.push(['feBlend', { in: 'grey', in2: 'greyDown', mode: 'difference', result: 'stepY' }]);
    rows.push(['feBlend', { in: 'stepX', in2: 'stepY', mode: 'lighten', result: 'step' }]);
    // The first row and column have no neighbour inside the image: cut them with a shifted copy's alpha.
    rows.push(['feOffset', { in: 'grey', dx: '1', dy: '1', result: 'greyInside' }]);
    rows.push(['feComposite', { in: 'step', in2: 'greyInside', operator: 'in', result: 'edgeStrength' }]);
    const [r, g, b] = plan.edge.rgb.map(decimal);
    const gain = EDGE_GAIN * plan.edge.alpha;
    rows.push(['feColorMatrix', {
      in: 'edgeStrength',
      type: 'matrix',
      values: `0 0 0 0 ${r} 0 0 0 0 ${g} 0 0 0 0 ${b} ${decimal(gain)} 0 0 0 ${decimal(-gain * EDGE_FLOOR)}`,
      result: 'edges',
    }]);
    rows.push(['feComposite', { in: 'edges', in2: base, operator: 'over' }]);
  }
  // Without edges the last primitive already is the one that made the mapped image.
  return rows;
}

// Filter ids are unique in the page, whatever the number of views.
let filterCount = 0;

/**
 * The emulated headset's camera view: styles `room` (the synthetic room's canvas) with a CSS filter
 * that points at an SVG filter this view keeps in the document. Each change of style builds a new
 * filter element under a new id, so the browser re-resolves it; an unchanged style costs nothing.
 */
export function createEmulatedCameraView(room: HTMLElement): CameraView {
  const doc = room.ownerDocument;
  const svg = doc.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('width', '0');
  svg.setAttribute('height', '0');
  svg.style.cssText = 'position:absolute;width:0;height:0;overflow:hidden;pointer-events:none';
  doc.body.appendChild(svg);
  let lastKey = styleKey(NEUTRAL_STYLE);
  let warnedMalformed = false;
  return {
    restylable: true,
    apply(style: PassthroughStyle): void {
      const key = styleKey(style);
      if (key === lastKey) return;
      lastKey = key;
      if (!warnedMalformed && parseColorMap(style.colorMap) === null) {
        warnedMalformed = true;
        console.warn(`camera view: colour map is not ${COLOR_MAP_ENTRIES} RRGGBBAA entries; drawing without it`);
      }
      const plan = planFilter(style);
      while (svg.firstChild) svg.removeChild(svg.firstChild);
      if (plan === null) {
        room.style.filter = 'none';
        return;
      }
      const id = `handspan-camera-style-${++filterCount}`;
      const filter = doc.createElementNS(SVG_NS, 'filter');
      setAttributes(filter, {
        id,
        'color-interpolation-filters': 'sRGB',
        filterUnits: 'objectBoundingBox',
        x: '0', y: '0', width: '1', height: '1',
      });
      for (const [name, attrs, children] of filterPrimitives(plan)) {
        const el = doc.createElementNS(SVG_NS, name);
        setAttributes(el, attrs);
        for (const [childName, childAttrs] of children ?? []) {
          const child = doc.createElementNS(SVG_NS, childName);
          setAttributes(child, childAttrs);
          el.appendChild(child);
        }
        filter.appendChild(el);
      }
      svg.appendChild(filter);
      room.style.filter = `url(#${id})`;
    },
  };
}

export const NOT_RESTYLABLE_MESSAGE = 'This device does not allow restyling the camera view.';

/** A real headset's camera view: nothing to draw; says once, on the first style that is not neutral, that it cannot. */
export function createFixedCameraView(status: (text: string) => void): CameraView {
  let told = false;
  return {
    restylable: false,
    apply(style: PassthroughStyle): void {
      if (told || isNeutralStyle(style)) return;
      told = true;
      status(NOT_RESTYLABLE_MESSAGE);
    },
  };
}

function styleKey(style: PassthroughStyle): string {
  const edge = edgesVisible(style) ? style.edgeColor.map((v) => clamp01(v)).join(',') : 'off';
  return `${edge}|${typeof style.colorMap === 'string' ? style.colorMap.toUpperCase() : ''}`;
}

function setAttributes(el: Element, attrs: Attributes): void {
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
}

function clamp01(v: number): number {
  return Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0;
}

function decimal(v: number): string {
  return String(Math.round(v * 1e5) / 1e5);
}

/** A byte (0..255) as a fraction of 1. */
function unit(byte: number): string {
  return decimal(byte / 255);
}
