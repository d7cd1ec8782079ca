// The label view's checks: where a room label is drawn for an eye, and that it is placed again
// only when the eye or the label moved.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Group, Matrix4, Quaternion, Vector3 } from 'three';
import {
  EYE_STEP, EYE_TURN, LabelView, LEAST_ANGULAR_SIZE, MOST_ANGULAR_SIZE, viewMatrix, type ViewedLabel,
} from '../../src/mirror/label_view.js';
import type { Space } from '../../src/mirror/space.js';

const I = new Matrix4();
const deg = (r: number) => (r * 180) / Math.PI;

/** Where a label's front points, how far it is off the line to the eye, and its x axis. */
function seen(m: Matrix4, eye: Vector3) {
  const p = new Vector3().setFromMatrixPosition(m);
  const front = new Vector3().setFromMatrixColumn(m, 2).normalize();
  const x = new Vector3().setFromMatrixColumn(m, 0);
  const y = new Vector3().setFromMatrixColumn(m, 1);
  return { p, off: deg(front.angleTo(eye.clone().sub(p))), x, scale: y.length() };
}

test('a room label is turned toward the eye past 60° off, upright, and kept between its least and most size', () => {
  // A label at (0, 1, 0) whose front (three.js +z) points along +z, tilted 10° about z.
  const base = new Matrix4().compose(new Vector3(0, 1, 0), new Quaternion().setFromAxisAngle(new Vector3(0, 0, 1), 0.17), new Vector3(1, 1, 1));
  const out = new Matrix4();
  const cases: [string, Vector3, number, { facing: boolean; same?: boolean; turned?: boolean; scale?: number }][] = [
    ['in front, near enough', new Vector3(0.2, 1.1, 1), 0.05, { facing: true, same: true }],
    ['70° off', new Vector3(Math.sin(1.22), 1, Math.cos(1.22)), 0.05, { facing: true, turned: true }],
    ['from above, 80° off', new Vector3(0, 2, 0.18), 0.05, { facing: true, turned: true }],
    ['from behind', new Vector3(0.3, 1, -1), 0.05, { facing: false, same: true }],
    ['far: drawn at its least size', new Vector3(0, 1, 5), 0.05, { facing: true, scale: (LEAST_ANGULAR_SIZE * 5) / 0.05 }],
    ['close: drawn at its most size', new Vector3(0, 1, 0.2), 0.05, { facing: true, scale: (MOST_ANGULAR_SIZE * 0.2) / 0.05 }],
    ['a caption held at hand is left alone', new Vector3(3, 1, 0.1), 0.008, { facing: true, same: true }],
  ];
  for (const [name, eye, fontSize, want] of cases) {
    const facing = viewMatrix(base, I, I, eye, fontSize, 0, out);
    assert.equal(facing, want.facing, `${name}: facing`);
    if (want.same) assert.ok(out.equals(base), `${name}: drawn as the app places it`);
    const s = seen(out, eye);
    assert.ok(s.p.distanceTo(new Vector3(0, 1, 0)) < 1e-9, `${name}: stays at its anchor`);
    if (want.turned) {
      assert.ok(s.off < 1e-4, `${name}: faces the eye (${s.off}° off)`);
      assert.ok(Math.abs(s.x.y) < 1e-9, `${name}: upright (x level)`);
      assert.ok(out.determinant() > 0, `${name}: not mirrored`);
    }
    if (want.scale !== undefined) assert.ok(Math.abs(s.scale - want.scale) < 1e-6, `${name}: scale ${s.scale}`);
  }
});

/** The world's space, a rigid space standing in it, and a view of them. */
function spaces() {
  const group = new Group();
  const world = { group, outer: null } as unknown as Space;
  const rigidGroup = new Group();
  group.add(rigidGroup);
  const rigid = { group: rigidGroup, outer: world } as unknown as Space;
  return { world, rigid, rigidGroup, view: new LabelView(world) };
}

