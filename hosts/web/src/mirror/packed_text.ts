// A batch of labels drawn in one call that writes a member's data only when that member changed.
//
// troika's BatchedText keeps each member's matrix, bounds, colour and opacity in a data texture
// and rewrites all of it, member by member, before every draw of every view, and recomputes the
// bounds of all its members whenever its world matrix is updated, though nothing here culls or
// picks by them. With thousands of labels that is milliseconds a frame while nothing moves.
// This batch writes a member's data when the member says it changed (`memberChanged`), when its
// text was set anew, when the batch's repacking gave it another place, or when the texture was
// made anew, and only its matrix when only that changed (`memberMoved`: a label placed for the
// eye); it uploads only the rows it wrote; it keeps no bounds. The outline's texture (room
// labels have a thin dark outline, drawn first) is kept the same way. Its draw order among
// see-through things is its renderOrder alone (its sort point is its own origin).

import { Color, DataTexture, FloatType, Mesh, RGBAFormat, type Material } from 'three';
import { BatchedText, Text, type BatchMaterial } from 'troika-three-text';

/** Floats of the data texture per member (troika's layout). */
const FLOATS_PER_MEMBER = 32;
/** Past this many members written in one go, the whole texture is uploaded at once. */
const RANGED_UPLOAD_MOST = 64;

const tmpColor = new Color();

/** What is kept for one of the two data textures (the text's, and its outline's when some
 *  member has one): members to write before its next draw, and where each was last written. */
class Channel {
  readonly changed = new Set<Text>();
  readonly moved = new Set<Text>();
  readonly writtenAt = new Map<Text, number>();
  /** The batch repacked its geometry since this texture's last draw. */
  repacked = true;
}

export class PackedText extends BatchedText {
  private readonly channels = { main: new Channel(), outline: new Channel() };
  private readonly onMemberSynced = (e: { target: Text }) => this.memberChanged(e.target);

  constructor() {
    super();
    this.addEventListener('synccomplete', () => {
      this.channels.main.repacked = this.channels.outline.repacked = true;
    });
  }

  /** Members in the batch. */
  get size(): number {
    return this._members.size;
  }

  /** The member's matrix, colour or opacity changed. */
  memberChanged(text: Text): void {
    this.channels.main.changed.add(text);
    this.channels.outline.changed.add(text);
  }

  /** Only the member's matrix changed. */
  memberMoved(text: Text): void {
    this.channels.main.moved.add(text);
    this.channels.outline.moved.add(text);
  }

  override addText(text: Text): void {
    super.addText(text);
    text.addEventListener('synccomplete', this.onMemberSynced);
    this.memberChanged(text);
  }

  override removeText(text: Text): void {
    super.removeText(text);
    text.removeEventListener('synccomplete', this.onMemberSynced);
    for (const c of [this.channels.main, this.channels.outline]) {
      c.changed.delete(text);
      c.moved.delete(text);
      c.writtenAt.delete(text);
    }
  }

  /** Bounds are not kept: nothing culls or picks by them. */
  override updateBounds(): void {}

  override updateMatrixWorld(force?: boolean): void {
    Mesh.prototype.updateMatrixWorld.call(this, force);
  }

