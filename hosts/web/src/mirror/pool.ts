// Many renderers of one kind drawn as one InstancedMesh: a per-instance matrix, colour and (in
// transparent pools) alpha. Instances are packed at the front; removing one moves the last into
// its place, so the draw covers exactly `count` instances. The capacity doubles when full (a new
// mesh takes over the old one's data). Only the range of instances written since the last flush
// is uploaded.

import {
  BufferGeometry,
  Color,
  DynamicDrawUsage,
  InstancedBufferAttribute,
  InstancedMesh,
  Material,
  Matrix4,
  Object3D,
} from 'three';

/** Where one instance lives; `index` follows it as others are removed. */
export class Slot {
  pool: InstancePool | null = null;
  index = -1;

  release(): void {
    this.pool?.remove(this);
  }
}

/** Grows or shrinks a list of slots to `n` (the dropped ones leave their pools). */
export function resizeSlots(slots: Slot[], n: number): void {
  while (slots.length > n) slots.pop()!.release();
  while (slots.length < n) slots.push(new Slot());
}

/** Puts a slot's instance into `pool` (moving it there from any other) with its colour and alpha;
 *  the caller writes its matrix. */
export function takeSlot(pool: InstancePool, slot: Slot, color: Color, alpha: number): void {
  if (slot.pool !== pool) pool.add(slot, null, color, alpha);
  else pool.setColor(slot.index, color, alpha);
}

export interface PoolSpec {
  geometry: BufferGeometry;
  material: Material;
  /** Carries a per-instance alpha (attribute `instanceAlpha`). */
  alpha: boolean;
  renderOrder: number;
  name: string;
}

const INITIAL_CAPACITY = 16;

export class InstancePool {
  mesh: InstancedMesh;
  private slots: Slot[] = [];
  private alphaAttr: InstancedBufferAttribute | null = null;
  private capacity: number;
  private dirtyLo = Infinity;
  private dirtyHi = -1;

  constructor(
    private readonly parent: Object3D,
    readonly spec: PoolSpec,
    capacity = INITIAL_CAPACITY,
  ) {
    this.capacity = capacity;
    this.mesh = this.makeMesh(capacity);
    parent.add(this.mesh);
  }

  get count(): number {
    return this.slots.length;
  }

  /** Adds an instance; with no matrix, the caller writes it next. */
  add(slot: Slot, matrix: Matrix4 | null, color: Color, alpha: number): void {
    if (slot.pool) slot.pool.remove(slot);
    if (this.slots.length === this.capacity) this.grow();
    const i = this.slots.length;
    this.slots.push(slot);
    slot.pool = this;
    slot.index = i;
    this.mesh.count = this.slots.length;
    this.mesh.visible = true;
    if (matrix) this.setMatrix(i, matrix);
    this.setColor(i, color, alpha);
  }

  remove(slot: Slot): void {
    if (slot.pool !== this) return;
    const i = slot.index;
    const last = this.slots.length - 1;
    if (i !== last) {
      const moved = this.slots[last];
      this.slots[i] = moved;
      moved.index = i;
      const m = this.mesh.instanceMatrix.array as Float32Array;
      m.copyWithin(i * 16, last * 16, last * 16 + 16);
      const c = this.mesh.instanceColor!.array as Float32Array;
      c.copyWithin(i * 3, last * 3, last * 3 + 3);
      if (this.alphaAttr) {
        const a = this.alphaAttr.array as Float32Array;
        a[i] = a[last];
      }
      this.markDirty(i);
    }
    this.slots.pop();
    slot.pool = null;
    slot.index = -1;
    this.mesh.count = this.slots.length;
    // An empty pool issues no draw call at all.
    this.mesh.visible = this.slots.length > 0;
  }

  setMatrix(i: number, matrix: Matrix4): void {
    (this.mesh.instanceMatrix.array as Float32Array).set(matrix.elements, i * 16);
    this.markDirty(i);
  }

  /** Writes `m` times a box of size (sx, sy, sz) at (tx, ty, tz) as instance i's matrix, with no
   *  matrix product of its own. */
  setBox(i: number, m: Matrix4, sx: number, sy: number, sz: number, tx = 0, ty = 0, tz = 0): void {
    const a = this.mesh.instanceMatrix.array as Float32Array, e = m.elements, at = i * 16;
    for (let r = 0; r < 3; r++) {
      a[at + r] = e[r] * sx;
      a[at + 4 + r] = e[4 + r] * sy;
      a[at + 8 + r] = e[8 + r] * sz;
      a[at + 12 + r] = e[12 + r] + e[r] * tx + e[4 + r] * ty + e[8 + r] * tz;
    }
    a[at + 3] = 0;
    a[at + 7] = 0;
    a[at + 11] = 0;
    a[at + 15] = 1;
    this.markDirty(i);
  }

