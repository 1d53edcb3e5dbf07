// A folder of this user's own inside a folder every user can write to (a temporary path): made
// with mode 0700, and accepted when it already exists only if nobody else can have put it there
// or can change what is in it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace files {

enum class FolderCheck : std::uint8_t {
  Ok,
  NotAFolder,        // a link (to anything), a file, a FIFO, ...
  ForeignOwner,      // owned by another user
  WritableByOthers,  // group or others may add, rename or remove entries in it
  Failed,            // cannot be made or opened (missing parent, no permission, name too long)
};

// Makes the folder (mode 0700) or checks the one that is there. The checks run on the opened
// folder itself, so a swap between the check and the open cannot pass.
FolderCheck makePrivateFolder(const std::string& path);

// True when both paths name one existing folder (the same device and inode).
bool sameFolder(const std::string& a, const std::string& b);

// A folder of one running program, made fresh (mode 0700, a name nobody had) inside a parent
// folder and locked for as long as the object lives, so a later program can tell the folders
// of running programs from those a dead program left. Removed with its files when destroyed,
// by the process that made it only (a forked child leaves it to its parent).
class ProgramFolder {
 public:
  // Makes "<parent>/<prefix>XXXXXX"; null when the parent cannot take it.
  static std::unique_ptr<ProgramFolder> make(const std::string& parent, const std::string& prefix);
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::string& path() const { return path_; }
  // True while the path still names this folder (nobody removed or replaced it) and this
  // process made it: a forked child makes its own.
  bool intact() const;

 private:
  ProgramFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd), owner_(::getpid()) {}
  std::string path_;
  int fd_;
  pid_t owner_;
};

// Removes the folders named "<prefix>..." in parent that belong to this user and that no
// living program holds, with the files in them; the number removed.
int removeAbandonedFolders(const std::string& parent, const std::string& prefix);

}  // namespace files
