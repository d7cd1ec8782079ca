#include "platform/services/tracked_anchor.h"

#include "platform/core/engine.h"

namespace hs {

HS_DEFINE_COMPONENT(TrackedAnchor)
void TrackedAnchor::Declare(ClassBuilder<TrackedAnchor>& c) { c.Platform(); }

void TrackedAnchor::Awake() {
  Ref<TrackedAnchor> self(this);
  engine().AddAnchorUpdater([self] {
    if (TrackedAnchor* a = self.get()) a->Follow();
  });
  Follow();
}

void TrackedAnchor::Follow() {
  const Headset& h = engine().headset();
  Pose p;
  switch (source) {
    case TrackedSource::Head: p = h.head; break;
    // While the hands are tracked, the controller anchors follow the hands (the runtime reports
    // a hand where the controller was), so the measuring points ride on the hands.
    case TrackedSource::LeftController: p = h.handTracking ? h.hands[0] : h.controllers[0].pose; break;
    case TrackedSource::RightController: p = h.handTracking ? h.hands[1] : h.controllers[1].pose; break;
    case TrackedSource::LeftHand: p = h.hands[0]; break;
    case TrackedSource::RightHand: p = h.hands[1]; break;
  }
  if (!object().Position().Identical(p.position) || !object().Rotation().Identical(p.rotation))
    object().SetPose(p.position, p.rotation);
}

}  // namespace hs
