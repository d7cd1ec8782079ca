// Unit shapes and the materials the pools draw them with.

import {
  BoxGeometry,
  BufferGeometry,
  CylinderGeometry,
  DoubleSide,
  FrontSide,
  Material,
  MeshBasicMaterial,
  MeshLambertMaterial,
  SphereGeometry,
} from 'three';

export type UnitShape = 'cube' | 'sphere' | 'cylinder';

/** The cylinder's length on its own y axis per unit of size (its diameter is 1). */
export const CYLINDER_LENGTH = 2;

/** Unit shapes: a cube 1 across, a sphere 1 across, a cylinder 1 across and 1 long on y
 *  (a renderer stretches it to CYLINDER_LENGTH, a line segment to its length). */
export function unitGeometry(shape: UnitShape): BufferGeometry {
  switch (shape) {
    case 'cube': return new BoxGeometry(1, 1, 1);
    case 'sphere': return new SphereGeometry(0.5, 24, 16);
    case 'cylinder': return new CylinderGeometry(0.5, 0.5, 1, 16, 1);
  }
}

/**
 * A material for instanced drawing with per-instance colour and, when `alpha`, a per-instance
 * alpha (attribute `instanceAlpha`) multiplied into the fragment's.
 */
export function poolMaterial(opts: { lit: boolean; doubleSided: boolean; alpha: boolean }): Material {
  const params = {
    color: 0xffffff,
    side: opts.doubleSided ? DoubleSide : FrontSide,
    transparent: opts.alpha,
  };
  const material = opts.lit ? new MeshLambertMaterial(params) : new MeshBasicMaterial(params);
  if (opts.alpha) {
    material.onBeforeCompile = (shader) => {
      shader.vertexShader = shader.vertexShader
        .replace('#include <common>', '#include <common>\nattribute float instanceAlpha;\nvarying float vInstanceAlpha;')
        .replace('#include <begin_vertex>', '#include <begin_vertex>\nvInstanceAlpha = instanceAlpha;');
      shader.fragmentShader = shader.fragmentShader
        .replace('#include <common>', '#include <common>\nvarying float vInstanceAlpha;')
        .replace('#include <color_fragment>', '#include <color_fragment>\ndiffuseColor.a *= vInstanceAlpha;');
    };
    material.customProgramCacheKey = () => 'hs-instance-alpha';
  }
  return material;
}
