// A triangle mesh (an area's fill) drawn by a renderer whose shape is "mesh", with a material of
// its own.

import { BufferAttribute, BufferGeometry, DoubleSide, FrontSide, Mesh, MeshBasicMaterial, MeshLambertMaterial } from 'three';
import type { Entry } from './entry.js';
import { FillRim } from './fill_outline.js';
import { meshToThree } from './frame.js';
import { alphaOf, layerOrder, OPAQUE_ALPHA, setColor } from './look.js';
import { OwnMeshVisual } from './own_mesh.js';
import type { MeshDesc } from './types.js';
import type { Visual } from './visual.js';

export class MeshVisual extends OwnMeshVisual<MeshBasicMaterial | MeshLambertMaterial> implements Visual {
  private last: MeshDesc | null = null;
  private rim: FillRim | null = null;
  private rimShaped = false;

  constructor() {
    super(new Mesh<BufferGeometry, MeshBasicMaterial | MeshLambertMaterial>(new BufferGeometry(), new MeshBasicMaterial()), 'mirror-mesh');
  }

  update(e: Entry): void {
    const d = e.desc.mesh, r = e.desc.renderer;
    this.enter(e);
    if (!d || !r || r.shape !== 'mesh' || !r.visible || !e.shown) {
      this.object.visible = false;
      return;
    }
    if (!sameMesh(this.last, d)) {
      const { positions, normals, indices } = meshToThree(d.vertices, d.triangles, d.normals);
      const g = new BufferGeometry();
      g.setAttribute('position', new BufferAttribute(positions, 3));
      if (normals) g.setAttribute('normal', new BufferAttribute(normals, 3));
      else g.computeVertexNormals();
      if (d.uv.length === d.vertices.length && d.uv.length > 0)
        g.setAttribute('uv', new BufferAttribute(Float32Array.from(d.uv.flat()), 2));
      g.setIndex(new BufferAttribute(indices, 1));
      g.computeBoundingSphere();
      this.object.geometry.dispose();
      this.object.geometry = g;
      this.last = d;
      this.rimShaped = false;
    }
    const alpha = alphaOf(r.color, e.desc.opacity);
    const panel = e.layer >= 0;
    // An area fill is a flat tint over the room, the same from every side; other meshes shade.
    const want = panel || r.material === 'area' ? MeshBasicMaterial : MeshLambertMaterial;
    if (!(this.object.material instanceof want)) {
      this.object.material.dispose();
      this.object.material = new want();
    }
    const m = this.object.material;
    setColor(r.color, m.color);
    m.opacity = alpha;
    m.transparent = alpha < OPAQUE_ALPHA;
    // A see-through fill hides nothing behind it, whichever draws first.
    m.depthWrite = !m.transparent;
    m.side = r.doubleSided ? DoubleSide : FrontSide;
    m.needsUpdate = true;
    this.object.renderOrder = layerOrder(e.layer);
    this.object.visible = alpha > 0;
    const rimmed = !panel && r.material === 'area';
    if (rimmed && !this.rim) this.rim = new FillRim(this.object);
    if (rimmed && !this.rimShaped) {
      this.rim!.shape(this.object.geometry);
      this.rimShaped = true;
    }
    this.rim?.show(rimmed, this.object.renderOrder, alpha);
    this.place(e);
  }

  override dispose(): void {
    this.rim?.dispose();
    super.dispose();
  }
}

function sameMesh(last: MeshDesc | null, d: MeshDesc): boolean {
  if (!last || last.vertices.length !== d.vertices.length || last.triangles.length !== d.triangles.length) return false;
  for (let i = 0; i < d.triangles.length; i++) if (last.triangles[i] !== d.triangles[i]) return false;
  for (let i = 0; i < d.vertices.length; i++) {
    const a = last.vertices[i], b = d.vertices[i];
    if (a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2]) return false;
  }
  return true;
}
