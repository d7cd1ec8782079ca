// Runs the simulator binary on small session scripts and reads what it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scenario/scenario_support.h"

namespace {

namespace fs = std::filesystem;
using hs::DataFile;
using hs::RunSimulator;
using hs::ScratchTest;
using hs::SimRun;
using hs::Slurp;
using nlohmann::json;

// Sim puts the report under dir_/out and the captured text in dir_/stdout and dir_/stderr, so a
// second call in the same test overwrites the files of the first. A SimRun holds its own copies of
// the text and the report, so the results of earlier runs can still be compared after a later one.
class SimScenario : public ScratchTest {
 protected:
  // Runs `handspan-sim ARGS --out DIR`, with its output captured.
  SimRun Sim(const std::string& args) const { return RunSimulator(args, dir_); }
};

// The expected values follow from the tape's two ends: (0, 1, 0.5) to (1.5, 1, 0.5) differ in x
// alone, so the length is 1.5 m. With marks a metre apart, 0 and 1 fit on it and 2 would lie past
// its end.
TEST_F(SimScenario, ExampleSessionMeasuresOneTape) {
  SimRun r = Sim("run " + DataFile("first_tape.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  const json& d = r.Dump("after-first-tape");
  EXPECT_EQ(d["frame"], 288);
  // Asserted rather than expected, because the next line takes element 0, and indexing a const
  // json array past its end is undefined.
  ASSERT_EQ(d["measurements"]["tapes"].size(), 1u);
  const json& tape = d["measurements"]["tapes"][0];
  EXPECT_EQ(tape["state"], "fixed");
  EXPECT_EQ(tape["start"], json::parse("[0, 1, 0.5]"));
  EXPECT_EQ(tape["end"], json::parse("[1.5, 1, 0.5]"));
  EXPECT_EQ(tape["labels"], json::parse(R"(["1.5 m", "1.5 m"])"));
  EXPECT_EQ(tape["marks"], json::parse(R"(["0m", "1m"])"));
  EXPECT_EQ(d["settings"]["snapGridDistance"], 1);
  // The checks below sit inside a loop over whatever the dump holds. The flag makes a dump without
  // this component fail instead of passing with no check run; the label loop further down has its
  // own flag for the same reason.
  bool found = false;
  for (const auto& c : d["components"])
    if (c["type"] == "OneDimension") {
      found = true;
      EXPECT_EQ(c["object"], "Tools/OneDimension");
      EXPECT_EQ(c["fields"]["multiOneDimension"], true);
      EXPECT_EQ(c["fields"]["currentlyEditing"], nullptr);
      EXPECT_EQ(c["fields"]["tapes"], json::parse(R"(["Tools/OneDimension/Tape"])"));
    }
  EXPECT_TRUE(found);
  bool label = false;
  for (const auto& o : d["objects"])
    if (o["path"] == "Tools/OneDimension/Tape/FrontCanvas/Label") {
      label = true;
      EXPECT_EQ(o["label"]["text"], "1.5 m");
    }
  EXPECT_TRUE(label);
  for (const auto& a : d["audio"]) {
    if (a["object"] == "Tools/OneDimension") {
      EXPECT_GT(a["plays"].get<int>(), 0);
    }
  }
  EXPECT_NE(r.out.find("tape fixed: 1.5 m"), std::string::npos) << r.out;
}

// One script is dumped at several stages of the same chain, so the total can be followed as it
// grows from 1 m to 3 m, and then compared with the finished chain.
TEST_F(SimScenario, ChainTotalsFollowTheSegments) {
  SimRun r = Sim("run " + DataFile("chain.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The lambda returns a json value, not a reference, so what it hands out is a copy and does not
  // depend on the report.
  auto chain = [&](const std::string& label) { return r.Dump(label)["measurements"]["chains"]; };
  EXPECT_EQ(chain("after-second-grip")[0]["total"], "1 m");
  // The open chain already totals 3 m at this dump, the same figure it finishes with, so finishing
  // must add nothing to it.
  EXPECT_EQ(chain("third-stretched")[0]["total"], "3 m");
  EXPECT_EQ(chain("third-stretched")[0]["state"], "open");
  const json finished = chain("finished");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0]["state"], "finished");
  EXPECT_EQ(finished[0]["total"], "3 m");
  EXPECT_EQ(finished[0]["points"].size(), 3u);
  EXPECT_EQ(finished[0]["segments"].size(), 3u);
  EXPECT_EQ(r.Dump("finished")["measurements"]["tapes"].size(), 0u)
      << "segments are shown with their chain";
  EXPECT_NE(r.out.find("chain finished: 3 m"), std::string::npos) << r.out;
}

// The snapped coordinates are multiples of 0.25. For the start, 0.37 / 0.25 = 1.48 goes to 1 step,
// 0.25, and 0.125 is exactly half a step and goes up to 0.25. For the end, 1.8 / 0.25 = 7.2 goes
// to 7 steps, 1.75, while 0.1 goes down to 0 and 1.1 to 1.
TEST_F(SimScenario, LeftHandGridSnappingAndDecimalComma) {
  SimRun r = Sim("run " + DataFile("decimal_comma_snapping.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  const json& tape = r.Dump("snapped")["measurements"]["tapes"].at(0);
  // (0.37, 0.125, 1.0) snaps to (0.25, 0.25, 1.0); (1.8, 0.1, 1.1) to (1.75, 0, 1).
  EXPECT_EQ(tape["start"], json::parse("[0.25, 0.25, 1]"));
  EXPECT_EQ(tape["end"], json::parse("[1.75, 0, 1]"));
  // The length is taken between the snapped points: 1.5 in x and 0.25 in y give sqrt(2.25 +
  // 0.0625) = 1.5207, written with two decimals and a comma.
  EXPECT_EQ(tape["labels"][0], "1,52 m");
}

// An area and an angle are measured in one session and dumped both halfway and at the end. The
// halfway dumps prove that an unfinished measurement is listed under its own state, the later ones
// that it became the finished measurement and left no second entry behind.
TEST_F(SimScenario, AreasAndAnglesWithPressesAlone) {
  SimRun r = Sim("run " + DataFile("area_angle.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Copied out of the report, so the array can be indexed below without repeating the path to it.
  const json outlining = r.Dump("outlining")["measurements"]["areas"];
  ASSERT_EQ(outlining.size(), 1u);
  EXPECT_EQ(outlining[0]["state"], "outlining");
  EXPECT_EQ(outlining[0]["points"].size(), 3u);

  const json& areaDump = r.Dump("area");
  const json areas = areaDump["measurements"]["areas"];
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0]["name"], "New Area Measurement 1");
  EXPECT_EQ(areas[0]["labels"], json::parse(R"(["1m2", "1m2"])"));
  // Three corners need a single triangle, which takes three vertex indices; the mesh checked below
  // has three vertices to match.
  EXPECT_EQ(areas[0]["triangles"].size(), 3u);
  bool meshShown = false;
  // Objects whose mesh is empty are passed over. One with vertices has to be the finished area, so
  // a stray mesh left elsewhere in the scene fails the path check.
  for (const auto& o : areaDump["objects"])
    if (o.contains("mesh") && !o["mesh"]["vertices"].empty()) {
      meshShown = true;
      EXPECT_EQ(o["path"], "Tools/TwoDimension/New Area Measurement 1");
      EXPECT_EQ(o["mesh"]["vertices"].size(), 3u);
    }
  EXPECT_TRUE(meshShown);

  const json live = r.Dump("second-arm")["measurements"]["angles"];
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]["state"], "second-arm");

  const json& angleDump = r.Dump("angle");
  const json angles = angleDump["measurements"]["angles"];
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_EQ(angles[0]["state"], "fixed");
  EXPECT_EQ(angles[0]["labels"], json::parse(R"(["90\u00b0", "90\u00b0"])"));
  // The fills are shares of a full turn: 90 / 360 = 0.25 for the angle itself and 270 / 360 = 0.75
  // for the rest, together 1.
  EXPECT_EQ(angles[0]["innerFill"], 0.25);
  EXPECT_EQ(angles[0]["outerFill"], 0.75);
  // The vertex is the middle point. The arms run from the origin along x and along z, so they are
  // perpendicular, which is where the 90 degrees come from.
  EXPECT_EQ(angles[0]["points"], json::parse("[[1, 0, 0], [0, 0, 0], [0, 0, 1]]"));
  // The scene has to show the same angle: two images under the angle tool, one for each fill, and
  // one line through three points, from the end of one arm over the vertex to the end of the
  // other.
  int fills = 0, lines = 0;
  for (const auto& o : angleDump["objects"]) {
    if (o.contains("image") && o["path"].get<std::string>().rfind("Tools/AngleMeasure", 0) == 0)
      ++fills;
    if (o.contains("line") && o["line"]["points"].size() == 3) ++lines;
  }
  EXPECT_EQ(fills, 2);
  EXPECT_EQ(lines, 1);
  EXPECT_NE(r.out.find("area finished: New Area Measurement 1: 1m2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("angle fixed: 90\u00b0"), std::string::npos) << r.out;
}

// Four runs share one store: two that crash, then two that end normally. Whether the start dump
// holds measuringMode tells them apart: it is absent until a run has ended normally and saved, so
// the first three runs begin as a first start and the fourth does not. The order matters, because
// each run reads what the runs before it left.
TEST_F(SimScenario, CrashBeforeAnySaveStartsFreshNormalEndDoesNot) {
  const std::string store = (dir_ / "prefs.json").string();
  auto storeAtStart = [&](const SimRun& r) { return r.Dump("start")["store"]; };

  SimRun crash = Sim("run " + DataFile("store_crash.json") + " --store " + store);
  // A scripted crash is part of the session, so the command itself still exits with 0 and writes
  // its report.
  ASSERT_EQ(crash.status, 0) << crash.err;
  EXPECT_TRUE(storeAtStart(crash).contains("firstStart"));
  EXPECT_EQ(fs::file_size(store), 0u) << "nothing was saved before the crash (the store "
                                         "creates the file empty, to lock it)";
  EXPECT_EQ(crash.Dump("at-the-crash")["frame"], 14) << "the crash frame does not run";

  // The same script on the same store again: the empty file left by the crash must count as no
  // store at all, not as a damaged one or as a completed first start.
  SimRun again = Sim("run " + DataFile("store_crash.json") + " --store " + store);
  EXPECT_FALSE(storeAtStart(again).contains("measuringMode")) << "still a first start";

  // Still a first start, as neither crash saved anything. This run ends normally, and its save is
  // what the next run reads.
  SimRun normal = Sim("run " + DataFile("store_start.json") + " --store " + store);
  ASSERT_EQ(normal.status, 0) << normal.err;
  EXPECT_FALSE(storeAtStart(normal).contains("measuringMode"));
  ASSERT_TRUE(fs::exists(store));

  // The same script as the run before, so a difference in the start dump can come from the store
  // alone.
  SimRun later = Sim("run " + DataFile("store_start.json") + " --store " + store);
  const json s = storeAtStart(later);
  ASSERT_TRUE(s.contains("measuringMode")) << "a later start restores the mode";
  EXPECT_EQ(s["measuringMode"]["value"], "");
  // The type is stored beside the value, so an integer setting has to come back as one.
  EXPECT_EQ(s["snapAngle"]["type"], "int");
  EXPECT_EQ(s["snapAngle"]["value"], 45);
}

// A damaged store must not stop the session. The run exits with 0, names the file on stderr, keeps
// the damaged file under another name and goes on as a first start.
TEST_F(SimScenario, UnreadableStoreIsKeptAsideAndTheRunGoesOn) {
  const fs::path store = dir_ / "prefs.json";
  std::ofstream(store) << "{not json";
  SimRun r = Sim("run " + DataFile("store_start.json") + " --store " + store.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(store.string()), std::string::npos) << r.err;
  bool keptAside = false;
  // Matched by prefix, so the test does not depend on how the name goes on. The new prefs.json
  // cannot be taken for it, since its name is shorter than the prefix.
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("prefs.json.unreadable", 0) == 0) keptAside = true;
  EXPECT_TRUE(keptAside);
  EXPECT_TRUE(r.Dump("start")["store"].contains("firstStart"));
}

// Each case pairs the arguments with a piece of the message that has to appear on stderr, mostly
// the path of the offending field, such as events[1].press. The calls to Write run while the table
// is being built, so every script exists before the first run starts.
TEST_F(SimScenario, BadScriptsAreRefusedBeforeAnythingRuns) {
  // Several of the numbers are valid JSON and have to be caught by a range check, not by the
  // parser. 1e308 is still a finite double, and 1e39 fits a double but not a 32-bit float, whose
  // largest value is about 3.4e38.
  struct Case {
    std::string args, needle;
  } cases[] = {
      {"run " + DataFile("bad_button.json"), "events[1].press"},
      {"run " + DataFile("no_such_file.json"), "no_such_file.json"},
      {"frobnicate", "usage"},
      // Each of these ran for years, or failed only at the save at the end.
      {"run " + Write("long.json", R"({"until": 1e12, "frameRate": 1000, "events": []})"),
       "until: must be at most 86400 s"},
      {"run " + Write("late.json", R"({"events": [{"at": 1e12, "dump": "x"}]})"),
       "events[0].at"},
      {"run " + Write("slow.json", R"({"frameRate": 1e-9, "events": []})"),
       "frameRate: must be between 1 and 1000"},
      {"run " + Write("huge.json", R"({"until": 1e308, "events": []})"), "until"},
      {"run " + Write("far.json",
                       R"({"events": [{"at": 0, "pose": {"right": {"position": [1e6, 0, 0]}}}]})"),
       "events[0].pose.right.position[0]"},
      {"run " + Write("float.json", R"({"events": [
          {"at": 0, "call": "Settings.SetSnapGridDistance", "args": [1e39]}]})"),
       "events[0].call: argument 1 of Settings.SetSnapGridDistance(float) is outside the 32-bit"},
      // 100,000 dumps wrote a report of 13.8 GB.
      {"run " + Write("dumps.json", [] {
         // Builds 5000 dump events at the same moment, with a comma before each one but the first
         // (i = 0 adds an empty string). The script itself is small; it is the report it asks for
         // that passes the cap.
         std::string text = R"({"events": [)";
         for (int i = 0; i < 5000; ++i) text += std::string(i ? "," : "") + R"({"at": 0.5, "dump": "d"})";
         return text + "]}";
       }()),
       "the report would pass its cap of 256 MiB"},
  };
  for (const auto& c : cases) {
    SimRun r = Sim(c.args);
    // 2 is the status for a refused script or command line, distinct from the 3 that running out
    // of memory gives.
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.needle), std::string::npos) << c.args << ": " << r.err;
    // RunSimulator clears the output directory before it starts, so a null report means that this
    // case wrote none, whatever came before it.
    EXPECT_TRUE(r.report.is_null()) << "nothing is written for a refused script";
  }
}