  override _prepareForRender(material: BatchMaterial): void {
    const outline = material.isTextOutlineMaterial === true;
    material.uniforms.uTroikaIsOutline.value = outline;
    const which = outline ? 'outline' : 'main';
    const channel = this.channels[which];
    const members = this._members;
    const length = Math.pow(2, Math.ceil(Math.log2(Math.max(1, members.size) * FLOATS_PER_MEMBER)));
    let texture = this._dataTextures[which];
    let all = false;
    if (!texture || texture.image.data?.length !== length) {
      texture?.dispose();
      const width = Math.min(length / 4, 1024);
      texture = this._dataTextures[which] = new DataTexture(new Float32Array(length), width, length / 4 / width, RGBAFormat, FloatType);
      texture.needsUpdate = true;
      all = true;
      channel.writtenAt.clear();
    }
    let written = 0;
    const ranges: number[] = [];
    const write = (text: Text, index: number): void => {
      if (this.writeMember(texture!, material, text, index, outline)) {
        written++;
        ranges.push(index * FLOATS_PER_MEMBER);
      }
      channel.writtenAt.set(text, index);
    };
    if (all || channel.repacked) {
      for (const [text, info] of members)
        if (info.index > -1 && (all || channel.writtenAt.get(text) !== info.index)) write(text, info.index);
    }
    for (const text of channel.changed) {
      const info = members.get(text);
      if (info && info.index > -1) write(text, info.index);
    }
    for (const text of channel.moved) {
      if (channel.changed.has(text)) continue;
      const info = members.get(text);
      if (info && info.index > -1 && this.writeMatrix(texture, text, info.index)) {
        written++;
        ranges.push(info.index * FLOATS_PER_MEMBER);
      }
    }
    channel.changed.clear();
    channel.moved.clear();
    channel.repacked = false;
    if (written > 0 && !all) {
      texture.needsUpdate = true;
      if (written <= RANGED_UPLOAD_MOST) for (const start of ranges) texture.addUpdateRange(start, FLOATS_PER_MEMBER);
      else texture.clearUpdateRanges();
    }
    material.setMatrixTexture(texture);
    // The uniforms that are not a member's.
    Text.prototype._prepareForRender.call(this, material);
  }

  /** Writes only a member's matrix; whether it differed. */
  private writeMatrix(texture: DataTexture, text: Text, index: number): boolean {
    const data = texture.image.data as Float32Array;
    const at = index * FLOATS_PER_MEMBER, m = text.matrix.elements;
    let differs = false;
    for (let i = 0; i < 16; i++) {
      const f = Math.fround(m[i]);
      if (data[at + i] !== f) {
        data[at + i] = f;
        differs = true;
      }
    }
    return differs;
  }

  /** Writes one member's data where troika's shader reads it; whether anything differed. */
  private writeMember(texture: DataTexture, material: BatchMaterial, text: Text, index: number, outline: boolean): boolean {
    const data = texture.image.data as Float32Array;
    const at = index * FLOATS_PER_MEMBER;
    let differs = false;
    // Compared as the texture holds them: 32-bit floats, a value that is not a number alike.
    const put = (i: number, v: number | undefined) => {
      const f = Math.fround(v ?? NaN), old = data[at + i];
      if (old !== f && !(f !== f && old !== old)) {
        data[at + i] = f;
        differs = true;
      }
    };
    const m = text.matrix.elements;
    for (let i = 0; i < 16; i++) put(i, m[i]);
    // The member fills the uniforms as it would for a draw of its own; its values are taken from
    // there, as troika's batch does.
    text._prepareForRender(material);
    const u = material.uniforms;
    for (let i = 0; i < 4; i++) put(16 + i, u.uTroikaTotalBounds.value.getComponent(i));
    for (let i = 0; i < 4; i++) put(20 + i, u.uTroikaClipRect.value.getComponent(i));
    let color = outline ? text.outlineColor || 0 : text.color;
    if (color == null) color = this.color;
    if (color == null) color = (this.material as Material & { color?: unknown }).color as typeof color;
    put(24, tmpColor.set(color ?? 0xffffff).getHex());
    put(25, u.uTroikaFillOpacity.value);
    put(26, u.uTroikaCurveRadius.value);
    if (outline) {
      // A member without an outline has all four zero: the shader draws none of it.
      const has = text.outlineWidth || text.outlineBlur;
      put(28, has ? u.uTroikaPositionOffset.value.x : 0);
      put(29, has ? u.uTroikaPositionOffset.value.y : 0);
      put(30, has ? u.uTroikaEdgeOffset.value : 0);
      put(31, has ? u.uTroikaBlurRadius.value : 0);
    } else {
      put(28, u.uTroikaStrokeWidth.value);
      put(29, tmpColor.set(u.uTroikaStrokeColor.value).getHex());
      put(30, u.uTroikaStrokeOpacity.value);
    }
    return differs;
  }
}
