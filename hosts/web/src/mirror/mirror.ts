// The mirror: keeps a three.js scene in step with the app's object descriptions.
//
// Objects are kept flat, keyed by slot (a generation that does not match is a stale reference).
// Every pose is converted to three.js's frame on arrival and turned into a world matrix (see
// frame.ts); the things an object shows hang off its entry:
//   - unit shapes (cube, sphere, cylinder) and line segments go into instance pools, one draw
//     call per pool, opaque and transparent apart;
//   - labels are members of one of two batched texts (world labels, panel labels);
//   - meshes (area fills) and images (angle sectors, colour swatches) are meshes of their own.
//
// Panels. Everything under an object with a panel is drawn flat and in layers: a background
// slab lies just behind its object's plane, and each level down the hierarchy stands
// LAYER_STEP nearer the reader, so a caption is in front of its button and the button in front
// of the panel, by depth and not by luck. Panel contents draw after the other transparent things,
// layer by layer, and their text last.
//
// World shapes are shaded by the scene's lights (the shell's); panels, lines, images and text
// are drawn in their own colours.
//
// Text reads from the object's -z side in the app (looking along +z), which the z mirror makes
// the text's +z side in three.js, its front; text is single-sided, so of a front/back label pair
// exactly one reads from either side and the other is not seen at all.

import {
  BufferAttribute,
  BufferGeometry,
  Color,
  DoubleSide,
  EventDispatcher,
  FrontSide,
  Group,
  Matrix4,
  Mesh,
  Material,
  MeshBasicMaterial,
  MeshLambertMaterial,
  Object3D,
  Quaternion,
  SRGBColorSpace,
  Vector3,
} from 'three';
import { BatchedText, Text, configureTextBuilder } from 'troika-three-text';
import { parseFontCoverage, sanitizeText, type FontCoverage } from './font_coverage.js';
import { positionToThree, poseToThreeAt, rotationToThree, scaleToThree, worldMatrix, meshToThree, type Pose } from './frame.js';
import { CYLINDER_LENGTH, type UnitShape } from './materials.js';
import { Slot, type InstancePool } from './pool.js';
import { Pools, type PoolKey } from './pools.js';
import { rectGeometry, sectorGeometry } from './sector.js';
import type {
  ChangeSet,
  Description,
  ImageDesc,
  LabelDesc,
  LineDesc,
  MeshDesc,
  Moved,
  ObjectId,
  RendererDesc,
  Rgba,
} from './types.js';
import { MOVED_STRIDE } from './types.js';

/** Metres between nested panel layers, toward the reader. */
export const LAYER_STEP = 0.0004;
/** Draw order of panel layer 0; layer n draws at UI_ORDER + 2n (+1 for control marks). */
export const UI_ORDER = 1000;
/** Panel text draws after every panel layer. */
export const UI_TEXT_ORDER = 1900;
/** Alpha at or above which a thing is drawn opaque. */
const OPAQUE_ALPHA = 0.999;
/** The glyph field resolution: sharp at arm's length for the smallest menu captions, and the
 *  field's edges stay crisp when a 5 cm label is held up close. */
const SDF_GLYPH_SIZE = 64;

const ACCENT: Rgba = [0.26, 0.62, 1.0, 1];
const HANDLE: Rgba = [0.92, 0.94, 0.96, 1];
const KNOB_OFF: Rgba = [0.55, 0.57, 0.61, 1];
/** A control that does not take input shows its marks at this share of their alpha. */
const INACTIVE_ALPHA = 0.45;

export interface MirrorOptions {
  /** The font the page serves (every label is set in it; nothing else is ever loaded). */
  fontUrl: string;
  /** The font file's bytes, when the caller has them already; otherwise fetched from fontUrl. */
  fontData?: ArrayBuffer;
}

const tmpMatrix = new Matrix4();
const tmpVecA = new Vector3();
const tmpVecB = new Vector3();
const tmpVecC = new Vector3();
const tmpQuat = new Quaternion();
const UP = new Vector3(0, 1, 0);
const ZERO_MATRIX = new Matrix4().makeScale(0, 0, 0);

