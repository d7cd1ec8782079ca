// An audio player's state, handed to the page's sound (an outlet of the shell). It follows the
// description whether its object is shown or not, and never moves.

import type { Entry } from './entry.js';
import type { ObjectId } from './types.js';
import type { Visual, VisualContext } from './visual.js';

export class SoundVisual implements Visual {
  private readonly id: ObjectId;

  constructor(private readonly ctx: VisualContext, e: Entry) {
    this.id = [e.slot, e.gen];
  }

  update(e: Entry): void {
    this.ctx.outlets.audio?.update(e.desc);
  }

  place(): void {}

  dispose(): void {
    this.ctx.outlets.audio?.remove(this.id);
  }
}
