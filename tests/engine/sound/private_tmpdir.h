// Points TMPDIR at a folder of the test for as long as the object lives, so the sound module's
// temporary folder is made there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace sound_test {

class PrivateTmpdir {
 public:
  explicit PrivateTmpdir(const std::string& path) : path_(path) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    std::filesystem::create_directories(path);
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~PrivateTmpdir() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  PrivateTmpdir(const PrivateTmpdir&) = delete;
  PrivateTmpdir& operator=(const PrivateTmpdir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> old_;
};

}  // namespace sound_test
