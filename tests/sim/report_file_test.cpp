#include "sim/report_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace hs {
namespace {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("handspan-report-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(std::random_device{}()));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }
  fs::path dir_;
};

// Written a dump at a time, the report reads exactly as the whole document dumped at once.
TEST_F(ReportFileTest, WritesWhatTheWholeDocumentWouldDump) {
  const ojson dumps[] = {
      ojson::parse(R"({"label": "a", "frame": 1, "store": {}, "log": ["x"]})"),
      ojson::parse(R"({"label": "b", "objects": [{"path": "A/B", "text": "1,5 m\n"}], "e": []})"),
  };
  const ojson final = ojson::parse(R"({"label": "final", "measurements": {"tapes": []}})");
  const ojson log = ojson::parse(R"(["first line", "second"])");
  for (size_t count : {0, 1, 2}) {
    SCOPED_TRACE(count);
    fs::remove_all(dir_);
    std::string error;
    auto report = ReportFile::Create((dir_ / "out").string(), &error);
    ASSERT_NE(report, nullptr) << error;
    ojson whole = ojson::object();
    whole["dumps"] = ojson::array();
    for (size_t i = 0; i < count; ++i) {
      report->AddDump(dumps[i]);
      whole["dumps"].push_back(dumps[i]);
    }
    whole["final"] = final;
    whole["log"] = log;
    ASSERT_TRUE(report->Finish(final, log, &error)) << error;
    EXPECT_EQ(Read(dir_ / "out" / "report.json"), whole.dump(1) + "\n");
  }
}

TEST_F(ReportFileTest, TextThatIsNotUtf8IsReplacedNotThrown) {
  std::string error;
  auto report = ReportFile::Create(dir_.string(), &error);
  ASSERT_NE(report, nullptr) << error;
  report->AddDump(ojson{{"label", "caf\xe9"}});
  ASSERT_TRUE(report->Finish(ojson::object(), ojson::array({"\xff"}), &error)) << error;
  const ojson back = ojson::parse(Read(dir_ / "report.json"));
  EXPECT_EQ(back["dumps"][0]["label"], "caf\xef\xbf\xbd");
}

TEST_F(ReportFileTest, UnfinishedReportLeavesNothing) {
  std::string error;
  {
    auto report = ReportFile::Create(dir_.string(), &error);
    ASSERT_NE(report, nullptr) << error;
    report->AddDump(ojson{{"label", "x"}});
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
    auto other = ReportFile::Create(dir_.string(), &error);
    ASSERT_NE(other, nullptr) << error;
    EXPECT_TRUE(Listing().count(mine));
  }
  ASSERT_TRUE(report->Finish(ojson::object(), ojson::array(), &error)) << error;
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
