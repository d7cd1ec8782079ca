// A test hook: where the mirror's text really stands on the panels. For every text the dump
// shows on a panel, the bounds the text renderer laid it out in (its block's, after layout),
// in the plane of the box it must fit: the face of the control it captions (a button's, a colour
// picker's), otherwise its panel. Read from the mirror's own objects, not from the app.
import { Matrix4, Vector3 } from 'three';
import type { Mirror } from './mirror';
import type { ObjectId, Vec2 } from './mirror';
import type { Entry } from './mirror/entry';
import type { LabelVisual } from './mirror/label_visual';

interface DumpObject {
  id: ObjectId;
  parent?: ObjectId | null;
  path: string;
  activeInHierarchy: boolean;
  opacity: number;
  label?: { text: string; fontSize: number };
  panel?: { size: Vec2 };
  button?: { size: Vec2 };
  colorPicker?: { size: Vec2 };
}

export interface TextBounds {
  path: string;
  text: string;
  fontSize: number;
  /** [minX, minY, maxX, maxY] in the box's plane, metres from its centre; null while laid out. */
  bounds: [number, number, number, number] | null;
  box: { path: string; kind: 'control' | 'panel'; size: Vec2 };
}

const key = (id: ObjectId) => `${id[0]}/${id[1]}`;
const inverse = new Matrix4();
const local = new Matrix4();
const textWorld = new Matrix4();
const corner = new Vector3();

/** An entry's world matrix (three.js frame): its space's, times its place in that space. */
export function entryWorld(e: Entry, out: Matrix4 = new Matrix4()): Matrix4 {
  const group = e.space?.group;
  if (!group) return out.copy(e.matrix);
  group.updateWorldMatrix(true, false);
  return out.multiplyMatrices(group.matrixWorld, e.matrix);
}

export function textBounds(mirror: Mirror, objects: DumpObject[]): TextBounds[] {
  const byId = new Map(objects.map((o) => [key(o.id), o]));
  const parentOf = (o: DumpObject) => (o.parent ? byId.get(key(o.parent)) : undefined);
  const out: TextBounds[] = [];
  for (const o of objects) {
    if (!o.label || o.label.text === '' || !o.activeInHierarchy || o.opacity <= 0) continue;
    let panel: DumpObject | undefined = o;
    while (panel && !panel.panel) panel = parentOf(panel);
    if (!panel) continue;
    const parent = parentOf(o);
    const face = parent?.button ?? parent?.colorPicker;
    const boxObject = face ? parent! : panel;
    const size = face ? face.size : panel.panel!.size;
    const entry = mirror.lookup(o.id);
    const text = entry?.visual<LabelVisual>('label')?.text;
    const box = mirror.lookup(boxObject.id);
    // Set by the text renderer once the text is laid out (troika's Text.textRenderInfo).
    const info = (text as unknown as { textRenderInfo?: { blockBounds: number[] } } | undefined)?.textRenderInfo;
    let bounds: TextBounds['bounds'] = null;
    if (text && entry && box && info && text.text !== '') {
      const [x0, y0, x1, y1] = info.blockBounds;
      // The text's matrix is its place in its entry's space, as the entry's own is.
      const group = entry.space?.group;
      if (group) group.updateWorldMatrix(true, false);
      textWorld.multiplyMatrices(group ? group.matrixWorld : new Matrix4(), text.matrix);
      local.multiplyMatrices(entryWorld(box, inverse).invert(), textWorld);
      const xs: number[] = [], ys: number[] = [];
      for (const [x, y] of [[x0, y0], [x1, y0], [x0, y1], [x1, y1]]) {
        corner.set(x, y, 0).applyMatrix4(local);
        xs.push(corner.x);
        ys.push(corner.y);
      }
      bounds = [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
    }
    out.push({
      path: o.path,
      text: o.label.text,
      fontSize: o.label.fontSize,
      bounds,
      box: { path: boxObject.path, kind: face ? 'control' : 'panel', size },
    });
  }
  return out;
}
