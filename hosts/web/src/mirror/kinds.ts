// The one table from a member of a description to what shows it.

import { ControlVisual } from './control_visual.js';
import type { Entry } from './entry.js';
import { ImageVisual } from './image_visual.js';
import { LabelVisual } from './label_visual.js';
import { LineVisual } from './line_visual.js';
import { MeshVisual } from './mesh_visual.js';
import { PassthroughVisual } from './passthrough_visual.js';
import { ShapeVisual } from './shape_visual.js';
import { SoundVisual } from './sound_visual.js';
import type { Kind, Visual, VisualContext } from './visual.js';

export const VISUALS: Record<Kind, (ctx: VisualContext, e: Entry) => Visual> = {
  renderer: () => new ShapeVisual(),
  mesh: () => new MeshVisual(),
  label: (ctx, e) => new LabelVisual(ctx, e),
  image: () => new ImageVisual(),
  line: (ctx) => new LineVisual(ctx),
  slider: () => new ControlVisual('slider'),
  toggle: () => new ControlVisual('toggle'),
  audio: (ctx, e) => new SoundVisual(ctx, e),
  passthrough: (ctx) => new PassthroughVisual(ctx),
};

export const KINDS = Object.keys(VISUALS) as Kind[];
