// The mirror: keeps a three.js scene in step with the app's objects.
//
// Each object is an entry, kept flat by slot (a generation that does not match is a stale
// reference) and linked to its parent and children. Its pose arrives local to its parent (the
// pose block), so its matrix is its parent's times its own, and a move is carried down the
// subtree here, once. What an object shows is one visual per member of its description, made
// from the table in kinds.ts and drawn in the entry's space (spaces.ts): the world's, or the own
// space of a rigid ancestor (a tape's marks), whose group alone takes that ancestor's pose, so
// that moving it moves one matrix however many things hang below.

import { Group, Matrix4, type Object3D, type Vector3 } from 'three';
import { Entry } from './entry.js';
import { poseMatrixAt } from './frame.js';
import { KINDS, VISUALS } from './kinds.js';
import { LabelView } from './label_view.js';
import { Lettering } from './lettering.js';
import { FLAG_RIGID, POSE_FLAGS, POSE_GEN, POSE_POSITION, POSE_STRIDE, type PoseBlock } from './pose_block.js';
import { Space } from './space.js';
import { Spaces } from './spaces.js';
import type { ChangeSet, Description, ObjectId } from './types.js';
import type { Outlets, VisualContext } from './visual.js';

export interface MirrorOptions {
  /** The font the page serves (every label is set in it; nothing else is ever loaded). */
  fontUrl: string;
  /** The font file's bytes, when the caller has them already; otherwise fetched from fontUrl. */
  fontData?: ArrayBuffer;
  /** Where sound and the camera view's style go (the shell's). */
  outlets?: Outlets;
}

const IDENTITY = new Matrix4();

export class Mirror {
  private readonly content = new Group();
  private readonly entries = new Map<number, Entry>();
  private readonly ctx: VisualContext;
  private readonly spaces: Spaces;
  private epoch = 0;
  private disposed = false;

  constructor(readonly root: Object3D, options: MirrorOptions) {
    this.content.name = 'mirror';
    this.content.matrixAutoUpdate = false;
    root.add(this.content);
    const lettering = new Lettering(options.fontUrl, options.fontData);
    const world = new Space(this.content, lettering, 'mirror-world');
    this.spaces = new Spaces(world, lettering);
    this.ctx = { world, lettering, labels: new LabelView(world), outlets: options.outlets ?? {} };
  }

  apply(changes: ChangeSet): void {
    if (this.disposed) return;
    const epoch = ++this.epoch;
    for (const id of changes.destroyed) {
      const e = this.lookup(id);
      if (e) this.destroy(e);
    }
    // A change to an object not seen yet makes it known, as a creation would. These are drawn
    // anew below, once their matrices are known.
    const drawn = new Set([...changes.created, ...changes.changed].map((d) => this.describe(d)));
    for (const e of drawn) this.link(e);
    const posed = changes.poses ? this.pose(changes.poses, epoch) : [];
    for (const e of [...drawn]) if (this.spaces.settle(e)) this.follow(e, epoch, posed, drawn);
    for (const e of posed) this.resolve(e, epoch, drawn);
    for (const e of drawn) this.sync(e);
    // The room labels that moved, for the eye as last seen.
    this.ctx.labels.update();
    this.spaces.flush();
  }

  /** Forgets every object, as when the scene is built anew. */
  clear(): void {
    for (const e of this.entries.values()) if (!e.parent) this.destroy(e);
    this.entries.clear();
  }

  /** Places the room's labels for the eye at `eye` (three.js frame, the last one when not
   *  given) and starts laying out the text that changed. */
  update(eye?: Vector3): void {
    if (this.disposed) return;
    this.ctx.labels.update(eye);
    this.ctx.lettering.update();
  }

  lookup(id: ObjectId): Entry | undefined {
    const e = this.entries.get(id[0]);
    return e && e.gen === id[1] ? e : undefined;
  }

  objectCount(): number {
    return this.entries.size;
  }

  /** Whether text is still being set (font loading or glyph layout under way). */
  textPending(): boolean {
    return this.ctx.lettering.pending();
  }

  /** Instances per pool, by pool name, over all spaces. */
  poolCounts(): Map<string, number> {
    return this.spaces.poolCounts();
  }

  dispose(): void {
    if (this.disposed) return;
    this.clear();
    this.disposed = true;
    this.spaces.dispose();
    this.ctx.lettering.dispose();
    this.root.remove(this.content);
  }