/** A label of 5 cm text at (x, y, 0) in its space, its front along +z. */
function labelAt(space: Space, x: number, y: number, redrawn = () => {}): ViewedLabel {
  return {
    base: new Matrix4().makeTranslation(x, y, 0),
    drawn: new Matrix4(),
    space,
    fontSize: 0.05,
    bounds: () => null,
    redrawn,
    lift: 0,
    facing: true,
  };
}

test('labels are placed again only when the eye moved past its step or their anchor or space moved', () => {
  const { world, rigid, rigidGroup, view } = spaces();
  let redrawn = 0;
  const label = (space: Space, x: number) => labelAt(space, x, 1, () => { redrawn++; });
  // Seen edge-on from the side: each is turned.
  const a = label(world, 0), b = label(rigid, 1);
  view.placed(a);
  view.placed(b);
  const eye = new Vector3(3, 1, 0.1);
  view.update(eye);
  assert.equal(redrawn, 2);
  view.update(eye.clone().add(new Vector3(0, EYE_STEP / 2, 0)));
  assert.equal(redrawn, 2, 'the eye moved less than its step: nothing is placed');
  view.update(eye.clone().add(new Vector3(0, 0, 0.5)));
  assert.equal(redrawn, 4, 'the eye moved: every label');
  const eye2 = eye.clone().add(new Vector3(0, 0, 0.5));
  a.base.makeTranslation(0, 1.5, 0);
  view.placed(a);
  view.update(eye2);
  assert.equal(redrawn, 5, 'a label moved: that one');
  rigidGroup.position.set(0, 0, 1);
  rigidGroup.updateMatrix();
  view.spaceMoved(rigid);
  view.update(eye2);
  assert.equal(redrawn, 6, 'its space moved: what stands in it');
  view.forget(b, rigid);
  view.spaceMoved(rigid);
  view.update(eye2);
  assert.equal(redrawn, 6, 'a label forgotten is not placed');
  // Far off, a move of a degree or so is not noticed; one of a few degrees is (counted as
  // placements, whether or not they came out otherwise).
  let placedTimes = 0;
  Object.defineProperty(a, 'facing', { get: () => true, set: () => { placedTimes++; } });
  const far = new Vector3(0, 1, 20);
  view.update(far);
  assert.equal(placedTimes, 1);
  view.update(far.clone().add(new Vector3(20 * EYE_TURN * 0.8, 0, 0)));
  assert.equal(placedTimes, 1, 'the eye far off moved less than its turn: nothing is placed');
  view.update(far.clone().add(new Vector3(20 * EYE_TURN * 1.5, 0, 0)));
  assert.equal(placedTimes, 2, 'the eye far off moved past its turn');
});

test("a rigid space's labels are turned alike toward the eye from their middle, one too far off for itself", () => {
  const { rigid, view } = spaces();
  // Labels along x, their fronts along +z; the eye above one end of the line, a little in
  // front: every one is seen far more than 60° off its front.
  const at = [1.8, 2, 2.2, 4, 0];
  const labels = at.map((x) => labelAt(rigid, x, 0));
  for (const l of labels) view.placed(l);
  const eye = new Vector3(0, 0.3, 0.1);
  view.update(eye);
  const fronts = labels.map((l) => new Vector3().setFromMatrixColumn(l.drawn, 2).normalize());
  for (let i = 1; i < 4; i++) assert.ok(fronts[i].angleTo(fronts[0]) < 1e-9, `label ${i} is turned as the first`);
  const middle = new Vector3(2, 0, 0);
  assert.ok(fronts[0].angleTo(eye.clone().sub(middle)) < 1e-9, 'toward the eye from the middle of them');
  for (const [i, l] of labels.entries()) {
    const p = new Vector3().setFromMatrixPosition(l.drawn);
    assert.ok(deg(fronts[i].angleTo(eye.clone().sub(p))) <= 60, `label ${i} within 60° of its line of sight`);
  }
  // The one under the eye sees it from too far aside to share the turn: it faces the eye itself.
  assert.ok(fronts[4].angleTo(eye) < 1e-6, `${fronts[4].angleTo(eye)}`);
});
