// A small tree of plain values: what objects and components say about themselves.
//
// The simulator's dumps and the browser's mirror are both built from these descriptions,
// so there is one walk over the scene, not two.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/maths/math.h"

namespace hs {

class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Value() = default;
  static Value Null() { return {}; }
  static Value Bool(bool b) { Value v; v.kind_ = Kind::Bool; v.bool_ = b; return v; }
  static Value Number(double d) { Value v; v.kind_ = Kind::Number; v.number_ = d; return v; }
  static Value Int(int64_t i) { return Number(static_cast<double>(i)); }
  // A 32-bit float as the shortest decimal that reads back to it (0.1f shows as 0.1).
  static Value Float(float f);
  static Value String(std::string s) {
    Value v; v.kind_ = Kind::String; v.string_ = std::move(s); return v;
  }
  static Value Array() { Value v; v.kind_ = Kind::Array; return v; }
  static Value Object() { Value v; v.kind_ = Kind::Object; return v; }
  static Value Vec(Vec3 p);
  static Value Vec(Vec2 p);
  static Value Rotation(Quat q);
  static Value Colour(Color c);
  static Value Floats(const std::vector<float>& fs);
  static Value Vecs(const std::vector<Vec3>& ps);
  static Value Ints(const std::vector<int32_t>& is);
  static Value Strings(const std::vector<std::string>& ss);

  Kind kind() const { return kind_; }
  bool AsBool() const { return bool_; }
  double AsNumber() const { return number_; }
  const std::string& AsString() const { return string_; }
  const std::vector<Value>& Items() const { return items_; }
  const std::vector<std::pair<std::string, Value>>& Members() const { return members_; }
  // Looks a member up by name; nullptr when absent (or not an object).
  const Value* Find(const std::string& name) const;

  Value& Push(Value v) { items_.push_back(std::move(v)); return items_.back(); }
  Value& Set(std::string name, Value v);
  // Adds a member without looking for one of that name: for names known to be new (keys of a
  // map), where Set's search would make building a large object quadratic.
  Value& Append(std::string name, Value v) {
    members_.emplace_back(std::move(name), std::move(v));
    return members_.back().second;
  }
  void Reserve(size_t members) { members_.reserve(members); }

  // Same kind and contents; objects compare member by member in order. NaN equals NaN, so a
  // description always equals itself.
  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<Value> items_;
  std::vector<std::pair<std::string, Value>> members_;
};

}  // namespace hs
