// The mirror's unit checks, run in Node on fixtures the simulator wrote (dev/fixtures), with the
// font from Debian's fonts-dejavu-core. Run with the shell's other unit tests
// (node tests/unit/run.mjs), or alone from hosts/web:
//
//   npx esbuild tests/unit/mirror.test.ts --bundle --platform=node --format=esm \
//     --outfile=/tmp/mirror-unit/mirror.test.mjs && node --test /tmp/mirror-unit/mirror.test.mjs

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { BoxGeometry, Color, InstancedMesh, Matrix4, Mesh, MeshBasicMaterial, Object3D, Quaternion, Vector3 } from 'three';
import { Mirror, parseFontCoverage, poseBlock, sanitizeText, type PoseEntry } from '../../src/mirror/index.js';
import type { ControlVisual } from '../../src/mirror/control_visual.js';
import type { Entry } from '../../src/mirror/entry.js';
import { positionToThree, rotationToThree } from '../../src/mirror/frame.js';
import type { ImageVisual } from '../../src/mirror/image_visual.js';
import type { LabelVisual } from '../../src/mirror/label_visual.js';
import { FLAG_RIGID } from '../../src/mirror/pose_block.js';
import { InstancePool, Slot } from '../../src/mirror/pool.js';
import type { ShapeVisual } from '../../src/mirror/shape_visual.js';
import type { ChangeSet, Description, Quat, Vec3 } from '../../src/mirror/types.js';

const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const fontBytes = readFileSync(FONT);
const fontData = fontBytes.buffer.slice(fontBytes.byteOffset, fontBytes.byteOffset + fontBytes.byteLength) as ArrayBuffer;

// The test runs bundled, from wherever the bundle lands: the fixtures are found from the working
// directory up (hosts/web or anything below it).
function fixturesDir(): string {
  for (let dir = resolve('.'); ; dir = dirname(dir)) {
    for (const candidate of [join(dir, 'dev/fixtures'), join(dir, 'hosts/web/dev/fixtures')])
      if (existsSync(join(candidate, 'tape.json'))) return candidate;
    if (dirname(dir) === dir) throw new Error('dev/fixtures not found above the working directory');
  }
}
const FIXTURES = fixturesDir();

/** A fixture: the change set of a dump's objects, with the entries of its pose block. */
function fixture(name: string): ChangeSet {
  const f = JSON.parse(readFileSync(join(FIXTURES, `${name}.json`), 'utf8')) as Omit<ChangeSet, 'poses'> & { poses?: PoseEntry[] };
  return { ...f, poses: poseBlock(f.poses ?? []) };
}

function mirrorOf(changes: ChangeSet): Mirror {
  const m = new Mirror(new Object3D(), { fontUrl: 'fonts/DejaVuSans.ttf', fontData });
  m.apply(changes);
  return m;
}

function byPath(changes: ChangeSet, path: string): Description {
  const d = changes.created.find((o) => o.path === path);
  if (!d) throw new Error(`no ${path} in fixture`);
  return d;
}

function close(a: Vector3, b: Vector3, tol: number, what: string): void {
  assert.ok(a.distanceTo(b) <= tol, `${what}: ${a.toArray().map((x) => x.toFixed(4))} vs ${b.toArray().map((x) => x.toFixed(4))}`);
}

/** The instance matrix a shape or line slot holds, in world space (its pool may stand in a
 *  rigid object's group). */
function instanceMatrix(slot: Slot): Matrix4 {
  assert.ok(slot.pool, 'slot is drawn');
  const mesh = slot.pool!.mesh;
  mesh.updateWorldMatrix(true, false);
  return new Matrix4().fromArray(mesh.instanceMatrix.array as Float32Array, slot.index * 16).premultiply(mesh.matrixWorld);
}

/** What an entry shows, by kind. */
const shapeOf = (e: Entry) => e.visual<ShapeVisual>('renderer')!;
const labelOf = (e: Entry) => e.visual<LabelVisual>('label');
const imageOf = (e: Entry) => e.visual<ImageVisual>('image')!;

/** A label's text and its matrix in world space (a member's matrix is its batch's local). */
function textOf(e: Entry): { text: string; matrix: Matrix4 } {
  const { text, batch } = labelOf(e)!;
  batch!.updateWorldMatrix(true, false);
  return { text: text!.text, matrix: text!.matrix.clone().premultiply(batch!.matrixWorld) };
}