// A spacing of a micrometre made 2 million marks (3 GB) on a 2 m tape; marks stand at least a
// millimetre apart, each labelled with its own index.
TEST_F(SimScenario, RulerMarksStandAtLeastAMillimetreApart) {
  SimRun r = Sim("run " + DataFile("ruler_micrometre.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  const json& marks = r.Dump("tape")["measurements"]["tapes"][0]["marks"];
  ASSERT_EQ(marks.size(), 201u);  // the start mark and every thousandth of 200,500
  // Marks are thinned but keep their own index. Of 200,500 steps every thousandth is kept, which
  // gives 200 marks and, with the start mark, 201. Entry n therefore reads 1000 * n: entry 1 is
  // 1000cm and entry 200 is 200000cm.
  EXPECT_EQ(marks[1], "1000cm");
  EXPECT_EQ(marks[200], "200000cm");
}

// Opening a FIFO for reading blocks until a writer appears, and none ever does here. A simulator
// that opened its files without looking at their kind first would hang this test rather than fail
// it.
TEST_F(SimScenario, OnlyRegularFilesAreReadWithoutWaiting) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A valid script, so that in the second and third case the refusal has to come from the store:
  // once a FIFO and once a directory.
  const std::string script = Write("s.json", R"({"events": []})");
  for (const std::string& args : {"run " + fifo.string(), "run " + script + " --store " + fifo.string(),
                                  "run " + script + " --store " + dir_.string()}) {
    SCOPED_TRACE(args);
    SimRun r = Sim(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(r.report.is_null());
  }
}

// Starts `handspan-sim ARGS` with its output going to the files given; its process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out = "/dev/null",
            const std::string& err = "/dev/null") {
  // No shell takes part: each argument reaches the simulator as it stands, without quoting, and
  // the process id returned is the simulator's own, so a signal sent to it does not stop at a
  // shell.
  std::vector<std::string> all = {HANDSPAN_SIM_PATH};
  all.insert(all.end(), args.begin(), args.end());
  // argv points into the strings of `all`, so `all` must neither grow nor go away until
  // posix_spawn has returned. The closing null pointer is how the callee finds the end of the
  // list.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 are opened in the child, so the test's own output is untouched. O_TRUNC
  // empties a file left by an earlier run, which matters to a caller that polls it for a line.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number and leaves pid unset on failure, so pid is read only when
  // rc is 0. The caller has to wait for the process; otherwise it stays behind as a zombie.
  return rc == 0 ? pid : -1;
}

// Peak memory (kB) of `handspan-sim ARGS`, its output discarded; -1 when it fails.
long PeakKilobytes(const std::vector<std::string>& args) {
  pid_t pid = Spawn(args);
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child. getrusage(RUSAGE_CHILDREN) would give the highest
  // peak among the children waited for so far, and a small run after a large one could not be
  // measured. The order of the tests matters too: status and usage hold something only once wait4
  // has returned the pid.
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  // On Linux ru_maxrss is in kilobytes, the unit the caller's limit is written in.
  return usage.ru_maxrss;
}

// Without --out nothing reads the dumps, so none is built: 4000 of them used to take 100 MB.
TEST_F(SimScenario, DumpsAreNotKeptWithoutAReport) {
  // The two scripts differ in the number of dumps alone, so whatever the simulator needs just to
  // start cancels out in the difference. The count is part of the file name, which keeps one
  // script from overwriting the other.
  auto dumps = [&](int n) {
    std::string text = R"({"events": [)";
    for (int i = 0; i < n; ++i) text += std::string(i ? "," : "") + R"({"at": 0.5, "dump": "d"})";
    return Write("dumps" + std::to_string(n) + ".json", text + "]}");
  };
  const long one = PeakKilobytes({"run", dumps(1)});
  const long many = PeakKilobytes({"run", dumps(4000)});
  // A failed run gives -1, and a difference taken with it could still pass the limit, so both
  // figures are checked first.
  ASSERT_GT(one, 0);
  ASSERT_GT(many, 0);
  // The limit is 30 * 1024 = 30,720 kB for 3999 more dumps, under 8 kB each. It leaves room for
  // parsing the longer script, but not for keeping the dumps.
  EXPECT_LT(many - one, 30 * 1024) << one << " kB for one dump, " << many << " kB for 4000";
}

// Sim appends --out DIR to every command line here. Help must therefore win over the arguments
// that follow it, and the case with no arguments still passes an option, though no command.
TEST_F(SimScenario, HelpGoesToStdoutUsageErrorsToStderr) {
  for (const char* args : {"--help", "-h", "run --help", "demo -h", "controls --help"}) {
    SCOPED_TRACE(args);
    SimRun r = Sim(args);
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match at the very start alone, so this is a prefix test: nothing
    // may be printed before the usage line.
    EXPECT_EQ(r.out.rfind("usage: handspan-sim run SESSION.json", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Exit status"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const std::string tape = DataFile("first_tape.json");
  // The --max-frames cases cover a missing value, zero, a negative number, a fraction, an
  // exponent, a word and 99999999999999999999, which is above the largest 64-bit integer (about
  // 1.8e19). The last one must be refused, not wrapped or clipped.
  struct Case {
    std::string args, problem;
  } cases[] = {
      {"", "usage"},
      {"run", "run needs a session script"},
      {"controls extra", "controls takes no arguments"},
      {"run " + tape + " --max-frames", "from 1 up, not \"--out\""},  // Sim() adds --out DIR
      {"run " + tape + " --max-frames 0", "from 1 up, not \"0\""},
      {"run " + tape + " --max-frames -5", "from 1 up"},
      {"run " + tape + " --max-frames 2.5", "from 1 up"},
      {"run " + tape + " --max-frames 1e3", "from 1 up"},
      {"run " + tape + " --max-frames 99999999999999999999", "from 1 up"},
      {"run " + tape + " --max-frames ten", "from 1 up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    SimRun r = Sim(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: handspan-sim"), std::string::npos) << r.err;
    // Nothing may go to stdout on a usage error, so a caller that pipes the output does not take
    // the usage text for results.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.report.is_null());
  }
}

// The limit acts like the script's own end, not like a crash: the last dump is labelled final and
// the store is saved. The script would run to frame 576, so 100 cuts it short and 100000 never
// takes effect.
TEST_F(SimScenario, MaxFramesEndsTheRunNormallyThere) {
  const std::string store = (dir_ / "prefs.json").string();
  SimRun r = Sim("run " + DataFile("first_tape.json") + " --max-frames 100 --store " + store);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.report["final"]["frame"], 100);
  EXPECT_EQ(r.report["final"]["label"], "final");
  EXPECT_NE(r.out.find("--max-frames 100"), std::string::npos) << r.out;
  EXPECT_NE(Slurp(store).find("\"values\""), std::string::npos) << "a normal end saves";

  SimRun longer = Sim("run " + DataFile("first_tape.json") + " --max-frames 100000");
  ASSERT_EQ(longer.status, 0) << longer.err;
  EXPECT_EQ(longer.report["final"]["frame"], 576) << "the script's end comes first";
  // The note on stdout belongs to a run that the limit ended; a limit that was given but not
  // reached stays unmentioned.
  EXPECT_EQ(longer.out.find("--max-frames"), std::string::npos) << longer.out;
}

// A stop signal ends the run as a scripted crash would: the store is not saved, and the
// summary and the report are still written.
TEST_F(SimScenario, StopSignalsEndTheRunAsACrashWould) {
  // At 1000 frames a second until 86400 s the script asks for 86.4 million frames, so the run is
  // still going when the signal arrives. Its few events are over after 0.04 s of session time:
  // they change one setting, to show what is saved, and fix one tape, to show on stdout that the
  // run has got that far.
  const std::string script = Write("day.json", R"({"frameRate": 1000, "until": 86400,
      "prefs": {"tutorialComplete": {"type": "int", "value": 1}}, "events": [
      {"at": 0, "call": "Settings.SetSnapGridDistance", "args": [0.5]},
      {"at": 0.01, "pose": {"right": {"position": [0, 1, 0.5]}}},
      {"at": 0.02, "press": ["right.trigger"]},
      {"at": 0.03, "pose": {"right": {"position": [1.5, 1, 0.5]}}},
      {"at": 0.04, "press": ["right.trigger"]}]})");
  const std::string store = (dir_ / "prefs.json").string();
  // The statuses follow the shell's convention of 128 plus the signal number: 128 + 2 = 130 for
  // SIGINT and 128 + 15 = 143 for SIGTERM.
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    // Spawn does not clear the output directory as RunSimulator does. Without these two lines the
    // second round could read the report and the store of the first.
    fs::remove_all(dir_ / "out");
    fs::remove(store);
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    pid_t pid = Spawn({"run", script, "--store", store, "--out", (dir_ / "out").string()},
                      out.string(), err.string());
    ASSERT_GT(pid, 0);
    // The run is under way once the tape is fixed (progress lines are not held back).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls the output file every 10 ms. A signal sent too early could arrive before the simulator
    // handles it or before the setting is changed; the deadline keeps a run that never prints the
    // line from holding the test for good.
    while (Slurp(out).find("tape fixed") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, signal);
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    // The simulator has to catch the signal, finish its summary and report, and exit by itself.
    // With the default action the process would die of the signal, and WIFEXITED would be false.
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(raw), status);
    EXPECT_NE(Slurp(out).find(std::string("Session stopped by ") +
                              (signal == SIGINT ? "SIGINT" : "SIGTERM")),
              std::string::npos)
        << Slurp(out);
    EXPECT_NE(Slurp(err).find(signal == SIGINT ? "SIGINT" : "SIGTERM"), std::string::npos)
        << Slurp(err);
    const json report = json::parse(Slurp(dir_ / "out" / "report.json"));
    // The final dump carries the label crash instead of final, which is how a reader of the report
    // tells this end from a normal one.
    EXPECT_EQ(report["final"]["label"], "crash");
    EXPECT_EQ(report["final"]["store"]["snapGridDistance"]["value"], 0.5) << "written in memory";
    // An empty file, not a missing one: the store file is created at the start to be locked, and
    // is filled only by a save.
    EXPECT_EQ(Slurp(store), "") << "but never saved";
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, which reserves far more address space for its shadow memory
// than the limit set below would allow.
TEST_F(SimScenario, OutOfMemoryEndsInOneLine) {
  const fs::path big = dir_ / "big.json";
  {
    std::ofstream f(big, std::ios::binary);
    f << "[0";
    // The file takes about 40 MB, but a parsed nlohmann::json value takes 16 bytes on a 64-bit
    // platform. The 20,000,001 values need 320,000,016 bytes, more than the limit of 300 << 20 =
    // 314,572,800, so the parse must run out of memory whatever else the process uses. Writing in
    // the loop keeps the test's own memory small.
    for (int i = 0; i < 20'000'000; ++i) f << ",0";
    f << "]";
  }
  // Forked by hand instead of through Spawn, because the limit must be set in the child before the
  // simulator replaces it. A resource limit survives exec, and the test process itself stays
  // unlimited.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit limit{300u << 20, 300u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    // Standard error goes to a file, as the message is compared below. If exec fails, _exit ends
    // the child at once with 127, so that a second copy of the test program does not go on running
    // the tests.
    int fd = ::open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::execl(HANDSPAN_SIM_PATH, HANDSPAN_SIM_PATH, "run", big.c_str(), nullptr);
    ::_exit(127);
  }
  int raw = 0;
  ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
  ASSERT_TRUE(WIFEXITED(raw)) << "no abort";
  EXPECT_EQ(WEXITSTATUS(raw), 3);
  // The whole of stderr is compared, not searched: exactly one line, with no trace of an uncaught
  // exception before or after it.
  EXPECT_EQ(Slurp(dir_ / "stderr"), "handspan-sim: out of memory\n");
}
#endif

