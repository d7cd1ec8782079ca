// Measurements that stay, in the simulator: kept across runs in FILE.measurements beside the
// store file (every kind, cleared ones gone, a damaged file kept aside), labels in imperial units
// against lengths and areas computed here, and the exported CSV read back with Python's csv
// module as the final dump lists the measurements.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/session.h"
#include "sim/runner.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A script's events, written as a user would do them: poses, presses, calls, dumps.
struct Events {
  json list = json::array();
  double t = 0;
  Events& At(double dt) {
    t += dt;
    return *this;
  }
  Events& Pose(double x, double y, double z) {
    list.push_back({{"at", At(0.1).t}, {"pose", {{"right", {{"position", {x, y, z}}}}}}});
    return *this;
  }
  Events& Press(const char* button) {
    list.push_back({{"at", At(0.1).t}, {"press", {button}}});
    return *this;
  }
  Events& Call(const char* name, json args = json::array()) {
    list.push_back({{"at", At(0.1).t}, {"call", name}, {"args", args}});
    return *this;
  }
  Events& Dump(const char* label) {
    list.push_back({{"at", At(0.1).t}, {"dump", label}});
    return *this;
  }
  // A tape from a to b in the current mode.
  Events& Tape(std::array<double, 3> a, std::array<double, 3> b) {
    return Pose(a[0], a[1], a[2]).Press("right.trigger").Pose(b[0], b[1], b[2]).Press("right.trigger");
  }
  Events& Mode(const char* mode) { return Call("MenuScript.ChangeMeasuringMode", {mode}); }
  // A tape, a chain of a 1 m segment and one of `lastSegment`, an area of 1 m² and a right angle.
  Events& EveryKind(double lastSegment) {
    return Tape({0, 1, 0.5}, {1.5, 1, 0.5})
        .Mode("lengthMulti")
        .Pose(0, 1.2, 1).Press("right.trigger").Pose(1, 1.2, 1).Press("right.grip")
        .Pose(1, 1.2, 1 + lastSegment).Press("right.trigger")
        .Mode("area")
        .Pose(0, 0.5, 0.5).Press("right.trigger").Pose(1, 0.5, 0.5).Press("right.grip")
        .Pose(0, 0.5, 2.5).Press("right.grip").Press("right.trigger")
        .Mode("angle")
        .Pose(1, 0.8, 0.5).Press("right.trigger").Pose(0, 0.8, 0.5).Press("right.trigger")
        .Pose(0, 0.8, 1.5).Press("right.trigger");
  }
};

json Prefs(std::initializer_list<std::pair<const char*, json>> values) {
  json prefs = {{"tutorialComplete", {{"type", "int"}, {"value", 1}}}};
  for (const auto& [key, v] : values)
    prefs[key] = {{"type", v.is_string() ? "string" : "int"}, {"value", v}};
  return prefs;
}

class KeptScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("hs-kept-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Run {
    int status = -1;
    std::string out, err;
    json report;
    const json& Dump(const std::string& label) const {
      for (const auto& d : report["dumps"])
        if (d["label"] == label) return d;
      static const json none;
      ADD_FAILURE() << "no dump " << label;
      return none;
    }
  };

  // Runs a script (prefs may be null) on the test's store file, writing into `out`.
  Run Sim(const json& prefs, const Events& events, const std::string& out = "out") {
    json script = {{"events", events.list}};
    if (!prefs.is_null()) script["prefs"] = prefs;
    SessionError error;
    std::optional<Session> session = ParseSession(script, dir_.string(), nullptr, &error);
    Run r;
    if (!session) {
      ADD_FAILURE() << error.Message();
      return r;
    }
    std::ostringstream said, problems;
    RunOptions options;
    options.storePath = Store();
    options.outDir = (dir_ / out).string();
    options.out = &said;
    options.err = &problems;
    r.status = RunSession(*session, options);
    r.out = said.str();
    r.err = problems.str();
    std::ifstream report(dir_ / out / "report.json");
    if (report) r.report = json::parse(report);
    return r;
  }

  std::string Store() const { return (dir_ / "prefs.json").string(); }
  std::string Kept() const { return Store() + ".measurements"; }
  static std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

// The measurements a dump shows, without what a rebuild need not repeat (nothing).
json Measured(const json& dump) {
  json m = dump["measurements"];
  return {{"tapes", m["tapes"]}, {"chains", m["chains"]}, {"areas", m["areas"]},
          {"angles", m["angles"]}, {"list", m["list"]}};
}

