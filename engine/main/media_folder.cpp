/*
 * Finds the running binary's folder through the /proc/self/exe link, and the first candidate
 * folder that holds a marker file. Either answer is an empty path on failure; neither throws.
 */
#include "engine/main/media_folder.h"

#include <system_error>

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path FindMediaFolder(const std::string& marker,
                                      const std::vector<std::filesystem::path>& candidates) {
  for (const std::filesystem::path& folder : candidates) {
    // Skipped because an empty folder joined with the marker would test the working folder
    // instead.
    if (folder.empty()) continue;
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / marker, ec)) return folder;
  }
  return {};
}
