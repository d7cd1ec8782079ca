// The passthrough layer's style, handed to the camera view (an outlet of the shell) when it
// changed. It follows the description whether its object is shown or not, and never moves.

import type { Entry } from './entry.js';
import type { Visual, VisualContext } from './visual.js';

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
