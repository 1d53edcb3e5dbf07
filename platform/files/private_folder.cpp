#include "platform/files/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace files {

FolderCheck makePrivateFolder(const std::string& path) {
  if (path.empty()) return FolderCheck::Failed;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return FolderCheck::Failed;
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
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return FolderCheck::WritableByOthers;
  return FolderCheck::Ok;
}

bool sameFolder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace files
