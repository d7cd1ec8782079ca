// The room the headset reports (WebXR plane detection and mesh detection), passed to the app
// when it changes: a plane or mesh that is new, or whose `lastChangedTime` moved on and whose
// pose or shape did change, crosses the boundary once; one the headset no longer reports is
// removed. Each surface keeps its id ("plane-1", "mesh-1", in the order first seen) for as long
// as the page runs. A headset without these features reports nothing, and the room stays empty.
//
// Frames: WebXR's is right-handed with -z forward, the app's left-handed with +z forward (a
// mirror of z). A plane's outline and a mesh's vertices are given in their own space, so they
// are mirrored there too: a plane's outline point (x, 0, z) becomes (x, −z) in the app's plane.
import { mirrorZ, type EmscriptenModule, type HandspanApp, type Pose } from './app_module';
import { poseOf } from './input';

interface RoomModule extends EmscriptenModule {
  _hs_room_plane(id: number, pose: number, outline: number, points: number, orientation: number, label: number): void;
  _hs_room_mesh(id: number, pose: number, vertices: number, vertexCount: number, indices: number, indexCount: number, label: number): void;
  _hs_room_remove(id: number): void;
  _hs_room_clear(): void;
  _hs_room(): number;
}

// What was last passed for a surface.
interface Sent {
  id: string;
  time: number;
  pose: number[];
  outline?: number[];        // a plane's, as sent
  vertices?: Float32Array;   // a mesh's arrays, as the headset gave them
  indices?: Uint32Array;
}

const ORIENTATION: Record<string, number> = { horizontal: 1, vertical: 2 };

