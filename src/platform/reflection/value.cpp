/*
 * Builds, compares and walks trees of plain values. The static makers turn vectors, lists and
 * single floats into a Value; Write recurses through a finished tree and replays it into a sink,
 * while ValueBuilder does the reverse, hanging each incoming value on the innermost open
 * container. A float is stored as it is and turned into its decimal only when AsNumber asks.
 */
#include "platform/reflection/value.h"

#include <cmath>

#include "platform/maths/format.h"

namespace hs {

Value Value::Float(float f) {
  Value v;
  v.kind_ = Kind::Number;
  v.isFloat_ = true;
  v.float_ = f;
  return v;
}

double Value::FloatNumber(float f) {
  // Whole numbers (most coordinates of a grid, counts) are exact as they are; the others are the
  // shortest decimal that reads back to the same float, as a double.
  if (f == std::trunc(f) && std::fabs(f) < 16777216.0f) return f;
  // Widening 0.1f directly would give 0.10000000149011612, while going through its shortest
  // decimal gives 0.1. Infinity and NaN have no decimal and are only widened.
  return std::isfinite(f) ? ToDouble(ShortestDecimal(f)) : f;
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

// A linear search that returns the first match. The pointer leads into members_, so adding a
// member later may leave it dangling.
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
    case Value::Kind::Number: {
      // Two floats are equal exactly when their shortest decimals are.
      if (a.isFloat_ && b.isFloat_)
        return a.float_ == b.float_ || (std::isnan(a.float_) && std::isnan(b.float_));
      // Reached when at least one side is a double: a float is then compared by its decimal, so
      // Float(0.1f) equals Number(0.1).
      const double x = a.AsNumber(), y = b.AsNumber();
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    case Value::Kind::String: return a.string_ == b.string_;
    case Value::Kind::Array: return a.items_ == b.items_;
    case Value::Kind::Object: return a.members_ == b.members_;
  }
  return false;
}

Value& ValueBuilder::Add(Value v) {
  if (open_.empty()) {
    root_ = std::move(v);
    return root_;
  }
  // Only the innermost open container grows, so the vectors that hold the open ones do not
  // reallocate and the pointers in open_ stay valid.
  Value& parent = *open_.back();
  if (parent.kind() == Value::Kind::Array) return parent.Push(std::move(v));
  return parent.Append(std::move(key_), std::move(v));  // the keys of a description are unique
}

void Write(ValueSink& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: out.Null(); return;
    case Value::Kind::Bool: out.Bool(v.AsBool()); return;
    case Value::Kind::Number: {
      float f;
      // Floats keep their own call so that the sink can write them with float precision. Numbers
      // made by Value::Int are stored as doubles and leave through Number.
      if (v.AsFloat(&f)) {
        out.Float(f);
      } else {
        out.Number(v.AsNumber());
      }
      return;
    }
    case Value::Kind::String: out.String(v.AsString()); return;
    case Value::Kind::Array:
      out.BeginArray();
      for (const Value& item : v.Items()) Write(out, item);
      out.EndArray();
      return;
    case Value::Kind::Object:
      out.BeginObject();
      for (const auto& [name, member] : v.Members()) {
        out.Key(name);
        Write(out, member);
      }
      out.EndObject();
      return;
  }
}

// Replaces in place, so a member set twice keeps its first position.
Value& Value::Set(std::string name, Value v) {
  for (auto& [k, existing] : members_)
    if (k == name) { existing = std::move(v); return existing; }
  members_.emplace_back(std::move(name), std::move(v));
  return members_.back().second;
}

}  // namespace hs
