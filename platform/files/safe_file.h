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
// that exists as anything but a regular file (a link included) is refused and left alone.
// The new file gets mode & ~umask. A scratch file, read once and removed, skips the wait for
// the disk.
enum class Durability : std::uint8_t { Synced, Scratch };
using FileFiller = std::function<bool(int fd)>;
bool writeFileAtomically(const std::string& path, const FileFiller& fill, unsigned mode = 0666,
                         Durability durability = Durability::Synced);
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         unsigned mode = 0666, Durability durability = Durability::Synced);
// What writeFileAtomically could replace now: a regular file or nothing (no link), in an
// existing folder. For checking a program's output paths before a long run.
bool replaceableTarget(const std::string& path);
// Writes every byte, retrying short writes; false on an error.
bool writeAll(int fd, const void* data, std::size_t bytes);

// Copies a regular file to a target, replacing it as writeFileAtomically does.
bool copyFile(const std::string& from, const std::string& to);

// Removes the name (a link itself, never what it points to). False when nothing was removed.
bool removeFile(const std::string& path);

}  // namespace files
