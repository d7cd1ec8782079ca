// The part of troika-three-text the mirror uses. The package ships no declarations its
// package.json points to, so they are stated here.
declare module 'troika-three-text' {
  import type { BufferGeometry, Color, Material, Mesh } from 'three';

  export class Text extends Mesh<BufferGeometry, Material> {
    text: string;
    font: string | null;
    fontSize: number;
    anchorX: number | string;
    anchorY: number | string;
    textAlign: 'left' | 'right' | 'center' | 'justify';
    maxWidth: number;
    whiteSpace: 'normal' | 'nowrap';
    overflowWrap: 'normal' | 'break-word';
    color: Color | number | string | null;
    fillOpacity: number;
    sdfGlyphSize: number | null;
    gpuAccelerateSDF: boolean;
    unicodeFontsURL: string | null;
    depthOffset: number;
    sync(callback?: () => void): void;
    dispose(): void;
  }

  /** Members (Text objects added to it) drawn in one call; their own materials are ignored. */
  export class BatchedText extends Text {
    addText(text: Text): void;
    removeText(text: Text): void;
  }

  export function configureTextBuilder(config: {
    defaultFontURL?: string | null;
    unicodeFontsURL?: string | null;
    sdfGlyphSize?: number;
    sdfExponent?: number;
    sdfMargin?: number;
    textureWidth?: number;
    useWorker?: boolean;
  }): void;
}
