// The floor of the browser benchmark (bench/web_bench.mjs): the same tape the app draws (its
// ruler marks, their two labels each, the rod, the end mark and the two length labels) drawn with
// the same three.js, troika and font in two views, with the least work a frame can take: the
// poses are computed here in JavaScript, the marks and their labels hang under one group that
// takes the tape's start and direction, and each frame writes only what moved.
//
// window.floor: {ready, phase ('moving' | 'still'), update[], render[] (ms a frame), clear()}.
// Query: ?marks=N&spacing=S&length=L&z=Z (the tape from (-L/2, 1.3, Z) to (L/2, 1.3, Z), app frame).

import {
  ArrayCamera,
  BoxGeometry,
  Color,
  CylinderGeometry,
  DirectionalLight,
  Group,
  HemisphereLight,
  InstancedMesh,
  Matrix4,
  Mesh,
  MeshBasicMaterial,
  MeshLambertMaterial,
  PerspectiveCamera,
  Quaternion,
  Scene,
  SRGBColorSpace,
  Vector3,
  Vector4,
  WebGLRenderer,
} from 'three';
import { Text, configureTextBuilder } from 'troika-three-text';
import { PackedText } from '../hosts/web/src/mirror/packed_text.js';

interface Floor {
  ready: boolean;
  phase: 'moving' | 'still';
  update: number[];
  render: number[];
  clear(): void;
}
declare global {
  interface Window { floor: Floor }
}

const q = new URLSearchParams(location.search);
const MARKS = Number(q.get('marks') ?? 1000);
const SPACING = Number(q.get('spacing') ?? 0.01);
const LENGTH = Number(q.get('length') ?? MARKS * SPACING);
const Z = Number(q.get('z') ?? 6);
const FONT = new URL('../fonts/DejaVuSans.ttf', location.href).href;
const W = 960, H = 600;

const floor: Floor = {
  ready: false,
  phase: 'still',
  update: [],
  render: [],
  clear() { this.update.length = 0; this.render.length = 0; },
};
window.floor = floor;

// The app's frame (left-handed, +z forward) is mirrored in z, as the mirror does.
const three = (x: number, y: number, z: number) => new Vector3(x, y, -z);

const renderer = new WebGLRenderer({ antialias: true, alpha: true });
renderer.setPixelRatio(1);
renderer.setSize(W, H, false);
document.body.append(renderer.domElement);
const scene = new Scene();
scene.add(new HemisphereLight(0xffffff, 0x444444, 2.5));
const sun = new DirectionalLight(0xffffff, 1.5);
sun.position.set(1, 3, 2);
scene.add(sun);

// Two views, as a headset's session draws them.
const eyes = [-0.032, 0.032].map((dx, i) => {
  const c = new PerspectiveCamera(70, (W / 2) / H, 0.01, 100);
  c.position.set(dx, 1.6, 0);
  c.lookAt(three(0, 1.3, Z).add(new Vector3(dx, 0, 0)));
  c.updateMatrixWorld();
  c.viewport = new Vector4(i * (W / 2), 0, W / 2, H);
  return c;
});
const camera = new ArrayCamera(eyes);
camera.position.set(0, 1.6, 0);
camera.updateMatrixWorld();

configureTextBuilder({ defaultFontURL: FONT, sdfGlyphSize: 64 });

function batch(parent: Group | Scene): PackedText {
  const b = new PackedText();
  b.material = new MeshBasicMaterial({ transparent: true, depthWrite: true });
  b.frustumCulled = false;
  b.matrixAutoUpdate = false;
  parent.add(b);
  return b;
}

function label(text: string, color: Color): Text {
  const t = new Text();
  t.font = FONT;
  t.text = text;
  t.fontSize = 0.05;
  t.anchorX = 'center';
  t.anchorY = 'middle';
  t.color = color;
  t.matrixAutoUpdate = false;
  return t;
}

