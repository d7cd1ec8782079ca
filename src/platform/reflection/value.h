// What objects and components say about themselves, and a small tree of plain values to hold it.
//
// A description is written into a ValueSink as it is walked: the JSON writer writes it straight
// into a text (the simulator's dumps and reports, the page's changes), a ValueBuilder makes a
// Value tree of it (tests, and views that pick members out). There is one walk, not two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/maths/math.h"

namespace hs {

class Value {
 public:
  enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };

  Value() = default;
  static Value Null() { return {}; }
  static Value Bool(bool b) { Value v; v.kind_ = Kind::Bool; v.bool_ = b; return v; }
  static Value Number(double d) { Value v; v.kind_ = Kind::Number; v.number_ = d; return v; }
  static Value Int(int64_t i) { return Number(static_cast<double>(i)); }
  // A 32-bit float: its number is the shortest decimal that reads back to it (0.1f is 0.1), and
  // it is written as that decimal.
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
  double AsNumber() const { return isFloat_ ? FloatNumber(float_) : number_; }
  // A number made by Float: true with the float in `*f`.
  bool AsFloat(float* f) const {
    if (kind_ == Kind::Number && isFloat_) *f = float_;
    return kind_ == Kind::Number && isFloat_;
  }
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
  // Room for that many members (an object) or items (an array).
  void Reserve(size_t n) {
    if (kind_ == Kind::Array) items_.reserve(n);
    if (kind_ == Kind::Object) members_.reserve(n);
  }

  // Same kind and contents; objects compare member by member in order. NaN equals NaN, so a
  // description always equals itself.
  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  bool isFloat_ = false;
  float float_ = 0;
  double number_ = 0;  // when not a float
  static double FloatNumber(float f);
  std::string string_;
  std::vector<Value> items_;
  std::vector<std::pair<std::string, Value>> members_;
};

// Receives a description as it is walked: values, and arrays and objects as their items and
// members in order. A member is its Key followed by its value; the keys of one object are unique.
class ValueSink {
 public:
  virtual ~ValueSink() = default;
  virtual void Null() = 0;
  virtual void Bool(bool b) = 0;
  virtual void Int(int64_t i) = 0;
  virtual void Number(double d) = 0;
  virtual void Float(float f) = 0;
  virtual void String(std::string_view s) = 0;
  virtual void BeginArray() = 0;
  virtual void EndArray() = 0;
  virtual void BeginObject() = 0;
  virtual void Key(std::string_view name) = 0;
  virtual void EndObject() = 0;
};

// Makes a Value of what is written into it.
class ValueBuilder final : public ValueSink {
 public:
  void Null() override { Add(Value::Null()); }
  void Bool(bool b) override { Add(Value::Bool(b)); }
  void Int(int64_t i) override { Add(Value::Int(i)); }
  void Number(double d) override { Add(Value::Number(d)); }
  void Float(float f) override { Add(Value::Float(f)); }
  void String(std::string_view s) override { Add(Value::String(std::string(s))); }
  void BeginArray() override { Open(Value::Array(), 4); }
  void EndArray() override { open_.pop_back(); }
  void BeginObject() override { Open(Value::Object(), 8); }
  void Key(std::string_view name) override { key_ = name; }
  void EndObject() override { open_.pop_back(); }
  // The value written (the last one, when several were written at the top).
  Value Take() { return std::move(root_); }

 private:
  Value& Add(Value v);
  // Most arrays of a description are vectors, most objects a handful of members.
  void Open(Value v, size_t room) {
    Value& opened = Add(std::move(v));
    opened.Reserve(room);
    open_.push_back(&opened);
  }
  Value root_;
  std::vector<Value*> open_;
  std::string key_;
};

// Writes `v` into `out`, as it was built.
void Write(ValueSink& out, const Value& v);

}  // namespace hs
