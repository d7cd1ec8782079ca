// One object of the app as the mirror keeps it: its description, its place in the hierarchy,
// its local pose and where it stands in the space it is drawn in, and what it shows.

import { Matrix4 } from 'three';
import { LAYER_STEP } from './look.js';
import type { Space } from './space.js';
import type { Description } from './types.js';
import type { Kind, Visual } from './visual.js';

export class Entry {
  desc: Description;
  parent: Entry | null = null;
  readonly children = new Set<Entry>();
  /** The pose under the parent (three.js frame). */
  readonly local = new Matrix4();
  /** Where it stands in `space`: the parent's matrix times the local one, or for a rigid entry
   *  the identity (its own space takes its pose). */
  readonly matrix = new Matrix4();
  /** Its subtree moves as one with it: drawn in a space of its own. */
  rigid = false;
  /** The space its visuals draw in (its own when rigid, else its parent's). */
  space: Space | null = null;
  /** What it shows, by the kind of the description's member. */
  readonly visuals = new Map<Kind, Visual>();
  /** Depth below the nearest panel object's outermost panel ancestor (0: that panel); -1 off
   *  panels. */
  layer = -1;
  /** The width of the nearest panel (text on it wraps there); Infinity off panels. */
  panelWidth = Infinity;
  /** The last change set that set its pose, and that carried its matrix. */
  posedAt = -1;
  placedAt = -1;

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

  visual<V extends Visual>(kind: Kind): V | undefined {
    return this.visuals.get(kind) as V | undefined;
  }
}
