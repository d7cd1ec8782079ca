// The set of instance pools, one per way of drawing a unit shape.

import { BufferGeometry, Object3D } from 'three';
import { InstancePool } from './pool.js';
import { poolMaterial, unitGeometry, type UnitShape } from './materials.js';

export interface PoolKey {
  shape: UnitShape;
  doubleSided: boolean;
  /** Shaded by the scene's lights (world objects) or drawn in its flat colour (panels). */
  lit: boolean;
  /** Per-instance alpha, blended; opaque pools are depth-sorted by the GPU alone. */
  transparent: boolean;
  /** Draw order among transparent things (panel layers draw back to front by this). */
  renderOrder: number;
}

export class Pools {
  private readonly pools = new Map<string, InstancePool>();
  private readonly geometries = new Map<UnitShape, BufferGeometry>();

  constructor(private readonly parent: Object3D) {}

  get(key: PoolKey): InstancePool {
    const order = key.transparent ? key.renderOrder : 0;
    const name = `${key.shape}${key.doubleSided ? '-2s' : ''}${key.lit ? '-lit' : '-flat'}${key.transparent ? `-t${order}` : ''}`;
    let pool = this.pools.get(name);
    if (!pool) {
      let geometry = this.geometries.get(key.shape);
      if (!geometry) this.geometries.set(key.shape, (geometry = unitGeometry(key.shape)));
      pool = new InstancePool(this.parent, {
        geometry,
        material: poolMaterial({ lit: key.lit, doubleSided: key.doubleSided, alpha: key.transparent }),
        alpha: key.transparent,
        renderOrder: order,
        name: `mirror-pool-${name}`,
      });
      this.pools.set(name, pool);
    }
    return pool;
  }

  flush(): void {
    for (const pool of this.pools.values()) pool.flush();
  }

  /** Instances per pool, by name (what the draw calls are made of). */
  counts(): Map<string, number> {
    const out = new Map<string, number>();
    for (const [name, pool] of this.pools) out.set(name, pool.count);
    return out;
  }

  dispose(): void {
    for (const pool of this.pools.values()) {
      const material = pool.spec.material;
      pool.dispose();
      material.dispose();
    }
    this.pools.clear();
    for (const g of this.geometries.values()) g.dispose();
    this.geometries.clear();
  }
}