// --- the app's frame, computed apart from three.js: v' = q v q* and a point's world place ---

function rotateApp(q: Quat, v: Vec3): Vec3 {
  const [x, y, z, w] = q;
  const tx = 2 * (y * v[2] - z * v[1]), ty = 2 * (z * v[0] - x * v[2]), tz = 2 * (x * v[1] - y * v[0]);
  return [v[0] + w * tx + (y * tz - z * ty), v[1] + w * ty + (z * tx - x * tz), v[2] + w * tz + (x * ty - y * tx)];
}

function appToThree(p: Vec3): Vector3 {
  return new Vector3(p[0], p[1], -p[2]);
}

test('a pose converted to three.js puts every local point where the app puts it, mirrored in z', () => {
  const s = Math.SQRT1_2;
  const poses: { p: Vec3; q: Quat; sc: Vec3 }[] = [
    { p: [0, 1.6, 0], q: [0, 0, 0, 1], sc: [1, 1, 1] },
    { p: [1.5, 1.2, 0.5], q: [0, 1, 0, 0], sc: [1, 1, 1] },             // half turn about y
    { p: [0, 1, 0.5], q: [0, s, 0, s], sc: [1, 2, 0.75] },              // quarter turn about y
    { p: [-0.2, 1.2, 0.42], q: [0, 0, -0.0218, 0.99976], sc: [1, 1, 1] }, // the menu's roll
    { p: [0.3, -2, 4], q: [0.5, 0.5, 0.5, -0.5], sc: [0.5, 0.5, 0.5] },  // the angle's images
  ];
  const locals: Vec3[] = [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0.3, -0.7, 0.2]];
  for (const { p, q, sc } of poses) {
    const m = new Matrix4().compose(positionToThree(p, new Vector3()), rotationToThree(q, new Quaternion()), new Vector3(...sc));
    for (const l of locals) {
      const r = rotateApp(q, [l[0] * sc[0], l[1] * sc[1], l[2] * sc[2]]);
      const expected = appToThree([p[0] + r[0], p[1] + r[1], p[2] + r[2]]);
      close(new Vector3(l[0], l[1], -l[2]).applyMatrix4(m), expected, 1e-5, `pose ${p} point ${l}`);
    }
    assert.ok(m.determinant() > 0, 'no mirroring left in the matrix');
  }
});

test("each tape's cylinder spans its two end marks, whichever way the tape runs", () => {
  for (const [name, tapes] of [['tape', ['Tape']], ['chain', ['Tape', 'Tape[1]', 'Tape[2]']]] as const) {
    const changes = fixture(name);
    const mirror = mirrorOf(changes);
    for (const tape of tapes) {
      const base = `Tools/OneDimension/${tape}`;
      const cyl = mirror.lookup(byPath(changes, `${base}/CylinderParent/Cylinder`).id)!;
      const m = instanceMatrix(shapeOf(cyl).slot);
      const start = appToThree(byPath(changes, `${base}/Sections/Section`).position);
      const end = appToThree(byPath(changes, `${base}/Sections/Section[1]`).position);
      // The unit cylinder's caps are at y = ±0.5 of its own axis.
      const a = new Vector3(0, -0.5, 0).applyMatrix4(m), b = new Vector3(0, 0.5, 0).applyMatrix4(m);
      const [near, far] = a.distanceTo(start) < b.distanceTo(start) ? [a, b] : [b, a];
      close(near, start, 1e-3, `${name} ${tape} start`);
      close(far, end, 1e-3, `${name} ${tape} end`);
      // And it stays a round rod 1 cm across.
      const side = new Vector3(0.5, 0, 0).applyMatrix4(m).distanceTo(new Vector3(0, 0, 0).applyMatrix4(m));
      const up = new Vector3(0, 0, 0.5).applyMatrix4(m).distanceTo(new Vector3(0, 0, 0).applyMatrix4(m));
      assert.ok(Math.abs(side - 0.005) < 1e-4 && Math.abs(up - 0.005) < 1e-4, `${name} ${tape} radius ${side} ${up}`);
    }
    mirror.dispose();
  }
});