function clamp01(x: number): number {
  return x > 0 ? (x < 1 ? x : 1) : 0;
}

function setColor(rgba: Rgba, out: Color): Color {
  return out.setRGB(rgba[0], rgba[1], rgba[2], SRGBColorSpace);
}

/** A thing's alpha: its colour's times the enclosing groups' opacity. */
function alphaOf(rgba: Rgba, opacity: number): number {
  return clamp01(rgba[3]) * clamp01(opacity);
}

let textBuilderConfigured = false;

export class Entry {
  desc: Description;
  parentSlot = -1;
  parentGen = 0;
  readonly pose: Pose = { position: new Vector3(), quaternion: new Quaternion(), scale: new Vector3(1, 1, 1) };
  readonly world = new Matrix4();
  exact = true;
  poseEpoch = -1;
  resolvedEpoch = -1;
  touchedEpoch = -1;
  layerEpoch = -1;
  /** Depth below the nearest panel object (0 for the panel itself); -1 outside panels. */
  layer = -1;
  /** The width of the nearest panel (text on it wraps there); Infinity outside panels. */
  panelWidth = Infinity;
  shape: ShapeVisual | null = null;
  mesh: MeshVisual | null = null;
  label: LabelVisual | null = null;
  image: ImageVisual | null = null;
  line: LineVisual | null = null;
  control: ControlVisual | null = null;

  constructor(readonly slot: number, readonly gen: number, desc: Description) {
    this.desc = desc;
  }

  get shown(): boolean {
    return this.desc.activeInHierarchy && this.desc.opacity > 0;
  }

  /** The offset toward the reader of the things this object shows on a panel. */
  get layerZ(): number {
    return this.layer >= 0 ? this.layer * LAYER_STEP : 0;
  }
}

export class Mirror {
  readonly root: Object3D;
  private readonly content = new Group();
  private readonly entries = new Map<number, Entry>();
  private readonly pools: Pools;
  private readonly worldText: BatchedText;
  private readonly panelText: BatchedText;
  private readonly textMaterials: MeshBasicMaterial[] = [];
  private readonly dirtyBatches = new Set<BatchedText>();
  private readonly batchMembers = new Map<BatchedText, number>();
  private readonly pendingLabels = new Set<Entry>();
  private readonly fontUrl: string;
  private coverage: FontCoverage | null = null;
  private fontFailed = false;
  private syncsInFlight = 0;
  private epoch = 0;
  private disposed = false;

  constructor(root: Object3D, options: MirrorOptions) {
    this.root = root;
    this.fontUrl = options.fontUrl;
    this.content.name = 'mirror';
    this.content.matrixAutoUpdate = false;
    root.add(this.content);
    this.pools = new Pools(this.content);

    if (!textBuilderConfigured) {
      // The default font is the served one as well, so that no text ever asks for another.
      configureTextBuilder({ defaultFontURL: options.fontUrl, sdfGlyphSize: SDF_GLYPH_SIZE });
      textBuilderConfigured = true;
    }
    this.worldText = this.makeBatch('mirror-text-world', 0, true);
    this.panelText = this.makeBatch('mirror-text-panels', UI_TEXT_ORDER, false);

    if (options.fontData) this.fontLoaded(options.fontData);
    else if (typeof fetch === 'function') {
      fetch(options.fontUrl)
        .then((r) => {
          if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
          return r.arrayBuffer();
        })
        .then((data) => this.fontLoaded(data))
        .catch((err: unknown) => this.fontFailure(err));
    }
  }

