// The app's object descriptions and the per-frame change set, as the WebAssembly boundary gives
// them (the same shape as the simulator's dumps). Every pose and every line point is in the
// app's own frame: left-handed, y up, +z forward; a description's pose and its line points in
// world space, the pose block's poses (pose_block.ts) local to the object's parent.

import type { PoseBlock } from './pose_block.js';

/** An object's key: [slot, generation]. A slot is reused with a new generation. */
export type ObjectId = [number, number];
export type Vec2 = [number, number];
export type Vec3 = [number, number, number];
/** A rotation as [x, y, z, w]. */
export type Quat = [number, number, number, number];
/** A hand, or the controller held in it. */
export type Hand = 'left' | 'right';
/** Linear 0..1 components as the app stores them (sRGB-encoded, like any UI colour). */
export type Rgba = [number, number, number, number];

export type Shape = 'cube' | 'cylinder' | 'sphere' | 'mesh';

/**
 * Draws the object's unit shape scaled by `size` (then by the object's scale). The cube and the
 * sphere are 1 across; the cylinder is 1 across and 2 long on its own y axis.
 */
export interface RendererDesc {
  visible: boolean;
  shape: Shape;
  size: Vec3;
  material: string;
  color: Rgba;
  doubleSided: boolean;
}

/** A triangle mesh in the object's local space (drawn by a renderer whose shape is "mesh"). */
export interface MeshDesc {
  vertices: Vec3[];
  /** Three vertex indices a triangle. */
  triangles: number[];
  normals: Vec3[];
  uv: Vec2[];
}

export type TextAlignment = 'center' | 'left' | 'right';

/** Text in the object's local x–y plane, read looking along the object's +z. */
export interface LabelDesc {
  text: string;
  /** World metres (before the object's scale). */
  fontSize: number;
  alignment: TextAlignment;
  color: Rgba;
}

/** A polyline through world-space points. */
export interface LineDesc {
  points: Vec3[];
  width: number;
  color: Rgba;
}

/**
 * An image in the object's local x–y plane: seen looking along the object's +z (x right, y up),
 * a radial one is the ellipse inscribed in its size of which it shows the part `fill` of a full
 * turn starting `fillOrigin` degrees clockwise from the top and running clockwise when
 * `fillClockwise`; one that is not radial is its whole rectangle.
 */
export interface ImageDesc {
  radial: boolean;
  fill: number;
  fillOrigin: number;
  fillClockwise: boolean;
  size: Vec2;
  color: Rgba;
}

export interface PanelDesc {
  size: Vec2;
  layer: number;
  raycastTarget: boolean;
}

export interface GroupDesc {
  alpha: number;
  interactable: boolean;
  blocksRays: boolean;
}

export interface ButtonDesc {
  size: Vec2;
  interactable: boolean;
  clicks: number;
}

/** A flat rectangle a control draws just in front of its face to show its state, centred `at`
 *  (metres from the control's centre, in its plane). */
export interface ControlMarkDesc {
  at: Vec2;
  size: Vec2;
  color: Rgba;
}

export interface SliderDesc {
  size: Vec2;
  interactable: boolean;
  value: number;
  min: number;
  max: number;
  wholeNumbers: boolean;
  /** Its fill and its handle. */
  marks: ControlMarkDesc[];
}

export interface ToggleDesc {
  size: Vec2;
  interactable: boolean;
  isOn: boolean;
  /** Its knob. */
  marks: ControlMarkDesc[];
}

export interface ColorPickerDesc {
  size: Vec2;
  interactable: boolean;
  color: Rgba;
  settings: unknown;
  gradientPart: number;
}

export interface RayDesc {
  reticle: unknown;
  line: unknown;
}

export interface Description {
  id: ObjectId;
  path: string;
  parent: ObjectId | null;
  active: boolean;
  /** False: the object draws nothing. */
  activeInHierarchy: boolean;
  /** The product of the enclosing groups' alpha; multiplies every alpha. 0: nothing drawn. */
  opacity: number;
  /** World space, as the dumps show it; the mirror takes poses from the pose block. */
  position: Vec3;
  rotation: Quat;
  /** The per-axis product of the scales down the hierarchy. */
  scale: Vec3;
  renderer?: RendererDesc;
  mesh?: MeshDesc;
  label?: LabelDesc;
  line?: LineDesc;
  image?: ImageDesc;
  panel?: PanelDesc;
  group?: GroupDesc;
  button?: ButtonDesc;
  slider?: SliderDesc;
  toggle?: ToggleDesc;
  colorPicker?: ColorPickerDesc;
  ray?: RayDesc;
  /** The passthrough layer's style and an audio player's state (the shell's outlets). */
  passthrough?: unknown;
  audio?: unknown;
}

/**
 * What changed since the last frame. The first set lists every object as created; `changed`
 * carries an object's whole new description. The poses of every created, changed or moved object
 * come in `poses`, a view into the app's memory valid during `apply` only; a moved object's
 * subtree moves with it.
 */
export interface ChangeSet {
  created: Description[];
  changed: Description[];
  destroyed: ObjectId[];
  poses?: PoseBlock;
}
