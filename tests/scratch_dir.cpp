/*
 * Gives tests whole-file reads and writes and a fixture whose directory lives as long as one test.
 * SetUp builds the ScratchDir, whose constructor empties and creates the directory, and TearDown
 * destroys it; Write and Listing work on dir_ and so belong between the two.
 */
#include "scratch_dir.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace hs {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

ScratchDir::ScratchDir(const std::string& name)
    : path_(fs::temp_directory_path() / ("handspan-" + std::to_string(::getpid()) + "-" + name)) {
  // A directory left by an earlier process with the same id would otherwise show its files in
  // Listing.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Removing entries needs the owner's rights on the directory, so they come back first. The
  // error_code overloads keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void ScratchTest::SetUp() {
  // Named by the test, so that tests run side by side never share one; a parameterised test's
  // name ("Case/0") stays one directory.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "-" + test->name();
  std::replace(name.begin(), name.end(), '/', '-');
  scratch_.emplace(name);
  dir_ = scratch_->path();
}

void ScratchTest::TearDown() { scratch_.reset(); }

std::string ScratchTest::Write(const std::string& name, const std::string& text) const {
  const fs::path path = dir_ / name;
  WriteFile(path, text);
  return path.string();
}

std::set<std::string> ScratchTest::Listing() const {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
  return names;
}

}  // namespace hs