  apply(changes: ChangeSet): void {
    if (this.disposed) return;
    const epoch = ++this.epoch;
    for (const id of changes.destroyed) this.destroy(id);
    const synced: Entry[] = [];
    for (const d of changes.created) synced.push(this.register(d, epoch));
    // A change to an object not seen yet makes it known, as a creation would.
    for (const d of changes.changed) synced.push(this.register(d, epoch));
    const moved: Entry[] = [];
    for (const m of changes.moved) {
      const e = this.lookup(m.id);
      if (!e) continue;
      this.setPose(e, m, epoch);
      moved.push(e);
    }
    const block = changes.movedBlock;
    if (block) {
      const { floats: f, ids } = block;
      for (let i = 0, at = 0; i < block.count; ++i, at += MOVED_STRIDE) {
        const e = this.entries.get(ids[at]);
        if (!e || e.gen !== ids[at + 1]) continue;
        poseToThreeAt(f, at + 2, e.pose);
        e.poseEpoch = epoch;
        moved.push(e);
      }
    }
    for (const e of synced) this.resolve(e, epoch);
    for (const e of moved) this.resolve(e, epoch);
    for (const e of synced) this.sync(e);
    for (const e of moved) if (e.touchedEpoch !== epoch) this.place(e);
    this.pools.flush();
  }

  /** Forgets every object, as when the scene is built anew. */
  clear(): void {
    for (const e of this.entries.values()) this.disposeVisuals(e);
    this.entries.clear();
    this.pendingLabels.clear();
    this.pools.flush();
  }

  update(): void {
    if (this.disposed) return;
    // A visible batch would also start this itself when drawn; starting it here lays the text
    // out a frame sooner and does not wait for the batch to be in view.
    for (const batch of this.dirtyBatches) batch.sync();
    this.dirtyBatches.clear();
  }

  objectCount(): number {
    return this.entries.size;
  }

  /** Whether text is still being set (font loading or glyph layout under way). */
  textPending(): boolean {
    if (this.fontFailed) return false;
    return this.syncsInFlight > 0 || this.dirtyBatches.size > 0 || (this.coverage === null && this.pendingLabels.size > 0);
  }

  /** Instances per pool, by pool name. */
  poolCounts(): Map<string, number> {
    return this.pools.counts();
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    for (const e of this.entries.values()) this.disposeVisuals(e);
    this.entries.clear();
    this.pendingLabels.clear();
    this.pools.dispose();
    for (const batch of [this.worldText, this.panelText]) batch.dispose();
    // The text renderer's own materials are derived from these and go with them.
    for (const material of this.textMaterials) material.dispose();
    this.root.remove(this.content);
  }

  // --- entries ---

  lookup(id: ObjectId): Entry | undefined {
    const e = this.entries.get(id[0]);
    return e && e.gen === id[1] ? e : undefined;
  }

  private parentOf(e: Entry): Entry | undefined {
    if (e.parentSlot < 0) return undefined;
    const p = this.entries.get(e.parentSlot);
    return p && p.gen === e.parentGen ? p : undefined;
  }

  private register(d: Description, epoch: number): Entry {
    let e = this.entries.get(d.id[0]);
    if (e && e.gen !== d.id[1]) {
      // The slot holds a new object; the old one's destruction was not seen.
      this.disposeVisuals(e);
      e = undefined;
    }
    if (!e) {
      e = new Entry(d.id[0], d.id[1], d);
      this.entries.set(d.id[0], e);
    }
    e.desc = d;
    e.parentSlot = d.parent ? d.parent[0] : -1;
    e.parentGen = d.parent ? d.parent[1] : 0;
    e.touchedEpoch = epoch;
    this.setPose(e, d, epoch);
    return e;
  }

  private setPose(e: Entry, p: Moved | Description, epoch: number): void {
    positionToThree(p.position, e.pose.position);
    rotationToThree(p.rotation, e.pose.quaternion);
    scaleToThree(p.scale, e.pose.scale);
    e.poseEpoch = epoch;
  }

  private resolve(e: Entry, epoch: number): void {
    if (e.resolvedEpoch === epoch) return;
    e.resolvedEpoch = epoch;
    const parent = this.parentOf(e);
    if (parent && parent.poseEpoch === epoch) this.resolve(parent, epoch);
    e.exact = worldMatrix(e.pose, parent ?? null, e.world);
  }