// A user's way to a tool: the non-dominant wrist turns until the menu fades in, the other
// controller's ray presses a mode button, and that tool measures; while the ray rests on the
// menu, the trigger starts nothing.
TEST_F(SimScenario, TheMenuPicksTheToolAndARayOnItBlocksTheTrigger) {
  // One session covers the whole path, and the dumps are read in its order: the menu shown, the
  // area mode chosen, the menu hidden again, then the ray resting on the menu before and after a
  // press.
  SimRun r = Sim("run " + DataFile("menu_modes.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "every click landed";
  // Returns a copy, or a null json when the path is not in the dump. Looking up a key in that null
  // value gives null again, so a missing object fails the comparison below instead of ending the
  // test program. The menu lambda works in the same way.
  auto object = [&](const std::string& dump, const std::string& path) {
    for (const auto& o : r.Dump(dump)["objects"])
      if (o["path"] == path) return o;
    return json();
  };
  auto menu = [&](const std::string& dump) {
    for (const auto& c : r.Dump(dump)["components"])
      if (c["type"] == "MenuScript") return c["fields"];
    return json();
  };
  EXPECT_EQ(object("menu-shown", "HandMenu/Canvas")["group"]["alpha"], 1);
  EXPECT_EQ(menu("menu-shown")["currentMode"], "length");
  EXPECT_EQ(menu("area-chosen")["currentMode"], "area");
  EXPECT_EQ(object("menu-hidden", "HandMenu/Canvas")["group"]["alpha"], 0);
  EXPECT_EQ(r.Dump("menu-hidden")["measurements"]["tapes"].size(), 0u);
  // The finished area is counted before and after the press on the menu. The count has to stay at
  // 1, since an outline begun by that press would be listed as a second area.
  const json areas = r.Dump("resting-on-menu")["measurements"]["areas"];
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0]["labels"][0], "0.5m2");
  EXPECT_EQ(r.Dump("resting-on-menu")["settings"]["displayingUIPointers"], true);
  EXPECT_EQ(r.Dump("after-press-on-menu")["measurements"]["areas"].size(), 1u)
      << "the press on the menu started no outline";
}

