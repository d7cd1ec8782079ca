/*
 * Tests FileStore, a store of int, float and string values kept in one JSON file, against real
 * files in a scratch directory. The usual path is to open a store, change values in memory, call
 * Save, and then check the bytes on disk or open the path again. An open store holds an exclusive
 * lock on its file, so a test must destroy the first store before it can reopen the path, hence
 * the inner blocks and reset() calls. Trouble shows up as a null result with an error text from
 * Open, as a false Save with LastError, or as an OpenWarning on a store that starts empty.
 */
#include "sim/file_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "scratch_dir.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FileStoreTest : public ScratchTest {
 protected:
  // The base SetUp runs first because path_ is built from dir_. Nothing is created at path_ here,
  // so a test can write its own file there before it opens a store.
  void SetUp() override {
    ScratchTest::SetUp();
    path_ = (dir_ / "prefs.json").string();
  }

  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
  // after a failed open the caller still receives the null pointer. path_ is read at the call, so
  // a test may change it beforehand.
  std::unique_ptr<FileStore> OpenStore() {
    std::string error;
    auto store = FileStore::Open(path_, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
  std::string path_;
};

// Values are written by one store and read by another, so what is compared has passed through the
// file and not just through memory.
TEST_F(FileStoreTest, RoundTripsEveryTypeExactly) {
  const std::map<std::string, int32_t> ints = {
      {"zero", 0}, {"minusOne", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}, {"snapAngle", 45}};
  // These values sit where text conversion tends to lose something: fractions with no exact binary
  // form, the largest, smallest and denormal floats, and negative zero. "one" is written without a
  // decimal point, so only its stored type brings it back as a float.
  const std::map<std::string, float> floats = {
      {"tenth", 0.1f},
      {"tiny", 1e-7f},
      {"huge", 3.4e38f},
      {"one", 1.0f},
      {"negZero", -0.0f},
      {"third", 1.0f / 3.0f},
      {"twoPow24", 16777216.0f},
      {"fltMax", std::numeric_limits<float>::max()},
      {"fltMin", std::numeric_limits<float>::min()},
      {"denormMin", std::numeric_limits<float>::denorm_min()},
      {"negative", -123.456f}};
  const std::map<std::string, std::string> texts = {
      {"empty", ""}, {"escapes", "quote \" backslash \\ newline \n tab \t"}, {"unicode", "µm ✓"}};
  {
    auto store = OpenStore();
    for (const auto& [k, v] : ints) store->SetInt("i." + k, v);
    for (const auto& [k, v] : floats) store->SetFloat("f." + k, v);
    for (const auto& [k, v] : texts) store->SetString("s." + k, v);
    ASSERT_TRUE(store->Save()) << store->LastError();
  }
  auto store = OpenStore();
  ASSERT_TRUE(store->OpenWarning().empty()) << store->OpenWarning();
  // The lookups below would notice a missing key but not an extra one; the total catches both.
  EXPECT_EQ(store->Values().size(), ints.size() + floats.size() + texts.size());
  for (const auto& [k, v] : ints) {
    const PrefValue& got = store->Values().at("i." + k);
    ASSERT_TRUE(std::holds_alternative<int32_t>(got)) << k;
    EXPECT_EQ(std::get<int32_t>(got), v) << k;
  }
  for (const auto& [k, v] : floats) {
    const PrefValue& got = store->Values().at("f." + k);
    ASSERT_TRUE(std::holds_alternative<float>(got)) << k;
    // Compares bit patterns because -0.0f == 0.0f is true, so a lost sign would pass an ordinary
    // comparison.
    EXPECT_EQ(std::bit_cast<uint32_t>(std::get<float>(got)), std::bit_cast<uint32_t>(v))
        << k << ": " << std::get<float>(got) << " read back for " << v;
  }
  for (const auto& [k, v] : texts) {
    const PrefValue& got = store->Values().at("s." + k);
    ASSERT_TRUE(std::holds_alternative<std::string>(got)) << k;
    EXPECT_EQ(std::get<std::string>(got), v) << k;
  }
}

TEST_F(FileStoreTest, WritesSortedIndentedJsonWithShortFloats) {
  auto store = OpenStore();
  store->SetString("measuringMode", "");
  store->SetInt("snapAngle", 45);
  store->SetFloat("snapDistance", 1.0f);
  store->SetFloat("tenth", 0.1f);
  ASSERT_TRUE(store->Save()) << store->LastError();
  // Pins the file byte for byte, down to the final newline. 1.0f is written as 1 and looks just
  // like an int, so the "type" field has to tell the two apart.
  EXPECT_EQ(Slurp(path_), R"({
  "values": {
    "measuringMode": {
      "type": "string",
      "value": ""
    },
    "snapAngle": {
      "type": "int",
      "value": 45
    },
    "snapDistance": {
      "type": "float",
      "value": 1
    },
    "tenth": {
      "type": "float",
      "value": 0.1
    }
  }
}
)");

  // DeleteAll changes only the values in memory; the file follows at the next Save. A saved store
  // without values is an empty "values" object, not a zero-length file.
  store->DeleteAll();
  ASSERT_TRUE(store->Save()) << store->LastError();
  EXPECT_EQ(Slurp(path_), "{\n  \"values\": {}\n}\n");
}