  private layerOf(e: Entry): number {
    if (e.touchedEpoch === this.epoch && e.layerEpoch !== this.epoch) {
      e.layerEpoch = this.epoch;
      const parent = this.parentOf(e);
      const parentLayer = parent ? this.layerOf(parent) : -1;
      e.layer = parentLayer >= 0 ? parentLayer + 1 : e.desc.panel ? 0 : -1;
      const own = e.desc.panel?.size[0];
      e.panelWidth = own !== undefined && own > 0 ? own : parent && parentLayer >= 0 ? parent.panelWidth : Infinity;
    }
    return e.layer;
  }

  private destroy(id: ObjectId): void {
    const e = this.lookup(id);
    if (!e) return;
    this.disposeVisuals(e);
    this.entries.delete(e.slot);
  }

  /** Brings everything an entry shows in line with its description. */
  private sync(e: Entry): void {
    const d = e.desc;
    this.layerOf(e);
    const shown = e.shown;
    const r = shown && d.renderer && d.renderer.visible ? d.renderer : null;

    const shape = r && r.shape !== 'mesh' ? r : null;
    if (shape) (e.shape ??= new ShapeVisual()).update(this.pools, e, shape);
    else e.shape?.release();

    const mesh = r && r.shape === 'mesh' && d.mesh ? r : null;
    if (mesh) (e.mesh ??= new MeshVisual(this.content)).update(e, mesh);
    else if (e.mesh) {
      e.mesh.dispose();
      e.mesh = null;
    }

    this.syncLabel(e);

    const image = shown && d.image ? d.image : null;
    if (image) (e.image ??= new ImageVisual(this.content)).update(e, image, !!this.parentOf(e)?.desc.colorPicker);
    else if (e.image) {
      e.image.dispose();
      e.image = null;
    }

    const line = shown && d.line ? d.line : null;
    if (line) (e.line ??= new LineVisual()).update(this.pools, line, d.opacity);
    else e.line?.release();

    if (shown && (d.slider || d.toggle)) (e.control ??= new ControlVisual()).update(this.pools, e, r);
    else e.control?.release();
  }

  private syncLabel(e: Entry): void {
    const d = e.desc;
    const label = e.shown && d.label && d.label.text !== '' ? d.label : null;
    if (label && this.coverage) {
      (e.label ??= new LabelVisual(this.fontUrl)).update(this, e, label, this.coverage);
      this.pendingLabels.delete(e);
    } else {
      if (e.label) this.hideLabel(e.label);
      // Text waits for the font's character map; it is never handed over unchecked.
      if (label) this.pendingLabels.add(e);
      else this.pendingLabels.delete(e);
    }
  }

  /** Carries a pose change to everything the entry shows. */
  private place(e: Entry): void {
    e.shape?.place(e);
    e.mesh?.place(e);
    e.label?.place(e);
    e.image?.place(e);
    e.control?.place(e);
    // Line points are in world space already: a move of their object leaves them.
  }

  private disposeVisuals(e: Entry): void {
    e.shape?.release();
    e.shape = null;
    e.mesh?.dispose();
    e.mesh = null;
    if (e.label) {
      this.hideLabel(e.label);
      e.label.text?.dispose();
      e.label = null;
    }
    e.image?.dispose();
    e.image = null;
    e.line?.release();
    e.line = null;
    e.control?.release();
    e.control = null;
    this.pendingLabels.delete(e);
  }

  // --- text ---

  private makeBatch(name: string, renderOrder: number, depthWrite: boolean): BatchedText {
    const batch = new BatchedText();
    batch.name = name;
    const material = new MeshBasicMaterial({ side: FrontSide, transparent: true, depthWrite });
    this.textMaterials.push(material);
    batch.material = material;
    batch.renderOrder = renderOrder;
    batch.frustumCulled = false;
    batch.visible = false;
    batch.matrixAutoUpdate = false;
    const events = batch as unknown as EventDispatcher<{ syncstart: object; synccomplete: object }>;
    events.addEventListener('syncstart', () => this.syncsInFlight++);
    events.addEventListener('synccomplete', () => {
      this.syncsInFlight = Math.max(0, this.syncsInFlight - 1);
    });
    this.batchMembers.set(batch, 0);
    this.content.add(batch);
    return batch;
  }

