// An image: a radial one as the sector of its ellipse its fill shows, one that is not radial (a
// colour swatch) as its whole rectangle; a mesh of its own with the image's colour. A sector in
// the room (an angle's) has a dark rim along its edges (fill_outline.ts).

import { BufferGeometry, DoubleSide, Mesh, MeshBasicMaterial } from 'three';
import type { Entry } from './entry.js';
import { FillRim } from './fill_outline.js';
import { alphaOf, layerOrder, OPAQUE_ALPHA, setColor } from './look.js';
import { OwnMeshVisual } from './own_mesh.js';
import { rectGeometry, sectorGeometry } from './sector.js';
import type { Visual } from './visual.js';

export class ImageVisual extends OwnMeshVisual<MeshBasicMaterial> implements Visual {
  private shapeKey = '';
  private rim: FillRim | null = null;

  constructor() {
    super(new Mesh(new BufferGeometry(), new MeshBasicMaterial({ side: DoubleSide })), 'mirror-image');
  }

  update(e: Entry): void {
    const image = e.desc.image;
    this.enter(e);
    if (!image || !e.shown) {
      this.object.visible = false;
      return;
    }
    const [w, h] = image.size;
    const key = image.radial ? `sector ${image.fill} ${image.fillOrigin} ${image.fillClockwise} ${w} ${h}` : `rect ${w} ${h}`;
    if (key !== this.shapeKey) {
      this.object.geometry.dispose();
      this.object.geometry = image.radial
        ? sectorGeometry(image.fill, image.fillOrigin, image.fillClockwise, w, h)
        : rectGeometry(w, h);
      this.shapeKey = key;
      this.rim?.shape(this.object.geometry);
    }
    const alpha = alphaOf(image.color, e.desc.opacity);
    const m = this.object.material;
    setColor(image.color, m.color);
    m.opacity = alpha;
    const transparent = alpha < OPAQUE_ALPHA;
    if (m.transparent !== transparent) {
      m.transparent = transparent;
      m.needsUpdate = true;
    }
    this.object.renderOrder = layerOrder(e.layer);
    this.object.visible = alpha > 0 && this.object.geometry.getAttribute('position') !== undefined;
    const rimmed = image.radial && e.layer < 0;
    if (rimmed && !this.rim) {
      this.rim = new FillRim(this.object);
      this.rim.shape(this.object.geometry);
    }
    this.rim?.show(rimmed, this.object.renderOrder, alpha);
    this.place(e);
  }

  override dispose(): void {
    this.rim?.dispose();
    super.dispose();
  }
}
