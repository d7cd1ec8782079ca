// The spaces the mirror draws in: the world's, and one of its own for each rigid entry (a tape's
// marks' line), whose group takes that entry's pose so that its whole subtree moves with one
// matrix. An entry draws in its own space when rigid, else in its parent's.

import type { Entry } from './entry.js';
import type { Lettering } from './lettering.js';
import { Space } from './space.js';

export class Spaces {
  /** Every space, the world's first. */
  private readonly all = new Set<Space>();
  private readonly owned = new Map<Entry, Space>();

  constructor(readonly world: Space, private readonly lettering: Lettering) {
    this.all.add(world);
  }

  /** The entry's own space, when it is rigid. */
  ownOf(e: Entry): Space | undefined {
    return this.owned.get(e);
  }

  /** Gives the entry the space it draws in; whether that is another one than before. */
  settle(e: Entry): boolean {
    const outer = e.parent?.space ?? this.world;
    let own = this.owned.get(e);
    if (own && (!e.rigid || own.group.parent !== outer.group)) {
      this.retire(e);
      own = undefined;
    }
    if (e.rigid && !own) {
      own = new Space(outer.group, this.lettering, `mirror-rigid-${e.slot}`, outer);
      this.owned.set(e, own);
      this.all.add(own);
      e.matrix.identity();
    }
    const space = own ?? outer;
    if (space === e.space) return false;
    e.space = space;
    return true;
  }

  /** Gives up the entry's own space (what stood in it has left or goes now). */
  retire(e: Entry): void {
    const own = this.owned.get(e);
    if (!own) return;
    this.owned.delete(e);
    this.all.delete(own);
    own.dispose();
  }

  /** Hands what was written in every space to three.js for upload. */
  flush(): void {
    for (const space of this.all) space.flush();
  }

  /** Instances per pool, by pool name, over all spaces. */
  poolCounts(): Map<string, number> {
    const out = new Map<string, number>();
    for (const space of this.all)
      for (const [name, n] of space.pools.counts()) out.set(name, (out.get(name) ?? 0) + n);
    return out;
  }

  dispose(): void {
    for (const space of this.all) space.dispose();
    this.all.clear();
    this.owned.clear();
  }
}
