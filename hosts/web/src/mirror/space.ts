// A space things are drawn in: a group with its own instance pools and text batches. The mirror
// draws the world in one; a rigid object's subtree (a tape's ruler marks) gets one of its own,
// whose group takes the object's pose, so that moving the object moves one matrix.

import { Group, type Object3D } from 'three';
import type { Lettering } from './lettering.js';
import { UI_TEXT_ORDER, WORLD_TEXT_ORDER } from './look.js';
import type { PackedText } from './packed_text.js';
import { Pools } from './pools.js';

export class Space {
  readonly group = new Group();
  readonly pools: Pools;
  private readonly text: { world: PackedText | null; panel: PackedText | null } = { world: null, panel: null };

  /** @param outer the space this one stands in (none for the world's). */
  constructor(
    private readonly parent: Object3D,
    private readonly lettering: Lettering,
    name: string,
    readonly outer: Space | null = null,
  ) {
    this.group.name = name;
    this.group.matrixAutoUpdate = false;
    parent.add(this.group);
    this.pools = new Pools(this.group);
  }

  /** The batch of the space's world text or of its panel text. */
  batch(panel: boolean): PackedText {
    const which = panel ? 'panel' : 'world';
    let b = this.text[which];
    if (!b) {
      b = this.text[which] = panel
        ? this.lettering.makeBatch(`${this.group.name}-text-panels`, UI_TEXT_ORDER, false)
        : this.lettering.makeBatch(`${this.group.name}-text-world`, WORLD_TEXT_ORDER, true);
      this.group.add(b);
    }
    return b;
  }

  /** Hands what was written to three.js for upload. */
  flush(): void {
    this.pools.flush();
  }

  dispose(): void {
    this.pools.dispose();
    for (const b of [this.text.world, this.text.panel]) if (b) this.lettering.disposeBatch(b);
    this.parent.remove(this.group);
  }
}
