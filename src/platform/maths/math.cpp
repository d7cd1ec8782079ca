/*
 * Builds rotations from axis and angle, Euler angles or directions, measures and blends them, and
 * adds a damped follow step and a hue conversion. Angles go in and out in degrees, and rotations
 * are held as quaternions that the matrix and blending code takes to be of unit length. The matrix
 * is the middle step where axes are easier to handle: LookRotation fills one and converts it,
 * EulerAngles expands one and reads angles from its entries. Nothing is kept between calls;
 * SmoothDamp's velocity lives with the caller.
 */
#include "platform/maths/math.h"

#include <algorithm>

namespace hs {

namespace {
// Sine and cosine of an angle in degrees, exact where the angle is a multiple of 45° (so that
// turns by 90°, 180° or 360° give exact quarter, half and whole turns).
void SinCosDegrees(float degrees, float& s, float& c) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  float octant = d / 45.0f;
  if (octant == std::floor(octant)) {
    constexpr float h = 0.70710678118654752f;
    static constexpr float kSin[8] = {0, h, 1, h, 0, -h, -1, -h};
    // A tiny negative angle plus 360 can round to exactly 360, octant 8, so the remainder keeps
    // the index in the table. Cosine is sine two octants on: 90° is octant 2, giving s = 1 and c =
    // kSin[4] = 0.
    int i = static_cast<int>(octant) % 8;
    s = kSin[i];
    c = kSin[(i + 2) % 8];
    return;
  }
  float r = d * kDeg2Rad;
  s = std::sin(r);
  c = std::cos(r);
}
}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  if (n.IsZero()) return Identity();
  float s, c;
  SinCosDegrees(degrees * 0.5f, s, c);
  return {n.x * s, n.y * s, n.z * s, c};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  Quat qx = AngleAxis(xDeg, Vec3::Right());
  Quat qy = AngleAxis(yDeg, Vec3::Up());
  Quat qz = AngleAxis(zDeg, Vec3::Forward());
  // The rightmost factor acts first: z, then x, then y. EulerAngles relies on this order.
  return qy * qx * qz;
}

Mat3 Mat3::FromQuat(Quat q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  Mat3 r;
  r.m[0][0] = 1 - 2 * (y * y + z * z);
  r.m[0][1] = 2 * (x * y - z * w);
  r.m[0][2] = 2 * (x * z + y * w);
  r.m[1][0] = 2 * (x * y + z * w);
  r.m[1][1] = 1 - 2 * (x * x + z * z);
  r.m[1][2] = 2 * (y * z - x * w);
  r.m[2][0] = 2 * (x * z - y * w);
  r.m[2][1] = 2 * (y * z + x * w);
  r.m[2][2] = 1 - 2 * (x * x + y * y);
  return r;
}

Quat Mat3::ToQuat() const {
  // Shepperd's method: pick the largest diagonal term for stability.
  float trace = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  // In each branch s is four times the component being extracted, so that the divisor stays well
  // away from zero. Half a turn about x has trace -1 and takes the second branch: s = 4, x = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  q = q.Normalized();
  // Keep w non-negative so equal rotations read back alike.
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  return q;
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.IsZero()) return Identity();
  Vec3 x = Cross(up, f).Normalized();
  // With `up` along the view line there is no sideways axis, so the roll is left to the shortest
  // turn from forward.
  if (x.IsZero()) return FromToRotation(Vec3::Forward(), f);
  Vec3 y = Cross(f, x);
  Mat3 r;
  r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = f.x;
  r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = f.y;
  r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = f.z;
  return r.ToQuat();
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  if (a.IsZero() || b.IsZero()) return Identity();
  float d = Dot(a, b);
  if (d >= 1.0f - 1e-7f) return Identity();
  if (d <= -1.0f + 1e-7f) {
    // Opposite directions: half a turn about any axis perpendicular to a.
    Vec3 axis = Cross(Vec3::Right(), a);
    // Right × a vanishes when a lies along x; Up is then perpendicular to it.
    if (axis.SqrMagnitude() < 1e-6f) axis = Cross(Vec3::Up(), a);
    axis = axis.Normalized();
    return {axis.x, axis.y, axis.z, 0};
  }
  Vec3 c = Cross(a, b);
  // Cross product and 1 + cosine are the half-angle sine and cosine, both scaled by twice that
  // cosine, so normalizing suffices without trigonometry.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float AngleBetween(Quat a, Quat b) {
  // The turn of a⁻¹·b, from its half-angle: accurate for small angles too.
  Quat d = a.Conjugate() * b;
  float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // q and -q are the same rotation; dropping the sign of w keeps the result within 0 to 180°.
  return 2.0f * std::atan2(s, std::fabs(d.w)) * kRad2Deg;
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  // Negating one end takes the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // Nearly equal ends would divide by a sine close to zero, and rounding could push d above 1,
  // where acos gives NaN.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
              a.w * wa + b.w * wb}.Normalized();
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = AngleBetween(from, to);
  // The zero test matters for a negative limit, which would otherwise divide by zero.
  if (angle <= maxDegrees || angle == 0.0f) return to;
  return Slerp(from, to, maxDegrees / angle);
}

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative remainder plus 360 can round to 360 itself, which must become 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vec3 Quat::EulerAngles() const {
  Mat3 r = Mat3::FromQuat(*this);
  // x from atan2 rather than asin keeps full precision close to ±90°.
  float cx = std::hypot(r.m[0][2], r.m[2][2]);
  float x = std::atan2(-r.m[1][2], cx) * kRad2Deg;
  float y, z;
  // Here m[0][2] and m[2][2] both vanish, so y comes from the first column: Euler(90, 50, 20)
  // reads back as (90, 30, 0).
  if (cx < 1e-6f) {
    // Gimbal lock at x = ±90°: put the whole turn into y, z = 0.
    y = std::atan2(-r.m[2][0], r.m[0][0]) * kRad2Deg;
    z = 0.0f;
  } else {
    y = std::atan2(r.m[0][2], r.m[2][2]) * kRad2Deg;
    z = std::atan2(r.m[1][0], r.m[1][1]) * kRad2Deg;
  }
  return {Wrap360(x), Wrap360(y), Wrap360(z)};
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime) {
  const float s = smoothTime > 0.0001f ? smoothTime : 0.0001f;
  const float omega = 2 / s;
  const float x = omega * deltaTime;
  // Approximates exp(-x) for a critically damped spring: x = 1 gives about 0.368.
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 c = current - target;
  const Vec3 tmp = (velocity + c * omega) * deltaTime;
  velocity = (velocity - tmp * omega) * e;
  Vec3 next = target + (c + tmp) * e;
  if (Dot(target - current, next - target) > 0) {  // passed the target
    next = target;
    velocity = Vec3::Zero();
  }
  return next;
}

Color ColorFromHsv(float h, float s, float v) {
  h = h - std::floor(h);
  const float x = h * 6.0f;
  // A tiny negative hue can wrap to exactly 1, making x 6; the remainder returns it to sector 0.
  // Hue 0.25 at full s and v gives x = 1.5, sector 1, q = 0.5: (0.5, 1, 0).
  const int sector = static_cast<int>(x) % 6;
  const float f = x - std::floor(x);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

}  // namespace hs
