/*
 * Builds one angle from three points and redraws it while it is being placed. SetPart takes it
 * through its stages in the order 1, 2, 3: a line from the first point to `follow`, then a fixed
 * vertex with a second arm that follows, then a fixed third point. LateUpdate moves the open end
 * in the first two stages. GenerateCircle derives the arms, sectors, value and label from the
 * current positions of the points.
 */
#include "measure/angle/angle.h"

#include "measure/angle/sectors.h"
#include "platform/core/engine.h"
#include "platform/maths/format.h"
#include "platform/core/log.h"

namespace hs {

void Angle::Start() { rotSolution = engine().CreateObject("RotSolution"); }

// The helper lives outside the angle object; it goes with the angle.
void Angle::OnDestroy() { engine().Destroy(rotSolution); }

SceneObject* Angle::NewPoint() {
  Vec3 at = follow ? follow->Position() : Vec3::Zero();
  SceneObject* p = engine().Instantiate(anglePointTemplate, at, Quat::Identity(), &object());
  // Set again in world space, so that the marker lies at `at` however Instantiate treats the
  // parent.
  if (p) p->SetPosition(at);
  return p;
}

void Angle::SetPart(int p) {
  Log("SetPart(" + std::to_string(p) + ")");
  parts = p;
  if (p == 1) {
    if (LineVisual* l = line.get()) {
      // The count comes first, so that point 1 exists when LateUpdate moves it.
      l->SetPositionCount(2);
      if (first) l->SetPosition(0, first->Position());
    }
  } else if (p == 2) {
    center = NewPoint();
    // `angleFollow` serves as the third point until part 3 replaces it. It starts on the vertex,
    // so this first GenerateCircle gets a second arm of zero length.
    last = angleFollow;
    if (last && follow) last->SetPosition(follow->Position());
    GenerateCircle();
  } else if (p == 3) {
    // Must come before `follow` is cleared, as NewPoint takes its position from it. With `follow`
    // null, LateUpdate returns at once and the angle stays fixed.
    last = NewPoint();
    angleFollow = nullptr;
    follow = nullptr;
    GenerateCircle();
  }
}

void Angle::LateUpdate() {
  if (!follow) return;
  if (parts == 1) {
    if (LineVisual* l = line.get()) l->SetPosition(1, follow->Position());
  } else if (parts == 2) {
    if (last) last->SetPosition(follow->Position());
    GenerateCircle();
  }
}

void Angle::GenerateCircle() {
  SceneObject* c = center.get();
  SceneObject* rs = rotSolution.get();
  if (!c || !first || !last) return;
  const Vec3 f = first->Position(), v = c->Position(), l = last->Position();
  // The vertex marker is turned along the first arm, its rotation is read back to place that arm's
  // end, and it is finally left facing the second arm.
  c->SetRotation(Quat::LookRotation(f - v));
  if (line) line->SetPositionCount(3);
  direction = l - v;
  targetRotation = Quat::LookRotation(direction);
  const AngleFrame frame = FrameOf(f, v, l);
  forwardDirection = frame.forward;
  rightDirection = frame.right;
  upDirection = frame.up;
  orientation = frame.orientation;
  angle = frame.angle;
  ShowSectors(frame, v, canvas.get(), innerCircle.get(), outerCircle.get());

  // Arm ends: `radius` from the vertex towards each clicked point.
  Quat towardsFirst = c->Rotation();
  if (rs) rs->SetRotation(towardsFirst);
  // Only the direction counts, not the distance: with a radius of 0.1, a point 2 m away still
  // gives an arm end 0.1 m from the vertex.
  targetPosition = v + (towardsFirst * Vec3::Forward()) * radius;
  if (line) line->SetPosition(0, targetPosition);
  if (line) line->SetPosition(1, v);
  c->SetRotation(targetRotation);
  if (rs) rs->SetRotation(c->Rotation());
  targetPosition = v + (c->Rotation() * Vec3::Forward()) * radius;
  if (line) line->SetPosition(2, targetPosition);

  // The label sits on the bisector, 3 × radius from the vertex, upright.
  if (SceneObject* d = debugPoint.get()) {
    Vec3 m = (line ? line->GetPosition(0) + line->GetPosition(2) : Vec3::Zero()) * 0.5f;
    // The midpoint of the two arm ends lies on the bisector. Looking from it at the vertex,
    // forward points inwards, so going backwards from the vertex leads out between the arms, 0.3 m
    // for a radius of 0.1.
    d->SetPosition(m);
    d->LookAt(v);
    if (SceneObject* t = moveText.get()) {
      t->SetPosition(v - d->Forward() * (3 * radius));
      t->SetRotation(Quat::Euler(0, d->EulerAngles().y, 0));
    }
  }
  // Only the text is rounded; `angle` keeps its fraction.
  const std::string text =
      FormatRounded(angle, 0, engine().device().decimalSeparator) + "\u00B0";
  if (frontText) frontText->SetText(text);
  if (backText) backText->SetText(text);
}

HS_DEFINE_COMPONENT(Angle)
void Angle::Declare(ClassBuilder<Angle>& c) {
  c
      .HS_FIELD(center)
      .HS_FIELD(first)
      .HS_FIELD(last)
      .HS_FIELD(follow)
      .HS_FIELD(line)
      .HS_FIELD(canvas)
      .HS_FIELD(innerCircle)
      .HS_FIELD(outerCircle)
      .HS_FIELD(frontText)
      .HS_FIELD(backText)
      .HS_FIELD(moveText)
      .HS_FIELD(angleFollow)
      .HS_FIELD(debugPoint)
      .HS_FIELD(radius)
      .HS_FIELD(rotSolution)
      .HS_FIELD(targetRotation)
      .HS_FIELD(direction)
      .HS_FIELD(targetPosition)
      .HS_FIELD(angle)
      .HS_FIELD(forwardDirection)
      .HS_FIELD(rightDirection)
      .HS_FIELD(upDirection)
      .HS_FIELD(orientation)
      .HS_FIELD(textorientation)
      .HS_FIELD(parts);
}

}  // namespace hs
