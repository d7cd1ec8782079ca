// What an object shows, one visual to a member of its description (`renderer`, `label`, ...),
// and what visuals reach beyond their entry.

import type { Entry } from './entry.js';
import type { LabelView } from './label_view.js';
import type { Lettering } from './lettering.js';
import type { Space } from './space.js';
import type { Description, ObjectId } from './types.js';

/** The members of a description that something is made of (see kinds.ts). */
export type Kind = 'renderer' | 'mesh' | 'label' | 'image' | 'line' | 'slider' | 'toggle' | 'audio' | 'passthrough';

export interface Visual {
  /** Brings what it shows in line with the entry's description. */
  update(e: Entry): void;
  /** Carries a move of the entry (its matrix in its space changed). */
  place(e: Entry): void;
  /** Shows nothing any more. */
  dispose(): void;
}

/** Where the shell takes what the mirror does not draw: sound and the camera view's style. */
export interface Outlets {
  /** An audio player's new description, and its end. */
  audio?: { update(d: Description): void; remove(id: ObjectId): void };
  /** The passthrough layer's style, when it changed. */
  passthrough?: (style: unknown) => void;
}

/** What a visual may use besides its entry. */
export interface VisualContext {
  /** World space: where what is given in world coordinates is drawn (line points). */
  readonly world: Space;
  readonly lettering: Lettering;
  /** Where room labels are turned and sized for the eye. */
  readonly labels: LabelView;
  readonly outlets: Outlets;
}
