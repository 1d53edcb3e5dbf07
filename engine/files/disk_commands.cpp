// The disk: existence and size, folders made, deleted and listed, files deleted, copied and
// renamed. Names are plain paths; only regular files are deleted, copied or renamed, so a
// device, a FIFO or a folder named by mistake is refused and left alone.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "engine/core/errors.h"
#include "engine/files/files_module.h"
#include "engine/tread.h"
#include "platform/files/safe_file.h"

namespace {

bool Named(const char* name) {
  if (name && *name) return true;
  ReportError(err::kFileName);
  return false;
}

// lstat: a link is looked at itself, never followed.
bool IsRegular(const char* name) {
  struct stat st {};
  return name && *name && ::lstat(name, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const char* name) {
  struct stat st {};
  return name && *name && ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const char* name) {
  struct stat st {};
  return ::lstat(name, &st) == 0;
}

}  // namespace

int FileExist(const char* fileName) { return files::givenFileExists(fileName ? fileName : ""); }

int FolderExist(const char* folderName) { return IsFolder(folderName); }

int FileSize(const char* fileName) {
  if (!fileName || !files::givenFileExists(fileName)) return -1;
  struct stat st {};
  if (::stat(fileName, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size > INT_MAX ? INT_MAX : static_cast<int>(st.st_size);
}

void MakeFolder(const char* folderName) {
  TA_COMMAND(folderName);
  if (!Named(folderName)) return;
  if (::mkdir(folderName, 0777) != 0) ReportError(err::kFolderMake);
}

void DeleteFolder(const char* folderName) {
  TA_COMMAND(folderName);
  if (!Named(folderName)) return;
  // rmdir takes empty folders only and never a link, so nothing inside is ever lost.
  if (::rmdir(folderName) != 0) ReportError(err::kFolderDelete);
}

void DeleteFile(const char* fileName) {
  TA_COMMAND(fileName);
  if (!Named(fileName)) return;
  if (!IsRegular(fileName) || ::unlink(fileName) != 0) ReportError(err::kFileDelete);
}

void CopyFile(const char* fromName, const char* toName) {
  TA_COMMAND(fromName, toName);
  if (!Named(fromName) || !Named(toName)) return;
  if (!files::givenFileExists(fromName)) {
    ReportError(err::kFileMissing);
    return;
  }
  if (!files::copyFile(fromName, toName)) ReportError(err::kFileCopy);
}

void RenameFile(const char* fromName, const char* toName) {
  TA_COMMAND(fromName, toName);
  if (!Named(fromName) || !Named(toName)) return;
  if (!IsRegular(fromName)) {
    ReportError(Exists(fromName) ? err::kFileRename : err::kFileMissing);
    return;
  }
  // Never over an existing name: the kernel refuses it in the same step as the rename.
  if (::renameat2(AT_FDCWD, fromName, AT_FDCWD, toName, RENAME_NOREPLACE) != 0)
    ReportError(err::kFileRename);
}

int ListFolder(const char* folderName) {
  TA_COMMAND(folderName);
  std::vector<filelib::Listing>& listing = filelib::TheState().listing;
  listing.clear();
  if (!Named(folderName)) return -1;
  const int fd = ::open(folderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) ::close(fd);
    ReportError(err::kFolderList);
    return -1;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Looked at from the opened folder, so a folder renamed meanwhile still answers for itself.
    struct stat st {};
    const bool folder = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    listing.push_back({name, folder});
  }
  ::closedir(dir);
  std::sort(listing.begin(), listing.end(),
            [](const filelib::Listing& a, const filelib::Listing& b) { return a.name < b.name; });
  return static_cast<int>(listing.size());
}

namespace {
const filelib::Listing* Entry(int entry) {
  const std::vector<filelib::Listing>& listing = filelib::TheState().listing;
  if (entry < 1 || static_cast<std::size_t>(entry) > listing.size()) {
    ReportError(err::kFolderEntryRange);
    return nullptr;
  }
  return &listing[static_cast<std::size_t>(entry - 1)];
}
}  // namespace

const char* FolderEntryName(int entry) {
  TA_COMMAND(entry);
  const filelib::Listing* e = Entry(entry);
  return e ? e->name.c_str() : "";
}

int FolderEntryIsFolder(int entry) {
  TA_COMMAND(entry);
  const filelib::Listing* e = Entry(entry);
  return e ? e->folder : -1;
}
