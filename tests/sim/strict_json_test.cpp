/*
 * Checks a JSON reader that agrees with nlohmann's on good text but also refuses repeated keys,
 * stray NUL bytes and nesting past a limit, giving each fault a field path, line and column. The
 * later tests cover the helpers that put script text into messages: Printable escapes and
 * shortens, Quoted adds quotation marks, and FieldMember and FieldElement build the paths. Field
 * paths follow the same escaping and length limit, so the expected strings in these tests depend
 * on one another.
 */
#include "common/strict_json.h"

#include <gtest/gtest.h>

#include <string>

namespace hs {
namespace {

using nlohmann::json;
using namespace std::string_literals;

// Nested(3) gives "[[[]]]": the depth equals the number of opening brackets, so bracket n stands
// in column n.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(StrictJsonTest, ReadsWhatAnyJsonReaderReads) {
  // The large integer is 2^64 - 1, the most an unsigned 64-bit number holds, and the last text
  // nests exactly as deep as is allowed.
  const std::string texts[] = {
      R"({"a": [1, -2, 18446744073709551615, 2.5, "x\u00b5", true, null, {"b": {}}]})",
      " \n\t{}\r\n ",
      "[]",
      "\"just a text\"",
      Nested(kMaxJsonDepth),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    JsonFault fault;
    std::optional<json> got = ReadStrictJson(text, &fault);
    ASSERT_TRUE(got) << fault.reason;
    // nlohmann's own parser supplies the expected value, so being strict must not alter what good
    // text means.
    EXPECT_EQ(*got, json::parse(text));
  }
}

TEST(StrictJsonTest, FaultsSayWhereTheyAre) {
  struct Case {
    std::string text;
    const char* field;
    size_t line, column;
    const char* reasonPart;
  };
  const Case cases[] = {
      {R"({"a": 1, "a": 2})", "a", 1, 10, "given twice"},
      {"{\"events\": [{\"at\": 0},\n {\"at\": 1, \"at\": 2}]}", "events[1].at", 2, 12, "twice"},
      {R"({"x": {"a\u001bb": 1, "a\u001bb": 2}})", "x.\"a\\u001bb\"", 1, 23, "twice"},
      {"{}\0{\"more\": 1}"s, "", 1, 3, "NUL byte after the JSON value"},
      {"{\"a\": \0}"s, "", 1, 7, "NUL byte"},
      {"{} x", "", 1, 4, "expected end of input"},
      {"[1,\n 2,\n 1e400]", "", 3, 2, "1e400 is too large for a double"},
      {"{\"a\":\n\n  {\"b\" 1}}", "", 3, 8, "syntax error"},
      {"", "", 1, 1, "unexpected end of input"},
      {"[\"" + std::string(100000, 'x') + "\n\"]", "", 1, 100003, "control character"},
      {Nested(kMaxJsonDepth + 1), "", 1, kMaxJsonDepth + 1, "deeper than 512"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    JsonFault fault;
    EXPECT_FALSE(ReadStrictJson(c.text, &fault));
    EXPECT_EQ(fault.field, c.field);
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.column, c.column);
    EXPECT_NE(fault.reason.find(c.reasonPart), std::string::npos) << fault.reason;
    // The place must also be in the words of the reason, not just in the numeric fields.
    const std::string where =
        "line " + std::to_string(c.line) + ", column " + std::to_string(c.column);
    EXPECT_NE(fault.reason.find(where), std::string::npos) << fault.reason;
    EXPECT_LT(fault.reason.size(), 300u) << "echoes are shortened";
    for (char ch : fault.reason) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << fault.reason;
  }
}

TEST(StrictJsonTest, PrintableEscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"\xc2\xb5m \xe2\x9c\x93", "\xc2\xb5m \xe2\x9c\x93"},  // µm ✓
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {"\x1b]0;title\x07", "\\u001b]0;title\\u0007"},
      {"\0x"s, "\\u0000x"},
      {"\x7f", "\\u007f"},
      {"\xc2\x85", "\\u0085"},  // C1 next line
      {"\xe2\x80\xae"
       "abc",
       "\\u202eabc"},                       // right-to-left override
      {"\xe2\x80\xa8", "\\u2028"},          // line separator
      {"\xff\xfe", "\\xff\\xfe"},           // not UTF-8
      {"\xc0\xaf", "\\xc0\\xaf"},           // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // surrogate
      {"\xe2\x9c", "\\xe2\\x9c"},           // cut short
      {std::string(100, 'x'), std::string(kEchoLimit, 'x') + "..."},
      {std::string(kEchoLimit, 'x'), std::string(kEchoLimit, 'x')},
      {std::string(70, '\n'),
       [] {
         // The limit counts characters of the input, not of the output: of 70 newlines the first
         // kEchoLimit are kept, and each becomes two characters.
         std::string s;
         for (size_t i = 0; i < kEchoLimit; ++i) s += "\\n";
         return s + "...";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.substr(0, 20));
    EXPECT_EQ(Printable(c.in), c.out);
  }
  // Within quotation marks, quotes and backslashes need escaping too, or the end of the quoted
  // text would be unclear.
  EXPECT_EQ(Quoted("say \"hi\" \\ \x01"), R"("say \"hi\" \\ \u0001")");
}

TEST(StrictJsonTest, FieldPathsQuoteKeysThatAreNotPlainNames) {
  // An empty parent adds no dot, so top-level keys stand alone.
  EXPECT_EQ(FieldMember("", "events"), "events");
  EXPECT_EQ(FieldMember(FieldElement("events", 3), "press"), "events[3].press");
  EXPECT_EQ(FieldMember("pose", "right_2-b"), "pose.right_2-b");
  // Without the quotes, the single key "a.b" would look like b inside a.
  EXPECT_EQ(FieldMember("pose", "a.b"), "pose.\"a.b\"");
  EXPECT_EQ(FieldMember("pose", ""), "pose.\"\"");
  EXPECT_EQ(FieldMember("pose", "\x1b[2J"), "pose.\"\\u001b[2J\"");
  EXPECT_EQ(FieldMember("", std::string(200, 'k')), "\"" + std::string(kEchoLimit, 'k') + "...\"");
}

}  // namespace
}  // namespace hs