  setColor(i: number, color: Color, alpha: number): void {
    const c = this.mesh.instanceColor!.array as Float32Array;
    c[i * 3] = color.r;
    c[i * 3 + 1] = color.g;
    c[i * 3 + 2] = color.b;
    if (this.alphaAttr) (this.alphaAttr.array as Float32Array)[i] = alpha;
    this.markDirty(i);
  }

  /** The slot at an index (for checks). */
  slotAt(i: number): Slot | undefined {
    return this.slots[i];
  }

  /** Hands the written range to three.js for upload. */
  flush(): void {
    if (this.dirtyHi < 0) return;
    const lo = this.dirtyLo, n = this.dirtyHi - this.dirtyLo + 1;
    const m = this.mesh.instanceMatrix;
    m.clearUpdateRanges();
    m.addUpdateRange(lo * 16, n * 16);
    m.needsUpdate = true;
    const c = this.mesh.instanceColor!;
    c.clearUpdateRanges();
    c.addUpdateRange(lo * 3, n * 3);
    c.needsUpdate = true;
    if (this.alphaAttr) {
      this.alphaAttr.clearUpdateRanges();
      this.alphaAttr.addUpdateRange(lo, n);
      this.alphaAttr.needsUpdate = true;
    }
    this.dirtyLo = Infinity;
    this.dirtyHi = -1;
  }

  dispose(): void {
    this.parent.remove(this.mesh);
    this.mesh.geometry.dispose();
    this.mesh.dispose();
    for (const s of this.slots) {
      s.pool = null;
      s.index = -1;
    }
    this.slots = [];
  }

  private markDirty(i: number): void {
    if (i < this.dirtyLo) this.dirtyLo = i;
    if (i > this.dirtyHi) this.dirtyHi = i;
  }

  private makeMesh(capacity: number): InstancedMesh {
    // Each mesh has a copy of the shape of its own (a few hundred vertices at most): its
    // per-instance alpha lives on it, and disposing it on growth frees no buffer another pool
    // still draws from.
    const geometry = this.spec.geometry.clone();
    const mesh = new InstancedMesh(geometry, this.spec.material, capacity);
    mesh.instanceMatrix.setUsage(DynamicDrawUsage);
    mesh.instanceColor = new InstancedBufferAttribute(new Float32Array(capacity * 3), 3);
    mesh.instanceColor.setUsage(DynamicDrawUsage);
    if (this.spec.alpha) {
      this.alphaAttr = new InstancedBufferAttribute(new Float32Array(capacity), 1);
      this.alphaAttr.setUsage(DynamicDrawUsage);
      geometry.setAttribute('instanceAlpha', this.alphaAttr);
    }
    mesh.count = 0;
    mesh.visible = false;
    // The instances span the whole room; the bounds of one shape say nothing about them.
    mesh.frustumCulled = false;
    mesh.renderOrder = this.spec.renderOrder;
    mesh.name = this.spec.name;
    mesh.matrixAutoUpdate = false;
    return mesh;
  }

  private grow(): void {
    const old = this.mesh;
    const oldAlpha = this.alphaAttr;
    const n = this.slots.length;
    this.capacity *= 2;
    this.mesh = this.makeMesh(this.capacity);
    (this.mesh.instanceMatrix.array as Float32Array).set(
      (old.instanceMatrix.array as Float32Array).subarray(0, n * 16),
    );
    (this.mesh.instanceColor!.array as Float32Array).set(
      (old.instanceColor!.array as Float32Array).subarray(0, n * 3),
    );
    if (oldAlpha && this.alphaAttr)
      (this.alphaAttr.array as Float32Array).set((oldAlpha.array as Float32Array).subarray(0, n));
    this.mesh.count = n;
    this.mesh.visible = n > 0;
    this.parent.remove(old);
    this.parent.add(this.mesh);
    old.geometry.dispose();
    old.dispose();
    this.dirtyLo = 0;
    this.dirtyHi = Math.max(this.dirtyHi, n - 1);
  }
}