  // --- the hierarchy ---

  private describe(d: Description): Entry {
    let e = this.entries.get(d.id[0]);
    // The slot holds a new object; the old one's destruction was not seen.
    if (e && e.gen !== d.id[1]) this.destroy(e);
    e = this.entries.get(d.id[0]);
    if (!e) this.entries.set(d.id[0], (e = new Entry(d.id[0], d.id[1], d)));
    e.desc = d;
    return e;
  }

  private link(e: Entry): void {
    const parent = (e.desc.parent && this.lookup(e.desc.parent)) || null;
    if (parent === e.parent) return;
    e.parent?.children.delete(e);
    e.parent = parent;
    parent?.children.add(e);
  }

  private destroy(e: Entry): void {
    for (const c of [...e.children]) this.destroy(c);
    for (const v of e.visuals.values()) v.dispose();
    e.visuals.clear();
    this.spaces.retire(e);
    e.parent?.children.delete(e);
    this.entries.delete(e.slot);
  }

  // --- poses ---

  /** Takes the block's local poses; returns the entries it posed. */
  private pose(block: PoseBlock, epoch: number): Entry[] {
    const { floats, ids } = block;
    const posed: Entry[] = [];
    for (let i = 0, at = 0; i < block.count; ++i, at += POSE_STRIDE) {
      const e = this.entries.get(ids[at]);
      if (!e || e.gen !== ids[at + POSE_GEN]) continue;
      poseMatrixAt(floats, at + POSE_POSITION, e.local);
      e.rigid = (ids[at + POSE_FLAGS] & FLAG_RIGID) !== 0;
      e.posedAt = epoch;
      posed.push(e);
    }
    return posed;
  }

  /** Carries a posed entry's matrix down, after its parent's when that was posed too. */
  private resolve(e: Entry, epoch: number, drawn: Set<Entry>): void {
    if (e.placedAt === epoch) return;
    if (e.parent && e.parent.posedAt === epoch && e.parent.placedAt !== epoch) {
      this.resolve(e.parent, epoch, drawn);
      if (e.placedAt === epoch) return;
    }
    this.carry(e, epoch, drawn);
  }

  private carry(e: Entry, epoch: number, drawn: Set<Entry>): void {
    e.placedAt = epoch;
    const outer = e.parent ? e.parent.matrix : IDENTITY;
    const own = this.spaces.ownOf(e);
    if (own) {
      // Its subtree stands in its own space: one matrix moves all of it.
      own.group.matrix.multiplyMatrices(outer, e.local);
      own.group.matrixWorldNeedsUpdate = true;
      this.ctx.labels.spaceMoved(own);
      return;
    }
    e.matrix.multiplyMatrices(outer, e.local);
    if (!drawn.has(e)) for (const v of e.visuals.values()) v.place(e);
    for (const c of e.children) if (c.placedAt !== epoch) this.carry(c, epoch, drawn);
  }

  // --- spaces and visuals ---

  /** The subtree of an entry that changed spaces follows it: placed and drawn anew. */
  private follow(e: Entry, epoch: number, posed: Entry[], drawn: Set<Entry>): void {
    for (const c of e.children) {
      this.spaces.settle(c);
      c.posedAt = epoch;
      posed.push(c);
      drawn.add(c);
      this.follow(c, epoch, posed, drawn);
    }
  }

  /** Brings everything an entry shows in line with its description. */
  private sync(e: Entry): void {
    this.layer(e);
    const d = e.desc;
    for (const kind of KINDS) {
      let v = e.visuals.get(kind);
      if (d[kind] === undefined) {
        if (v) {
          v.dispose();
          e.visuals.delete(kind);
        }
        continue;
      }
      if (!v) e.visuals.set(kind, (v = VISUALS[kind](this.ctx, e)));
      v.update(e);
    }
  }

  /** The entry's panel layer and text width, from the panels above it. */
  private layer(e: Entry): void {
    e.layer = -1;
    e.panelWidth = Infinity;
    let depth = 0;
    for (let p: Entry | null = e; p; p = p.parent, depth++) {
      const panel = p.desc.panel;
      if (!panel) continue;
      e.layer = depth;
      if (e.panelWidth === Infinity && panel.size[0] > 0) e.panelWidth = panel.size[0];
    }
  }
}