// The tape: labelled marks at whole spacings from the start and an unlabelled one at its end,
// under one group.
const tape = new Group();
tape.matrixAutoUpdate = false;
scene.add(tape);
const white = new Color().setRGB(1, 1, 1, SRGBColorSpace);
const count = MARKS + 2;  // the start, the marks, the end
const marks = new InstancedMesh(new BoxGeometry(1, 1, 1), new MeshLambertMaterial(), count);
marks.frustumCulled = false;
marks.matrixAutoUpdate = false;
tape.add(marks);
const markText = batch(tape);
const HALF_TURN = new Matrix4().makeRotationY(Math.PI);
const m = new Matrix4(), n = new Matrix4();
function placeMark(i: number, along: number): void {
  m.makeScale(0.02, 0.02, 0.002).setPosition(0, 0, -along);
  marks.setMatrixAt(i, m);
}
function markLabels(text: string, along: number): void {
  const pair = [label(text, white), label(text, white)];
  pair[0].matrix.makeTranslation(0, 0.04, -along);
  pair[1].matrix.makeTranslation(0, 0.04, -along).multiply(HALF_TURN);
  for (const t of pair) markText.addText(t);
}
for (let k = 0; k <= MARKS; k++) {
  placeMark(k, k * SPACING);
  markLabels(`${k}m`, k * SPACING);
}

// The rod and the two length labels stand in the room.
const rod = new Mesh(new CylinderGeometry(0.5, 0.5, 1, 16, 1), new MeshLambertMaterial({ color: new Color().setRGB(1, 0.85, 0.1, SRGBColorSpace) }));
rod.matrixAutoUpdate = false;
scene.add(rod);
const lengthText = batch(scene);
const lengths = [label('', white), label('', white)];
for (const t of lengths) lengthText.addText(t);

const start = three(-LENGTH / 2, 1.3, Z);
const FORWARD = new Vector3(0, 0, -1), UP = new Vector3(0, 1, 0);
const dir = new Vector3(), end = new Vector3(), mid = new Vector3(), s = new Vector3();
const turn = new Quaternion(), rodTurn = new Quaternion();
let shown = '';

// The tape from the start to `endAt`: one matrix for the marks, the end mark, the rod, the labels.
function stretch(endAt: Vector3): void {
  dir.subVectors(endAt, start);
  const len = dir.length();
  dir.divideScalar(len);
  turn.setFromUnitVectors(FORWARD, dir);
  tape.matrix.compose(start, turn, s.set(1, 1, 1));
  tape.matrixWorldNeedsUpdate = true;
  placeMark(MARKS + 1, len);
  marks.instanceMatrix.clearUpdateRanges();
  marks.instanceMatrix.addUpdateRange((MARKS + 1) * 16, 16);
  marks.instanceMatrix.needsUpdate = true;
  rodTurn.setFromUnitVectors(UP, dir);
  mid.copy(start).addScaledVector(dir, len / 2);
  rod.matrix.compose(mid, rodTurn, s.set(0.01, len, 0.01));
  rod.matrixWorldNeedsUpdate = true;
  const text = `${len.toFixed(2)} m`;
  if (text !== shown) {
    shown = text;
    for (const t of lengths) {
      t.text = text;
      t.sync();
    }
  }
  n.makeTranslation(endAt.x, endAt.y + 0.2, endAt.z);
  lengths[0].matrix.copy(n).multiply(m.makeRotationY(-Math.PI / 2));
  lengths[1].matrix.copy(n).multiply(m.makeRotationY(Math.PI / 2));
  for (const t of lengths) lengthText.memberChanged(t);
}

end.copy(three(LENGTH / 2, 1.3, Z));
stretch(end);
markText.sync();
lengthText.sync();

let frameNo = 0;
function frame(): void {
  const t0 = performance.now();
  if (floor.phase === 'moving') {
    // The end sways sideways as the app's benchmark moves the controller.
    frameNo++;
    stretch(end.copy(three(LENGTH / 2, 1.3, Z + 0.25 * Math.sin(frameNo * 0.05))));
  }
  const t1 = performance.now();
  renderer.render(scene, camera);
  const t2 = performance.now();
  if (floor.ready) {
    floor.update.push(t1 - t0);
    floor.render.push(t2 - t1);
  }
  requestAnimationFrame(frame);
}

// Ready once every label is laid out and drawn.
let pending = 2;
for (const b of [markText, lengthText]) b.addEventListener('synccomplete', () => { if (--pending === 0) setTimeout(() => { floor.ready = true; }, 500); });
requestAnimationFrame(frame);
