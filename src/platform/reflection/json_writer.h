// The one JSON writer: descriptions straight into text, for the simulator's reports and dumps,
// the page's changes and test calls, and the store's text.
//
// Numbers are their shortest decimals (AppendShortest): a float reads back as the same float, a
// double as the same double; numbers that are not finite are written as null, as JSON has no
// form for them. Texts are written as they are (UTF-8) with the escapes JSON needs ("\"", "\\",
// "\b", "\f", "\n", "\r", "\t", "\u001f" for the other control characters); a byte sequence that
// is not UTF-8 is written as U+FFFD, one for each maximal invalid part (as a decoder replaces it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/maths/format.h"
#include "platform/reflection/value.h"

namespace hs {

struct JsonLayout {
  // Spaces per level, a member or item to a line ("key": value); negative: the whole text on
  // one line without spaces.
  int indent = -1;
  // The level the text starts at: every line after the first is indented by as many levels more,
  // for a text that goes inside another.
  int depth = 0;
  NumberLayout numbers = NumberLayout::kJson;
};

class JsonWriter final : public ValueSink {
 public:
  // Appends to `out`.
  explicit JsonWriter(std::string& out, JsonLayout layout = {}) : out_(out), layout_(layout) {}

  void Null() override;
  void Bool(bool b) override;
  void Int(int64_t i) override;
  void Number(double d) override;
  void Float(float f) override;
  void String(std::string_view s) override;
  void BeginArray() override { Open('['); }
  void EndArray() override { Close(']'); }
  void BeginObject() override { Open('{'); }
  void Key(std::string_view name) override;
  void EndObject() override { Close('}'); }

 private:
  void BeforeValue();
  void NewLine(size_t level);
  void Open(char bracket);
  void Close(char bracket);

  std::string& out_;
  JsonLayout layout_;
  std::vector<bool> filled_;  // for each open array or object: whether it has an item yet
  bool afterKey_ = false;
  std::string lineBreak_;  // "\n" and spaces
};

// `s` as a JSON string, quoted and escaped as above.
void AppendJsonString(std::string_view s, std::string& out);
// Whether `s` is valid UTF-8 (what a strict reader of JSON texts requires).
bool IsUtf8(std::string_view s);

// A value as one line of JSON.
std::string ToJsonText(const Value& v);

}  // namespace hs
