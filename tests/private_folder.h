// A folder of one test's own: a fresh unique name under the test temporary folder, removed with
// everything in it when the test ends. Two suites on one machine never share one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace test {

class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& tag = "ta") {
    std::string pattern = ::testing::TempDir() + tag + "_XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
    else ADD_FAILURE() << "cannot make a folder like " << pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace test
