#include "platform/reflection/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hs {

Value Value::Float(float f) {
  // Whole numbers (most coordinates of a grid, counts) are exact as they are.
  if (f == std::trunc(f) && std::fabs(f) < 16777216.0f) return Number(static_cast<double>(f));
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // The shortest decimal that reads back to the same float, read as a double.
  char buf[32];
  const auto written = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  if (written.ec == std::errc() && std::from_chars(buf, written.ptr, d).ec == std::errc())
    return Number(d);
#endif
  // Shortest of 6..9 significant digits that reads back to the same float.
  char text[32];
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(text, nullptr) == f) break;
  }
  return Number(std::strtod(text, nullptr));
}

Value Value::Vec(Vec3 p) {
  Value v = Array();
  v.Push(Float(p.x)); v.Push(Float(p.y)); v.Push(Float(p.z));
  return v;
}
Value Value::Vec(Vec2 p) {
  Value v = Array();
  v.Push(Float(p.x)); v.Push(Float(p.y));
  return v;
}
Value Value::Rotation(Quat q) {
  Value v = Array();
  v.Push(Float(q.x)); v.Push(Float(q.y)); v.Push(Float(q.z)); v.Push(Float(q.w));
  return v;
}
Value Value::Colour(Color c) {
  Value v = Array();
  v.Push(Float(c.r)); v.Push(Float(c.g)); v.Push(Float(c.b)); v.Push(Float(c.a));
  return v;
}
Value Value::Floats(const std::vector<float>& fs) {
  Value v = Array();
  for (float f : fs) v.Push(Float(f));
  return v;
}
Value Value::Vecs(const std::vector<Vec3>& ps) {
  Value v = Array();
  for (const Vec3& p : ps) v.Push(Vec(p));
  return v;
}
Value Value::Ints(const std::vector<int32_t>& is) {
  Value v = Array();
  for (int32_t i : is) v.Push(Int(i));
  return v;
}
Value Value::Strings(const std::vector<std::string>& ss) {
  Value v = Array();
  for (const auto& s : ss) v.Push(String(s));
  return v;
}

const Value* Value::Find(const std::string& name) const {
  for (const auto& [k, v] : members_)
    if (k == name) return &v;
  return nullptr;
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.bool_ == b.bool_;
    case Value::Kind::Number:
      return a.number_ == b.number_ || (std::isnan(a.number_) && std::isnan(b.number_));
    case Value::Kind::String: return a.string_ == b.string_;
    case Value::Kind::Array: return a.items_ == b.items_;
    case Value::Kind::Object: return a.members_ == b.members_;
  }
  return false;
}

Value& Value::Set(std::string name, Value v) {
  for (auto& [k, existing] : members_)
    if (k == name) { existing = std::move(v); return existing; }
  members_.emplace_back(std::move(name), std::move(v));
  return members_.back().second;
}

}  // namespace hs