// A click that cannot land says so once, naming the control and why.
TEST_F(SimScenario, AClickOnAHiddenMenuWarnsAndChangesNothing) {
  // The script has no pose event, so the menu hand is never turned and the menu stays hidden when
  // the click comes. That is a warning and not an error: the run goes on to its dump and exits
  // with 0.
  const fs::path script = dir_ / "hidden.json";
  std::ofstream(script) << R"({"prefs": {"tutorialComplete": {"type": "int", "value": 1}},
                              "events": [{"at": 0.5, "click": "HandMenu/Canvas/Measure/Angle"},
                                          {"at": 1.0, "dump": "after"}]})";
  SimRun r = Sim("run " + script.string());
  ASSERT_EQ(r.status, 0) << r.err;
  // The message is built from the event's place in the script, the control's path and the reason,
  // so the author of a script can find the line from the text alone.
  EXPECT_NE(r.err.find("events[0].click: HandMenu/Canvas/Measure/Angle: the press landed on "
                       "nothing: its panel group"),
            std::string::npos)
      << r.err;
  // Had the click gone through, the mode would have changed to that of the Angle button.
  for (const auto& c : r.Dump("after")["components"]) {
    if (c["type"] == "MenuScript") {
      EXPECT_EQ(c["fields"]["currentMode"], "length");
    }
  }
}

// A slide moves a slider to the point of its track for the value; a pick gives a colour picker a
// colour as a user does; both restyle the view through the menu's bindings.
TEST_F(SimScenario, SlidesAndPicksRestyleTheView) {
  // The stored tutorialComplete makes this a later run, so the tools and the menu are free from
  // the start. The steps depend on one another: rolling the left hand shows the menu, the time
  // until 1.6 s lets it appear, and the click on Pages opens the settings that hold the slider and
  // the picker.
  const fs::path script = dir_ / "restyle.json";
  std::ofstream(script) << R"({"until": 3.5, "prefs": {"tutorialComplete": {"type": "int", "value": 1}},
      "events": [
      {"at": 0.1, "pose": {"left": {"position": [-0.2, 1.2, 0.3], "euler": [0, 0, 120]}}},
      {"at": 1.6, "click": "HandMenu/Canvas/Pages"},
      {"at": 2.0, "slide": "HandMenu/Canvas/Settings/Passthrough/Contrast", "value": 0.5},
      {"at": 2.5, "pick": "HandMenu/Canvas/Settings/Passthrough/EdgeColor", "color": [1, 0, 0, 1]},
      {"at": 2.6, "dump": "restyled"}]})";
  SimRun r = Sim("run " + script.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const json& d = r.Dump("restyled");
  // The slide is made by aiming a ray at the track, so the value comes out near 0.5 and not
  // exactly on it. The picked colour below is exact.
  EXPECT_NEAR(d["passthrough"]["contrast"].get<double>(), 0.5, 0.02) << "within a frame's aim";
  EXPECT_EQ(d["passthrough"]["edgeColor"], json::parse("[1, 0, 0, 1]"));
  // The store keeps the colour as two hexadecimal digits a channel: 1 * 255 is FF and 0 is 00, so
  // (1, 0, 0, 1) becomes FF0000FF.
  EXPECT_EQ(d["store"]["passthroughEdge"]["value"], "FF0000FF");
  bool slider = false;
  for (const auto& o : d["objects"])
    if (o["path"] == "HandMenu/Canvas/Settings/Passthrough/Contrast") {
      slider = true;
      EXPECT_NEAR(o["slider"]["value"].get<double>(), 0.5, 0.02);
    }
  EXPECT_TRUE(slider);
}

// A built-in style set through the menu is the look of the next run.
TEST_F(SimScenario, ABuiltInStyleComesBackInTheNextRun) {
  // The first run sets the style through the menu and saves it at its normal end; the second does
  // nothing but dump its start. Its script has no prefs of its own, so the look it reports can
  // come from the store alone.
  const std::string store = (dir_ / "prefs.json").string();
  const fs::path script = dir_ / "style.json";
  std::ofstream(script) << R"({"until": 4, "prefs": {"tutorialComplete": {"type": "int", "value": 1}},
      "events": [
      {"at": 0.1, "pose": {"left": {"position": [-0.2, 1.2, 0.3], "euler": [0, 0, 120]}}},
      {"at": 1.6, "click": "HandMenu/Canvas/Pages"},
      {"at": 2.0, "click": "HandMenu/Canvas/Settings/Passthrough/Style2"},
      {"at": 2.5, "dump": "styled"}]})";
  SimRun first = Sim("run " + script.string() + " --store " + store);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const json styled = first.Dump("styled")["passthrough"];
  // Fixed numbers here prove that the click chose this style. The second run is compared with the
  // first run's values instead, which proves that they were carried over.
  EXPECT_EQ(styled["contrast"], 0.8);
  EXPECT_EQ(styled["brightness"], 0.45);
  EXPECT_EQ(styled["posterize"], 0.5);

  const fs::path again = dir_ / "again.json";
  std::ofstream(again) << R"({"until": 0.5, "events": [{"at": 0.1, "dump": "start"}]})";
  SimRun second = Sim("run " + again.string() + " --store " + store);
  ASSERT_EQ(second.status, 0) << second.err;
  const json start = second.Dump("start")["passthrough"];
  EXPECT_EQ(start["contrast"], styled["contrast"]);
  EXPECT_EQ(start["brightness"], styled["brightness"]);
  EXPECT_EQ(start["posterize"], styled["posterize"]);
  EXPECT_EQ(start["colorMapEditorType"], "controls");
  EXPECT_EQ(start["edgeRenderingEnabled"], true);
  // The map itself, as a renderer takes it (eight hexadecimal digits an entry): the same but for
  // the colours' steps of 1/255 in the store.
  const std::string now = start["colorMap"], before = styled["colorMap"];
  // 256 entries of eight digits are 2048 characters, two to a byte. Both lengths are asserted
  // before the loop, because it takes pieces of both strings by the same index.
  ASSERT_EQ(now.size(), 256u * 8);
  ASSERT_EQ(before.size(), now.size());
  // Each step takes the two digits of one byte, so i = 10 is byte 5. A difference of 1 is allowed
  // because a colour that goes through the store is rounded to steps of 1/255.
  for (size_t i = 0; i < now.size(); i += 2) {
    const int a = std::stoi(now.substr(i, 2), nullptr, 16), b = std::stoi(before.substr(i, 2), nullptr, 16);
    EXPECT_LE(std::abs(a - b), 1) << "byte " << i / 2;
  }
}

