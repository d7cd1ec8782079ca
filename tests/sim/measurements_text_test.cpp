// The kept measurements' text both hosts read and write: floats read back to the bit, and a text
// the reader or the app's check refuses is refused with where and why.
#include "common/measurements_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hs {
namespace {

// Builds a tree, writes it as text and parses that text again. The comparisons are exact, because
// a single digit too few would land on a neighbouring float.
TEST(MeasurementsTextTest, WritesAndReadsBackEveryFloatExactly) {
  Value m = Value::Object();
  m.Set("id", Value::Int(3));
  m.Set("kind", Value::String("tape"));
  m.Set("name", Value::String("Tape 1"));
  m.Set("value", Value::Float(7.038531e-26f));  // a float whose shortest decimal is not enough
  m.Set("points", Value::Vecs({{0.1f, -0.0f, 1e-7f}, {3.4e3f, 1.0f / 3, 2}}));
  Value list = Value::Array();
  list.Push(m);
  Value kept = Value::Object();
  kept.Set("version", Value::Int(1));
  kept.Set("measurements", std::move(list));
  Value back;
  std::string fault;
  ASSERT_TRUE(ParseMeasurementsText(MeasurementsText(kept), &back, &fault)) << fault;
  const Value& read = back.Find("measurements")->Items()[0];
  EXPECT_EQ(static_cast<float>(read.Find("value")->AsNumber()), 7.038531e-26f);
  const Value& p = read.Find("points")->Items()[1];
  EXPECT_EQ(static_cast<float>(p.Items()[1].AsNumber()), 1.0f / 3);
  // back still holds the document parsed above, so the Null kind below shows that an empty text
  // clears the result and does not leave the old one standing.
  EXPECT_TRUE(ParseMeasurementsText("", &back, &fault)) << "an empty file keeps nothing";
  EXPECT_EQ(back.kind(), Value::Kind::Null);
}

TEST(MeasurementsTextTest, RefusesWhatCannotBeRebuiltSayingWhere) {
  // Wraps the entries in a valid outer document, so that a refusal comes from the entries
  // themselves.
  auto kept = [](const std::string& measurements) {
    return R"({"version": 1, "measurements": [)" + measurements + "]}";
  };
  const std::string tape = R"({"id": 1, "kind": "tape", "name": "", "value": 1, "points": [[0, 0, 0], [1, 0, 0]]})";
  struct Case {
    // fault is only a fragment to look for in the message, usually the zero-based path to the
    // offending member.
    std::string text, fault;
  };
  // Paths count from zero: with points [[0, 0, 0], [1e9, 0, 0]] the fault is at points[1][0], the
  // second point's first coordinate. In the last chain case the segment's id 1 clashes with the id
  // of its own measurement, so segments and measurements share one set of ids.
  const std::vector<Case> cases = {
      {"{not json", "invalid JSON"},
      {R"({"version": 1, "measurements": []} x)", "invalid JSON"},
      {R"({"version": 2, "measurements": []})", "version"},
      {R"({"version": 1})", "measurements"},
      {kept(R"({"id": 1, "kind": "ruler", "name": "", "value": 1, "points": []})"), "measurements[0].kind"},
      {kept(R"({"id": 1, "kind": "tape", "name": "", "value": 1, "points": [[0, 0, 0]]})"),
       "measurements[0].points: holds 1 points, not 2"},
      {kept(R"({"id": 1, "kind": "tape", "name": "", "value": 1, "points": [[0, 0], [1, 0, 0]]})"),
       "measurements[0].points[0]"},
      {kept(R"({"id": 1, "kind": "tape", "name": "", "value": 1, "points": [[0, 0, 0], [1e9, 0, 0]]})"),
       "measurements[0].points[1][0]: out of range"},
      {kept(R"({"id": 1.5, "kind": "tape", "name": "", "value": 1, "points": [[0, 0, 0], [1, 0, 0]]})"),
       "measurements[0].id: not a whole number"},
      {kept(R"({"id": 1, "kind": "area", "name": "", "value": 1, "points": [[0, 0, 0], [1, 0, 0]]})"),
       "measurements[0].points"},
      {kept(R"({"id": 1, "kind": "angle", "name": "", "value": 1, "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "x": 1})"),
       "unexpected member \"x\""},
      {kept(R"({"id": 1, "kind": "chain", "name": "", "value": 1, "points": [[0, 0, 0], [1, 0, 0]], "segments": []})"),
       "measurements[0].facing"},
      {kept(R"({"id": 1, "kind": "chain", "name": "", "value": 1, "points": [[0, 0, 0], [1, 0, 0]],
                "facing": [0, 0, 1], "segments": [{"id": 1, "value": 1, "points": [[0, 0, 0], [1, 0, 0]]}]})"),
       "measurements[0].segments[0].id: repeats another id"},
      {kept(tape + "," + tape), "measurements[1].id: repeats another id"},
  };
  // Each case gets a fresh fault string, so a message from the case before cannot satisfy the
  // search.
  for (const Case& c : cases) {
    Value v;
    std::string fault;
    EXPECT_FALSE(ParseMeasurementsText(c.text, &v, &fault)) << c.text;
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.text << "\n" << fault;
  }
  Value v;
  std::string fault;
  // The tape entry that is refused when listed twice is accepted once, so the duplicate id alone
  // caused that refusal.
  EXPECT_TRUE(ParseMeasurementsText(kept(tape), &v, &fault)) << fault;
}

}  // namespace
}  // namespace hs
