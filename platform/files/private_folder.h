// A folder of this user's own inside a folder every user can write to (a temporary path): made
// with mode 0700, and accepted when it already exists only if nobody else can have put it there
// or can change what is in it.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace files
