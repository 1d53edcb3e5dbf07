/*
 * Opens files with checks made on the opened descriptor, and writes files by replacing them.
 * PendingFile creates a fresh name beside the target and takes writes there; commit copies the old
 * file's mode and owner, optionally syncs, closes and renames over the target, while any failure
 * unlinks the temporary file. writeFileAtomically and copyFile wrap that open, fill and commit
 * order.
 */
#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace files {
namespace {

std::string folderOf(const std::string& path) {
  // "a/b.wav" gives "a", "/x" gives "/" and "x" gives ".".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A fresh name in the target's folder, short enough for any folder the target fits in.
int createBeside(const std::string& path, unsigned mode, std::string& tempPath) {
  // Shared by all calls, so two calls in one process within the same clock tick still get
  // different tags.
  static std::atomic<std::uint64_t> counter{0};
  const std::string folder = folderOf(path);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    // Mixes the clock, the process id and the counter; only the low 48 bits are used, printed as
    // 12 hex digits.
    const std::uint64_t tag =
        (ticks * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
        counter.fetch_add(1);
    // "/.ta-", 12 digits and ".tmp" take 21 characters, well within the buffer with its
    // terminator.
    char name[32];
    std::snprintf(name, sizeof name, "/.ta-%012llx.tmp",
                  static_cast<unsigned long long>(tag & 0xFFFFFFFFFFFFull));
    tempPath = folder + name;
    // O_EXCL and O_NOFOLLOW never reuse an existing name or a link; EEXIST tries another name up
    // to 64 times, any other error stops.
    const int fd = ::open(tempPath.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

int openRegularFile(const std::string& path) {
  // Refuses a link at the final name and anything that is not a regular file; the descriptor stays
  // non-blocking.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool regularFileExists(const std::string& path) {
  const int fd = openRegularFile(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int openGivenFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return -1;
  }
  // Non-blocking, so a FIFO without a writer does not hold the open; only a regular file stays.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // errno is set after close so close cannot change it; a folder gives EISDIR and anything else
    // ENODEV, which WaveReader::open takes as an existing name rather than a missing one.
    const int why = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    errno = why;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Clearing O_NONBLOCK gives later reads the normal blocking behavior.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool givenFileExists(const std::string& path) {
  const int fd = openGivenFile(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A target that may be replaced: nothing, or a regular file (never a link) this user may
// write; errno set when not.
static bool targetAllowed(const std::string& path) {
  if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  struct stat st {};
  // A missing target is allowed; any other lstat error refuses it with lstat's errno.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
    return false;
  }
  // AT_EACCESS checks with the effective user and group ids.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool replaceableTarget(const std::string& path) {
  if (!targetAllowed(path)) return false;
  const std::string folder = folderOf(path);
  struct stat st {};
  // The folder must allow adding and renaming entries, which needs write and search rights.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool writeAll(int fd, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

bool PendingFile::open(const std::string& path, unsigned mode) {
  // Any earlier pending file is discarded first, so one object holds one temporary at a time.
  abandon();
  if (!targetAllowed(path)) return false;
  fd_ = createBeside(path, mode, pending_);
  if (fd_ < 0) return false;
  target_ = path;
  return true;
}

bool PendingFile::write(const void* data, std::size_t bytes) {
  if (fd_ < 0) return false;
  if (writeAll(fd_, data, bytes)) return true;
  // A failed write discards the temporary, so a later commit returns false.
  abandon();
  return false;
}

bool PendingFile::writeAt(std::uint64_t offset, const void* data, std::size_t bytes) {
  if (fd_ < 0) return false;
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = ::pwrite(fd_, p, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      abandon();
      return false;
    }
    p += n;
    offset += static_cast<std::uint64_t>(n);
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

bool PendingFile::commit(Durability durability) {
  if (fd_ < 0) return false;
  // The replaced file's permissions (and owner, where allowed) carry over to the new one.
  struct stat old {};
  // lstat, so mode and owner are copied only from a regular file, not through a link.
  if (::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    struct stat mine {};
    if (::fstat(fd_, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid))
      (void)!::fchown(fd_, old.st_uid, old.st_gid);  // only root may give a file away
    // 07777 keeps the permission bits and the setuid, setgid and sticky bits.
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
      abandon();
      return false;
    }
  }
  // Syncs only for Synced; the close result also counts, as a write error may first show at close.
  bool ok = durability != Durability::Synced || ::fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  // rename swaps the new file in at once, so readers see either the whole old file or the whole
  // new one.
  if (ok && ::rename(pending_.c_str(), target_.c_str()) == 0) {
    pending_.clear();
    return true;
  }
  ::unlink(pending_.c_str());
  pending_.clear();
  return false;
}

void PendingFile::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(pending_.c_str());
  pending_.clear();
}

bool writeFileAtomically(const std::string& path, const FileFiller& fill, unsigned mode,
                         Durability durability) {
  PendingFile file;
  if (!file.open(path, mode)) return false;
  // A failed fill returns before commit, so the target is never replaced.
  if (!fill(file.fd())) return false;
  return file.commit(durability);
}

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         unsigned mode, Durability durability) {
  return writeFileAtomically(
      path, [bytes](int fd) { return writeAll(fd, bytes.data(), bytes.size()); }, mode,
      durability);
}

bool copyFile(const std::string& from, const std::string& to) {
  const int in = openRegularFile(from);
  if (in < 0) return false;
  // Copies in 64 KiB pieces until end of file; the source descriptor is closed whatever the
  // outcome.
  const bool ok = writeFileAtomically(to, [in](int out) {
    std::uint8_t chunk[65536];
    for (;;) {
      const ssize_t n = ::read(in, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!writeAll(out, chunk, static_cast<std::size_t>(n))) return false;
    }
  });
  ::close(in);
  return ok;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace files