// The store locks the file itself, so a missing file is created empty at open; an empty file
// is an empty store.
TEST_F(FileStoreTest, MissingFileIsCreatedEmptyAtOpenAndReadsAsEmpty) {
  {
    auto store = OpenStore();
    EXPECT_TRUE(store->Values().empty());
    EXPECT_TRUE(store->OpenWarning().empty());
    EXPECT_EQ(Slurp(path_), "");
  }
  // This open finds the zero-length file the first one left, so it covers an existing empty file
  // where the first covered a missing one.
  auto store = OpenStore();
  EXPECT_TRUE(store->Values().empty());
  EXPECT_TRUE(store->OpenWarning().empty()) << store->OpenWarning();
  store->SetInt("a", 1);
  ASSERT_TRUE(store->Save()) << store->LastError();
  // The second save replaces a file made by a save, while the first replaced the one made at open.
  store->SetInt("a", 2);
  ASSERT_TRUE(store->Save()) << store->LastError();
  // Only the file: no lock file, no temporary left behind.
  EXPECT_EQ(Listing(), (std::set<std::string>{"prefs.json"}));
}

TEST_F(FileStoreTest, DestructionReleasesTheLockWithoutSaving) {
  {
    auto store = OpenStore();
    store->SetInt("saved", 1);
    ASSERT_TRUE(store->Save());
    // Set after the last Save and then dropped with the store: destruction does not write, so
    // callers must save explicitly. The reopen below succeeds only if the lock is gone too.
    store->SetInt("unsaved", 2);
  }
  auto store = OpenStore();
  EXPECT_EQ(store->GetInt("saved"), 1);
  EXPECT_FALSE(store->HasKey("unsaved"));
}