  /** @internal */
  showLabel(label: LabelVisual, panel: boolean): void {
    const batch = panel ? this.panelText : this.worldText;
    if (label.batch === batch) return;
    this.hideLabel(label);
    if (!label.text) return;
    batch.addText(label.text);
    label.batch = batch;
    this.countMember(batch, +1);
  }

  private hideLabel(label: LabelVisual): void {
    const batch = label.batch;
    if (!batch || !label.text) return;
    batch.removeText(label.text);
    label.batch = null;
    this.countMember(batch, -1);
  }

  private countMember(batch: BatchedText, delta: number): void {
    const n = (this.batchMembers.get(batch) ?? 0) + delta;
    this.batchMembers.set(batch, n);
    // An empty batch is not drawn at all (no call for zero glyphs).
    batch.visible = n > 0;
    this.dirtyBatches.add(batch);
  }

  /** @internal */
  textChanged(label: LabelVisual): void {
    if (label.batch) this.dirtyBatches.add(label.batch);
  }

  private fontLoaded(data: ArrayBuffer): void {
    try {
      this.coverage = parseFontCoverage(data);
    } catch (err) {
      this.fontFailure(err);
      return;
    }
    if (this.disposed) return;
    const waiting = [...this.pendingLabels];
    this.pendingLabels.clear();
    for (const e of waiting) if (this.lookup([e.slot, e.gen]) === e) this.syncLabel(e);
  }

  private fontFailure(err: unknown): void {
    // Without the font no label is drawn: asking the text renderer anyway would send it to its
    // network fallback.
    this.fontFailed = true;
    console.warn(`mirror: cannot load the font ${this.fontUrl}; labels stay hidden.`, err);
  }
}

// --- what an object shows ---

/** A unit shape of a renderer, as one pool instance. */
export class ShapeVisual {
  readonly slot = new Slot();
  readonly local = new Matrix4();
  private readonly color = new Color();

  update(pools: Pools, e: Entry, r: RendererDesc): void {
    const alpha = alphaOf(r.color, e.desc.opacity);
    if (!(alpha > 0)) {
      this.release();
      return;
    }
    const transparent = alpha < OPAQUE_ALPHA;
    const panel = e.layer >= 0;
    const key: PoolKey = {
      shape: r.shape as UnitShape,
      doubleSided: r.doubleSided,
      lit: !panel,
      transparent,
      renderOrder: panel ? UI_ORDER + e.layer * 2 : 0,
    };
    const sx = r.size[0], sy = r.size[1] * (r.shape === 'cylinder' ? CYLINDER_LENGTH : 1), sz = r.size[2];
    this.local.makeScale(sx, sy, sz);
    if (panel) {
      // A panel background is a slab just behind its object's plane (three.js local -z is the
      // far side from the reader), its face at the object's layer.
      this.local.setPosition(0, 0, e.layerZ - sz / 2);
    }
    setColor(r.color, this.color);
    const pool = pools.get(key);
    tmpMatrix.multiplyMatrices(e.world, this.local);
    if (this.slot.pool !== pool) pool.add(this.slot, tmpMatrix, this.color, alpha);
    else {
      pool.setMatrix(this.slot.index, tmpMatrix);
      pool.setColor(this.slot.index, this.color, alpha);
    }
  }

  place(e: Entry): void {
    const pool = this.slot.pool;
    if (!pool) return;
    tmpMatrix.multiplyMatrices(e.world, this.local);
    pool.setMatrix(this.slot.index, tmpMatrix);
  }

  release(): void {
    this.slot.pool?.remove(this.slot);
  }
}

/** A polyline as cylinders (one a segment) with spheres on the inner corners, in world space. */
export class LineVisual {
  private readonly segments: Slot[] = [];
  private readonly joints: Slot[] = [];
  private readonly color = new Color();

