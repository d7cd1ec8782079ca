// The text side of the mirror: the served font (its character map, so that no label asks for a
// character it lacks), the text batches of every space, and the labels waiting for the font.

import { FrontSide, MeshBasicMaterial } from 'three';
import { configureTextBuilder } from 'troika-three-text';
import { parseFontCoverage, type FontCoverage } from './font_coverage.js';
import { PackedText } from './packed_text.js';

/** The glyph field resolution: sharp at arm's length for the smallest menu captions, and the
 *  field's edges stay crisp when a 5 cm label is held up close. */
const SDF_GLYPH_SIZE = 64;

let textBuilderConfigured = false;

/** A label that waits for the font's character map before it hands its text over. */
export interface WaitingLabel {
  fontArrived(): void;
}

export class Lettering {
  /** The font's characters, once read; labels wait until then. */
  coverage: FontCoverage | null = null;
  private failed = false;
  private syncsInFlight = 0;
  private readonly dirty = new Set<PackedText>();
  private readonly waiting = new Set<WaitingLabel>();
  private readonly materials = new Map<PackedText, MeshBasicMaterial>();
  private disposed = false;

  constructor(readonly fontUrl: string, fontData?: ArrayBuffer) {
    if (!textBuilderConfigured) {
      // The default font is the served one as well, so that no text ever asks for another.
      configureTextBuilder({ defaultFontURL: fontUrl, sdfGlyphSize: SDF_GLYPH_SIZE });
      textBuilderConfigured = true;
    }
    if (fontData) this.fontLoaded(fontData);
    else if (typeof fetch === 'function') {
      fetch(fontUrl)
        .then((r) => {
          if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
          return r.arrayBuffer();
        })
        .then((data) => this.fontLoaded(data))
        .catch((err: unknown) => this.fontFailure(err));
    }
  }

  /** A batch of labels drawn in one call: world text writes depth, panel text draws over it. */
  makeBatch(name: string, renderOrder: number, depthWrite: boolean): PackedText {
    const batch = new PackedText();
    batch.name = name;
    const material = new MeshBasicMaterial({ side: FrontSide, transparent: true, depthWrite });
    this.materials.set(batch, material);
    batch.material = material;
    batch.renderOrder = renderOrder;
    batch.frustumCulled = false;
    batch.visible = false;
    batch.matrixAutoUpdate = false;
    batch.addEventListener('syncstart', () => this.syncsInFlight++);
    batch.addEventListener('synccomplete', () => {
      this.syncsInFlight = Math.max(0, this.syncsInFlight - 1);
    });
    return batch;
  }

  disposeBatch(batch: PackedText): void {
    batch.dispose();
    // The text renderer's own materials are derived from this one and go with it.
    this.materials.get(batch)?.dispose();
    this.materials.delete(batch);
    this.dirty.delete(batch);
  }

  /** The batch's members or their texts changed: it lays them out again at the next update. */
  changed(batch: PackedText): void {
    // (A batch of a space that was given up has nothing left to lay out.)
    if (!this.materials.has(batch)) return;
    // An empty batch is not drawn at all (no call for zero glyphs).
    batch.visible = batch.size > 0;
    this.dirty.add(batch);
  }

  wait(label: WaitingLabel): void {
    if (!this.failed) this.waiting.add(label);
  }

  unwait(label: WaitingLabel): void {
    this.waiting.delete(label);
  }

  /** Starts laying out what changed (a visible batch would start it itself when drawn; starting
   *  it here lays the text out a frame sooner and does not wait for the batch to be in view). */
  update(): void {
    for (const batch of this.dirty) batch.sync();
    this.dirty.clear();
  }

  /** Whether text is still being set (font loading or glyph layout under way). */
  pending(): boolean {
    if (this.failed) return false;
    return this.syncsInFlight > 0 || this.dirty.size > 0 || (this.coverage === null && this.waiting.size > 0);
  }

  dispose(): void {
    this.disposed = true;
    this.waiting.clear();
    for (const batch of [...this.materials.keys()]) this.disposeBatch(batch);
  }

  private fontLoaded(data: ArrayBuffer): void {
    try {
      this.coverage = parseFontCoverage(data);
    } catch (err) {
      this.fontFailure(err);
      return;
    }
    if (this.disposed) return;
    const waiting = [...this.waiting];
    this.waiting.clear();
    for (const label of waiting) label.fontArrived();
  }

  private fontFailure(err: unknown): void {
    // Without the font no label is drawn: asking the text renderer anyway would send it to its
    // network fallback.
    this.failed = true;
    this.waiting.clear();
    console.warn(`mirror: cannot load the font ${this.fontUrl}; labels stay hidden.`, err);
  }
}
