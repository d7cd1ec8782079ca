// The measurements kept across runs, on the page: their text in a localStorage entry of its own
// (`handspan.measurements`, the simulator's FILE.measurements), and, where the browser offers
// persistent anchors, one anchor for each kept measurement, so that it stays on the real object
// when the headset's origin moves between sessions. Elsewhere the measurements stay where they
// were in the 'local-floor' space.
//
// Anchors. After each save of the app, a measurement new in the text gets an anchor at its first
// point (in the session's reference space), made persistent; the anchor's handle and its pose as
// made are kept in `handspan.anchors`, `{"<id>": {"uuid", "pose": [x, y, z, qx, qy, qz, qw]}}`.
// One that left the text (cleared) has its anchor deleted. At the next start, before the app's
// first step, the anchors are restored; each measurement is moved by the rigid move that takes
// its anchor's kept pose to where the anchor is now (all its points: a chain's segments and the
// point its label faces too), and the text and the poses are written back as moved. An anchor
// that cannot be restored leaves its measurement where it was. Poses in WebXR's frame; the
// text's points are in the app's (a mirror of z).
import type { HandspanApp } from './app_module';
import { KEPT_MEASUREMENTS, PageStore, STORE_PREFIX } from './store';

export const ANCHORS_KEY = `${STORE_PREFIX}anchors`;

type V3 = [number, number, number];
type Q = [number, number, number, number];
export interface RigidPose { position: V3; rotation: Q; }
interface AnchorRecord { uuid: string; pose: number[]; }

interface KeptMeasurement {
  id: number;
  points: V3[];
  facing?: V3;
  segments?: { points: V3[] }[];
}
interface KeptText { measurements?: KeptMeasurement[]; }

// --- rigid moves ---------------------------------------------------------------------------

function rotate(q: Q, v: V3): V3 {
  const [x, y, z, w] = q;
  // v + 2w (q × v) + 2 q × (q × v)
  const tx = 2 * (y * v[2] - z * v[1]), ty = 2 * (z * v[0] - x * v[2]), tz = 2 * (x * v[1] - y * v[0]);
  return [v[0] + w * tx + (y * tz - z * ty), v[1] + w * ty + (z * tx - x * tz), v[2] + w * tz + (x * ty - y * tx)];
}
const conjugate = (q: Q): Q => [-q[0], -q[1], -q[2], q[3]];
const mirror = (v: V3): V3 => [v[0], v[1], -v[2]];

// The move that takes `from` to `to`, applied to a point of the app's frame.
export function mover(from: RigidPose, to: RigidPose): (p: V3) => V3 {
  const back = conjugate(from.rotation);
  return (p) => {
    const x = mirror(p);
    const local = rotate(back, [x[0] - from.position[0], x[1] - from.position[1], x[2] - from.position[2]]);
    const r = rotate(to.rotation, local);
    return mirror([r[0] + to.position[0], r[1] + to.position[1], r[2] + to.position[2]]);
  };
}

// Every point of one kept measurement, moved.
export function moveMeasurement(m: KeptMeasurement, move: (p: V3) => V3): void {
  m.points = m.points.map(move);
  if (m.facing) m.facing = move(m.facing);
  for (const s of m.segments ?? []) s.points = s.points.map(move);
}

function parse(text: string | null): KeptText | null {
  if (!text) return null;
  try {
    return JSON.parse(text) as KeptText;
  } catch {
    return null;
  }
}

const poseOf = (p: number[]): RigidPose => ({ position: [p[0], p[1], p[2]], rotation: [p[3], p[4], p[5], p[6]] });

// --- the page's side ---------------------------------------------------------------------------

export class KeptMeasurements {
  readonly store: PageStore;
  private anchors: Record<string, AnchorRecord> = {};
  private wanted = new Set<string>();     // the ids of the text last written
  private pending = false;                // the text changed: anchors to make or delete
  private making = new Set<string>();     // anchors asked for, not made yet
  private restoring: null | {
    left: number;                         // restores not settled yet
    found: Map<string, XRAnchor>;
    frames: number;
  } = null;

  constructor(private readonly storage: Storage | null = localStorageOrNull()) {
    this.store = new PageStore(storage, KEPT_MEASUREMENTS);
    try {
      this.anchors = JSON.parse(storage?.getItem(ANCHORS_KEY) ?? '{}') as Record<string, AnchorRecord>;
    } catch {
      this.anchors = {};
    }
  }

  // Hands the kept text to a new app (null: nothing kept); a text it cannot read is kept aside.
  handOver(app: HandspanApp, text: string | null = this.store.read()): void {
    const fault = app.keep(text);
    if (fault && text !== null) this.store.keepAside(text, fault);
    this.noteIds(fault ? null : text);
  }

  // The app saved: the text goes to its entry, and the anchors follow at the next frame.
  write(text: string): boolean {
    const ok = this.store.write(text);
    if (ok) this.noteIds(text);
    return ok;
  }

