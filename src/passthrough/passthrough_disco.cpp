/*
 * Start looks the layer up once under the camera rig, and Update then computes the look from
 * engine time alone, so its pace does not depend on the frame rate.
 */
#include "passthrough/passthrough_disco.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/passthrough_layer.h"

namespace hs {

void PassthroughDisco::Start() {
  const SceneObject* rig = engine().FindObject(kCameraRigName);
  if (!rig) {
    Log(std::string("PassthroughDisco: the scene has no camera rig (no object named \"") +
        kCameraRigName + "\")");
    return;
  }
  // Overwrites a layer set beforehand, whereas the return above for a missing rig keeps it.
  passthroughLayer = rig->GetComponentInChildren<PassthroughLayer>(false);
  if (!passthroughLayer) Log("PassthroughDisco: the camera rig has no passthrough layer");
}

void PassthroughDisco::Update() {
  PassthroughLayer* layer = passthroughLayer.get();
  if (!layer) return;
  const float t = engine().Time().time;
  // At t = 25 the product is 2.5 and the hue 0.5, halfway round.
  const float hue = std::fmod(t * 0.1f, 1.0f);
  layer->SetEdgeColor(ColorFromHsv(hue, 1, 1));
  layer->SetColorMapControls(std::sin(t), 0, 0, nullptr);  // the layer's neutral gradient
}

HS_DEFINE_COMPONENT(PassthroughDisco)
void PassthroughDisco::Declare(ClassBuilder<PassthroughDisco>& c) { c.HS_FIELD(passthroughLayer); }

}  // namespace hs
