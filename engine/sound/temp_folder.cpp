#include "engine/sound/temp_folder.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/files/private_folder.h"

namespace sound {

std::optional<std::string> TemporaryFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string base = env && *env ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string own = "kvldata-" + std::to_string(::geteuid());
  if (files::sameFolder(base, ".")) {
    const std::string fallback = "/var/tmp/" + own;
    if (files::makePrivateFolder(fallback) == files::FolderCheck::Ok) return fallback;
    return std::nullopt;
  }
  const std::string prefix = base == "/" ? "" : base;
  for (const std::string& name : {std::string("kvldata"), own}) {
    const std::string folder = prefix + "/" + name;
    if (files::makePrivateFolder(folder) == files::FolderCheck::Ok) return folder;
  }
  return std::nullopt;
}

std::optional<std::string> RecordingPath(int soundId) {
  std::optional<std::string> folder = TemporaryFolder();
  if (!folder) return std::nullopt;
  return *folder + "/tempfile" + std::to_string(soundId) + ".wav";
}

}  // namespace sound
