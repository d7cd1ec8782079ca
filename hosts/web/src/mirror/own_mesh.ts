// A visual drawn as one mesh of its own in its object's space, placed at its object (on its
// panel layer).

import type { BufferGeometry, Material, Mesh } from 'three';
import type { Entry } from './entry.js';

export abstract class OwnMeshVisual<M extends Material> {
  constructor(readonly object: Mesh<BufferGeometry, M>, name: string) {
    object.matrixAutoUpdate = false;
    object.name = name;
    object.visible = false;
  }

  /** Puts the mesh in the entry's space (once, or when the entry changed spaces). */
  protected enter(e: Entry): void {
    const group = e.space!.group;
    if (this.object.parent !== group) group.add(this.object);
  }

  place(e: Entry): void {
    const m = this.object.matrix.copy(e.matrix);
    if (e.layer >= 0) {
      // Moved along its own z axis to its layer, without a product: z times the third column.
      const el = m.elements, z = e.layerZ;
      el[12] += el[8] * z;
      el[13] += el[9] * z;
      el[14] += el[10] * z;
    }
    this.object.matrixWorldNeedsUpdate = true;
  }

  dispose(): void {
    this.object.removeFromParent();
    this.object.geometry.dispose();
    this.object.material.dispose();
  }
}
