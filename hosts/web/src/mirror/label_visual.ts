// A label: a text member of its space's world or panel batch.
//
// Text reads from the object's -z side in the app (looking along +z), which the z mirror makes
// the text's +z side in three.js, its front; text is single-sided, so of a front/back label pair
// exactly one reads from either side and the other is not seen at all.

import { Color } from 'three';
import { Text } from 'troika-three-text';
import type { Entry } from './entry.js';
import { sanitizeText } from './font_coverage.js';
import type { WaitingLabel } from './lettering.js';
import { alphaOf, LAYER_STEP, setColor } from './look.js';
import type { PackedText } from './packed_text.js';
import type { TextAlignment } from './types.js';
import type { Visual, VisualContext } from './visual.js';

const ALIGNMENTS: Record<TextAlignment, 'left' | 'right' | 'center'> = { left: 'left', right: 'right', center: 'center' };

export class LabelVisual implements Visual, WaitingLabel {
  text: Text | null = null;
  batch: PackedText | null = null;
  private readonly color = new Color();
  /** The offset toward the reader: on a panel, half a layer in front of its own layer. */
  private z = 0;
  private disposed = false;

  constructor(private readonly ctx: VisualContext, private readonly entry: Entry) {}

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
    this.place(e);
  }

  fontArrived(): void {
    if (!this.disposed) this.update(this.entry);
  }

  place(e: Entry): void {
    if (!this.text || !this.batch) return;
    const m = this.text.matrix.copy(e.matrix), el = m.elements, z = this.z;
    el[12] += el[8] * z;
    el[13] += el[9] * z;
    el[14] += el[10] * z;
    this.batch.memberChanged(this.text);
  }

  dispose(): void {
    this.disposed = true;
    this.hide();
    this.ctx.lettering.unwait(this);
    this.text?.dispose();
    this.text = null;
  }

  private hide(): void {
    if (!this.batch || !this.text) return;
    this.batch.removeText(this.text);
    this.ctx.lettering.changed(this.batch);
    this.batch = null;
  }
}
