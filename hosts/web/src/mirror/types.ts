// The app's object descriptions and the per-frame change set, as the WebAssembly boundary gives
// them (the same shape as the simulator's dumps). Every pose and every line point is in the
// app's own frame: world space, left-handed, y up, +z forward.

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
  alignment: TextAlignment | string;
  color: Rgba;
}

/** A polyline through world-space points. */
export interface LineDesc {
  points: Vec3[];
  width: number;
  color: Rgba;
}

/**
 * A radially filled image in the object's local x–y plane: seen looking along the object's +z
 * (x right, y up), the part `fill` of a full turn starting `fillOrigin` degrees clockwise from
 * the top and running clockwise when `fillClockwise`.
 */
export interface ImageDesc {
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

export interface SliderDesc {
  size: Vec2;
  interactable: boolean;
  value: number;
  min: number;
  max: number;
  wholeNumbers: boolean;
}

export interface ToggleDesc {
  size: Vec2;
  interactable: boolean;
  isOn: boolean;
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
  /** The shell's business (passthrough layer, sound); the mirror ignores them. */
  passthrough?: unknown;
  audio?: unknown;
}

export interface Moved {
  id: ObjectId;
  position: Vec3;
  rotation: Quat;
  scale: Vec3;
}

/**
 * What changed since the last frame. The first set lists every object as created; `changed`
 * carries an object's whole new description, `moved` only its new pose. Moving or hiding a
 * parent records its whole subtree.
 */
export interface ChangeSet {
  created: Description[];
  changed: Description[];
  moved: Moved[];
  destroyed: ObjectId[];
  /** More moves, as the app hands them over in bulk (read during `apply` only). */
  movedBlock?: MovedBlock;
}

/**
 * Moves as a block: `count` entries of 12 numbers each, the id in `ids` (slot, generation at
 * entry × 12 and + 1) and the pose in `floats` (position at + 2, rotation at + 5, scale at + 9).
 */
export interface MovedBlock {
  count: number;
  floats: Float32Array;
  ids: Uint32Array;
}
export const MOVED_STRIDE = 12;
