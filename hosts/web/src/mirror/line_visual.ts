// A polyline as cylinders (one a segment) with spheres on the inner corners. Its points are in
// world space, so it is drawn in the world's pools wherever its object stands, and a move of its
// object leaves it.

import { Color, Matrix4, Quaternion, Vector3 } from 'three';
import type { Entry } from './entry.js';
import { positionToThree } from './frame.js';
import { alphaOf, OPAQUE_ALPHA, setColor } from './look.js';
import { resizeSlots, Slot, takeSlot, type InstancePool } from './pool.js';
import type { Visual, VisualContext } from './visual.js';

const UP = new Vector3(0, 1, 0);
const ZERO = new Matrix4().makeScale(0, 0, 0);
const tmpA = new Vector3(), tmpB = new Vector3(), tmpD = new Vector3();
const tmpQuat = new Quaternion();
const tmpMatrix = new Matrix4();

export class LineVisual implements Visual {
  private readonly segments: Slot[] = [];
  private readonly joints: Slot[] = [];
  private readonly color = new Color();

  constructor(private readonly ctx: VisualContext) {}

  update(e: Entry): void {
    const line = e.desc.line;
    const alpha = line ? alphaOf(line.color, e.desc.opacity) : 0;
    const pts = line?.points ?? [];
    if (!line || !e.shown || !(alpha > 0) || !(line.width > 0) || pts.length < 2) {
      this.dispose();
      return;
    }
    const transparent = alpha < OPAQUE_ALPHA;
    // A line is drawn in its own colour from every side, as a stroke rather than a solid.
    const base = { doubleSided: false, lit: false, transparent, renderOrder: 0 };
    const pools = this.ctx.world.pools;
    const segPool = pools.get({ ...base, shape: 'cylinder' });
    // Corner spheres would show as darker blots through a see-through line: opaque lines only.
    const jointPool = transparent ? null : pools.get({ ...base, shape: 'sphere' });
    setColor(line.color, this.color);
    const w = line.width;

    resizeSlots(this.segments, pts.length - 1);
    for (let i = 0; i < pts.length - 1; i++) {
      positionToThree(pts[i], tmpA);
      positionToThree(pts[i + 1], tmpB);
      const len = tmpD.subVectors(tmpB, tmpA).length();
      if (len > 1e-9) {
        tmpQuat.setFromUnitVectors(UP, tmpD.divideScalar(len));
        tmpMatrix.compose(tmpA.add(tmpB).multiplyScalar(0.5), tmpQuat, tmpB.set(w, len, w));
      } else {
        tmpMatrix.copy(ZERO);
      }
      put(segPool, this.segments[i], tmpMatrix, this.color, alpha);
    }

    resizeSlots(this.joints, jointPool ? pts.length - 2 : 0);
    for (let i = 0; i < this.joints.length; i++) {
      tmpMatrix.makeScale(w, w, w).setPosition(positionToThree(pts[i + 1], tmpA));
      put(jointPool!, this.joints[i], tmpMatrix, this.color, alpha);
    }
  }

  place(): void {}

  dispose(): void {
    resizeSlots(this.segments, 0);
    resizeSlots(this.joints, 0);
  }
}

function put(pool: InstancePool, slot: Slot, m: Matrix4, c: Color, alpha: number): void {
  takeSlot(pool, slot, c, alpha);
  pool.setMatrix(slot.index, m);
}
