// File access that neither follows a planted link, nor blocks on a FIFO or device, nor leaves a
// half-written file where a whole one was: reads open regular files only; writes go to a new
// file beside the target (created exclusively) that is renamed over it once complete.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace files {

// Opens an existing regular file for reading: -1 for a link, a FIFO, a device, a folder or
// anything that cannot be opened. The caller closes the descriptor.
int openRegularFile(const std::string& path);
bool regularFileExists(const std::string& path);
// The same for a name a program was given (a game's media, a font): a link to a regular file is
// followed. Blocking reads; -1 with errno set (EINVAL for an empty name or one holding a NUL,
// ENODEV or EISDIR for something other than a regular file).
int openGivenFile(const std::string& path);
bool givenFileExists(const std::string& path);

// Writes a new file beside path and renames it over path when fill returned true and every
// byte reached the disk; otherwise path keeps what it had and nothing is left behind. A path
// that exists as anything but a regular file (a link included) is refused and left alone, and
// so is a file this user may not write (as the shell's ">" would refuse it).
// The new file gets the mode of the file it replaces, else mode & ~umask. Replacing gives the
// name a new file: other hard links to the old one keep the old contents.
// A scratch file, read once and removed, skips the wait for the disk.
enum class Durability : std::uint8_t { Synced, Scratch };
using FileFiller = std::function<bool(int fd)>;
bool writeFileAtomically(const std::string& path, const FileFiller& fill, unsigned mode = 0666,
                         Durability durability = Durability::Synced);
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         unsigned mode = 0666, Durability durability = Durability::Synced);

// The same, for a file written over a long time: the bytes go to the new file beside the
// target as they come (a crash leaves them there, under pendingPath()), and commit() renames
// it over the target. Destroyed uncommitted, or after a failed write, it removes the new file.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() { abandon(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // False (errno set) when the target is refused as writeFileAtomically refuses it.
  bool open(const std::string& path, unsigned mode = 0666);
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& pendingPath() const { return pending_; }
  // Appends; after a failure the file is removed and every later call fails.
  bool write(const void* data, std::size_t bytes);
  // Writes at an offset (a header filled in at the end); the same rule on failure.
  bool writeAt(std::uint64_t offset, const void* data, std::size_t bytes);
  // Syncs, takes the old file's mode and renames over the target; false (the new file removed,
  // the old one kept) when any step fails.
  bool commit(Durability durability = Durability::Synced);
  // Closes and removes the new file; the target keeps what it had.
  void abandon();

 private:
  int fd_ = -1;
  std::string target_, pending_;
};

// What writeFileAtomically could replace now: a regular file this user may write or nothing
// (no link), in an existing folder this user may write to. For checking a program's output
// paths before a long run.
bool replaceableTarget(const std::string& path);
// Writes every byte, retrying short writes; false on an error.
bool writeAll(int fd, const void* data, std::size_t bytes);

// Copies a regular file to a target, replacing it as writeFileAtomically does.
bool copyFile(const std::string& from, const std::string& to);

// Removes the name (a link itself, never what it points to). False when nothing was removed.
bool removeFile(const std::string& path);

}  // namespace files