// Both stores live in this one process, so the lock must also conflict between two opens of the
// same process. A classic fcntl record lock, which belongs to the process as a whole, would let
// the second open through.
TEST_F(FileStoreTest, SecondStoreOnTheSameFileIsRefusedUntilTheFirstCloses) {
  auto first = OpenStore();
  std::string error;
  EXPECT_EQ(FileStore::Open(path_, &error), nullptr);
  EXPECT_NE(error.find(path_), std::string::npos) << error;
  EXPECT_NE(error.find("is in use by another process"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);

  first.reset();
  error.clear();
  // The store returned here is a temporary that is destroyed, and its lock released, at the end of
  // the statement.
  EXPECT_NE(FileStore::Open(path_, &error), nullptr) << error;
}

// Every name of the locked file is refused: a symbolic link, another spelling, a hard link.
TEST_F(FileStoreTest, SecondStoreIsRefusedUnderEverySpellingOfTheFile) {
  fs::create_directories(dir_ / "sub");
  fs::create_symlink("prefs.json", dir_ / "link.json");
  fs::create_symlink(dir_ / "link.json", dir_ / "sub" / "link-to-link.json");
  auto first = OpenStore();
  // A hard link needs an existing file, so it is made after OpenStore has created one. The
  // symbolic links above could be made earlier because they may dangle.
  fs::create_hard_link(path_, dir_ / "hard.json");
  const std::string spellings[] = {
      (dir_ / "link.json").string(),
      (dir_ / "sub" / "link-to-link.json").string(),
      (dir_ / "sub" / ".." / "." / "prefs.json").string(),
      (dir_ / "hard.json").string(),
  };
  for (const std::string& other : spellings) {
    SCOPED_TRACE(other);
    std::string error;
    EXPECT_EQ(FileStore::Open(other, &error), nullptr);
    EXPECT_NE(error.find("is in use by another process"), std::string::npos) << error;
  }
  first.reset();
  std::string error;
  // Opening through a link works once the lock is free, which shows that the refusals above came
  // from the lock and not from the spelling.
  EXPECT_NE(FileStore::Open(spellings[0], &error), nullptr) << error;
}

// A save puts a new file in the old one's place; the lock goes with it.
TEST_F(FileStoreTest, LockFollowsTheFileThroughSaves) {
  auto first = OpenStore();
  first->SetInt("a", 1);
  ASSERT_TRUE(first->Save()) << first->LastError();
  // The second save starts from a file that the first save made and locked, so the lock has to be
  // handed on more than once.
  ASSERT_TRUE(first->Save()) << first->LastError();
  std::string error;
  EXPECT_EQ(FileStore::Open(path_, &error), nullptr);
  EXPECT_NE(error.find("is in use by another process"), std::string::npos) << error;
  first.reset();
  auto second = OpenStore();
  EXPECT_EQ(second->GetInt("a"), 1);
}

// A hard link keeps the file it was made to, which a save replaces under the store's name: that
// file stays locked, so the link is refused for the whole run, not only until the first save.
TEST_F(FileStoreTest, HardLinksStayRefusedAfterSaves) {
  const std::string before = (dir_ / "before.json").string();
  const std::string after = (dir_ / "after.json").string();
  WriteFile(path_, R"({"values": {"a": {"type": "int", "value": 1}}})");
  fs::create_hard_link(path_, before);
  auto first = OpenStore();
  // Expects the open to fail because of the lock; any other reason for a null result fails the
  // check on the message.
  auto refused = [](const std::string& name) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_EQ(FileStore::Open(name, &error), nullptr);
    EXPECT_NE(error.find("is in use by another process"), std::string::npos) << error;
  };
  first->SetInt("a", 2);
  ASSERT_TRUE(first->Save()) << first->LastError();
  fs::create_hard_link(path_, after);  // to the file the first save made
  for (int save = 0; save < 3; ++save) {
    // The count is save + 1 because one save came before the loop, and the names are tried before
    // this pass saves again.
    SCOPED_TRACE(::testing::Message() << "after " << save + 1 << " saves");
    for (const std::string& name : {before, after, path_}) refused(name);
    first->SetInt("a", 3 + save);
    ASSERT_TRUE(first->Save()) << first->LastError();
  }
  // The store's own name has the last save; the links keep what was there when each was made.
  first.reset();
  // The loop saved 3, 4 and 5, so path_ ends at 5, while before still has the original 1 and after
  // the 2 of the first save. This holds only if a save makes a new file; writing into the old one
  // would change it under its links as well.
  for (const auto& [name, value] : {std::pair{path_, 5}, {before, 1}, {after, 2}}) {
    SCOPED_TRACE(name);
    std::string error;
    auto store = FileStore::Open(name, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("a"), value);
  }
}

