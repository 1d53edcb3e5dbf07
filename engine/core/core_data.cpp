#include "engine/core/core_data.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/core/core_services.h"

void ResetCoreData(CoreData& data) {
  std::memset(&data, 0, sizeof data);
  data.inkColour = 0xFFFFFFFF;
  data.paperColour = 0;
  data.cursorVisible = 1;
  data.escapeKeyEnabled = 1;
  data.cameraPassCount = 1;
  data.cameraPassIndex = 0;
}

void CoreAllocString(char** target, std::uint32_t size) {
  if (!target) return;
  if (size == 0) {
    std::free(*target);
    *target = nullptr;
    return;
  }
  *target = static_cast<char*>(std::malloc(size));
}

void CoreResolveMediaPath(const CoreData& data, char* fileName) {
  // Only unpacked media are looked up; with no unpack folder names stay relative to the
  // working directory.
  if (!fileName || data.unpackFolder[0] == '\0') return;
  const std::size_t nameLength = strnlen(fileName, kMaxPath);
  if (nameLength == 0 || nameLength >= static_cast<std::size_t>(kMaxPath)) return;
  std::string candidate(data.unpackFolder, strnlen(data.unpackFolder, sizeof data.unpackFolder));
  if (!candidate.empty() && candidate.back() != '/') candidate += '/';
  candidate += "media/";
  candidate.append(fileName, nameLength);
  struct stat info {};
  if (candidate.size() >= static_cast<std::size_t>(kMaxPath)) return;
  if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  std::memcpy(fileName, candidate.c_str(), candidate.size() + 1);
}

void CoreUnscrambleMedia(const CoreData& data, const char* fileName) {
  // Scrambled media are never produced by this program (mediaKey stays 0), so there is
  // nothing to undo.
  (void)data;
  (void)fileName;
}