test("the angle's inner sector fills the wedge between its arms and the outer one the rest", () => {
  const changes = fixture('angle');
  const mirror = mirrorOf(changes);
  const pts = byPath(changes, 'Tools/AngleMeasure/Angle/Line').line!.points.map(appToThree);
  const [armA, vertex, armB] = pts;
  const ua = armA.clone().sub(vertex).normalize(), ub = armB.clone().sub(vertex).normalize();
  const wedge = ua.angleTo(ub);
  const normal = ua.clone().cross(ub).normalize();
  // Rim points relative to the sector's centre, which stands on the vertex (a panel layer, a
  // fraction of a millimetre, off the arms' plane).
  const rim = (path: string): Vector3[] => {
    const image = imageOf(mirror.lookup(byPath(changes, path).id)!).object as Mesh;
    const centre = new Vector3().setFromMatrixPosition(image.matrix);
    close(centre, vertex, 1e-3, `${path} centre`);
    const pos = image.geometry.getAttribute('position');
    const out: Vector3[] = [];
    for (let i = 1; i < pos.count; i++)
      out.push(new Vector3().fromBufferAttribute(pos, i).applyMatrix4(image.matrix).sub(centre).add(vertex));
    return out;
  };
  const inside = (p: Vector3): boolean => {
    const d = p.clone().sub(vertex).normalize();
    return Math.abs(d.angleTo(ua) + d.angleTo(ub) - wedge) < 1e-3;
  };
  const inner = rim('Tools/AngleMeasure/Angle/Canvas/InnerCircle');
  const outer = rim('Tools/AngleMeasure/Angle/Canvas/OuterCircle');
  for (const p of [...inner, ...outer])
    assert.ok(Math.abs(p.clone().sub(vertex).dot(normal)) < 1e-3, 'sector lies in the plane of the arms');
  assert.ok(inner.every(inside), 'inner sector within the wedge');
  assert.ok(outer.every((p) => !inside(p) || p.clone().sub(vertex).angleTo(ua) < 1e-2 || p.clone().sub(vertex).angleTo(ub) < 1e-2),
    'outer sector outside the wedge');
  // Both sweeps start and end on the arms.
  for (const arc of [inner, outer]) {
    const ends = [arc[0], arc[arc.length - 1]].map((p) => p.clone().sub(vertex));
    assert.ok(ends.some((e) => e.angleTo(ua) < 1e-3) && ends.some((e) => e.angleTo(ub) < 1e-3), 'sweep ends on the arms');
  }
  mirror.dispose();
});

test('of each front/back label pair the head reads exactly the one the app faces it, unmirrored', () => {
  for (const name of ['tape', 'chain', 'area', 'angle']) {
    const changes = fixture(name);
    const mirror = mirrorOf(changes);
    const head = byPath(changes, 'CameraRig/TrackingSpace/CenterEyeAnchor').position;
    let pairs = 0;
    for (const d of changes.created) {
      if (!d.label || d.label.text === '' || !d.activeInHierarchy || !/(Front|Back)/.test(d.path)) continue;
      const text = textOf(mirror.lookup(d.id)!);
      // The app: a label reads looking along its own +z.
      const fwd = rotateApp(d.rotation, [0, 0, 1]);
      const toLabel = [d.position[0] - head[0], d.position[1] - head[1], d.position[2] - head[2]];
      const appReads = fwd[0] * toLabel[0] + fwd[1] * toLabel[1] + fwd[2] * toLabel[2] > 0;
      // three.js: single-sided text shows its +z face.
      const origin = new Vector3().setFromMatrixPosition(text.matrix);
      const normal = new Vector3().setFromMatrixColumn(text.matrix, 2);
      const shown = normal.dot(appToThree(head).sub(origin)) > 0;
      assert.equal(shown, appReads, `${name}: ${d.path} faces the head`);
      assert.ok(text.matrix.determinant() > 0, `${name}: ${d.path} is not mirrored`);
      pairs++;
    }
    assert.ok(pairs >= 2, `${name}: labels checked`);
    mirror.dispose();
  }
});