TEST_F(FileStoreTest, SaveThroughASymlinkUpdatesTheTarget) {
  fs::create_directories(dir_ / "real");
  WriteFile((dir_ / "real" / "prefs.json").string(),
        R"({"values": {"a": {"type": "int", "value": 1}}})");
  fs::create_symlink("real/prefs.json", dir_ / "link.json");
  fs::create_symlink("real/new.json", dir_ / "dangling.json");  // its target is made at open
  for (const char* link : {"link.json", "dangling.json"}) {
    SCOPED_TRACE(link);
    const fs::path linkPath = dir_ / link;
    // read_symlink returns the relative text stored in the link, such as real/new.json. Joining it
    // to dir_ gives the target because both links sit directly in dir_.
    const fs::path target = dir_ / fs::read_symlink(linkPath);
    std::string error;
    auto store = FileStore::Open(linkPath.string(), &error);
    ASSERT_NE(store, nullptr) << error;
    store->SetInt("b", 2);
    ASSERT_TRUE(store->Save()) << store->LastError();
    EXPECT_TRUE(fs::is_symlink(linkPath)) << "the link stays a link";
    EXPECT_NE(Slurp(target.string()).find("\"b\""), std::string::npos) << Slurp(target.string());
  }
  // Checks both directories for leftovers: the one that holds the links here, and the one that
  // holds the targets below.
  EXPECT_EQ(Listing(), (std::set<std::string>{"dangling.json", "link.json", "real"}));
  std::set<std::string> real;
  for (const auto& e : fs::directory_iterator(dir_ / "real")) real.insert(e.path().filename());
  EXPECT_EQ(real, (std::set<std::string>{"new.json", "prefs.json"}));
}

TEST_F(FileStoreTest, SaveKeepsTheFileMode) {
  // A save puts a new file in place, so the mode has to be carried over to it. 0444 denies writing
  // even to the owner, yet the save must succeed: replacing a file needs write permission on its
  // directory, not on the file.
  for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604), fs::perms(0444)}) {
    SCOPED_TRACE(static_cast<int>(mode));
    fs::remove(path_);
    WriteFile(path_, R"({"values": {}})");
    // The mode is set on the existing file because permissions given at creation would be cut down
    // by the umask.
    fs::permissions(path_, mode);
    auto store = OpenStore();
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save()) << store->LastError();
    EXPECT_EQ(fs::status(path_).permissions(), mode);
    EXPECT_EQ(store->GetInt("a"), 1);
  }
}

// Only the temporaries of this store's saves go: `<name>.tmp-<pid>-<count>`, regular files.
TEST_F(FileStoreTest, TemporariesOfKilledSavesAreRemovedAtOpen) {
  // The first two names fit the pattern and are removed. The others miss it in one way each: no
  // numbers, a suffix after the count, nothing after the dash, or another store's file name.
  for (const char* name : {"prefs.json.tmp-123-4", "prefs.json.tmp-1-99", "prefs.json.tmp-x",
                           "prefs.json.tmp-1-1.bak", "prefs.json.tmp-", "other.json.tmp-1-1"})
    WriteFile((dir_ / name).string(), "{\"val");
  // The name fits the pattern, but a directory is not a regular file, so it must still be there
  // after the open.
  fs::create_directories(dir_ / "prefs.json.tmp-5-5");
  auto store = OpenStore();
  EXPECT_EQ(Listing(),
            (std::set<std::string>{"prefs.json", "prefs.json.tmp-x", "prefs.json.tmp-1-1.bak",
                                   "prefs.json.tmp-", "other.json.tmp-1-1", "prefs.json.tmp-5-5"}));
}