std::vector<std::string> Kinds(const json& dump) {
  std::vector<std::string> out;
  for (const auto& m : dump["measurements"]["list"]) out.push_back(m["name"]);
  return out;
}

TEST_F(KeptScenario, EveryKindStaysAcrossRunsAndClearedOnesGo) {
  Events first;
  first.Tape({0, 1, 0}, {2, 1, 0})  // cleared below
      .Call("OneDimension.ClearTapes")
      .EveryKind(1)
      .Call("AngleMeasure.ClearAngles")
      .Pose(1, 0.3, 0).Press("right.trigger").Pose(0, 0.3, 0).Press("right.trigger")
      .Pose(0, 0.3, -1).Press("right.trigger")
      .Dump("measured");
  const Run one = Sim(Prefs({{"keepMeasurements", 1}}), first);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(Kinds(one.Dump("measured")),
            (std::vector<std::string>{"Angle 2", "New Area Measurement 1", "Chain 1", "Tape 2"}));
  ASSERT_TRUE(fs::exists(Kept()));

  // The next run, on the same store: everything as it was, nothing measured anew.
  Events second;
  second.Dump("restored").Call("TwoDimension.ClearAreas").Dump("cleared");
  const Run two = Sim(nullptr, second);
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(Measured(two.Dump("restored")), Measured(one.Dump("measured")));
  EXPECT_NE(two.out.find("0 tape(s) fixed"), std::string::npos) << "no event for the rebuilt ones";
  EXPECT_NE(two.out.find("  chain finished: 2 m"), std::string::npos) << two.out;

  // And the one after: the areas cleared there are gone for good.
  const Run three = Sim(nullptr, Events().Dump("again"));
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(Measured(three.Dump("again")), Measured(two.Dump("cleared")));
  EXPECT_EQ(Kinds(three.Dump("again")), (std::vector<std::string>{"Angle 2", "Chain 1", "Tape 2"}));
}

TEST_F(KeptScenario, ADamagedFileIsKeptAsideAndTheRunStartsWithoutIt) {
  for (const std::string& damaged : {std::string("{not json"), std::string(R"({"version": 9})")}) {
    SCOPED_TRACE(damaged);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(Kept(), std::ios::binary) << damaged;
    const Run r = Sim(Prefs({{"keepMeasurements", 1}}), Events().Dump("start").Tape({0, 1, 0}, {1, 1, 0}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the measurements file " + Kept() + " could not be read"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the run starts without the kept measurements"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(Kept() + ".unreadable-1"), damaged) << "kept as it was";
    EXPECT_TRUE(r.Dump("start")["measurements"]["list"].empty());
    // The run goes on keeping: the tape is in the fresh file.
    const json kept = json::parse(Slurp(Kept()));
    ASSERT_EQ(kept["measurements"].size(), 1u);
    EXPECT_EQ(kept["measurements"][0]["kind"], "tape");
  }
}

TEST_F(KeptScenario, WithoutTheOptionNoFileIsMade) {
  const Run r = Sim(Prefs({}), Events().Tape({0, 1, 0}, {1, 1, 0}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(Kept()));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "measurements.csv")) << "the export is written anyway";
}

// --- imperial units ---

// A length in feet and inches to the nearest sixteenth, as a tape in feet and inches reads.
std::string FeetAndInches(double metres) {
  const long long n = std::llround(metres / 0.0254 * 16);
  const long long feet = n / 192, inches = n % 192 / 16;
  long long num = n % 16, den = 16;
  while (num != 0 && num % 2 == 0) num /= 2, den /= 2;
  std::string in = std::to_string(inches);
  if (num != 0) in = (inches == 0 && feet == 0 ? "" : in + " ") + std::to_string(num) + "/" + std::to_string(den);
  if (feet == 0) return in + "\"";
  return std::to_string(feet) + "'" + (n % 192 == 0 ? "" : " " + in + "\"");
}

std::string SquareFeet(double squareMetres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ft\u00B2", squareMetres / (0.3048 * 0.3048));
  return text;
}

