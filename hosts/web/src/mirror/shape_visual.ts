// A renderer's unit shape (cube, sphere, cylinder) as one instance of a pool of its space.
//
// A ruler mark (a cube whose material says so) is drawn as a tick instead: one dark bar across the
// tape, flat-coloured so that it stays crisp, thick enough along and across the tape to show as a
// line from its sides and as a block from its ends; a whole-metre mark among finer marks is
// longer.

import { Color } from 'three';
import type { Entry } from './entry.js';
import { alphaOf, layerOrder, OPAQUE_ALPHA, setColor } from './look.js';
import { CYLINDER_LENGTH, type UnitShape } from './materials.js';
import { Slot, takeSlot } from './pool.js';
import type { Visual } from './visual.js';

/** The material names of ruler marks, and their ticks' length (metres). */
const TICK_LENGTH: Record<string, number> = { rulerMark: 0.05, rulerMetreMark: 0.09 };
/** A tick bar's thickness across and along the tape (metres), and its colour. */
const TICK_WIDTH = 0.006;
const TICK_DEPTH = 0.004;
const TICK_COLOR = new Color(0.03, 0.03, 0.04);

export class ShapeVisual implements Visual {
  readonly slot = new Slot();
  /** The box the unit shape fills in its object's frame: its size and its offset along z. */
  private sx = 1;
  private sy = 1;
  private sz = 1;
  private tz = 0;
  private readonly color = new Color();

  update(e: Entry): void {
    const r = e.desc.renderer;
    const alpha = r ? alphaOf(r.color, e.desc.opacity) : 0;
    if (!r || !e.shown || !r.visible || r.shape === 'mesh' || !(alpha > 0)) {
      this.dispose();
      return;
    }
    const panel = e.layer >= 0;
    const tick = !panel && r.shape === 'cube' ? TICK_LENGTH[r.material] : undefined;
    if (tick !== undefined) {
      const pool = e.space!.pools.get({ shape: 'cube', doubleSided: false, lit: false, transparent: alpha < OPAQUE_ALPHA, renderOrder: 0 });
      this.sx = TICK_WIDTH;
      this.sy = tick;
      this.sz = TICK_DEPTH;
      this.tz = 0;
      takeSlot(pool, this.slot, TICK_COLOR, alpha);
      this.place(e);
      return;
    }
    const pool = e.space!.pools.get({
      shape: r.shape as UnitShape,
      doubleSided: r.doubleSided,
      lit: !panel,
      transparent: alpha < OPAQUE_ALPHA,
      renderOrder: layerOrder(e.layer),
    });
    this.sx = r.size[0];
    this.sy = r.size[1] * (r.shape === 'cylinder' ? CYLINDER_LENGTH : 1);
    this.sz = r.size[2];
    // A panel background is a slab just behind its object's plane (three.js local -z is the far
    // side from the reader), its face at the object's layer.
    this.tz = panel ? e.layerZ - this.sz / 2 : 0;
    takeSlot(pool, this.slot, setColor(r.color, this.color), alpha);
    this.place(e);
  }

  place(e: Entry): void {
    this.slot.pool?.setBox(this.slot.index, e.matrix, this.sx, this.sy, this.sz, 0, 0, this.tz);
  }

  dispose(): void {
    this.slot.release();
  }
}
