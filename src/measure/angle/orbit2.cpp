/*
 * Measures the angle at `rotate` between `point1` and `point2` once at start, passes it to the
 * shared sector visuals and draws both arms. Start first turns the pivot toward `point1`, and
 * GenerateCircle relies on that turn to place the first end of the line.
 */
#include "measure/angle/orbit2.h"

#include "measure/angle/sectors.h"
#include "platform/core/engine.h"

namespace hs {

void Orbit2::Start() {
  // GenerateCircle dereferences these three unchecked; the line, canvas and images may be null.
  if (!rotate || !point1 || !point2) return;
  rotate->SetRotation(Quat::LookRotation(point1->Position() - rotate->Position()));
  GenerateCircle();
}

// The helper objects live outside this one; they go with it.
void Orbit2::OnDestroy() {
  for (auto& h : helpers_) engine().Destroy(h);
}

void Orbit2::GenerateCircle() {
  const Vec3 a = point1->Position(), b = point2->Position(), c = rotate->Position();
  if (line) line->SetPositionCount(3);
  direction = b - c;
  targetRotation = Quat::LookRotation(direction);
  const AngleFrame frame = FrameOf(a, c, b);
  forwardDirection = frame.forward;
  rightDirection = frame.right;
  upDirection = frame.up;
  orientation = frame.orientation;
  angle = frame.angle;
  ShowSectors(frame, c, canvas.get(), innerCircle.get(), outerCircle.get());
  // Carries a copy of the pivot's rotation so its forward axis gives the arm's direction. With
  // radius 0.3 each end lies 0.6 from the pivot, however far the point is.
  uglySolution = engine().CreateObject("Orbit2Helper");
  helpers_.push_back(uglySolution);
  uglySolution->SetRotation(rotate->Rotation());
  targetPosition = c + uglySolution->Forward() * radius * 2.0f;
  if (line) line->SetPosition(0, targetPosition);
  if (line) line->SetPosition(1, c);
  // Must follow the first end, which needs the old rotation; the pivot stays facing `point2`.
  rotate->SetRotation(targetRotation);
  uglySolution->SetRotation(rotate->Rotation());
  targetPosition = c + uglySolution->Forward() * radius * 2.0f;
  if (line) line->SetPosition(2, targetPosition);
}

HS_DEFINE_COMPONENT(Orbit2)
void Orbit2::Declare(ClassBuilder<Orbit2>& c) {
  c
      .HS_FIELD(rotate)
      .HS_FIELD(point1)
      .HS_FIELD(point2)
      .HS_FIELD(line)
      .HS_FIELD(canvas)
      .HS_FIELD(innerCircle)
      .HS_FIELD(outerCircle)
      .HS_FIELD(radius)
      .HS_FIELD(uglySolution)
      .HS_FIELD(targetRotation)
      .HS_FIELD(direction)
      .HS_FIELD(targetPosition)
      .HS_FIELD(angle)
      .HS_FIELD(angle2)
      .HS_FIELD(forwardDirection)
      .HS_FIELD(rightDirection)
      .HS_FIELD(upDirection)
      .HS_FIELD(orientation);
}

}  // namespace hs