// The demo as a user reads it: a first run told step by step (the notices, each tutorial step
// and what it waits for, the tutorial's tape and area), then each measurement once, with its
// label, chain segments counted as such, the music paused, and the running lines and the closing
// list in one form. On the store it leaves, the demo goes straight to the tools.
TEST_F(SimScenario, DemoWalksAFirstRunThenSkipsToTheToolsOnItsStore) {
  // Both runs use the same store, and the second depends on the first having ended normally and
  // saved the finished tutorial and the paused music.
  const std::string store = (dir_ / "prefs.json").string();
  SimRun first = Sim("demo --store " + store);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "") << "every click landed";
  // In this order.
  size_t at = 0;
  for (const char* line :
       {"] disclaimer shown\n", "] disclaimer hidden\n",
        "] first-run notices over: the tutorial starts\n",
        "] tutorial step 0: Welcome to Handspan\n",
        "] tutorial step 0: voice over, waits for a button: Start tour or Skip tour\n",
        "] tutorial step 2: Your menu hand\n", "] tutorial step 3: Measure a length\n",
        "] tutorial step 3: voice over, waits for the trigger\n",
        "] tutorial step 4: Fix the tape\n", "] tape fixed: 1.2 m\n",
        "] tutorial step 5: The area tool\n", "] tutorial step 6: Add the corners\n",
        "] tutorial counts area point 2\n", "] area finished: New Area Measurement 1: 1.5m2\n",
        "] tutorial step 7: Well done\n", "] tutorial complete (stored)",
        "] tutorial over: measuring mode \"length\" again\n", "] tutorial panel hidden\n",
        "] tape fixed: 1.5 m\n", "] tape discarded\n", "] chain segment fixed: 1 m\n",
        "] chain finished: 3 m\n", "] area finished: New Area Measurement 2: 3m2\n",
        "] angle fixed: 90\u00b0\n", "] music paused: ",
        "frames: 3 tape(s) fixed, 3 chain segment(s) fixed, 1 chain(s) finished, "
        "2 area(s), 1 angle(s), 1 discarded.\n",
        "\n  tape fixed: 1.2 m\n  tape fixed: 1.5 m\n  tape fixed: 2.5 m\n  chain finished: 3 m\n"
        "  area finished: New Area Measurement 1: 1.5m2\n"
        "  area finished: New Area Measurement 2: 3m2\n  angle fixed: 90\u00b0\n"}) {
    // Each search starts where the previous match began, which enforces the order. It starts at
    // the beginning of that match and not at its end, because neighbouring pieces may share a
    // newline: the summary ends with one, and the piece for the closing list begins with the same
    // one.
    const size_t found = first.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << first.out;
    at = found;
  }
  EXPECT_EQ(first.out.find("connection warning"), std::string::npos) << "online";
  EXPECT_EQ(first.out.find(" / 1.2 m"), std::string::npos) << "a label shown twice\n" << first.out;
  const json& done = first.Dump("tutorial-done");
  EXPECT_EQ(done["store"]["tutorialComplete"]["value"], 1);
  // The demo pauses the music near its end, and the choice has to be in the store as 0.
  EXPECT_EQ(first.report["final"]["store"]["playMusic"]["value"], 0);

  SimRun second = Sim("demo --store " + store);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "") << "every click landed";
  // The tools are released at the very start of this run, with no notice before them. The 3 m2
  // area is number 1 here and was number 2 in the first run, since the tutorial's area is not
  // measured this time and the numbering begins afresh.
  for (const char* line : {"[0.014 s] music off: no music playing\n", "[0.014 s] headset panel hidden\n",
                           "[0.014 s] tools released: hand menu shown",
                           "] area finished: New Area Measurement 1: 3m2\n"})
    EXPECT_NE(second.out.find(line), std::string::npos) << line << "\n" << second.out;
  for (const char* line : {"disclaimer", "tutorial"})
    EXPECT_EQ(second.out.find(line), std::string::npos) << line << "\n" << second.out;
}

// --- the first run ---

const json& FirstRun(const json& dump) { return dump["firstRun"]; }

