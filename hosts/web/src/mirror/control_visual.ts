// The marks a slider or a toggle draws to show its state (its description's `marks`: a fill and
// a handle, a knob), flat boxes just in front of the control's face.

import { Color } from 'three';
import type { Entry } from './entry.js';
import { alphaOf, LAYER_STEP, layerOrder, OPAQUE_ALPHA, setColor } from './look.js';
import { resizeSlots, Slot, takeSlot } from './pool.js';
import type { ControlMarkDesc } from './types.js';
import type { Visual } from './visual.js';

/** The marks' thickness, a fraction of a layer. */
const THICKNESS = LAYER_STEP / 8;

export class ControlVisual implements Visual {
  readonly slots: Slot[] = [];
  private marks: ControlMarkDesc[] = [];
  private z = 0;
  private readonly color = new Color();

  constructor(private readonly kind: 'slider' | 'toggle') {}

  update(e: Entry): void {
    const marks = e.shown ? (e.desc[this.kind]?.marks ?? []) : [];
    this.marks = marks;
    resizeSlots(this.slots, marks.length);
    // Between the control's face and any text of its layer (which stands half a step out).
    this.z = e.layerZ + LAYER_STEP / 4;
    for (let i = 0; i < marks.length; i++) {
      const alpha = alphaOf(marks[i].color, e.desc.opacity);
      const pool = e.space!.pools.get({
        shape: 'cube',
        doubleSided: false,
        lit: false,
        transparent: alpha < OPAQUE_ALPHA,
        renderOrder: layerOrder(Math.max(0, e.layer), true),
      });
      takeSlot(pool, this.slots[i], setColor(marks[i].color, this.color), alpha);
    }
    this.place(e);
  }

  place(e: Entry): void {
    for (let i = 0; i < this.slots.length; i++) {
      const s = this.slots[i], m = this.marks[i];
      s.pool?.setBox(s.index, e.matrix, m.size[0], m.size[1], THICKNESS, m.at[0], m.at[1], this.z);
    }
  }

  dispose(): void {
    resizeSlots(this.slots, 0);
  }
}