test("a panel's captions stand in front of their buttons and the buttons in front of the panel", () => {
  const changes = fixture('menu-settings');
  const mirror = mirrorOf(changes);
  const canvas = mirror.lookup(byPath(changes, 'HandMenu/Canvas').id)!;
  const normal = new Vector3().setFromMatrixColumn(canvas.matrix, 2).normalize();
  const origin = new Vector3().setFromMatrixPosition(canvas.matrix);
  const height = (p: Vector3): number => p.clone().sub(origin).dot(normal);
  const face = (slotOwner: Description): number =>
    height(new Vector3(0, 0, 0.5).applyMatrix4(instanceMatrix(shapeOf(mirror.lookup(slotOwner.id)!).slot)));
  const canvasFace = face(byPath(changes, 'HandMenu/Canvas'));
  let checked = 0;
  for (const d of changes.created) {
    // The hand menu's buttons that show (the faded-out tutorial offer's do not).
    if (!d.button || !d.activeInHierarchy || !(d.opacity > 0) || !d.path.startsWith('HandMenu/')) continue;
    const caption = changes.created.find((c) => c.path === `${d.path}/Caption`);
    if (!caption) continue;
    const buttonFace = face(d);
    const text = textOf(mirror.lookup(caption.id)!);
    const captionAt = height(new Vector3().setFromMatrixPosition(text.matrix));
    assert.ok(buttonFace > canvasFace + 1e-5, `${d.path} in front of the panel`);
    assert.ok(captionAt > buttonFace + 1e-5, `${caption.path} in front of its button`);
    checked++;
  }
  assert.ok(checked >= 5);
  mirror.dispose();
});

test('the pool keeps every live instance whole through adds, removals and growth', () => {
  const parent = new Object3D();
  const pool = new InstancePool(parent, {
    geometry: new BoxGeometry(), material: new MeshBasicMaterial(), alpha: true, renderOrder: 0, name: 'test',
  }, 2);
  const live = new Map<Slot, number>();
  let seed = 7;
  const rand = (n: number): number => ((seed = (seed * 1103515245 + 12345) % 2147483648) % n);
  const matrixOf = (k: number): Matrix4 => new Matrix4().makeTranslation(k, -k, 2 * k);
  for (let step = 0; step < 400; step++) {
    const slots = [...live.keys()];
    if (slots.length && rand(3) === 0) {
      const s = slots[rand(slots.length)];
      pool.remove(s);
      live.delete(s);
      assert.equal(s.pool, null);
    } else {
      const s = new Slot();
      pool.add(s, matrixOf(step), new Color(step / 400, 0, 1), (step % 10) / 10);
      live.set(s, step);
    }
    const mesh = pool.mesh;
    assert.equal(mesh.count, live.size);
    assert.equal(mesh.visible, live.size > 0, 'an empty pool draws nothing');
    assert.ok(parent.children.length === 1 && parent.children[0] === mesh, 'one mesh in the scene');
    const alpha = mesh.geometry.getAttribute('instanceAlpha');
    for (const [s, k] of live) {
      assert.equal(s.pool, pool);
      assert.equal(pool.slotAt(s.index), s);
      const m = new Matrix4().fromArray(mesh.instanceMatrix.array as Float32Array, s.index * 16);
      assert.ok(m.equals(matrixOf(k)), `instance ${k} keeps its matrix`);
      const c = new Color();
      (mesh as InstancedMesh).getColorAt(s.index, c);
      assert.ok(Math.abs(c.r - k / 400) < 1e-6, `instance ${k} keeps its colour`);
      assert.ok(Math.abs(alpha.getX(s.index) - (k % 10) / 10) < 1e-6, `instance ${k} keeps its alpha`);
    }
  }
  pool.dispose();
});

// --- change sets ---

function desc(slot: number, gen: number, extra: Partial<Description> = {}): Description {
  return {
    id: [slot, gen], path: `Thing${slot}`, parent: null, active: true, activeInHierarchy: true, opacity: 1,
    position: [0, 1, 2], rotation: [0, 0, 0, 1], scale: [1, 1, 1],
    renderer: { visible: true, shape: 'cube', size: [0.1, 0.1, 0.1], material: 'default', color: [1, 1, 1, 1], doubleSided: false },
    ...extra,
  };
}

/** A local pose entry of the pose block. */
function at(id: [number, number], position: Vec3, extra: Partial<PoseEntry> = {}): PoseEntry {
  return { id, position, rotation: [0, 0, 0, 1], scale: [1, 1, 1], ...extra };
}

