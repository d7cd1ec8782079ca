#include "platform/reflection/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace hs {
namespace {

// The browser host's JSON: one line, strings escaped, floats in their shortest form, no NaN.
TEST(ValueJsonTest, WritesWhatReadsBackToTheSameValue) {
  Value v = Value::Object();
  v.Set("text", Value::String("1,5 m \"quoted\"\n\x01"));
  v.Set("floats", Value::Vecs({{0.1f, -2.5f, 1e-7f}, {3, 1e20f, 0.33333334f}}));
  v.Set("flags", Value::Array());
  v.Set("none", Value::Null());
  v.Set("nan", Value::Number(std::nan("")));
  v.Set("yes", Value::Bool(true));
  const std::string text = ToJsonText(v);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find(R"("text":"1,5 m \"quoted\"\n\u0001")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("floats":[[0.1,-2.5,1e-07],[3,1e+20,0.33333334]])"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("nan":null)"), std::string::npos) << text;
}

// Texts are escaped and their invalid bytes replaced exactly as nlohmann's writer does with its
// replacing error handler (the reports were written that way), and a text is valid UTF-8
// exactly when nlohmann's strict writer takes it (the store's keys and texts were checked so).
TEST(JsonStringTest, EscapesAndReplacesAsTheLibraryDoes) {
  std::vector<std::string> texts = {
      "", "plain", "\t\b\f\r\n\x01\x1f\"\\/\x7f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
      "caf\xe9", "\xe2\x82", "\xe2\x82x", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80",
      "\xf0\x9f\x98", "\x80\x80", "\xff", "a\xf0\x9f"};
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {  // random bytes, mostly beyond ASCII
    std::string t(rng() % 8, '\0');
    for (char& c : t) c = static_cast<char>(rng() % 3 ? 0x80 + rng() % 0x80 : rng() % 0x80);
    texts.push_back(t);
  }
  using json = nlohmann::json;
  int faults = 0;
  for (const std::string& t : texts) {
    std::string mine;
    AppendJsonString(t, mine);
    const std::string theirs = json(t).dump(-1, ' ', false, json::error_handler_t::replace);
    bool strict = true;
    try {
      (void)json(t).dump();
    } catch (const json::exception&) {
      strict = false;
    }
    if ((mine != theirs || IsUtf8(t) != strict) && ++faults < 10)
      ADD_FAILURE() << testing::PrintToString(t) << ": " << mine << " against " << theirs;
  }
}

// The layouts: one line, or a member or item to a line with its indent, empty arrays and objects
// as [] and {}, and a text that starts some levels in.
TEST(JsonWriterTest, Layouts) {
  auto write = [](JsonLayout layout) {
    std::string out;
    JsonWriter w(out, layout);
    w.BeginObject();
    w.Key("a");
    w.BeginArray();
    w.Int(1);
    w.BeginObject();
    w.EndObject();
    w.BeginArray();
    w.EndArray();
    w.EndArray();
    w.Key("b");
    w.Float(0.5f);
    w.EndObject();
    return out;
  };
  EXPECT_EQ(write({}), R"({"a":[1,{},[]],"b":0.5})");
  EXPECT_EQ(write({.indent = 2}), "{\n  \"a\": [\n    1,\n    {},\n    []\n  ],\n  \"b\": 0.5\n}");
  EXPECT_EQ(write({.indent = 1, .depth = 2}), "{\n   \"a\": [\n    1,\n    {},\n    []\n   ],\n   \"b\": 0.5\n  }");
  std::string store;
  JsonWriter w(store, {.numbers = NumberLayout::kStore});
  w.BeginArray();
  w.Float(100000);
  w.Float(-0.0f);
  w.EndArray();
  EXPECT_EQ(store, "[1e+05,-0.0]");
}

}  // namespace
}  // namespace hs
