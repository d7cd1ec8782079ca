// The styled camera view: the room as the headset's cameras show it, drawn through the app's
// colour map and with coloured edges.
//
// The app sends the passthrough description with its colour map already computed: contrast,
// brightness and posterize are folded into `colorMap` by the app, so the view draws through the
// map alone and keeps those three fields only as information.
//
// On the emulated headset the camera view is the synthetic room's canvas. A style that changes
// its look is drawn by the page's renderer, behind everything else: the room's scene is drawn
// into a texture from the same view every frame (as the room would draw its canvas) and from
// there over the whole view by one shader; the room's canvas is hidden and not drawn meanwhile.
// Per pixel, in the image's own sRGB values:
//   grey       the room's luminance (Rec. 709 weights);
//   mapped     entry i of the map at brightness i/255, linearly between neighbouring entries
//              (a table of 256 entries over 0..1); its alpha times the room's, so where the map
//              is translucent the black page shows through;
//   edges      the grey image's step to its left and upper neighbours, the larger of the two,
//              turned into the edge colour with alpha = clamp(gain × (step − floor)), gain being
//              EDGE_GAIN × the edge colour's alpha; none in the first row and column; laid over
//              the mapped image.
// When the map is the plain grey ramp the room keeps its own colours (the camera as it normally
// looks); edges, when on, are still laid over it. With the grey ramp and edges off nothing is
// drawn: the room's canvas shows as it is, at no cost. (The same look as an SVG filter on the
// canvas cost most of a frame in software rendering; the shader costs a few milliseconds.)
//
// A real headset's browser composites its cameras itself and offers no way to restyle them, so
// that view keeps the values and says once that it cannot show them.

import {
  ClampToEdgeWrapping,
  DataTexture,
  FramebufferTexture,
  LinearFilter,
  Mesh,
  NoColorSpace,
  PerspectiveCamera,
  PlaneGeometry,
  RGBAFormat,
  ShaderMaterial,
  UnsignedByteType,
  Vector2,
  Vector3,
  type Object3D,
  type Vector4,
  type WebGLRenderer,
} from 'three';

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
  /** What the page's renderer draws behind its scene for this view, if anything. */
  readonly backdrop?: Object3D;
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

/** What the styled view must draw for a style; null means the plain room. Pure, so it is testable without a page. */
export interface StylePlan {
  /** The 256 entries as RGBA bytes, and whether every entry is opaque; null keeps the room's colours. */
  map: { rgba: Uint8Array; opaque: boolean } | null;
  /** Edge colour (0..1) and the alpha an edge of full strength gets. */
  edge: { rgb: [number, number, number]; alpha: number } | null;
}

export function planStyle(style: PassthroughStyle): StylePlan | null {
  const rgba = parseColorMap(style.colorMap);
  let map: StylePlan['map'] = null;
  if (rgba !== null && !isGreyRamp(rgba)) {
    let opaque = true;
    for (let i = 0; i < COLOR_MAP_ENTRIES && opaque; ++i) opaque = rgba[i * 4 + 3] === 255;
    map = { rgba, opaque };
  }
  const edge: StylePlan['edge'] = edgesVisible(style)
    ? {
        rgb: [clamp01(style.edgeColor[0]), clamp01(style.edgeColor[1]), clamp01(style.edgeColor[2])],
        alpha: clamp01(style.edgeColor[3]),
      }
    : null;
  return map === null && edge === null ? null : { map, edge };
}

/** A step of a twentieth of the full range between neighbours already draws a clearly visible edge. */
export const EDGE_GAIN = 12;
/** Steps below this are the one-level steps of smooth 8-bit shading, not edges. */
export const EDGE_FLOOR = 3 / 255;

/** The shader's inputs for a plan. */
export interface StyleUniforms {
  /** The map as a 256 × 1 RGBA image (entry i at texel i); the grey ramp when the room keeps its colours. */
  map: Uint8Array;
  useMap: boolean;
  useEdges: boolean;
  edgeColor: [number, number, number];
  /** Edge alpha = clamp(edgeGain × step − edgeOffset). */
  edgeGain: number;
  edgeOffset: number;
}

