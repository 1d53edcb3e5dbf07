/*
 * Makes per-user folders under a shared parent, checks them and cleans them up. makePrivateFolder
 * creates or checks a 0700 folder through a descriptor opened without following links.
 * ProgramFolder makes a uniquely named folder with mkdtemp and holds an exclusive flock on its
 * descriptor for as long as it lives; removeAbandonedFolders tries that same lock on each matching
 * folder to tell a dead program's folder from a running one's. Removal deletes the folder's
 * entries and its empty subfolders.
 */
#include "platform/files/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace files {
namespace {

// Removes what the folder (open as fd) holds: files and links, and folders that are empty.
void emptyFolder(int fd) {
  // A duplicate, because closedir also closes the descriptor it wraps while fd must stay open for
  // unlinkat and the caller.
  const int walk = ::dup(fd);
  if (walk < 0) return;
  DIR* dir = ::fdopendir(walk);
  if (!dir) {
    ::close(walk);
    return;
  }
  std::vector<std::string> names;
  // Names are gathered first and removed after the listing is closed, so the folder does not
  // change while it is being read.
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    // An entry refused with EISDIR is retried as a folder, which succeeds only when that folder is
    // empty.
    if (::unlinkat(fd, name.c_str(), 0) != 0 && errno == EISDIR) ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
}

bool sameInode(int fd, const struct stat& other) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_dev == other.st_dev && st.st_ino == other.st_ino;
}

}  // namespace


FolderCheck makePrivateFolder(const std::string& path) {
  if (path.empty()) return FolderCheck::Failed;
  // EEXIST lets any existing entry through to the checks below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return FolderCheck::Failed;
  // O_NOFOLLOW makes a link fail with ELOOP and O_DIRECTORY a non-folder fail with ENOTDIR; both
  // become NotAFolder.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return errno == ELOOP || errno == ENOTDIR ? FolderCheck::NotAFolder : FolderCheck::Failed;
  }
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!statted) return FolderCheck::Failed;
  if (!S_ISDIR(st.st_mode)) return FolderCheck::NotAFolder;
  if (st.st_uid != ::geteuid()) return FolderCheck::ForeignOwner;
  // Only group and other write bits refuse the folder; read or search rights for them are
  // accepted.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return FolderCheck::WritableByOthers;
  return FolderCheck::Ok;
}

bool sameFolder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // stat follows links, so a link and the folder it names count as one folder.
  return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace files

namespace files {

std::unique_ptr<ProgramFolder> ProgramFolder::make(const std::string& parent,
                                                   const std::string& prefix) {
  // A slash in the prefix would put the folder below another folder than parent.
  if (parent.empty() || prefix.find('/') != std::string::npos) return nullptr;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // A parent of "/" avoids a doubled slash: prefix "app-" gives "/app-XXXXXX".
    std::string pattern = (parent == "/" ? "" : parent) + "/" + prefix + "XXXXXX";
    // mkdtemp makes the folder with mode 0700 and fills in the X's of pattern in place.
    if (!::mkdtemp(pattern.data())) return nullptr;
    const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;  // a cleaner took it between the two calls
    // A cleaner holding the lock is removing it; one that held it and let go has removed it.
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lstat(pattern.c_str(), &st) != 0 || !sameInode(fd, st)) {
      ::close(fd);
      continue;
    }
    // The descriptor, and with it the lock, stays held until the object is destroyed.
    return std::unique_ptr<ProgramFolder>(new ProgramFolder(std::move(pattern), fd));
  }
  return nullptr;
}

bool ProgramFolder::intact() const {
  struct stat st {};
  return owner_ == ::getpid() && ::lstat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         sameInode(fd_, st);
}

ProgramFolder::~ProgramFolder() {
  if (intact()) {
    // The folder is emptied through its descriptor and removed by path only after intact confirmed
    // the path still names it.
    emptyFolder(fd_);
    ::rmdir(path_.c_str());
  }
  ::close(fd_);
}

int removeAbandonedFolders(const std::string& parent, const std::string& prefix) {
  const int top = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (top < 0) return 0;
  std::vector<std::string> names;
  if (const int walk = ::dup(top); walk >= 0) {
    if (DIR* dir = ::fdopendir(walk)) {
      while (const dirent* e = ::readdir(dir)) {
        if (!prefix.empty() && std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
          names.emplace_back(e->d_name);
      }
      ::closedir(dir);
    } else {
      ::close(walk);
    }
  }
  int removed = 0;
  for (const std::string& name : names) {
    // Opened without following links, so an entry with the prefix that is a link fails here and is
    // skipped.
    const int fd = ::openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // The lock is free only when the program that made the folder has ended.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now {};
      // The name must still lead to the locked folder, so one swapped in after the open is left
      // alone.
      if (::fstatat(top, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(fd, now)) {
        emptyFolder(fd);
        // Counts only folders whose removal succeeded.
        removed += ::unlinkat(top, name.c_str(), AT_REMOVEDIR) == 0;
      }
    }
    ::close(fd);
  }
  ::close(top);
  return removed;
}

}  // namespace files
