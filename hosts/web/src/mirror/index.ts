// The mirror: the app's objects drawn as a three.js scene.
export { Mirror } from './mirror.js';
export type { MirrorOptions } from './mirror.js';
export { LAYER_STEP, UI_ORDER, UI_TEXT_ORDER } from './look.js';
export type { Outlets } from './visual.js';
export { parseFontCoverage, sanitizeText } from './font_coverage.js';
export type { FontCoverage } from './font_coverage.js';
export { poseBlock, readPoseBlock, type PoseBlock, type PoseEntry } from './pose_block.js';
export type * from './types.js';
