// What an object carries for the shell rather than for the scene: an audio player's state (the
// page's sound) and the passthrough layer's style (the camera view). They follow the description
// whether the object is shown or not, and never move.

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

export class PassthroughVisual implements Visual {
  private last = '';

  constructor(private readonly ctx: VisualContext) {}

  update(e: Entry): void {
    const text = JSON.stringify(e.desc.passthrough);
    if (text === this.last) return;
    this.last = text;
    this.ctx.outlets.passthrough?.(e.desc.passthrough);
  }

  place(): void {}

  dispose(): void {}
}
