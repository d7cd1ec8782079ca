// Files for tests: a scratch directory made for each test and removed after it, and whole files
// read and written in one call.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace hs {

// The bytes of a file; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& path);
// Writes `text` as the whole file.
void WriteFile(const std::filesystem::path& path, const std::string& text);

// A directory of the system's temporary one, named by the process and `name`: made empty, and
// removed with whatever is left in it (even where a test took its own rights away) when this ends.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fixture whose test has a scratch directory of its own, `dir_`, named by the test.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the test's directory; its path.
  std::string Write(const std::string& name, const std::string& text) const;
  // The names in the test's directory.
  std::set<std::string> Listing() const;

  std::filesystem::path dir_;

 private:
  std::optional<ScratchDir> scratch_;
};

}  // namespace hs
