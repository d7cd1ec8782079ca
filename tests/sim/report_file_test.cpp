/*
 * Checks ReportFile on a real scratch directory: the bytes of the finished report.json, and the
 * names left beside it while a report is open, finished or dropped. A report is made with Create,
 * takes its dumps through AddDump and is completed by Finish with the final state and the log.
 * Dumps are stated as JSON text, which Writing and Feed replay as calls on the ValueSink, so the
 * file can be compared with what nlohmann makes of the same text.
 */
#include "sim/report_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "scratch_dir.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

// Passes a JSON text into a sink as it is read, as the runner writes a dump from the scene.
struct Feed {
  ValueSink& out;
  // A handler returns true to let the parser go on. The false of binary and parse_error ends the
  // parse, sax_parse returns false and the assertion in Writing fails with the text.
  bool null() { return out.Null(), true; }
  bool boolean(bool b) { return out.Bool(b), true; }
  bool number_integer(int64_t i) { return out.Int(i), true; }
  // The parser sends integers without a minus sign here and the others to number_integer: "frame":
  // 1 comes this way, -3 the other.
  bool number_unsigned(uint64_t u) { return out.Int(static_cast<int64_t>(u)), true; }
  bool number_float(double d, const std::string&) { return out.Number(d), true; }
  bool string(std::string& s) { return out.String(s), true; }
  bool binary(ojson::binary_t&) { return false; }
  bool start_object(size_t) { return out.BeginObject(), true; }
  bool key(std::string& k) { return out.Key(k), true; }
  bool end_object() { return out.EndObject(), true; }
  bool start_array(size_t) { return out.BeginArray(), true; }
  bool end_array() { return out.EndArray(), true; }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};
// The text is captured by value, as the function returned is called after the argument, often a
// temporary, is gone. The lambda returns nothing, which ASSERT_TRUE needs.
auto Writing(const std::string& text) {
  return [text](ValueSink& out) {
    Feed feed{out};
    ASSERT_TRUE(ojson::sax_parse(text, &feed)) << text;
  };
}

using ReportFileTest = ScratchTest;

// Written a dump at a time, the report reads exactly as the whole document dumped at once by
// nlohmann's writer with an indent of 1 (the layout the report has always had).
TEST_F(ReportFileTest, WritesWhatTheWholeDocumentWouldDump) {
  const std::string dumps[] = {
      R"({"label": "a", "frame": 1, "store": {}, "log": ["x"]})",
      R"({"label": "b", "objects": [{"path": "A/B", "text": "1,5 m\n"}], "e": [],
          "n": [0.25, -1.5e-07, 1e+20, 123456.789, -3, null, true, [[]], [{}]],
          "s": "\t\b\f\r\u0001\u001f\"\\/\u007f \u00e9 \u20ac \ud83d\ude00"})",
  };
  const std::string final = R"({"label": "final", "measurements": {"tapes": []}})";
  const std::vector<std::string> log = {"first line", "second"};
  // None, one and two dumps cover the empty array, a single element and the comma between two.
  for (size_t count : {0, 1, 2}) {
    SCOPED_TRACE(count);
    // The scratch directory itself goes too, so Create has to make both it and "out".
    fs::remove_all(dir_);
    std::string error;
    auto report = ReportFile::Create((dir_ / "out").string(), &error);
    ASSERT_NE(report, nullptr) << error;
    // An ordered_json keeps its keys as inserted, so dumps, final, log is also the order the file
    // must have.
    ojson whole = ojson::object();
    whole["dumps"] = ojson::array();
    for (size_t i = 0; i < count; ++i) {
      report->AddDump(Writing(dumps[i]));
      whole["dumps"].push_back(ojson::parse(dumps[i]));
    }
    whole["final"] = ojson::parse(final);
    whole["log"] = log;
    ASSERT_TRUE(report->Finish(Writing(final), log, &error)) << error;
    EXPECT_EQ(Slurp(dir_ / "out" / "report.json"), whole.dump(1) + "\n");
  }
}

TEST_F(ReportFileTest, TextThatIsNotUtf8IsReplacedNotThrown) {
  std::string error;
  auto report = ReportFile::Create(dir_.string(), &error);
  ASSERT_NE(report, nullptr) << error;
  report->AddDump([](ValueSink& out) {
    out.BeginObject();
    out.Key("label");
    // In UTF-8 the byte e9 opens a three-byte sequence that never follows here; the label must
    // come back with U+FFFD (ef bf bd) in its place.
    out.String("caf\xe9");
    out.EndObject();
  });
  // The log line is broken as well: the parse below would throw if either text reached the file as
  // it is.
  ASSERT_TRUE(report->Finish(Writing("{}"), {"\xff"}, &error)) << error;
  const ojson back = ojson::parse(Slurp(dir_ / "report.json"));
  EXPECT_EQ(back["dumps"][0]["label"], "caf\xef\xbf\xbd");
}

TEST_F(ReportFileTest, UnfinishedReportLeavesNothing) {
  std::string error;
  {
    // The report goes out of scope without Finish, so its destructor has to clear what Create and
    // AddDump put on disk.
    auto report = ReportFile::Create(dir_.string(), &error);
    ASSERT_NE(report, nullptr) << error;
    report->AddDump(Writing(R"({"label": "x"})"));
  }
  EXPECT_EQ(Listing(), std::set<std::string>{});
}

// What killed runs left is removed when the next report is made; the temporary of a run still
// writing (its lock held) and other files stay.
TEST_F(ReportFileTest, TemporariesOfKilledRunsAreRemoved) {
  fs::create_directories(dir_ / "report.json.tmp-77");
  for (const char* name : {"report.json.tmp-123", "report.json.tmp-4-5", "report.json.tmp-x",
                           "report.json.tmp-1.bak", "other.json.tmp-9", "report.json.tmp-66"})
    std::ofstream(dir_ / name) << "{\"dumps\": [";
  // A flock belongs to the open file description, so this one conflicts with a lock tried through
  // another open even within this process.
  const int live = ::open((dir_ / "report.json.tmp-66").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
  std::string error;
  auto report = ReportFile::Create(dir_.string(), &error);
  ASSERT_NE(report, nullptr) << error;
  const std::string mine = "report.json.tmp-" + std::to_string(::getpid());
  EXPECT_EQ(Listing(), (std::set<std::string>{mine, "report.json.tmp-x", "report.json.tmp-1.bak",
                                              "other.json.tmp-9", "report.json.tmp-66",
                                              "report.json.tmp-77"}));
  // A second report made meanwhile (another run) leaves the first one's temporary alone.
  {
    // This report has the same process id as the first, so the id alone cannot name its temporary.
    auto other = ReportFile::Create(dir_.string(), &error);
    ASSERT_NE(other, nullptr) << error;
    EXPECT_TRUE(Listing().count(mine));
  }
  ASSERT_TRUE(report->Finish(Writing("{}"), {}, &error)) << error;
  EXPECT_TRUE(Listing().count("report.json"));
  EXPECT_FALSE(Listing().count(mine));
  ::close(live);
}

TEST_F(ReportFileTest, UnusableDirectoryIsReportedAtCreation) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "";
  std::string error;
  EXPECT_EQ(ReportFile::Create((dir_ / "file").string(), &error), nullptr);
  EXPECT_NE(error.find((dir_ / "file").string()), std::string::npos) << error;
}

}  // namespace
}  // namespace hs
