// What every visual shares: how panels are layered, when a thing is drawn see-through, colours.
//
// Panels. Everything under an object with a panel is drawn flat and in layers: a background slab
// lies just behind its object's plane, and each level down the hierarchy stands LAYER_STEP
// nearer the reader, so a caption is in front of its button and the button in front of the
// panel, by depth and not by luck. Panel contents draw after the other see-through things, layer
// by layer, and their text last.
//
// World shapes are shaded by the scene's lights (the shell's); panels, lines, images and text
// are drawn in their own colours.

import { Color, SRGBColorSpace } from 'three';
import type { Rgba } from './types.js';

/** Metres between nested panel layers, toward the reader. */
export const LAYER_STEP = 0.0004;
/** Draw order of panel layer 0; layer n draws at UI_ORDER + 2n (+1 for control marks). */
export const UI_ORDER = 1000;
/** Panel text draws after every panel layer. */
export const UI_TEXT_ORDER = 1900;
/** World text draws after the world's other see-through things. */
export const WORLD_TEXT_ORDER = 1;
/** Alpha at or above which a thing is drawn opaque. */
export const OPAQUE_ALPHA = 0.999;

/** The draw order of what an object at panel layer `layer` shows (-1: not on a panel). */
export function layerOrder(layer: number, mark = false): number {
  return layer >= 0 ? UI_ORDER + layer * 2 + (mark ? 1 : 0) : 0;
}

export function clamp01(x: number): number {
  return x > 0 ? (x < 1 ? x : 1) : 0;
}

export function setColor(rgba: Rgba, out: Color): Color {
  return out.setRGB(rgba[0], rgba[1], rgba[2], SRGBColorSpace);
}

/** A thing's alpha: its colour's times the enclosing groups' opacity. */
export function alphaOf(rgba: Rgba, opacity: number): number {
  return clamp01(rgba[3]) * clamp01(opacity);
}
