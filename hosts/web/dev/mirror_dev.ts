// The mirror's dev harness: draws a fixture (a change set creating a dump's objects) from the
// head's pose, looking where the head looks, and reports what the drawing cost.
//
// URL parameters:
//   fixture=NAME     fixtures/NAME.json (default "tape")
//   marks=N          give the fixture's tape N ruler marks (see dense_tape.ts)
//   eye=x,y,z        camera position in the app's frame, instead of the head's
//   look=x,y,z       point the camera looks at (app frame), with eye
//   fov=DEG          vertical field of view (default 70)
//   w=PX, h=PX       canvas size (default 1280 × 800)
//   bench=FRAMES     after the first drawing, swing the tape every frame and time apply()
//
// When done it sets window.mirrorDev = {ready, calls, triangles, objects, pools, createMs, bench?,
// error?}.

import {
  Color,
  DirectionalLight,
  Group,
  HemisphereLight,
  PerspectiveCamera,
  Quaternion,
  Scene,
  Vector3,
  WebGLRenderer,
} from 'three';
import { Mirror, poseBlock, type PoseEntry } from '../src/mirror/index.js';
import type { ChangeSet, Description, Vec3 } from '../src/mirror/types.js';
import { densifyTape, swing, type DenseTape } from './dense_tape.js';

/** A fixture: a change set that creates a dump's objects, with their local poses. */
type Fixture = Omit<ChangeSet, 'poses'> & { poses: PoseEntry[] };

interface DevReport {
  ready: boolean;
  calls?: number;
  triangles?: number;
  objects?: number;
  pools?: Record<string, number>;
  /** apply() of the fixture's first change set (everything created). */
  createMs?: number;
  bench?: { frames: number; movedPerFrame: number; applyMeanMs: number; applyMedianMs: number; applyMaxMs: number; frameCalls: number };
  error?: string;
}

declare global {
  interface Window {
    mirrorDev: DevReport;
  }
}

window.mirrorDev = { ready: false };

function vec(param: string | null): Vec3 | null {
  if (!param) return null;
  const v = param.split(',').map(Number);
  return v.length === 3 && v.every(Number.isFinite) ? [v[0], v[1], v[2]] : null;
}

function frame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

async function main(): Promise<void> {
  const params = new URLSearchParams(location.search);
  const name = params.get('fixture') ?? 'tape';
  const width = Number(params.get('w') ?? 1280), height = Number(params.get('h') ?? 800);

  const response = await fetch(`fixtures/${encodeURIComponent(name)}.json`);
  if (!response.ok) throw new Error(`fixture ${name}: ${response.status}`);
  const fixture = (await response.json()) as Fixture;
  let tape: DenseTape | null = null;
  const marks = Number(params.get('marks') ?? 0);
  if (marks > 0 || params.has('bench')) {
    tape = densifyTape(fixture.created, fixture.poses, Math.max(marks, 1000));
    fixture.created = tape.objects;
    fixture.poses = tape.poses;
  }
  const changes: ChangeSet = { ...fixture, poses: poseBlock(fixture.poses) };

  const canvas = document.getElementById('view') as HTMLCanvasElement;
  const renderer = new WebGLRenderer({ canvas, antialias: true });
  renderer.setPixelRatio(1);
  renderer.setSize(width, height, false);
  const scene = new Scene();
  scene.background = new Color(0x3c4450);
  const camera = new PerspectiveCamera(Number(params.get('fov') ?? 70), width / height, 0.02, 100);

  const eye = vec(params.get('eye')), look = vec(params.get('look'));
  if (eye) {
    camera.position.set(eye[0], eye[1], -eye[2]);
    if (look) camera.lookAt(new Vector3(look[0], look[1], -look[2]));
  } else {
    const head = changes.created.find((o: Description) => o.path.endsWith('/CenterEyeAnchor'));
    if (head) {
      // The same conversion the mirror makes: z mirrored.
      camera.position.set(head.position[0], head.position[1], -head.position[2]);
      camera.quaternion.copy(new Quaternion(-head.rotation[0], -head.rotation[1], head.rotation[2], head.rotation[3]));
    }
  }

  // The shell's lights.
  scene.add(new HemisphereLight(0xffffff, 0x444444, 2.5));
  const sun = new DirectionalLight(0xffffff, 1.5);
  sun.position.set(1, 3, 2);
  scene.add(sun);
  const root = new Group();
  scene.add(root);
  const mirror = new Mirror(root, { fontUrl: new URL('../fonts/DejaVuSans.ttf', location.href).href });
  const created0 = performance.now();
  mirror.apply(changes);
  const createMs = performance.now() - created0;

  // Draw until the text has been laid out and a few frames have gone by without work left.
  let quiet = 0;
  for (let i = 0; i < 600 && quiet < 3; i++) {
    mirror.update();
    renderer.render(scene, camera);
    quiet = mirror.textPending() ? 0 : quiet + 1;
    await frame();
  }
  mirror.update();
  renderer.render(scene, camera);
  const report: DevReport = {
    ready: true,
    calls: renderer.info.render.calls,
    triangles: renderer.info.render.triangles,
    objects: mirror.objectCount(),
    pools: Object.fromEntries(mirror.poolCounts()),
    createMs,
  };

  const benchFrames = Number(params.get('bench') ?? 0);
  if (tape && benchFrames > 0) {
    const times: number[] = [];
    let moved = 0;
    for (let i = 1; i <= benchFrames; i++) {
      const set: ChangeSet = { created: [], changed: [], destroyed: [], poses: swing(tape, 0.002 * i) };
      moved = set.poses!.count;
      const t0 = performance.now();
      mirror.apply(set);
      times.push(performance.now() - t0);
      mirror.update();
      renderer.render(scene, camera);
    }
    // Back where it was, so that a screenshot after the run shows the fixture's pose.
    mirror.apply({ created: [], changed: [], destroyed: [], poses: swing(tape, 0) });
    mirror.update();
    renderer.render(scene, camera);
    times.sort((a, b) => a - b);
    report.bench = {
      frames: benchFrames,
      movedPerFrame: moved,
      applyMeanMs: times.reduce((a, b) => a + b, 0) / times.length,
      applyMedianMs: times[times.length >> 1],
      applyMaxMs: times[times.length - 1],
      frameCalls: renderer.info.render.calls,
    };
  }
  window.mirrorDev = report;
}

main().catch((err: unknown) => {
  console.error(err);
  window.mirrorDev = { ready: true, error: String(err instanceof Error ? err.stack ?? err.message : err) };
});