/** One change set: descriptions, destructions and the poses as a block. */
interface Step { created?: Description[]; changed?: Description[]; destroyed?: [number, number][]; poses?: PoseEntry[] }
function changeSet(step: Step): ChangeSet {
  return { created: step.created ?? [], changed: step.changed ?? [], destroyed: step.destroyed ?? [], poses: poseBlock(step.poses ?? []) };
}

function drawnPools(mirror: Mirror): Record<string, number> {
  return Object.fromEntries([...mirror.poolCounts()].filter(([, n]) => n > 0));
}

function newMirror(): Mirror {
  return new Mirror(new Object3D(), { fontUrl: 'fonts/DejaVuSans.ttf', fontData });
}

const worldOf = (m: Mirror, id: [number, number]) => new Vector3().setFromMatrixPosition(instanceMatrix(shapeOf(m.lookup(id)!).slot));

test('change sets: slots, generations, hiding, opacity and moves carried down the tree', () => {
  const s = Math.SQRT1_2;
  const cases: { name: string; steps: Step[]; pools: Record<string, number>; check?: (m: Mirror) => void }[] = [
    { name: 'a created cube is one opaque instance', steps: [{ created: [desc(1, 1)], poses: [at([1, 1], [0, 1, 2])] }], pools: { 'cube-lit': 1 } },
    {
      name: 'a slot reused with a new generation replaces the old object; the old id moves nothing',
      steps: [
        { created: [desc(1, 1)], poses: [at([1, 1], [0, 1, 2])] },
        { destroyed: [[1, 1]], created: [desc(1, 2)], poses: [at([1, 2], [5, 0, 0])] },
        { poses: [at([1, 1], [9, 9, 9])] },
      ],
      pools: { 'cube-lit': 1 },
      check: (m) => {
        assert.equal(m.lookup([1, 1]), undefined);
        close(worldOf(m, [1, 2]), new Vector3(5, 0, 0), 1e-6, 'kept pose');
      },
    },
    {
      name: 'hidden in the hierarchy draws nothing, shown again draws again',
      steps: [{ created: [desc(1, 1), desc(2, 1)] }, { changed: [desc(1, 1, { activeInHierarchy: false })] }],
      pools: { 'cube-lit': 1 },
    },
    {
      name: 'shown again after hiding',
      steps: [{ created: [desc(1, 1, { activeInHierarchy: false })] }, { changed: [desc(1, 1)] }],
      pools: { 'cube-lit': 1 },
    },
    {
      name: 'opacity 0 draws nothing; a fading group makes it transparent',
      steps: [{ created: [desc(1, 1, { opacity: 0 }), desc(2, 1, { opacity: 0.5 })] }],
      pools: { 'cube-lit-t0': 1 },
      check: (m) => {
        const slot = shapeOf(m.lookup([2, 1])!).slot;
        assert.equal(slot.pool!.mesh.geometry.getAttribute('instanceAlpha').getX(slot.index), 0.5);
      },
    },
    {
      name: 'a moved parent carries its child, also when listed after the child, whatever its scale',
      steps: [
        {
          created: [desc(1, 1, { renderer: undefined }), desc(2, 1, { parent: [1, 1] })],
          poses: [at([1, 1], [0, 1, 0], { scale: [1, 1, 2] }), at([2, 1], [0, 0, 0], { rotation: [s, 0, 0, s] })],
        },
        // Only the parent moves: its child keeps its local pose and is not listed.
        { poses: [at([1, 1], [0, 1, 3], { scale: [1, 1, 2] })] },
      ],
      pools: { 'cube-lit': 1 },
      check: (m) => {
        // The child turned a quarter about x under a parent stretched 2× along z: its own y
        // axis lies along that stretch, so it is 0.2 long in world z, not 0.1.
        const mat = instanceMatrix(shapeOf(m.lookup([2, 1])!).slot);
        const y = new Vector3().setFromMatrixColumn(mat, 1);
        assert.ok(Math.abs(y.length() - 0.2) < 1e-6 && Math.abs(Math.abs(y.z) - 0.2) < 1e-6, `child axis ${y.toArray()}`);
        close(new Vector3().setFromMatrixPosition(mat), new Vector3(0, 1, -3), 1e-6, 'child moved with the parent');
      },
    },
    {
      name: 'a child moved in the same set as its parent stands under the parent\'s new pose',
      steps: [
        { created: [desc(1, 1, { renderer: undefined }), desc(2, 1, { parent: [1, 1] })], poses: [at([1, 1], [1, 0, 0]), at([2, 1], [0, 1, 0])] },
        { poses: [at([2, 1], [0, 2, 0]), at([1, 1], [3, 0, 0])] },
      ],
      pools: { 'cube-lit': 1 },
      check: (m) => close(worldOf(m, [2, 1]), new Vector3(3, 2, 0), 1e-6, 'child'),
    },
    {
      name: 'a child moved to another parent stands under that one',
      steps: [
        {
          created: [desc(1, 1, { renderer: undefined }), desc(2, 1, { renderer: undefined }), desc(3, 1, { parent: [1, 1] })],
          poses: [at([1, 1], [1, 0, 0]), at([2, 1], [0, 0, 5]), at([3, 1], [0, 1, 0])],
        },
        { changed: [desc(3, 1, { parent: [2, 1] })], poses: [at([3, 1], [0, 1, 0])] },
        { poses: [at([1, 1], [7, 0, 0])] },
      ],
      pools: { 'cube-lit': 1 },
      check: (m) => close(worldOf(m, [3, 1]), new Vector3(0, 1, -5), 1e-6, 'child under its new parent'),
    },
    {
      name: 'a label without text makes no text; text arriving later does',
      steps: [
        { created: [desc(1, 1, { renderer: undefined, label: { text: '', fontSize: 0.05, alignment: 'center', color: [1, 1, 1, 1] } })] },
      ],
      pools: {},
      check: (m) => {
        assert.equal(labelOf(m.lookup([1, 1])!)?.text ?? null, null);
        m.apply(changeSet({ changed: [desc(1, 1, { renderer: undefined, label: { text: '1,5 m²', fontSize: 0.05, alignment: 'left', color: [1, 1, 1, 1] } })] }));
        const t = labelOf(m.lookup([1, 1])!)!.text!;
        assert.equal(t.text, '1,5 m²');
        assert.equal(t.anchorX, 'left');
      },
    },
  ];
  for (const c of cases) {
    const m = newMirror();
    for (const step of c.steps) m.apply(changeSet(step));
    assert.deepEqual(drawnPools(m), c.pools, c.name);
    c.check?.(m);
    m.dispose();
  }
});

