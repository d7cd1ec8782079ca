#include "measure/angle/orbit2.h"

#include "measure/angle/sectors.h"
#include "platform/engine.h"

namespace hs {

void Orbit2::Start() {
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
  uglySolution = engine().CreateObject("Orbit2Helper");
  helpers_.push_back(uglySolution);
  uglySolution->SetRotation(rotate->Rotation());
  targetPosition = c + uglySolution->Forward() * radius * 2.0f;
  if (line) line->SetPosition(0, targetPosition);
  if (line) line->SetPosition(1, c);
  rotate->SetRotation(targetRotation);
  uglySolution->SetRotation(rotate->Rotation());
  targetPosition = c + uglySolution->Forward() * radius * 2.0f;
  if (line) line->SetPosition(2, targetPosition);
}

void Orbit2::Describe(Value& out) const {
  const Engine& e = engine();
  out.Set("rotate", e.RefValue(rotate));
  out.Set("point1", e.RefValue(point1));
  out.Set("point2", e.RefValue(point2));
  out.Set("line", e.RefValue(line));
  out.Set("canvas", e.RefValue(canvas));
  out.Set("innerCircle", e.RefValue(innerCircle));
  out.Set("outerCircle", e.RefValue(outerCircle));
  out.Set("radius", Value::Float(radius));
  out.Set("uglySolution", e.RefValue(uglySolution));
  out.Set("targetRotation", Value::Rotation(targetRotation));
  out.Set("direction", Value::Vec(direction));
  out.Set("targetPosition", Value::Vec(targetPosition));
  out.Set("angle", Value::Float(angle));
  out.Set("angle2", Value::Float(angle2));
  out.Set("forwardDirection", Value::Vec(forwardDirection));
  out.Set("rightDirection", Value::Vec(rightDirection));
  out.Set("upDirection", Value::Vec(upDirection));
  out.Set("orientation", Value::Rotation(orientation));
}

}  // namespace hs