export function styleUniforms(plan: StylePlan): StyleUniforms {
  const gain = plan.edge ? EDGE_GAIN * plan.edge.alpha : 0;
  return {
    map: plan.map ? plan.map.rgba : parseColorMap(GREY_RAMP_HEX)!,
    useMap: plan.map !== null,
    useEdges: plan.edge !== null,
    edgeColor: plan.edge ? plan.edge.rgb : [0, 0, 0],
    edgeGain: gain,
    edgeOffset: gain * EDGE_FLOOR,
  };
}

const VERTEX = /* glsl */ `
varying vec2 vUv;
void main() {
  vUv = position.xy * 0.5 + 0.5;
  gl_Position = vec4(position.xy, 0.0, 1.0);
}`;

// Works on the image's stored (sRGB) values and writes premultiplied colour: nothing here goes
// through the renderer's colour management.
const FRAGMENT = /* glsl */ `
uniform sampler2D room;
uniform sampler2D colorMap;
uniform vec2 texel;
uniform bool useMap;
uniform bool useEdges;
uniform vec3 edgeColor;
uniform float edgeGain;
uniform float edgeOffset;
uniform float drawn;
varying vec2 vUv;
const vec3 LUMA = vec3(0.2126, 0.7152, 0.0722);
float grey(vec2 at) { return clamp(dot(texture2D(room, at).rgb, LUMA), 0.0, 1.0); }
void main() {
  if (drawn < 0.5) discard;
  vec4 source = texture2D(room, vUv);
  float g = clamp(dot(source.rgb, LUMA), 0.0, 1.0);
  vec4 base = source;
  if (useMap) {
    vec4 mapped = texture2D(colorMap, vec2((g * 255.0 + 0.5) / 256.0, 0.5));
    base = vec4(mapped.rgb, mapped.a * source.a);
  }
  vec4 outColor = vec4(base.rgb * base.a, base.a);
  if (useEdges && vUv.x > texel.x && vUv.y < 1.0 - texel.y) {
    // The image is stored bottom row first: the row above is one texel up in v.
    float step = max(abs(g - grey(vUv - vec2(texel.x, 0.0))), abs(g - grey(vUv + vec2(0.0, texel.y))));
    float a = clamp(edgeGain * step - edgeOffset, 0.0, 1.0);
    outColor = vec4(edgeColor * a + outColor.rgb * (1.0 - a), a + outColor.a * (1.0 - a));
  }
  gl_FragColor = outColor;
}`;

/**
 * The room the emulated view shows: the scene its own canvas draws, the canvas, and the switch
 * that stops the room drawing that canvas (the page draws the scene itself meanwhile).
 */
export interface RoomSource {
  readonly scene: Object3D;
  readonly canvas: { style: { visibility: string } };
  drawOwnCanvas(on: boolean): void;
}

/**
 * The emulated headset's camera view, restyled by the page's renderer. The backdrop is a quad
 * over the whole view, drawn first and without depth: as it is drawn, the room's scene is drawn
 * from the same view into a texture of the view's size, which the quad draws through the style.
 * While it does, the room's own canvas is hidden and not drawn. An unchanged style costs nothing
 * to apply.
 */