TEST_F(KeptScenario, ImperialLabelsReadTheLengthsAndAreasComputedHere) {
  const std::vector<double> lengths = {0.1, 0.3048, 0.5, 1.0, 1.6, 1.8288, 2.54, 3.3333};
  Events ev;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const double y = 0.1 * static_cast<double>(i + 1);
    ev.Tape({0, y, 0}, {lengths[i], y, 0});
  }
  // Rectangles of w × d on the floor.
  const std::vector<std::pair<double, double>> sides = {{1, 1}, {2, 1.5}, {0.3048, 0.3048}, {4.2, 3.1}};
  ev.Mode("area");
  for (size_t i = 0; i < sides.size(); ++i) {
    const double x = 10.0 * static_cast<double>(i), w = sides[i].first, d = sides[i].second;
    ev.Pose(x, 0, 0).Press("right.trigger").Pose(x + w, 0, 0).Press("right.grip")
        .Pose(x + w, 0, d).Press("right.grip").Pose(x, 0, d).Press("right.grip").Press("right.trigger");
  }
  ev.Dump("imperial");
  const Run r = Sim(Prefs({{"unitSystem", "imperial"}}), ev);
  ASSERT_EQ(r.status, 0) << r.err;
  const json& m = r.Dump("imperial")["measurements"];
  ASSERT_EQ(m["tapes"].size(), lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) {
    const double shown = static_cast<double>(static_cast<float>(lengths[i]));
    EXPECT_EQ(m["tapes"][i]["labels"][0], FeetAndInches(shown)) << lengths[i];
    // A mark at every whole foot of the length (in single precision, as the ruler counts), each
    // reading its own distance.
    std::vector<std::string> marks = {"0'"};
    const int feet = static_cast<int>(static_cast<float>(shown) / 0.3048f);
    for (int k = 1; k <= feet; ++k) marks.push_back(std::to_string(k) + "'");
    EXPECT_EQ(m["tapes"][i]["marks"].get<std::vector<std::string>>(), marks) << lengths[i];
  }
  ASSERT_EQ(m["areas"].size(), sides.size());
  for (size_t i = 0; i < sides.size(); ++i) {
    const double w = static_cast<float>(sides[i].first), d = static_cast<float>(sides[i].second);
    EXPECT_EQ(m["areas"][i]["labels"][0], SquareFeet(w * d)) << w << " x " << d;
  }
}

// --- the export ---

// The rows of a CSV file as Python's csv module reads it (with the byte order mark).
json ReadCsv(const fs::path& file) {
  const std::string cmd =
      "python3 -c 'import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
      "encoding=\"utf-8-sig\", newline=\"\")))))' '" + file.string() + "'";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << out;
  }
  return json::parse(out);
}

TEST_F(KeptScenario, TheCsvReadsBackAsTheDumpListsTheMeasurements) {
  Events ev;
  ev.EveryKind(1.25).Call("MeasurementsPage.Export");
  const Run r = Sim(Prefs({}), ev);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const json rows = ReadCsv(dir_ / "out" / "measurements.csv");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], json::parse(R"(["name", "kind", "value", "unit", "label", "points"])"));
  const json& m = r.report["final"]["measurements"];
  // Newest first: the angle, the area, the chain, the tape; each as the dump shows it.
  auto row = [&](size_t i) { return rows[i]; };
  EXPECT_EQ(row(1)[1], "angle");
  EXPECT_EQ(row(1)[4], m["angles"][0]["labels"][0]);
  EXPECT_EQ(json::parse(row(1)[5].get<std::string>()), m["angles"][0]["points"]);
  EXPECT_EQ(row(2)[0], m["areas"][0]["name"]);
  EXPECT_EQ(row(2)[4], m["areas"][0]["labels"][0]);
  EXPECT_EQ(json::parse(row(2)[5].get<std::string>()), m["areas"][0]["points"]);
  EXPECT_EQ(std::stod(row(2)[2].get<std::string>()), 1.0);
  EXPECT_EQ(row(3)[4], m["chains"][0]["total"]);
  json path = m["chains"][0]["points"];
  path.push_back(m["chains"][0]["segments"].back()["end"]);
  EXPECT_EQ(json::parse(row(3)[5].get<std::string>()), path);
  EXPECT_EQ(std::stod(row(3)[2].get<std::string>()), 2.25);
  EXPECT_EQ(row(4)[4], m["tapes"][0]["labels"][0]);
  EXPECT_EQ(json::parse(row(4)[5].get<std::string>()), json({m["tapes"][0]["start"], m["tapes"][0]["end"]}));
  EXPECT_EQ(std::stod(row(4)[2].get<std::string>()), 1.5);
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(row(i)[0], m["list"][i - 1]["name"]);
    EXPECT_EQ(row(i)[3], m["list"][i - 1]["unit"]);
  }
  // The JSON file holds the same list.
  EXPECT_EQ(json::parse(Slurp(dir_ / "out" / "measurements.json"))["measurements"], m["list"]);
}

}  // namespace
}  // namespace hs