  update(pools: Pools, line: LineDesc, opacity: number): void {
    const alpha = alphaOf(line.color, opacity);
    const pts = line.points;
    if (!(alpha > 0) || !(line.width > 0) || pts.length < 2) {
      this.release();
      return;
    }
    const transparent = alpha < OPAQUE_ALPHA;
    // A line is drawn in its own colour from every side, as a stroke rather than a solid.
    const base = { doubleSided: false, lit: false, transparent, renderOrder: 0 };
    const segPool = pools.get({ ...base, shape: 'cylinder' });
    // Corner spheres would show as darker blots through a see-through line: opaque lines only.
    const jointPool = transparent ? null : pools.get({ ...base, shape: 'sphere' });
    setColor(line.color, this.color);
    const w = line.width;

    const nSeg = pts.length - 1;
    resize(this.segments, nSeg);
    for (let i = 0; i < nSeg; i++) {
      positionToThree(pts[i], tmpVecA);
      positionToThree(pts[i + 1], tmpVecB);
      tmpVecC.subVectors(tmpVecB, tmpVecA);
      const len = tmpVecC.length();
      if (len > 1e-9) {
        tmpQuat.setFromUnitVectors(UP, tmpVecC.divideScalar(len));
        tmpVecA.add(tmpVecB).multiplyScalar(0.5);
        tmpMatrix.compose(tmpVecA, tmpQuat, tmpVecB.set(w, len, w));
      } else {
        tmpMatrix.copy(ZERO_MATRIX);
      }
      put(segPool, this.segments[i], tmpMatrix, this.color, alpha);
    }

    const nJoint = jointPool ? pts.length - 2 : 0;
    resize(this.joints, nJoint);
    for (let i = 0; i < nJoint; i++) {
      positionToThree(pts[i + 1], tmpVecA);
      tmpMatrix.makeScale(w, w, w).setPosition(tmpVecA);
      put(jointPool!, this.joints[i], tmpMatrix, this.color, alpha);
    }
  }

  release(): void {
    resize(this.segments, 0);
    resize(this.joints, 0);
  }
}

function resize(slots: Slot[], n: number): void {
  while (slots.length > n) {
    const s = slots.pop()!;
    s.pool?.remove(s);
  }
  while (slots.length < n) slots.push(new Slot());
}

function put(pool: InstancePool, slot: Slot, m: Matrix4, c: Color, alpha: number): void {
  if (slot.pool !== pool) pool.add(slot, m, c, alpha);
  else {
    pool.setMatrix(slot.index, m);
    pool.setColor(slot.index, c, alpha);
  }
}

/** A slider's fill and handle, a toggle's knob: flat marks just in front of the control. */
export class ControlVisual {
  private readonly slots: Slot[] = [];
  private readonly locals: Matrix4[] = [];
  private readonly color = new Color();

  update(pools: Pools, e: Entry, background: RendererDesc | null): void {
    const d = e.desc;
    const parts: { x: number; w: number; h: number; color: Rgba }[] = [];
    let interactable = true;
    if (d.slider) {
      const s = d.slider;
      interactable = s.interactable;
      const w = s.size[0], h = s.size[1];
      const span = s.max - s.min;
      const u = span !== 0 ? clamp01((s.value - s.min) / span) : 0.5;
      const x = (u - 0.5) * w;
      const trackH = background ? background.size[1] : h * 0.4;
      const fillW = x + w / 2;
      if (fillW > 1e-5) parts.push({ x: -w / 2 + fillW / 2, w: fillW, h: trackH, color: ACCENT });
      parts.push({ x, w: Math.max(0.005, h * 0.35), h: h * 0.9, color: HANDLE });
    } else if (d.toggle) {
      const t = d.toggle;
      interactable = t.interactable;
      const w = t.size[0], h = t.size[1];
      const knob = h * 0.7;
      const x = (t.isOn ? 1 : -1) * Math.max(0, w / 2 - h / 2);
      parts.push({ x, w: knob, h: knob, color: t.isOn ? ACCENT : KNOB_OFF });
    }
    const opacity = d.opacity * (interactable ? 1 : INACTIVE_ALPHA);
    resize(this.slots, parts.length);
    this.locals.length = parts.length;
    const panel = e.layer >= 0;
    // Between the control's face and any text of its layer (which stands half a step out).
    const z = (panel ? e.layerZ : 0) + LAYER_STEP / 4;
    for (let i = 0; i < parts.length; i++) {
      const p = parts[i];
      const alpha = alphaOf(p.color, opacity);
      const local = (this.locals[i] ??= new Matrix4());
      local.makeScale(p.w, p.h, LAYER_STEP / 8).setPosition(p.x, 0, z);
      const pool = pools.get({
        shape: 'cube',
        doubleSided: false,
        lit: false,
        transparent: alpha < OPAQUE_ALPHA,
        renderOrder: UI_ORDER + Math.max(0, e.layer) * 2 + 1,
      });
      setColor(p.color, this.color);
      tmpMatrix.multiplyMatrices(e.world, local);
      put(pool, this.slots[i], tmpMatrix, this.color, alpha);
    }
  }