export function createEmulatedCameraView(room: RoomSource): CameraView & { readonly backdrop: Mesh } {
  const mapTexture = new DataTexture(new Uint8Array(COLOR_MAP_ENTRIES * 4), COLOR_MAP_ENTRIES, 1, RGBAFormat, UnsignedByteType);
  mapTexture.magFilter = LinearFilter;
  mapTexture.minFilter = LinearFilter;
  mapTexture.wrapS = mapTexture.wrapT = ClampToEdgeWrapping;
  mapTexture.generateMipmaps = false;
  mapTexture.colorSpace = NoColorSpace;
  // The room's image of this frame, copied from the view's framebuffer after drawing the room
  // there (multisampled as the room's own canvas is, and colour-encoded as it is).
  let roomImage = new FramebufferTexture(1, 1);
  const material = new ShaderMaterial({
    vertexShader: VERTEX,
    fragmentShader: FRAGMENT,
    uniforms: {
      room: { value: roomImage },
      colorMap: { value: mapTexture },
      texel: { value: new Vector2(1, 1) },
      useMap: { value: false },
      useEdges: { value: false },
      edgeColor: { value: new Vector3() },
      edgeGain: { value: 0 },
      edgeOffset: { value: 0 },
      drawn: { value: 0 },
    },
    depthTest: false,
    depthWrite: false,
  });
  const backdrop = new Mesh(new PlaneGeometry(2, 2), material);
  backdrop.name = 'camera-view';
  backdrop.frustumCulled = false;
  backdrop.renderOrder = -Infinity;
  backdrop.visible = false;
  const u = material.uniforms;
  const eye = new PerspectiveCamera();
  backdrop.onBeforeRender = (renderer: WebGLRenderer, _scene, camera) => {
    // Only a session's view shows the room.
    // (An emulated mono view comes with a second view of no width.)
    const viewport = (camera as PerspectiveCamera & { viewport?: Vector4 }).viewport;
    const w = viewport ? Math.round(viewport.z) : 0, h = viewport ? Math.round(viewport.w) : 0;
    u.drawn.value = renderer.xr.isPresenting && w > 0 && h > 0 ? 1 : 0;
    if (!u.drawn.value || !viewport) return;
    if (roomImage.image.width !== w || roomImage.image.height !== h) {
      roomImage.dispose();
      roomImage = new FramebufferTexture(w, h);
      roomImage.colorSpace = NoColorSpace;
      u.room.value = roomImage;
    }
    (u.texel.value as Vector2).set(1 / w, 1 / h);
    camera.matrixWorld.decompose(eye.position, eye.quaternion, eye.scale);
    eye.projectionMatrix.copy(camera.projectionMatrix);
    eye.projectionMatrixInverse.copy(camera.projectionMatrixInverse);
    // Drawn inside this frame's draw, before anything else of it: the room into the view's own
    // framebuffer, copied from there; the depth it left is cleared for the page's scene.
    // Clears stay inside this view (a headset's other eye shares the framebuffer).
    const xr = renderer.xr.enabled;
    renderer.xr.enabled = false;
    renderer.state.scissor(viewport);
    renderer.state.setScissorTest(true);
    renderer.render(room.scene, eye);
    renderer.xr.enabled = xr;
    renderer.state.viewport(viewport);
    // The copy goes to the texture bound on the active unit: the unit it binds to is made active
    // first (the renderer skips both when it has that texture bound there already).
    const gl = renderer.getContext();
    renderer.state.activeTexture(gl.TEXTURE0);
    renderer.copyFramebufferToTexture(roomImage, corner.set(viewport.x, viewport.y));
    renderer.clearDepth();
    renderer.state.setScissorTest(false);
  };

  let lastKey = styleKey(NEUTRAL_STYLE);
  let warnedMalformed = false;
  return {
    restylable: true,
    backdrop,
    apply(style: PassthroughStyle): void {
      const key = styleKey(style);
      if (key === lastKey) return;
      lastKey = key;
      if (!warnedMalformed && parseColorMap(style.colorMap) === null) {
        warnedMalformed = true;
        console.warn(`camera view: colour map is not ${COLOR_MAP_ENTRIES} RRGGBBAA entries; drawing without it`);
      }
      const plan = planStyle(style);
      backdrop.visible = plan !== null;
      room.canvas.style.visibility = plan === null ? '' : 'hidden';
      room.drawOwnCanvas(plan === null);
      if (plan === null) return;
      const s = styleUniforms(plan);
      (mapTexture.image.data as Uint8Array).set(s.map);
      mapTexture.needsUpdate = true;
      u.useMap.value = s.useMap;
      u.useEdges.value = s.useEdges;
      (u.edgeColor.value as Vector3).set(...s.edgeColor);
      u.edgeGain.value = s.edgeGain;
      u.edgeOffset.value = s.edgeOffset;
    },
  };
}

const corner = new Vector2();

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

function clamp01(v: number): number {
  return Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0;
}