TEST_F(FileStoreTest, OnlyARegularFileIsAStore) {
  // A plain open of one end of a FIFO blocks until the other end is opened, so a store that did
  // this would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "directory");
  const std::string paths[] = {(dir_ / "fifo").string(), (dir_ / "directory").string(),
                               "/dev/null"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_EQ(FileStore::Open(path, &error), nullptr);  // and does not wait on the FIFO
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  // A refused path is left in place, unlike an unreadable regular file, which is moved aside and
  // replaced by an empty one.
  EXPECT_EQ(fs::status(dir_ / "fifo").type(), fs::file_type::fifo) << "left as it was";
}

// Open creates a missing file but not the directories leading to it.
TEST_F(FileStoreTest, OpenFailsWhenTheDirectoryIsMissing) {
  std::string error;
  EXPECT_EQ(FileStore::Open((dir_ / "absent" / "prefs.json").string(), &error), nullptr);
  EXPECT_NE(error.find("absent"), std::string::npos) << error;
}

// Every way of breaking a save must leave what is at the target as it was, and no temporary.
TEST_F(FileStoreTest, FailedSaveKeepsTheOldFile) {
  struct Case {
    const char* name;
    // Breaks the next save; false when it cannot here (the case is then skipped).
    std::function<bool(FileStore&)> breakIt;
    // Also called when breakIt returns false, so it has to undo whatever breakIt had done by then.
    std::function<void()> repair;
    bool limitFileSize = false;
  };
  const Case cases[] = {
      {"target replaced by a directory",
       [&](FileStore&) {
         // A file cannot be renamed over a directory. The entry inside gives the snapshot
         // something that would show a change.
         fs::remove(path_);
         fs::create_directories(fs::path(path_) / "inside");
         return true;
       },
       [&] { fs::remove_all(path_); }},
      {"directory not writable",
       [&](FileStore&) {
         // Without write permission no file can be created or replaced in the directory. Read and
         // execute stay, so that the snapshot can still reach the file.
         fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
         return ::access(dir_.c_str(), W_OK) != 0;  // privileged users write anyway
       },
       [&] { fs::permissions(dir_, fs::perms::owner_all); }},
      {"write fails (file size limit)",
       [](FileStore& store) {
         // 4096 bytes cannot fit under the 1024-byte limit set around the save, so the write
         // itself fails after the store has begun its work.
         store.SetString("big", std::string(4096, 'x'));
         return true;
       },
       [] {}, true},
  };
  // The file's contents, or the entries of a directory standing in its place.
  auto snapshot = [&] {
    if (!fs::is_directory(path_)) return Slurp(path_);
    std::string entries = "directory:";
    for (const auto& e : fs::directory_iterator(path_)) entries += " " + e.path().string();
    return entries;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = OpenStore();
    store->DeleteAll();
    store->SetInt("version", 1);
    ASSERT_TRUE(store->Save()) << store->LastError();
    // The file holds version 1 and memory holds version 2, so a failed save that still reached the
    // target would show up in the snapshot.
    store->SetInt("version", 2);
    if (!c.breakIt(*store)) {
      c.repair();
      continue;
    }
    const std::string before = snapshot();

    bool saved;
    if (c.limitFileSize) {
      // A write past RLIMIT_FSIZE fails with EFBIG once SIGXFSZ is ignored. Nothing else in
      // this process writes to a file before the limit is restored.
      rlimit old;
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
      rlimit limited = old;
      // Only the soft limit is lowered; an unprivileged process could not raise the hard limit
      // again afterwards.
      limited.rlim_cur = 1024;
      // The default action of SIGXFSZ ends the process, so the signal is ignored before the limit
      // drops and its handler returns only after the limit is back.
      auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      ::setrlimit(RLIMIT_FSIZE, &limited);
      // The result is kept and checked later, since a failing check here could write test output
      // while the limit still applies.
      saved = store->Save();
      ::setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, oldHandler);
    } else {
      saved = store->Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(store->LastError().empty());
    EXPECT_EQ(store->LastError().find('\n'), std::string::npos);
    EXPECT_EQ(snapshot(), before);
    c.repair();
    // An empty directory passes as well: repairing the first case removes path_ altogether, so the
    // save below also covers a target that no longer exists.
    for (const std::string& name : Listing()) {
      EXPECT_EQ(name, "prefs.json") << "left behind";
    }
    // Once the cause is gone the same store saves again.
    store->DeleteAll();
    store->SetInt("version", 3);
    EXPECT_TRUE(store->Save()) << store->LastError();
  }
}

// A value the file cannot hold costs that value, never the others.
TEST_F(FileStoreTest, UnwritableValueIsLeftOutAndTheOthersAreSaved) {
  struct Case {
    const char* name;
    std::function<void(FileStore&)> spoil;
    const char* keyShown;
    const char* reasonPart;
  };
  // JSON has no notation for NaN or infinity. In the text case, 0xe9 opens a three-byte UTF-8
  // sequence that the string ends without completing.
  const Case cases[] = {
      {"NaN float",
       [](FileStore& s) { s.SetFloat("grid", std::numeric_limits<float>::quiet_NaN()); },
       "\"grid\"", "not a finite number"},
      {"infinite float",
       [](FileStore& s) { s.SetFloat("grid", -std::numeric_limits<float>::infinity()); },
       "\"grid\"", "not a finite number"},
      {"text that is not UTF-8", [](FileStore& s) { s.SetString("name", "caf\xe9"); }, "\"name\"",
       "not valid UTF-8"},
      {"key that is not UTF-8 and holds a control character",
       [](FileStore& s) { s.SetInt("k\x1b\xff", 1); }, "\"k\\u001b\\xff\"", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      auto store = OpenStore();
      store->SetInt("version", 1);
      ASSERT_TRUE(store->Save()) << store->LastError();
      store->SetInt("version", 2);
      store->SetString("kept", "yes");
      c.spoil(*store);
      // A false result does not mean that nothing was written: here the file is replaced and only
      // the spoiled entry is missing. LastError tells the two outcomes apart.
      EXPECT_FALSE(store->Save()) << "the save reports the value it left out";
      const std::string& error = store->LastError();
      EXPECT_NE(error.find(c.keyShown), std::string::npos) << error;
      EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
      EXPECT_NE(error.find("the other values were saved"), std::string::npos) << error;
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would fail
      // the comparison.
      for (char ch : error) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << error;
    }
    auto store = OpenStore();
    EXPECT_TRUE(store->OpenWarning().empty()) << store->OpenWarning();
    EXPECT_EQ(store->GetInt("version"), 2);
    EXPECT_EQ(store->GetString("kept"), "yes");
    EXPECT_EQ(store->Values().size(), 2u);
  }
}

TEST_F(FileStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Builds a document with one entry, so that a case differs only in its tag and value:
  // entry("int", "45.5") gives {"values": {"k": {"type": "int", "value": 45.5}}}.
  auto entry = [](const std::string& type, const std::string& value) {
    return R"({"values": {"k": {"type": ")" + type + R"(", "value": )" + value + "}}}";
  };
  // One fault anywhere makes the whole file unreadable, even beside a good entry. The int cases
  // lie one past each end of the 32-bit range; 1e39 fits a double but not a float, whose maximum
  // is about 3.4e38, and 1e999 fits neither. The s suffix on the NUL case keeps the bytes after
  // the NUL, which conversion from a plain literal would drop.
  const Case cases[] = {
      {"garbage", "not json at all \x01\xff"},
      {"only white space", " \n"},  // an empty file is an empty store
      {"truncated", R"({"values": {"k": {"type": "int", "val)"},
      {"top level not an object", "[]"},
      {"no values", "{}"},
      {"values not an object", R"({"values": []})"},
      {"extra top-level field", R"({"values": {}, "version": 2})"},
      {"entry not an object", R"({"values": {"k": 5}})"},
      {"entry without value", R"({"values": {"k": {"type": "int"}}})"},
      {"entry with extra field", R"({"values": {"k": {"type": "int", "value": 1, "x": 0}}})"},
      {"unknown type tag", entry("double", "1.5")},
      {"type tag not a text", R"({"values": {"k": {"type": 1, "value": 1}}})"},
      {"int given as text", entry("int", "\"5\"")},
      {"int with a fraction", entry("int", "45.5")},
      {"int above 32 bits", entry("int", "2147483648")},
      {"int below 32 bits", entry("int", "-2147483649")},
      {"float given as text", entry("float", "\"1\"")},
      {"float beyond the float range", entry("float", "1e39")},
      {"float overflowing a double", entry("float", "1e999")},
      {"string given as number", entry("string", "1")},
      {"repeated key",
       R"({"values": {"k": {"type": "int", "value": 1}, "k": {"type": "int", "value": 2}}})"},
      {"repeated field in an entry",
       R"({"values": {"k": {"type": "int", "value": 1, "value": 2}}})"},
      {"NUL byte and more after the JSON", "{\"values\": {}}\0{\"values\": 1}"s},
      {"a second value after the JSON", R"({"values": {}} {"values": {}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the directory also removes the last case's kept file, so the number in the name
    // starts at 1 again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteFile(path_, c.text);

    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Values().empty());
    const std::string aside = path_ + ".unreadable-1";
    EXPECT_EQ(Slurp(aside), c.text);
    EXPECT_EQ(Slurp(path_), "") << "an empty file takes its place";
    const std::string& warning = store->OpenWarning();
    EXPECT_NE(warning.find(path_ + " could not be read"), std::string::npos) << warning;
    EXPECT_NE(warning.find(aside), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
  }
}

// What the file holds and what its name holds reach the terminal escaped and shortened.
TEST_F(FileStoreTest, WarningsShowKeysAndPathsEscaped) {
  // ESC [2J clears a terminal when printed raw, and the 100000 letters would flood it.
  const std::string longKey = "\x1b[2J" + std::string(100000, 'x');
  path_ = (dir_ / "pre\x1b]0;fs\x07.json").string();
  // Puts the long key in each place a message might quote. The last text is otherwise a
  // well-formed entry; the raw control character makes it unreadable, as JSON does not allow one
  // inside a string.
  const std::string texts[] = {
      R"({"values": {}, ")" + longKey + R"(": 1})",
      R"({"values": {")" + longKey + R"(": 5}})",
      R"({"values": {"k": {"type": ")" + longKey + R"(", "value": 1}}})",
      R"({"values": {"k": {"type": "int", "value": 1, ")" + longKey + R"(": 1}}})",
      R"({"values": {")" + longKey + R"(": 1, ")" + longKey + R"(": 2}})",
      "{\"values\": {\"k\": {\"type\": \"string\", \"value\": \"" + longKey + "\"}}}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    WriteFile(path_, text);
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    const std::string& warning = store->OpenWarning();
    EXPECT_NE(warning.find("pre\\u001b]0;fs\\u0007.json could not be read"), std::string::npos)
        << warning;
    for (char ch : warning) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << warning;
    // Leaves room for the path twice, as the original and the kept name, plus 400 characters for
    // wording, escapes and a shortened key. Quoting the key in full would exceed this many times
    // over.
    EXPECT_LT(warning.size(), 2 * path_.size() + 400) << warning;
    fs::remove(path_ + ".unreadable-1");
  }
}

TEST_F(FileStoreTest, SecondUnreadableFileDoesNotReplaceTheFirst) {
  WriteFile(path_, "first garbage");
  // The temporary store is destroyed at the end of this statement, which frees the lock before the
  // path is opened again.
  ASSERT_NE(OpenStore(), nullptr);
  WriteFile(path_, "second garbage");
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(Slurp(path_ + ".unreadable-1"), "first garbage");
  EXPECT_EQ(Slurp(path_ + ".unreadable-2"), "second garbage");
  EXPECT_NE(store->OpenWarning().find(path_ + ".unreadable-2"), std::string::npos)
      << store->OpenWarning();

  // The fresh store saves normally over the moved file's old place.
  store->SetInt("a", 1);
  ASSERT_TRUE(store->Save()) << store->LastError();
  // The reset cannot be left to the assignment below: OpenStore() would run first, while the old
  // store still held the lock, and be refused.
  store.reset();
  store = OpenStore();
  // The warning belongs to the open that moved a file aside; later opens of the fresh file do not
  // repeat it.
  EXPECT_TRUE(store->OpenWarning().empty());
  EXPECT_EQ(store->GetInt("a"), 1);
}

}  // namespace
}  // namespace hs