function poseArray(p: Pose): number[] { return [...p.position, ...p.rotation]; }
function same(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

// The app's side of the room.
export class AppRoom {
  private readonly m: RoomModule;
  constructor(private readonly app: HandspanApp) { this.m = app.m as RoomModule; }

  // Copies `floats` into the module's memory for the call; freed afterwards.
  private withFloats<T>(arrays: ArrayLike<number>[], u32: boolean[], f: (ptrs: number[]) => T): T {
    const ptrs = arrays.map((a) => (a.length ? this.m._malloc(a.length * 4) : 0));
    try {
      arrays.forEach((a, i) => {
        if (!ptrs[i]) return;
        const view = u32[i] ? new Uint32Array(this.m.HEAPF32.buffer, ptrs[i], a.length) : new Float32Array(this.m.HEAPF32.buffer, ptrs[i], a.length);
        view.set(a);
      });
      return f(ptrs);
    } finally {
      for (const p of ptrs) if (p) this.m._free(p);
    }
  }

  setPlane(id: string, pose: number[], outline: number[], orientation: string | undefined, label: string): void {
    this.app.withTexts([id, label], ([i, l]) =>
      this.withFloats([pose, outline], [false, false], ([p, o]) =>
        this.m._hs_room_plane(i, p, o, outline.length / 2, ORIENTATION[orientation ?? ''] ?? 0, l)));
  }
  setMesh(id: string, pose: number[], vertices: ArrayLike<number>, indices: ArrayLike<number>, label: string): void {
    this.app.withTexts([id, label], ([i, l]) =>
      this.withFloats([pose, vertices, indices], [false, false, true], ([p, v, t]) =>
        this.m._hs_room_mesh(i, p, v, vertices.length / 3, t, indices.length, l)));
  }
  remove(id: string): void { this.app.withTexts([id], ([i]) => this.m._hs_room_remove(i)); }
  clear(): void { this.m._hs_room_clear(); }
  // The room as the app has it, in the simulator's room form: as text, and read.
  text(): string { return this.app.text(this.m._hs_room()); }
  contents(): unknown { return JSON.parse(this.text()); }
}

export class RoomFeed {
  private readonly planes = new Map<XRPlane, Sent>();
  private readonly meshes = new Map<XRMesh, Sent>();
  private readonly ids = new WeakMap<object, string>();
  private count = { plane: 0, mesh: 0 };
  private suspended = false;

  private idOf(surface: object, kind: 'plane' | 'mesh'): string {
    let id = this.ids.get(surface);
    if (!id) this.ids.set(surface, (id = `${kind}-${++this.count[kind]}`));
    return id;
  }

  // While suspended (a session script's room is in place) nothing is passed; afterwards the
  // app's room is emptied and everything the headset reports is passed anew.
  suspend(on: boolean, room: AppRoom): void {
    if (this.suspended && !on) room.clear();
    this.suspended = on;
    this.reset();
  }
  // The app starts anew (an empty room): everything the headset reports is passed again.
  reset(): void {
    this.planes.clear();
    this.meshes.clear();
  }

  // Reads one XR frame's planes and meshes and passes what changed.
  read(room: AppRoom, frame: XRFrame, space: XRReferenceSpace): void {
    if (this.suspended) return;
    let planes: XRPlaneSet | undefined, meshes: XRMeshSet | undefined;
    try {
      planes = frame.detectedPlanes;
      meshes = frame.detectedMeshes;
    } catch {
      return;  // not enabled in this session
    }
    if (planes) this.readPlanes(room, frame, space, planes);
    if (meshes) this.readMeshes(room, frame, space, meshes);
  }

  private readPlanes(room: AppRoom, frame: XRFrame, space: XRReferenceSpace, planes: XRPlaneSet): void {
    for (const plane of planes) {
      const sent = this.planes.get(plane);
      if (sent && sent.time === plane.lastChangedTime) continue;
      const at = frame.getPose(plane.planeSpace, space);
      if (!at) continue;  // not located in this frame
      const pose = poseArray(mirrorZ(poseOf(at.transform)));
      const outline: number[] = [];
      for (const p of plane.polygon) outline.push(p.x, -p.z);
      // An unchanged plane stays as it is, whatever its time says (an emulated room stamps
      // every frame).
      if (sent && same(sent.pose, pose) && same(sent.outline ?? [], outline)) {
        sent.time = plane.lastChangedTime;
        continue;
      }
      const id = sent?.id ?? this.idOf(plane, 'plane');
      room.setPlane(id, pose, outline, plane.orientation, plane.semanticLabel ?? '');
      this.planes.set(plane, { id, time: plane.lastChangedTime, pose, outline });
    }
    for (const [plane, sent] of this.planes) {
      if (planes.has(plane)) continue;
      room.remove(sent.id);
      this.planes.delete(plane);
    }
  }

  private readMeshes(room: AppRoom, frame: XRFrame, space: XRReferenceSpace, meshes: XRMeshSet): void {
    for (const mesh of meshes) {
      const sent = this.meshes.get(mesh);
      if (sent && sent.time === mesh.lastChangedTime) continue;
      const at = frame.getPose(mesh.meshSpace, space);
      if (!at) continue;
      const pose = poseArray(mirrorZ(poseOf(at.transform)));
      if (sent && same(sent.pose, pose) && sent.vertices === mesh.vertices && sent.indices === mesh.indices) {
        sent.time = mesh.lastChangedTime;
        continue;
      }
      const id = sent?.id ?? this.idOf(mesh, 'mesh');
      const v = mesh.vertices;
      const mirrored = new Float32Array(v.length);
      for (let i = 0; i < v.length; i += 3) {
        mirrored[i] = v[i];
        mirrored[i + 1] = v[i + 1];
        mirrored[i + 2] = -v[i + 2];
      }
      room.setMesh(id, pose, mirrored, mesh.indices, mesh.semanticLabel ?? '');
      this.meshes.set(mesh, { id, time: mesh.lastChangedTime, pose, vertices: mesh.vertices, indices: mesh.indices });
    }
    for (const [mesh, sent] of this.meshes) {
      if (meshes.has(mesh)) continue;
      room.remove(sent.id);
      this.meshes.delete(mesh);
    }
  }
}
