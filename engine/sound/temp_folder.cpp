/*
 * Chooses and makes the sound module's temporary folders. TemporaryFolder keeps one program folder
 * in a static holder and reuses it while it is intact. Otherwise it makes a new one in the user's
 * folder or, failing that, a fallback in the temporary path. RecordingPath and ForgetRecording
 * build file names inside that folder. RemoveAbandonedFolders clears run folders left in the
 * user's folder, which must be a directory owned by this user, and fallback folders in the
 * temporary path.
 */
#include "engine/sound/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/files/private_folder.h"

namespace sound {
namespace {

std::string TemporaryPath() {
  const char* env = std::getenv("TMPDIR");
  std::string base = env && *env ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

std::string Join(const std::string& folder, const std::string& name) {
  // Avoids a double slash at the root: Join("/", "kvldata") gives "/kvldata".
  return (folder == "/" ? "" : folder) + "/" + name;
}

std::string OwnName() { return "kvldata-" + std::to_string(::geteuid()); }
std::string FallbackPrefix() { return OwnName() + "-run-"; }
const char* const kRunPrefix = "run-";

// The names the user's folder may have, in the order they are tried.
std::vector<std::string> UserFolderNames() {
  const std::string base = TemporaryPath();
  // When the temporary path is the current directory, only the /var/tmp name is tried.
  if (files::sameFolder(base, ".")) return {"/var/tmp/" + OwnName()};
  return {Join(base, "kvldata"), Join(base, OwnName())};
}

std::unique_ptr<files::ProgramFolder>& Held() {
  static std::unique_ptr<files::ProgramFolder> folder;
  return folder;
}

}  // namespace

std::optional<std::string> UserFolder() {
  for (const std::string& folder : UserFolderNames()) {
    if (files::makePrivateFolder(folder) == files::FolderCheck::Ok) return folder;
  }
  return std::nullopt;
}

std::optional<std::string> TemporaryFolder() {
  std::unique_ptr<files::ProgramFolder>& held = Held();
  // An intact held folder is reused, so successive calls return the same path until it stops being
  // intact.
  if (held && held->intact()) return held->path();
  held.reset();
  if (const std::optional<std::string> user = UserFolder())
    held = files::ProgramFolder::make(*user, kRunPrefix + std::to_string(::getpid()) + "-");
  // Blocked by another user (or full): a folder of our own that nobody can have planted,
  // since mkdtemp makes it fresh; never in the current directory.
  for (const std::string& base : {TemporaryPath(), std::string("/tmp")}) {
    if (held) break;
    // Tries TemporaryPath and then /tmp, stopping at the first folder made and skipping any base
    // that is the current directory.
    if (!files::sameFolder(base, ".")) held = files::ProgramFolder::make(base, FallbackPrefix());
  }
  if (!held) return std::nullopt;
  return held->path();
}

std::optional<std::string> RecordingPath(int soundId) {
  std::optional<std::string> folder = TemporaryFolder();
  if (!folder) return std::nullopt;
  return *folder + "/tempfile" + std::to_string(soundId) + ".wav";
}

void ForgetRecording(int soundId) {
  const std::unique_ptr<files::ProgramFolder>& held = Held();
  // Only touches the held folder and makes none, so with no folder yet nothing is removed.
  if (held && held->intact())
    ::unlink((held->path() + "/tempfile" + std::to_string(soundId) + ".wav").c_str());
}

void RemoveTemporaryFolder() { Held().reset(); }

void RemoveAbandonedFolders() {
  for (const std::string& folder : UserFolderNames()) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
      files::removeAbandonedFolders(folder, kRunPrefix);
  }
  for (const std::string& base : {TemporaryPath(), std::string("/tmp")})
    files::removeAbandonedFolders(base, FallbackPrefix());
}

}  // namespace sound