test("a rigid object's subtree stands in a group of its own: its move is one matrix, and its marks and labels stay where they stand in it", () => {
  const m = newMirror();
  const label = (text: string) => ({ text, fontSize: 0.05, alignment: 'center' as const, color: [1, 1, 1, 1] as [number, number, number, number] });
  const marks = [3, 4, 5, 6];
  m.apply(changeSet({
    created: [
      desc(1, 1, { renderer: undefined }),
      desc(2, 1, { renderer: undefined, parent: [1, 1] }),
      ...marks.map((k) => desc(k, 1, { parent: [2, 1], label: label(`${k}m`) })),
      desc(9, 1, { parent: [1, 1] }),
    ],
    poses: [
      at([1, 1], [0, 1, 0]),
      at([2, 1], [0, 0, 0], { flags: FLAG_RIGID }),
      ...marks.map((k) => at([k, 1], [0, 0, k])),
      at([9, 1], [0, 0, 0]),
    ],
  }));
  const group = m.lookup([2, 1])!.space!.group;
  const before = marks.map((k) => {
    const e = m.lookup([k, 1])!;
    assert.equal(shapeOf(e).slot.pool!.mesh.parent, group, 'the mark is drawn in the group');
    assert.equal(labelOf(e)!.batch!.parent, group, 'its label is batched in the group');
    return new Matrix4().fromArray(shapeOf(e).slot.pool!.mesh.instanceMatrix.array as Float32Array, shapeOf(e).slot.index * 16);
  });
  assert.notEqual(shapeOf(m.lookup([9, 1])!).slot.pool!.mesh.parent, group, 'what is not below it is not in the group');
  // The line turns a quarter about y and moves: one entry.
  const s = Math.SQRT1_2;
  m.apply(changeSet({ poses: [at([2, 1], [1, 0, 0], { flags: FLAG_RIGID, rotation: [0, s, 0, s] })] }));
  marks.forEach((k, i) => {
    const e = m.lookup([k, 1])!;
    const inGroup = new Matrix4().fromArray(shapeOf(e).slot.pool!.mesh.instanceMatrix.array as Float32Array, shapeOf(e).slot.index * 16);
    assert.ok(inGroup.equals(before[i]), `mark ${k} is not written again`);
    // In the app's frame a quarter turn about +y takes +z to +x: the mark stands at x = 1 + k.
    close(worldOf(m, [k, 1]), new Vector3(1 + k, 1, 0), 1e-6, `mark ${k}`);
    close(new Vector3().setFromMatrixPosition(textOf(e).matrix), new Vector3(1 + k, 1, 0), 1e-6, `label ${k}`);
  });
  // No longer rigid: its subtree is drawn in the world again, where it stands.
  m.apply(changeSet({ changed: [desc(2, 1, { renderer: undefined, parent: [1, 1] })], poses: [at([2, 1], [1, 0, 0], { rotation: [0, s, 0, s] })] }));
  for (const k of marks) {
    assert.notEqual(shapeOf(m.lookup([k, 1])!).slot.pool!.mesh.parent, group);
    close(worldOf(m, [k, 1]), new Vector3(1 + k, 1, 0), 1e-6, `mark ${k} after`);
  }
  // Destroyed with its subtree: nothing of it is left drawn.
  m.apply(changeSet({ destroyed: [[2, 1], ...marks.map((k) => [k, 1] as [number, number])] }));
  assert.deepEqual(drawnPools(m), { 'cube-lit': 1 });
  m.dispose();
});