  place(e: Entry): void {
    for (let i = 0; i < this.slots.length; i++) {
      const s = this.slots[i];
      if (!s.pool) continue;
      tmpMatrix.multiplyMatrices(e.world, this.locals[i]);
      s.pool.setMatrix(s.index, tmpMatrix);
    }
  }

  release(): void {
    resize(this.slots, 0);
  }
}

/** A triangle mesh (an area's fill) with a material of its own. */
/** A visual drawn as one mesh of its own, placed at its object (on its panel layer). */
abstract class OwnMeshVisual<M extends Material> {
  constructor(protected readonly parent: Object3D, readonly object: Mesh<BufferGeometry, M>, name: string) {
    object.matrixAutoUpdate = false;
    object.name = name;
    parent.add(object);
  }

  place(e: Entry): void {
    this.object.matrix.copy(e.world);
    if (e.layer >= 0) this.object.matrix.multiply(tmpMatrix.makeTranslation(0, 0, e.layerZ));
    this.object.matrixWorldNeedsUpdate = true;
  }

  dispose(): void {
    this.parent.remove(this.object);
    this.object.geometry.dispose();
    this.object.material.dispose();
  }
}

export class MeshVisual extends OwnMeshVisual<MeshBasicMaterial | MeshLambertMaterial> {
  private last: MeshDesc | null = null;

  constructor(parent: Object3D) {
    super(parent, new Mesh<BufferGeometry, MeshBasicMaterial | MeshLambertMaterial>(new BufferGeometry(), new MeshBasicMaterial()), 'mirror-mesh');
  }

  update(e: Entry, r: RendererDesc): void {
    const d = e.desc.mesh!;
    if (!sameMesh(this.last, d)) {
      const { positions, normals, indices } = meshToThree(d.vertices, d.triangles, d.normals);
      const g = new BufferGeometry();
      g.setAttribute('position', new BufferAttribute(positions, 3));
      if (normals) g.setAttribute('normal', new BufferAttribute(normals, 3));
      else g.computeVertexNormals();
      if (d.uv.length === d.vertices.length && d.uv.length > 0)
        g.setAttribute('uv', new BufferAttribute(Float32Array.from(d.uv.flat()), 2));
      g.setIndex(new BufferAttribute(indices, 1));
      g.computeBoundingSphere();
      this.object.geometry.dispose();
      this.object.geometry = g;
      this.last = d;
    }
    const alpha = alphaOf(r.color, e.desc.opacity);
    const panel = e.layer >= 0;
    // An area fill is a flat tint over the room, the same from every side; other meshes shade.
    const flat = panel || r.material === 'area';
    const want = flat ? MeshBasicMaterial : MeshLambertMaterial;
    if (!(this.object.material instanceof want)) {
      this.object.material.dispose();
      this.object.material = new want();
    }
    const m = this.object.material;
    setColor(r.color, m.color);
    m.opacity = alpha;
    m.transparent = alpha < OPAQUE_ALPHA;
    // A see-through fill hides nothing behind it, whichever draws first.
    m.depthWrite = !m.transparent;
    m.side = r.doubleSided ? DoubleSide : FrontSide;
    m.needsUpdate = true;
    this.object.renderOrder = panel ? UI_ORDER + e.layer * 2 : 0;
    this.object.visible = alpha > 0;
    this.place(e);
  }

}

