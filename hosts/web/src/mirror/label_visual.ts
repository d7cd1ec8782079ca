// A label: a text member of its space's world or panel batch.
//
// Text reads from the object's -z side in the app (looking along +z), which the z mirror makes
// the text's +z side in three.js, its front; text is single-sided, so of a front/back label pair
// exactly one reads from either side and the other is not seen at all.
//
// A room label (not on a panel) is placed for the eye by the label view (label_view.ts), from the
// matrix its pose gives it here, and has a thin dark outline that keeps it legible on a light
// camera view as on a dark one.

import { Color, Matrix4 } from 'three';
import { Text } from 'troika-three-text';
import type { Entry } from './entry.js';
import { sanitizeText } from './font_coverage.js';
import { ROOM_TEXT, type ViewedLabel } from './label_view.js';
import type { WaitingLabel } from './lettering.js';
import { alphaOf, LAYER_STEP, setColor } from './look.js';
import type { PackedText } from './packed_text.js';
import type { Space } from './space.js';
import type { TextAlignment } from './types.js';
import type { Visual, VisualContext } from './visual.js';

const ALIGNMENTS: Record<TextAlignment, 'left' | 'right' | 'center'> = { left: 'left', right: 'right', center: 'center' };

/** A room label's outline: its width and blur (shares of the font size) and its opacity (of the
 *  text's). */
const OUTLINE_WIDTH = '9%';
const OUTLINE_BLUR = '5%';
const OUTLINE_OPACITY = 0.85;

export class LabelVisual implements Visual, WaitingLabel, ViewedLabel {
  text: Text | null = null;
  batch: PackedText | null = null;
  readonly base = new Matrix4();
  lift = 0;
  facing = true;
  private readonly color = new Color();
  /** The offset toward the reader: on a panel, half a layer in front of its own layer. */
  private z = 0;
  /** The space the label view knows it in (null: not a room label, or not drawn). */
  private viewedIn: Space | null = null;
  private disposed = false;
  private readonly onSynced = () => {
    if (this.viewedIn) this.ctx.labels.placed(this);
  };

  constructor(private readonly ctx: VisualContext, private readonly entry: Entry) {}

  get drawn(): Matrix4 {
    return this.text!.matrix;
  }

  get space(): Space {
    return this.viewedIn!;
  }

  get fontSize(): number {
    return this.text?.fontSize ?? 0;
  }

  bounds(): readonly number[] | null {
    const info = this.text?.textRenderInfo;
    return info ? info.visibleBounds ?? info.blockBounds : null;
  }

  redrawn(): void {
    if (this.text && this.batch) this.batch.memberMoved(this.text);
  }

  update(e: Entry): void {
    const label = e.desc.label;
    if (!label || !e.shown || label.text === '') {
      this.hide();
      this.ctx.lettering.unwait(this);
      return;
    }
    const coverage = this.ctx.lettering.coverage;
    if (!coverage) {
      // Text waits for the font's character map; it is never handed over unchecked.
      this.hide();
      this.ctx.lettering.wait(this);
      return;
    }
    let t = this.text;
    if (!t) {
      t = this.text = new Text();
      t.font = this.ctx.lettering.fontUrl;
      t.anchorY = 'middle';
      t.matrixAutoUpdate = false;
      t.color = this.color;
      t.addEventListener('synccomplete', this.onSynced);
    }
    const align = ALIGNMENTS[label.alignment] ?? 'center';
    const text = sanitizeText(label.text, coverage);
    const laidOut = t.text !== text || t.fontSize !== label.fontSize || t.anchorX !== align || t.maxWidth !== e.panelWidth;
    t.text = text;
    t.fontSize = label.fontSize;
    t.anchorX = align;
    t.textAlign = align;
    t.maxWidth = e.panelWidth;
    setColor(label.color, this.color);
    t.fillOpacity = alphaOf(label.color, e.desc.opacity);
    const room = e.layer < 0 && label.fontSize >= ROOM_TEXT;
    t.outlineWidth = room ? OUTLINE_WIDTH : 0;
    t.outlineBlur = room ? OUTLINE_BLUR : 0;
    t.outlineOpacity = OUTLINE_OPACITY * t.fillOpacity;
    this.z = e.layer >= 0 ? e.layerZ + LAYER_STEP / 2 : 0;
    const batch = e.space!.batch(e.layer >= 0);
    if (batch !== this.batch) {
      this.hide();
      batch.addText(t);
      this.batch = batch;
      this.ctx.lettering.changed(batch);
    } else if (laidOut) {
      this.ctx.lettering.changed(batch);
    }
    this.view(room ? e.space! : null);
    // Its colour, opacity and outline as set above (a room label's matrix is written apart).
    if (this.viewedIn) this.batch.memberChanged(t);
    this.place(e);
  }

  fontArrived(): void {
    if (!this.disposed) this.update(this.entry);
  }

  place(e: Entry): void {
    if (!this.text || !this.batch) return;
    const m = (this.viewedIn ? this.base : this.text.matrix).copy(e.matrix), el = m.elements, z = this.z;
    el[12] += el[8] * z;
    el[13] += el[9] * z;
    el[14] += el[10] * z;
    // A room label is drawn where the label view puts it, at its next update.
    if (this.viewedIn) this.ctx.labels.placed(this);
    else this.batch.memberChanged(this.text);
  }

  /** Hands the label to the label view in `space`, or takes it back (null). */
  private view(space: Space | null): void {
    if (space === this.viewedIn) return;
    if (this.viewedIn) this.ctx.labels.forget(this, this.viewedIn);
    this.viewedIn = space;
    this.lift = 0;
    this.facing = true;
  }

  dispose(): void {
    this.disposed = true;
    this.hide();
    this.ctx.lettering.unwait(this);
    this.text?.dispose();
    this.text = null;
  }

  private hide(): void {
    this.view(null);
    if (!this.batch || !this.text) return;
    this.batch.removeText(this.text);
    this.ctx.lettering.changed(this.batch);
    this.batch = null;
  }
}