  private noteIds(text: string | null): void {
    this.wanted = new Set((parse(text)?.measurements ?? []).map((m) => String(m.id)));
    this.pending = true;
  }

  private saveAnchors(): void {
    try {
      this.storage?.setItem(ANCHORS_KEY, JSON.stringify(this.anchors));
    } catch {
      console.warn('Handspan: the page\'s storage refused the kept measurements\' anchors; they stay where they are in the room\'s space.');
    }
  }

  // Whether the session offers persistent anchors.
  static offered(session: XRSession, frame: XRFrame): boolean {
    const s = session as XRSession & { restorePersistentAnchor?: unknown };
    return typeof s.restorePersistentAnchor === 'function' && typeof frame.createAnchor === 'function';
  }

  // Before the app's first step of a session: restores the anchors of the kept measurements and
  // moves them with their anchors; true once the app may step (at once where there is nothing to
  // restore or no persistent anchors). `app` gets the moved text.
  restore(app: HandspanApp, frame: XRFrame, space: XRReferenceSpace): boolean {
    const session = frame.session as XRSession & { restorePersistentAnchor(uuid: string): Promise<XRAnchor> };
    const kept = parse(this.store.read());
    const ids = (kept?.measurements ?? []).map((m) => String(m.id)).filter((id) => this.anchors[id]);
    if (!this.restoring) {
      if (!kept || ids.length === 0 || !KeptMeasurements.offered(frame.session, frame)) return true;
      const state = { left: ids.length, found: new Map<string, XRAnchor>(), frames: 0 };
      this.restoring = state;
      for (const id of ids) {
        session.restorePersistentAnchor(this.anchors[id].uuid).then(
          (a) => { state.found.set(id, a); state.left--; },
          () => { state.left--; });
      }
      return false;
    }
    // The restores settle within a few frames; after a few seconds' worth the app goes on with
    // what was found.
    const r = this.restoring;
    if (r.left > 0 && ++r.frames < 300) return false;
    let moved = 0;
    for (const m of kept?.measurements ?? []) {
      const id = String(m.id);
      const anchor = r.found.get(id);
      const pose = anchor ? frame.getPose(anchor.anchorSpace, space) : undefined;
      if (!pose) continue;
      const now: RigidPose = {
        position: [pose.transform.position.x, pose.transform.position.y, pose.transform.position.z],
        rotation: [pose.transform.orientation.x, pose.transform.orientation.y, pose.transform.orientation.z, pose.transform.orientation.w],
      };
      moveMeasurement(m, mover(poseOf(this.anchors[id].pose), now));
      this.anchors[id].pose = [...now.position, ...now.rotation];
      ++moved;
    }
    this.restoring = null;
    if (moved > 0 && kept) {
      const text = JSON.stringify(kept);
      this.store.write(text);
      this.saveAnchors();
      this.handOver(app, text);
    }
    console.info(`Handspan: ${moved} of ${ids.length} kept measurement(s) found by their anchors.`);
    return true;
  }

  // Every frame after the app's step: the anchors of measurements new in the text are made,
  // those of measurements gone from it deleted.
  follow(frame: XRFrame, space: XRReferenceSpace): void {
    if (!this.pending || !KeptMeasurements.offered(frame.session, frame)) return;
    this.pending = false;
    const session = frame.session as XRSession & { deletePersistentAnchor?(uuid: string): Promise<void> };
    let changed = false;
    for (const id of Object.keys(this.anchors)) {
      if (this.wanted.has(id)) continue;
      void session.deletePersistentAnchor?.(this.anchors[id].uuid).catch(() => undefined);
      delete this.anchors[id];
      changed = true;
    }
    if (changed) this.saveAnchors();
    const kept = parse(this.store.read());
    for (const m of kept?.measurements ?? []) {
      const id = String(m.id);
      if (this.anchors[id] || this.making.has(id) || m.points.length === 0) continue;
      const at = mirror(m.points[0]);
      this.making.add(id);
      const pose: number[] = [...at, 0, 0, 0, 1];
      frame.createAnchor!(new XRRigidTransform({ x: at[0], y: at[1], z: at[2] }), space)
        .then((anchor) => (anchor as XRAnchor & { requestPersistentHandle(): Promise<string> }).requestPersistentHandle())
        .then((uuid) => {
          this.making.delete(id);
          if (!this.wanted.has(id)) {
            void session.deletePersistentAnchor?.(uuid).catch(() => undefined);
            return;
          }
          this.anchors[id] = { uuid, pose };
          this.saveAnchors();
        })
        .catch(() => { this.making.delete(id); });
    }
  }

  // The ids that have an anchor kept (for tests).
  anchoredIds(): string[] { return Object.keys(this.anchors); }
}

function localStorageOrNull(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
