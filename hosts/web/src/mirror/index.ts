// The mirror: the app's object descriptions drawn as a three.js scene.
export { Mirror, LAYER_STEP, UI_ORDER, UI_TEXT_ORDER } from './mirror.js';
export type { MirrorOptions } from './mirror.js';
export { parseFontCoverage, sanitizeText } from './font_coverage.js';
export type { FontCoverage } from './font_coverage.js';
export type * from './types.js';