test("a slider's and a toggle's marks are drawn where their description puts them, just in front of the control", () => {
  const m = newMirror();
  const marks = [
    { at: [-0.02, 0] as [number, number], size: [0.04, 0.01] as [number, number], color: [0.2, 0.6, 1, 1] as [number, number, number, number] },
    { at: [0.01, 0.002] as [number, number], size: [0.005, 0.02] as [number, number], color: [1, 1, 1, 0.5] as [number, number, number, number] },
  ];
  m.apply(changeSet({
    created: [desc(1, 1, { renderer: undefined, slider: { size: [0.1, 0.03], interactable: true, value: 0.3, min: 0, max: 1, wholeNumbers: false, marks } })],
    poses: [at([1, 1], [0, 1, 0.5])],
  }));
  assert.deepEqual(drawnPools(m), { 'cube-flat': 1, 'cube-flat-t1001': 1 });
  m.apply(changeSet({ poses: [at([1, 1], [0, 1, 1])] }));
  const slots = m.lookup([1, 1])!.visual<ControlVisual>('slider')!.slots;
  marks.forEach((mark, i) => {
    // Centred as described, a quarter layer in front (three.js +z is the reader's side), at the
    // object's new place.
    const mat = instanceMatrix(slots[i]);
    const centre = new Vector3().setFromMatrixPosition(mat);
    close(centre, new Vector3(mark.at[0], 1 + mark.at[1], -1 + 0.0001), 1e-7, 'mark centre');
    close(new Vector3(0.5, 0.5, 0).applyMatrix4(mat).sub(centre), new Vector3(mark.size[0] / 2, mark.size[1] / 2, 0), 1e-9, 'mark size');
  });
  m.dispose();
});

test('labels keep to the characters the served font has, so no fallback font is ever fetched', () => {
  const font = parseFontCoverage(fontData);
  for (const ch of ['°', '²', ',', 'm', 'Ä', '\ufffd']) assert.ok(font.has(ch.codePointAt(0)!), `font has ${ch}`);
  for (const ch of ['漢', '\t', '\n']) assert.ok(!font.has(ch.codePointAt(0)!), `font lacks ${JSON.stringify(ch)}`);
  const cases: [string, string][] = [
    ['112°', '112°'],
    ['12,5 m²', '12,5 m²'],
    ['a\nb', 'a\nb'],            // whitespace after the first character rides on the one before
    ['\t5 m', ' 5 m'],           // a leading one would be looked up on its own
    ['漢字 m', '\ufffd\ufffd m'],
    ['x\ud800y', 'x\ufffdy'],    // a lone surrogate
  ];
  for (const [text, expected] of cases) assert.equal(sanitizeText(text, font), expected, JSON.stringify(text));
});