// A first run walked through the whole tutorial: the notices lock everything, the offer is
// taken, presses during a clip and too early count for nothing, the tutorial's tape and area are
// measured, the end releases the tools; the next run on that store is a later run.
TEST_F(SimScenario, AFirstRunWalksTheTutorialToTheReleasedTools) {
  // The dumps follow the script in order: the disclaimer, the offer of the tour, a trigger pressed
  // too early, the end of the tutorial, the panels closed and a tape measured afterwards. A short
  // second run on the same store then proves that the tutorial is not offered twice.
  const std::string store = (dir_ / "prefs.json").string();
  SimRun r = Sim("run " + DataFile("first_run_tutorial.json") + " --store " + store);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "every click landed";
  const json& notice = FirstRun(r.Dump("disclaimer"));
  // A notice is reported as a number, 1 when fully shown and 0 when gone, with the values between
  // while it fades. The tools stay locked as long as the notices are up, which the toolsTakeClicks
  // check below confirms for both.
  EXPECT_EQ(notice["notices"]["disclaimer"], 1);
  EXPECT_EQ(notice["notices"]["headset"], 1);
  EXPECT_EQ(notice["notices"]["playTutorial"], 0);
  EXPECT_EQ(notice["handMenu"], false);
  EXPECT_EQ(notice["toolsTakeClicks"], json::parse(R"({"tape": false, "area": false})"));
  const json& offer = FirstRun(r.Dump("offer"));
  EXPECT_EQ(offer["notices"]["disclaimer"], 0);
  EXPECT_EQ(offer["notices"]["playTutorial"], 1);
  EXPECT_EQ(offer["tutorial"]["step"], 0);
  EXPECT_EQ(offer["tutorial"]["section"], "Welcome to Handspan");
  const json& early = r.Dump("trigger-during-clip");
  // The step must be the one that waits for the trigger, otherwise the missing tape would prove
  // nothing about presses during a clip.
  EXPECT_EQ(FirstRun(early)["tutorial"]["step"], 3);
  EXPECT_EQ(early["measurements"]["tapes"].size(), 0u) << "the trigger during the clip";
  const json& done = r.Dump("tutorial-done");
  EXPECT_EQ(FirstRun(done)["tutorial"]["step"], 7);
  EXPECT_EQ(FirstRun(done)["tutorial"]["section"], "Well done");
  EXPECT_EQ(FirstRun(done)["tutorial"]["areaPoints"], 3) << "the grip during the clip is not one";
  EXPECT_EQ(FirstRun(done)["toolsTakeClicks"], json::parse(R"({"tape": true, "area": true})"));
  EXPECT_EQ(FirstRun(done)["handMenu"], true);
  EXPECT_EQ(done["store"]["tutorialComplete"], json::parse(R"({"type": "int", "value": 1})"));
  EXPECT_EQ(done["measurements"]["tapes"][0]["labels"][0], "1.2 m");
  EXPECT_EQ(done["measurements"]["areas"][0]["labels"][0], "1.5m2");
  for (const auto& c : r.Dump("mode-back")["components"]) {
    if (c["type"] == "MenuScript") {
      EXPECT_EQ(c["fields"]["currentMode"], "length");
    }
  }
  // Compared with "at most 0" and not with 0, so the check does not rely on the fade stopping at
  // exactly zero.
  EXPECT_LE(FirstRun(r.Dump("closed"))["notices"]["tutorial"].get<double>(), 0);
  const json tapes = r.Dump("measured")["measurements"]["tapes"];
  ASSERT_EQ(tapes.size(), 2u);
  // Entry 0 is the tape measured in the tutorial, which stays in the room; the one drawn after the
  // tour comes second.
  EXPECT_EQ(tapes[1]["labels"][0], "0.8 m") << "measured as a user does once the tour is over";
  for (const char* line : {"] tutorial step 0: Welcome to Handspan\n", "] tutorial step 7: Well done\n",
                           "] tutorial counts area point 3\n", "] tutorial panel hidden\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // Step 1 is the one shown when the tour is skipped, so a walk through the whole tour goes from
  // step 0 to step 2.
  EXPECT_EQ(r.out.find("tutorial step 1"), std::string::npos) << r.out;

  const fs::path again = dir_ / "again.json";
  // The script sets no tutorialComplete itself, so the released tools at its start can come from
  // the store alone.
  std::ofstream(again) << R"({"until": 0.5, "events": [{"at": 0.05, "dump": "start"}]})";
  SimRun later = Sim("run " + again.string() + " --store " + store);
  ASSERT_EQ(later.status, 0) << later.err;
  const json& start = FirstRun(later.Dump("start"));
  EXPECT_EQ(start["handMenu"], true);
  EXPECT_EQ(start["toolsTakeClicks"], json::parse(R"({"tape": true, "area": true})"));
  EXPECT_EQ(later.out.find("disclaimer"), std::string::npos) << later.out;
}

// Offline, the connection warning follows the disclaimer and the tour waits for it.
TEST_F(SimScenario, AFirstRunOfflineShowsTheWarningBeforeTheTour) {
  // The notices run one after the other, and the tutorial's section stays null until the last has
  // gone. The dumps catch the disclaimer while it fades, the warning while it is shown and while
  // it fades, and then the offer.
  SimRun r = Sim("run " + DataFile("first_run_offline.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  const double fading = FirstRun(r.Dump("disclaimer-fading"))["notices"]["disclaimer"];
  // Strictly between 0 and 1, so the dump is proven to fall inside the fade and not before or
  // after it.
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 1);
  EXPECT_EQ(FirstRun(r.Dump("warning"))["notices"]["connectionWarning"], 1);
  EXPECT_EQ(FirstRun(r.Dump("warning"))["tutorial"]["section"], nullptr);
  EXPECT_EQ(FirstRun(r.Dump("warning-fading"))["tutorial"]["section"], nullptr);
  const json& offer = FirstRun(r.Dump("offer"));
  EXPECT_EQ(offer["notices"]["connectionWarning"], 0);
  EXPECT_EQ(offer["tutorial"]["section"], "Welcome to Handspan");
  EXPECT_EQ(offer["toolsTakeClicks"], json::parse(R"({"tape": false, "area": false})"));
  // The times fix the sequence: the warning stands from 10.014 to 18.014 s, which is 8 s, and the
  // tour starts 2 s after it is hidden.
  for (const char* line : {"[10.014 s] connection warning shown\n", "[18.014 s] connection warning hidden\n",
                           "[20.014 s] first-run notices over: the tutorial starts\n",
                           "[20.014 s] tutorial step 0: Welcome to Handspan\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// A later run: the tools and the menu at once, a tape measured straight away.
TEST_F(SimScenario, ALaterRunGoesStraightToTheTools) {
  // No --store is given, so what makes this a later run has to come from the script itself.
  SimRun r = Sim("run " + DataFile("later_run.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  const json& released = FirstRun(r.Dump("released"));
  EXPECT_EQ(released["handMenu"], true);
  EXPECT_EQ(released["toolsTakeClicks"], json::parse(R"({"tape": true, "area": true})"));
  // The headset panel has begun to fade while the tools already take clicks: the release does not
  // wait for the panel to go.
  EXPECT_LT(released["notices"]["headset"].get<double>(), 1) << "fading out";
  EXPECT_EQ(released["tutorial"]["section"], nullptr);
  EXPECT_EQ(r.Dump("measured")["measurements"]["tapes"][0]["labels"][0], "2 m");
  EXPECT_NE(r.out.find("[0.014 s] tools released"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("tutorial"), std::string::npos) << r.out;
}

// Skipping the tour at the offer: the tools and the menu at once, the panels fade, the choice is
// stored, and the next run is a later run.
TEST_F(SimScenario, QuittingTheTourEarlyReleasesTheToolsAndHolds) {
  // Skipping has to count as completing: the same value is stored as after the whole tour, and the
  // run that follows on this store must show no disclaimer.
  const std::string store = (dir_ / "prefs.json").string();
  SimRun r = Sim("run " + DataFile("quit_tutorial.json") + " --store " + store);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const json& quit = r.Dump("quit");
  // Skipping leads to step 1, which has a section of its own and is passed over when the tour is
  // taken.
  EXPECT_EQ(FirstRun(quit)["tutorial"]["step"], 1);
  EXPECT_EQ(FirstRun(quit)["tutorial"]["section"], "Tour skipped");
  EXPECT_EQ(FirstRun(quit)["toolsTakeClicks"], json::parse(R"({"tape": true, "area": true})"));
  EXPECT_EQ(FirstRun(quit)["handMenu"], true);
  EXPECT_EQ(quit["store"]["tutorialComplete"]["value"], 1);
  const json& gone = FirstRun(r.Dump("panels-gone"))["notices"];
  // All three panels have to be gone, not just the tutorial's own, as the offer and the headset
  // panel were up at the moment of skipping.
  for (const char* panel : {"tutorial", "playTutorial", "headset"})
    EXPECT_LE(gone[panel].get<double>(), 0) << panel;
  EXPECT_EQ(r.Dump("measured")["measurements"]["tapes"][0]["labels"][0], "0.5 m");

  SimRun next = Sim("run " + DataFile("later_run.json") + " --store " + store);
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out.find("disclaimer"), std::string::npos) << next.out;
}

// The music's play and pause buttons on the menu: the choice holds for the next runs.
TEST_F(SimScenario, TheMusicChoiceHoldsAcrossRuns) {
  // Three runs hand the choice on through one store: the first starts playing and pauses, the
  // second starts silent and presses play, and the third starts playing again. The third reuses
  // the script of the first, so the return to playing comes from what the second run saved.
  const std::string store = (dir_ / "prefs.json").string();
  auto music = [&](const SimRun& r, const std::string& dump) { return FirstRun(r.Dump(dump))["music"]; };
  SimRun paused = Sim("run " + DataFile("music_pause.json") + " --store " + store);
  ASSERT_EQ(paused.status, 0) << paused.err;
  EXPECT_EQ(paused.err, "");
  EXPECT_EQ(music(paused, "start")["playing"], true);
  EXPECT_EQ(music(paused, "toggled")["playing"], false);
  // The text goes on after the line break, so just its first line is compared. After a silent
  // start there is no such second part, and the whole text is checked.
  EXPECT_EQ(music(paused, "toggled")["text"].get<std::string>().rfind("Paused\n", 0), 0u);

  SimRun silent = Sim("run " + DataFile("music_play.json") + " --store " + store);
  ASSERT_EQ(silent.status, 0) << silent.err;
  EXPECT_EQ(silent.err, "") << "the play button shows on a silent start";
  EXPECT_EQ(music(silent, "start")["playing"], false);
  EXPECT_EQ(music(silent, "start")["text"], "No music playing");
  EXPECT_EQ(music(silent, "toggled")["playing"], true);
  EXPECT_NE(silent.out.find("] music off: no music playing\n"), std::string::npos) << silent.out;

  SimRun playing = Sim("run " + DataFile("music_pause.json") + " --store " + store);
  ASSERT_EQ(playing.status, 0) << playing.err;
  EXPECT_EQ(music(playing, "start")["playing"], true);
  EXPECT_EQ(playing.err, "");
}

// The clips listing: every voice clip and music track with its text and length, one JSON object
// a line, as a build script reads it.
TEST_F(SimScenario, TheClipsAreListedForABuildScript) {
  // Run through the shell directly and not with Sim, which would append --out DIR to a command
  // that writes its listing to stdout.
  const fs::path out = dir_ / "clips";
  const int rc = std::system((std::string(HANDSPAN_SIM_PATH) + " clips >" + out.string()).c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
  std::istringstream lines(Slurp(out));
  std::string line;
  int voices = 0, tracks = 0;
  // Every line must parse by itself, so a listing printed as one array over several lines, or with
  // a heading, would throw here and fail the test.
  while (std::getline(lines, line)) {
    const json clip = json::parse(line);
    EXPECT_EQ(clip.size(), 4u) << line;
    EXPECT_FALSE(clip["name"].get<std::string>().empty());
    EXPECT_GT(clip["length"].get<double>(), 0);
    if (clip["kind"] == "voice") {
      // The count so far is also the number expected in the name, so the voices have to come in
      // order: tutorial-0 first, then tutorial-1. Eight of them, 0 to 7, match the tutorial's
      // steps 0 to 7.
      EXPECT_EQ(clip["name"].get<std::string>().rfind("tutorial-" + std::to_string(voices), 0), 0u);
      EXPECT_FALSE(clip["text"].get<std::string>().empty());
      ++voices;
    } else {
      EXPECT_EQ(clip["kind"], "music");
      ++tracks;
    }
  }
  EXPECT_EQ(voices, 8);
  EXPECT_GE(tracks, 3);
}


// --- what a user on a headset, or a left-handed user, meets ---

const json& ObjectAt(const json& dump, const std::string& path) {
  // Returns a reference into the dump, so the SimRun it belongs to must outlive the result. A path
  // that is not there fails the test and gives a reference to a static null value, which is valid
  // to return but holds no fields.
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return o;
  static json none;
  ADD_FAILURE() << "no object " << path;
  return none;
}

// Returns the fields of the first component of that type, so it suits types that occur once in the
// scene, such as MenuScript. Lifetime and a missing type are handled as in ObjectAt.
const json& FieldsOf(const json& dump, const std::string& type) {
  for (const auto& c : dump["components"])
    if (c["type"] == type) return c["fields"];
  static json none;
  ADD_FAILURE() << "no component " << type;
  return none;
}

// The hand menu held up on the left hand, on a later run.
constexpr const char* kMenuUp =
    R"({"at": 0.1, "pose": {"left": {"position": [-0.2, 1.2, 0.3], "euler": [0, 0, 122.5]}}})";

// A headset's pointing pose turns the drawn ray away from the grip's axis. The tools follow the
// ray the user sees: a press with that ray off the panels measures, even with the grip's axis on
// the menu, and a press of a button with it starts nothing.
TEST_F(SimScenario, TheToolsLockOnTheRayTheUserSees) {
  // kMenuUp is one event without a comma after it, so the text that follows it starts with one;
  // the scripts below are joined in the same way. The right hand is held 0.1 m in front of the
  // menu hand with no rotation of its own, and the offset turns its ray by 45 degrees, off the
  // panel.
  const std::string script = Write("ray.json", std::string(R"({"until": 3.2,
      "prefs": {"tutorialComplete": {"type": "int", "value": 1}},
      "device": {"rayOffset": {"right": {"euler": [0, 45, 0]}}},
      "events": [)") + kMenuUp + R"(,
      {"at": 1.6, "pose": {"right": {"position": [-0.2, 1.2, 0.2], "euler": [0, 0, 0]}}},
      {"at": 2.0, "press": ["right.trigger"]},
      {"at": 2.1, "dump": "ray-off-the-panel"},
      {"at": 2.2, "press": ["right.trigger"]},
      {"at": 2.5, "click": "HandMenu/Canvas/Measure/Length"},
      {"at": 2.9, "dump": "after-click"}]})");
  SimRun r = Sim("run " + script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "the click landed";
  const json off = r.Dump("ray-off-the-panel")["measurements"]["tapes"];
  ASSERT_EQ(off.size(), 1u) << "the grip's axis on the menu locks nothing";
  // The first press started the tape and the second, at 2.2 s, comes after this dump, so the tape
  // is still being drawn here and fixed in the next one.
  EXPECT_EQ(off[0]["state"], "stretching");
  const json clicked = r.Dump("after-click")["measurements"]["tapes"];
  ASSERT_EQ(clicked.size(), 1u) << "the press on the button started no tape";
  EXPECT_EQ(clicked[0]["state"], "fixed");

  // A bad offset is refused before the run, naming the field.
  SimRun bad = Sim("run " + Write("bad.json", R"({"device": {"rayOffset": {"middle": {}}}, "events": []})"));
  // "middle" is neither hand. The message gives the full path of the key, and nothing of the
  // session is run.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("device.rayOffset.middle"), std::string::npos) << bad.err;
}

// The menu's canvas reads upright at the middle of the wrist roll at which it shows, on either
// hand, also after the hand it follows has changed.
TEST_F(SimScenario, TheMenuReadsUprightOnTheHandItFollows) {
  // The two rolls mirror each other: 360 - 122.5 = 237.5. Midway the script switches to
  // left-handed, which moves the menu to the right hand; the left hand is then turned back and the
  // right one raised, so the second dump shows the menu on its new side.
  const std::string script = Write("hands.json", std::string(R"({"until": 6,
      "prefs": {"tutorialComplete": {"type": "int", "value": 1}}, "events": [)") + kMenuUp + R"(,
      {"at": 1.5, "dump": "on-the-left"},
      {"at": 1.6, "click": "HandMenu/Canvas/Pages"},
      {"at": 2.0, "click": "HandMenu/Canvas/Settings/LeftHanded"},
      {"at": 2.4, "pose": {"left": {"euler": [0, 0, 0]},
                           "right": {"position": [0.2, 1.2, 0.3], "euler": [0, 0, 237.5]}}},
      {"at": 4.0, "dump": "on-the-right"}]})");
  SimRun r = Sim("run " + script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The canvas's up axis in the world, from its rotation (x, y, z, w).
  auto tilt = [&](const std::string& dump) {
    const json q = ObjectAt(r.Dump(dump), "HandMenu/Canvas")["rotation"];
    const double x = q[0], z = q[2];
    // This is the y component of the canvas's up axis after the rotation. Without rotation x and z
    // are 0 and it is 1; a half turn about z has z = 1 and gives -1, so the tilt comes out as 180
    // degrees.
    const double upY = 1 - 2 * (x * x + z * z);
    // Rounding can push the value slightly past 1, for which acos returns NaN; the clamp keeps it
    // in range. The result is in degrees.
    return std::acos(std::clamp(upY, -1.0, 1.0)) * 180 / M_PI;
  };
  EXPECT_LT(tilt("on-the-left"), 1);
  EXPECT_EQ(FieldsOf(r.Dump("on-the-right"), "MenuScript")["followingRight"], true);
  EXPECT_LT(tilt("on-the-right"), 1);
}

// The hint card rides the dominant controller and names its buttons; a later run starts with no
// card until a mode is chosen.
TEST_F(SimScenario, TheHintsRideTheDominantControllerWithItsButtons) {
  // The switch to left-handed moves the menu to the right hand, so that hand is raised before the
  // second click on the menu. Choosing the length mode there is what brings up the card.
  const std::string script = Write("hints.json", std::string(R"({"until": 4,
      "prefs": {"tutorialComplete": {"type": "int", "value": 1}}, "events": [
      {"at": 0.05, "dump": "start"},)") + kMenuUp + R"(,
      {"at": 1.6, "click": "HandMenu/Canvas/Pages"},
      {"at": 2.0, "click": "HandMenu/Canvas/Settings/LeftHanded"},
      {"at": 2.4, "pose": {"left": {"euler": [0, 0, 0]},
                           "right": {"position": [0.2, 1.2, 0.3], "euler": [0, 0, 237.5]}}},
      {"at": 3.4, "click": "HandMenu/Canvas/Measure/Length"},
      {"at": 3.8, "dump": "left-handed"}]})");
  SimRun r = Sim("run " + script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The start dump is searched by name, not by one path, so a card on either controller has to be
  // inactive.
  for (const auto& o : r.Dump("start")["objects"]) {
    if (o["path"].get<std::string>().find("HintCard") != std::string::npos) {
      EXPECT_EQ(o["activeInHierarchy"], false) << o["path"] << ": an empty card at the start";
    }
  }
  const json& d = r.Dump("left-handed");
  // The path holds the controller's anchor, so finding the active card here proves that it moved
  // to the left, now dominant, controller. The card, its Single layout and the text are checked in
  // turn, because an inactive parent would hide the text.
  const std::string card = "CameraRig/TrackingSpace/LeftControllerAnchor/HintCard";
  EXPECT_EQ(ObjectAt(d, card)["activeInHierarchy"], true);
  EXPECT_EQ(ObjectAt(d, card + "/Single")["activeInHierarchy"], true);
  EXPECT_EQ(ObjectAt(d, card + "/Single/Text")["label"]["text"], "Trigger: start / fix   X: discard");
}

// The step sliders stand at the options, so every position takes at the first press, 0 too; the
// readouts and the battery line write the device's decimal separator.
TEST_F(SimScenario, StepSlidersStandAtTheOptionsAndNumbersUseTheDevicesSeparator) {
  // A dump that shares its time with a slide is listed before it and shows the state the slide
  // then changes: the one at 2.0 s has the untouched settings, the one at 4.0 s both steps at 0.
  // Each snapping is switched on before its step is moved, as the step's slider shows only then.
  const std::string script = Write("steps.json", std::string(R"({"until": 5.5,
      "prefs": {"tutorialComplete": {"type": "int", "value": 1}},
      "device": {"decimalSeparator": ",", "battery": 0.575}, "events": [)") + kMenuUp + R"(,
      {"at": 1.6, "click": "HandMenu/Canvas/Pages"},
      {"at": 2.0, "dump": "settings-open"},
      {"at": 2.0, "slide": "HandMenu/Canvas/Settings/GridSnap", "value": 1},
      {"at": 2.5, "slide": "HandMenu/Canvas/Settings/GridStep", "value": 0},
      {"at": 3.0, "slide": "HandMenu/Canvas/Settings/AngleSnapping/AngleSnap", "value": 1},
      {"at": 3.5, "slide": "HandMenu/Canvas/Settings/AngleSnapping/AngleStep", "value": 0},
      {"at": 4.0, "dump": "at-zero"},
      {"at": 4.0, "slide": "HandMenu/Canvas/Settings/GridStep", "value": 5},
      {"at": 4.5, "slide": "HandMenu/Canvas/Settings/AngleSnapping/AngleStep", "value": 6},
      {"at": 5.0, "dump": "at-the-ends"}]})");
  SimRun r = Sim("run " + script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "every slide landed";
  const std::string page = "HandMenu/Canvas/Settings/";
  // A knob's value is the index of its option, not the step itself. On the grid slider 0 stands
  // for 0.01 m and 5 for 1 m; on the angle slider 0 stands for 1 degree, 4 for 45 and 6 for 180.
  struct Case {
    const char* dump;
    double gridKnob, angleKnob;
    const char *gridText, *angleText;
  } cases[] = {
      {"settings-open", 5, 4, "", ""},  // 1 m and 45°, snapping off
      {"at-zero", 0, 0, "0,01m", "1\u00b0"},
      {"at-the-ends", 5, 6, "1m", "180\u00b0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dump);
    const json& d = r.Dump(c.dump);
    EXPECT_EQ(ObjectAt(d, page + "GridStep")["slider"]["value"], c.gridKnob);
    EXPECT_EQ(ObjectAt(d, page + "AngleSnapping/AngleStep")["slider"]["value"], c.angleKnob);
    EXPECT_EQ(ObjectAt(d, page + "GridText")["label"]["text"], c.gridText);
    EXPECT_EQ(ObjectAt(d, page + "AngleSnapping/AngleText")["label"]["text"], c.angleText);
    // The battery level of 0.575 is written as 57,5%, with the separator the script gives the
    // device.
    EXPECT_EQ(ObjectAt(d, "HandMenu/Canvas/Battery")["label"]["text"],
              "Handspan Simulator 57,5% Battery");
  }
  // The settings hold plain numbers. The comma belongs to the text shown to the user and must not
  // reach the values.
  EXPECT_EQ(r.Dump("at-zero")["settings"]["snapGridDistance"], 0.01);
  EXPECT_EQ(r.Dump("at-zero")["settings"]["snapAngle"], 1);
}

// A slide to either end of any slider on the menu lands, at the roll at which the menu reads
// upright, and gives that end's value.
TEST_F(SimScenario, SlidesToTheEndsOfEverySliderLand) {
  // Fourteen slides, seven up and seven down, follow one another in a single run. The order is
  // part of the test: a step whose snapping is off has no slider to aim at, so a switch moved too
  // early would make a later slide miss.
  struct Slide {
    const char* path;
    double value;
  } slides[] = {
      // Up: a switch first, as the step's slider shows only while its snapping is on.
      {"GridSnap", 1}, {"GridStep", 5}, {"AngleSnapping/AngleSnap", 1},
      {"AngleSnapping/AngleStep", 6}, {"Passthrough/Contrast", 1}, {"Passthrough/Brightness", 1},
      {"Passthrough/Posterize", 1},
      // Down: the steps before their switches.
      {"GridStep", 0}, {"AngleSnapping/AngleStep", 0}, {"GridSnap", 0},
      {"AngleSnapping/AngleSnap", 0}, {"Passthrough/Contrast", -1},
      {"Passthrough/Brightness", -1}, {"Passthrough/Posterize", 0}};
  std::string events = std::string(kMenuUp) + R"(, {"at": 1.6, "click": "HandMenu/Canvas/Pages"})";
  for (size_t i = 0; i < std::size(slides); ++i) {
    // Slide i starts at 2.0 + 0.4 * i seconds and is dumped 0.35 s later, 0.05 s before the next
    // one begins. For i = 3 that is 3.2 s and 3.55 s. Each dump is labelled with its index, which
    // the loop below uses to find it again.
    const double at = 2.0 + 0.4 * static_cast<double>(i);
    events += R"(, {"at": )" + std::to_string(at) + R"(, "slide": "HandMenu/Canvas/Settings/)" +
              slides[i].path + R"(", "value": )" + std::to_string(slides[i].value) + "}" +
              R"(, {"at": )" + std::to_string(at + 0.35) + R"(, "dump": "slide)" +
              std::to_string(i) + "\"}";
  }
  SimRun r = Sim("run " + Write("ends.json", R"({"prefs": {"tutorialComplete": {"type": "int",
      "value": 1}}, "events": [)" + events + "]}"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "every slide landed";
  for (size_t i = 0; i < std::size(slides); ++i) {
    const json& d = r.Dump("slide" + std::to_string(i));
    // The tolerance below is a thousandth of the widest range, 2 * 0.001 = 0.002, and 0.0005 more
    // for rounding.
    const double value =
        ObjectAt(d, "HandMenu/Canvas/Settings/" + std::string(slides[i].path))["slider"]["value"];
    // A free slider's end comes within a thousandth of its track (a range of at most 2), and a
    // little rounding.
    EXPECT_NEAR(value, slides[i].value, 0.0025) << slides[i].path << " to " << slides[i].value;
  }
}

// The first track is drawn at random: a script's "seed" replays a run, one without takes a fresh
// seed that every dump records.
TEST_F(SimScenario, TheFirstTrackIsRandomAndASeedReplaysIt) {
  // Runs a short session with the given seed, or without the key when the text is empty, and
  // returns the seed recorded in the dump with the name of the first track. The seed is part of
  // the file name, so scripts with different seeds do not overwrite one another.
  auto run = [&](const std::string& seed) {
    const std::string script = Write("seed" + seed + ".json",
                                      R"({"until": 0.2, "prefs": {"tutorialComplete": {"type": "int",
        "value": 1}}, )" + (seed.empty() ? "" : R"("seed": )" + seed + ", ") +
                                          R"("events": [{"at": 0.1, "dump": "start"}]})");
    SimRun r = Sim("run " + script);
    EXPECT_EQ(r.status, 0) << r.err;
    const json& d = r.Dump("start");
    // The seed is read as a double, which holds whole numbers exactly up to 2^53. The replay below
    // relies on that, as it turns the value back into an integer and writes it into the next
    // script.
    return std::pair<double, std::string>(d["seed"], d["firstRun"]["music"]["track"]);
  };
  const auto [seedA, trackA] = run("");
  const auto [seedB, trackB] = run("");
  // The seeds are compared and not the tracks: with a handful of tracks, two different seeds may
  // well choose the same one.
  EXPECT_NE(seedA, seedB) << "each run draws its own seed";
  EXPECT_EQ(run(std::to_string(static_cast<uint64_t>(seedA))).second, trackA) << "replayed";
  // Eight fixed seeds make this check repeatable. It asks for more than one distinct track among
  // them, so it fails if the seed is recorded but has no effect on the choice.
  std::set<std::string> firsts;
  for (const char* seed : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
    const auto [recorded, track] = run(seed);
    EXPECT_EQ(recorded, std::stod(seed));
    firsts.insert(track);
  }
  EXPECT_GT(firsts.size(), 1u) << "the seed chooses the first track";

  SimRun bad = Sim("run " + Write("bad.json", R"({"seed": -1, "events": []})"));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("seed: must be a whole number"), std::string::npos) << bad.err;
}

// "Clear chains" leaves the last segment of each finished chain in the room: the dump and the
// closing list show it with the tapes.
TEST_F(SimScenario, TheLastSegmentOfAClearedChainIsListedWithTheTapes) {
  // Uses the script of the chain test, here for the dump taken after its finished chain has been
  // cleared.
  SimRun r = Sim("run " + DataFile("chain.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  const json& m = r.Dump("chains-cleared")["measurements"];
  EXPECT_EQ(m["chains"].size(), 0u);
  // Of the 3 m of chain one segment stays, from (1, 1, 1) to (2, 1, 1), which is 1 m along x.
  ASSERT_EQ(m["tapes"].size(), 1u);
  EXPECT_EQ(m["tapes"][0]["state"], "fixed");
  EXPECT_EQ(m["tapes"][0]["start"], json::parse("[1, 1, 1]"));
  EXPECT_EQ(m["tapes"][0]["end"], json::parse("[2, 1, 1]"));
  EXPECT_EQ(m["tapes"][0]["labels"][0], "1 m");
  // The summary counts what happened during the run, so the leftover is still one of the three
  // chain segments and no tape is counted as fixed. The closing list shows what is in the room at
  // the end, and there it appears as a tape.
  EXPECT_NE(r.out.find("frames: 0 tape(s) fixed, 3 chain segment(s) fixed, 1 chain(s) finished"),
            std::string::npos)
      << r.out;
  // The full stop ends the summary line, so the match also proves that this tape is the first
  // entry of the closing list.
  EXPECT_NE(r.out.find(".\n  tape fixed: 1 m\n"), std::string::npos) << r.out;
}

}  // namespace