function sameMesh(last: MeshDesc | null, d: MeshDesc): boolean {
  if (!last || last.vertices.length !== d.vertices.length || last.triangles.length !== d.triangles.length) return false;
  for (let i = 0; i < d.triangles.length; i++) if (last.triangles[i] !== d.triangles[i]) return false;
  for (let i = 0; i < d.vertices.length; i++) {
    const a = last.vertices[i], b = d.vertices[i];
    if (a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2]) return false;
  }
  return true;
}

/** A radially filled image: a disc sector, or for a colour picker's swatch its rectangle. */
export class ImageVisual extends OwnMeshVisual<MeshBasicMaterial> {
  private shapeKey = '';

  constructor(parent: Object3D) {
    super(parent, new Mesh(new BufferGeometry(), new MeshBasicMaterial({ side: DoubleSide })), 'mirror-image');
  }

  update(e: Entry, image: ImageDesc, swatch: boolean): void {
    const key = swatch
      ? `rect ${image.size[0]} ${image.size[1]}`
      : `sector ${image.fill} ${image.fillOrigin} ${image.fillClockwise} ${image.size[0]} ${image.size[1]}`;
    if (key !== this.shapeKey) {
      this.object.geometry.dispose();
      this.object.geometry = swatch
        ? rectGeometry(image.size[0], image.size[1])
        : sectorGeometry(image.fill, image.fillOrigin, image.fillClockwise, image.size[0], image.size[1]);
      this.shapeKey = key;
    }
    const alpha = alphaOf(image.color, e.desc.opacity);
    const m = this.object.material;
    setColor(image.color, m.color);
    m.opacity = alpha;
    const transparent = alpha < OPAQUE_ALPHA;
    if (m.transparent !== transparent) {
      m.transparent = transparent;
      m.needsUpdate = true;
    }
    this.object.renderOrder = e.layer >= 0 ? UI_ORDER + e.layer * 2 : 0;
    this.object.visible = alpha > 0 && this.object.geometry.getAttribute('position') !== undefined;
    this.place(e);
  }

}

/** A label: a text member of the world or the panel batch. */
export class LabelVisual {
  text: Text | null = null;
  batch: BatchedText | null = null;
  private readonly color = new Color();
  private readonly offset = new Matrix4();

  constructor(private readonly fontUrl: string) {}

  update(mirror: Mirror, e: Entry, label: LabelDesc, coverage: FontCoverage): void {
    let t = this.text;
    if (!t) {
      t = this.text = new Text();
      t.font = this.fontUrl;
      t.anchorY = 'middle';
      t.matrixAutoUpdate = false;
      t.color = this.color;
    }
    const align = alignmentOf(label.alignment);
    const before = `${t.text}\u0000${t.fontSize}\u0000${t.anchorX}\u0000${t.maxWidth}`;
    t.text = sanitizeText(label.text, coverage);
    t.fontSize = label.fontSize;
    t.anchorX = align;
    t.textAlign = align;
    t.maxWidth = e.panelWidth;
    setColor(label.color, this.color);
    t.fillOpacity = alphaOf(label.color, e.desc.opacity);
    if (before !== `${t.text}\u0000${t.fontSize}\u0000${t.anchorX}\u0000${t.maxWidth}`) mirror.textChanged(this);
    // On a panel, text stands half a layer in front of its own layer, over any background there.
    this.offset.makeTranslation(0, 0, e.layer >= 0 ? e.layerZ + LAYER_STEP / 2 : 0);
    this.place(e);
    mirror.showLabel(this, e.layer >= 0);
  }

  place(e: Entry): void {
    if (!this.text) return;
    this.text.matrix.multiplyMatrices(e.world, this.offset);
    this.text.matrixWorldNeedsUpdate = true;
  }
}

function alignmentOf(a: string): 'left' | 'right' | 'center' {
  const s = a.toLowerCase();
  return s.includes('left') ? 'left' : s.includes('right') ? 'right' : 'center';
}
