// The part of troika-three-text the mirror uses. The package ships no declarations its
// package.json points to, so they are stated here.
declare module 'troika-three-text' {
  import type { BufferGeometry, Color, DataTexture, IUniform, Material, Mesh, Object3DEventMap, ShaderMaterial } from 'three';

  /** A text starts and ends laying itself out (a batch: repacking its members). */
  export interface TextEventMap extends Object3DEventMap {
    syncstart: object;
    synccomplete: object;
  }

  export class Text extends Mesh<BufferGeometry, Material, TextEventMap> {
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
    outlineWidth: number | string;
    outlineBlur: number | string;
    outlineOpacity: number;
    outlineColor: Color | number | string;
    /** The layout, once the text was set (troika's result: bounds in the text's own units). */
    textRenderInfo?: {
      blockBounds: number[];
      visibleBounds?: number[];
      fontData?: { capHeight: number; unitsPerEm: number }[];
    } | null;
    sync(callback?: () => void): void;
    dispose(): void;
    /** Fills the text uniforms of `material` for a draw of this text (troika's internals). */
    _prepareForRender(material: BatchMaterial): void;
  }

  /** The derived material a batch draws with (troika's internals). */
  export interface BatchMaterial extends ShaderMaterial {
    isTextOutlineMaterial?: boolean;
    uniforms: Record<string, IUniform>;
    setMatrixTexture(texture: DataTexture): void;
  }

  /** Members (Text objects added to it) drawn in one call; their own materials are ignored. */
  export class BatchedText extends Text {
    addText(text: Text): void;
    removeText(text: Text): void;
    /** Recomputes the bounds of all members (troika's internals). */
    updateBounds(): void;
    /** The members and where each was packed last (troika's internals). */
    protected _members: Map<Text, { index: number; glyphCount: number; dirty: boolean }>;
    /** The data textures of the members, the main one and the outline's (troika's internals). */
    protected _dataTextures: { main?: DataTexture; outline?: DataTexture };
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
