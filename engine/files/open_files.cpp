// Numbered open files: a read file is taken whole into memory at opening, so the typed reads
// never touch the disk and a file that changes or vanishes meanwhile cannot tear them; a written
// file is gathered in memory and put in place whole at closing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/errors.h"
#include "engine/files/files_module.h"
#include "engine/tread.h"
#include "platform/files/safe_file.h"

using filelib::Mode;
using filelib::OpenFile;

namespace {

// The whole of a regular file (a link to one is followed), at most kLargestRead bytes.
bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& out) {
  const int fd = files::openGivenFile(path);
  if (fd < 0) return false;
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0 &&
      static_cast<std::uint64_t>(st.st_size) <= filelib::kLargestRead)
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  bool ok = true;
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > filelib::kLargestRead) {
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  if (ok) out.swap(bytes);
  return ok;
}

// The checks of the opening commands: the number (8002), not open yet (8003), a name (8010).
OpenFile* Unopened(int file, const char* name) {
  if (file < 1 || file > filelib::kHighestFile) {
    ReportError(err::kFileRange);
    return nullptr;
  }
  OpenFile& f = filelib::TheState().files[file];
  if (f.mode != Mode::Closed) {
    ReportError(err::kFileOpen);
    return nullptr;
  }
  if (!name || !*name) {
    ReportError(err::kFileName);
    return nullptr;
  }
  return &f;
}

// The next `count` bytes of a read file, or null with 8009 when fewer are left.
const std::uint8_t* Take(OpenFile& f, std::size_t count) {
  if (f.bytes.size() - f.position < count) {
    f.position = f.bytes.size();
    ReportError(err::kFileEnd);
    return nullptr;
  }
  const std::uint8_t* p = f.bytes.data() + f.position;
  f.position += count;
  return p;
}

std::uint32_t LittleEndian(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Appends to a written file; past the largest file the library reads back, the file is marked
// failed and its closing reports 8006 and writes nothing.
void Put(OpenFile& f, const void* data, std::size_t count) {
  if (f.bytes.size() + count > filelib::kLargestRead) {
    f.failed = true;
    ReportError(err::kFileWrite);
    return;
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  f.bytes.insert(f.bytes.end(), p, p + count);
}

void PutLittleEndian(OpenFile& f, std::uint32_t value, int bytes) {
  std::uint8_t b[4];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * i));
  Put(f, b, static_cast<std::size_t>(bytes));
}

}  // namespace

void OpenToRead(int file, const char* fileName) {
  TA_COMMAND(file, fileName);
  OpenFile* f = Unopened(file, fileName);
  if (!f) return;
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(fileName, bytes)) {
    ReportError(err::kFileRead);
    return;
  }
  *f = OpenFile{Mode::Read, fileName, std::move(bytes), 0, false};
}

void OpenToWrite(int file, const char* fileName) {
  TA_COMMAND(file, fileName);
  OpenFile* f = Unopened(file, fileName);
  if (!f) return;
  // Refused now rather than at closing: a folder, a link, a device, or no folder to write in.
  if (!files::replaceableTarget(fileName)) {
    ReportError(err::kFileWrite);
    return;
  }
  *f = OpenFile{Mode::Write, fileName, {}, 0, false};
}

void CloseFile(int file) {
  TA_COMMAND(file);
  if (file < 1 || file > filelib::kHighestFile) {
    ReportError(err::kFileRange);
    return;
  }
  OpenFile& f = filelib::TheState().files[file];
  if (f.mode == Mode::Closed) {
    ReportError(err::kFileNotOpen);
    return;
  }
  const OpenFile closing = std::move(f);
  f = OpenFile{};
  if (closing.mode == Mode::Write &&
      (closing.failed || !files::writeFileAtomically(closing.path, closing.bytes)))
    ReportError(err::kFileWrite);
}

int FileOpen(int file) {
  TA_COMMAND(file);
  if (file < 1 || file > filelib::kHighestFile) {
    ReportError(err::kFileRange);
    return 0;
  }
  return filelib::TheState().files[file].mode != Mode::Closed;
}

int FileEnd(int file) {
  TA_COMMAND(file);
  OpenFile* f = filelib::OpenForReading(file);
  return !f || f->position >= f->bytes.size();
}

int ReadByte(int file) {
  TA_COMMAND(file);
  OpenFile* f = filelib::OpenForReading(file);
  const std::uint8_t* p = f ? Take(*f, 1) : nullptr;
  return p ? *p : 0;
}

int ReadWord(int file) {
  TA_COMMAND(file);
  OpenFile* f = filelib::OpenForReading(file);
  const std::uint8_t* p = f ? Take(*f, 2) : nullptr;
  return p ? static_cast<int>(LittleEndian(p, 2)) : 0;
}

int ReadDword(int file) {
  TA_COMMAND(file);
  OpenFile* f = filelib::OpenForReading(file);
  const std::uint8_t* p = f ? Take(*f, 4) : nullptr;
  return p ? static_cast<int>(LittleEndian(p, 4)) : 0;
}

float ReadFloat(int file) {
  TA_COMMAND(file);
  OpenFile* f = filelib::OpenForReading(file);
  const std::uint8_t* p = f ? Take(*f, 4) : nullptr;
  if (!p) return 0.0f;
  const std::uint32_t bits = LittleEndian(p, 4);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

namespace {

// The bytes up to `end` (taken, not kept) or the end of the file into `out`, zero bytes
// dropped when `keepZeros` is off; at the end of the file already, the end-of-file code.
const char* ReadUntil(int file, std::string& out, char end, bool keepZeros) {
  out.clear();
  OpenFile* f = filelib::OpenForReading(file);
  if (!f) return "";
  if (f->position >= f->bytes.size()) {
    ReportError(err::kFileEnd);
    return "";
  }
  while (f->position < f->bytes.size()) {
    const char c = static_cast<char>(f->bytes[f->position++]);
    if (c == end) break;
    if (c != '\0' || keepZeros) out.push_back(c);
  }
  return out.c_str();
}

}  // namespace

const char* ReadString(int file) {
  TA_COMMAND(file);
  static std::string line;
  // A line ends at LF (a CR before it dropped) or at the end of the file; zero bytes in it
  // are kept out of the returned text.
  ReadUntil(file, line, '\n', false);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.c_str();
}

const char* ReadZeroString(int file) {
  TA_COMMAND(file);
  static std::string text;
  return ReadUntil(file, text, '\0', true);
}

void WriteByte(int file, int value) {
  TA_COMMAND(file, value);
  if (OpenFile* f = filelib::OpenForWriting(file)) PutLittleEndian(*f, static_cast<std::uint32_t>(value), 1);
}

void WriteWord(int file, int value) {
  TA_COMMAND(file, value);
  if (OpenFile* f = filelib::OpenForWriting(file)) PutLittleEndian(*f, static_cast<std::uint32_t>(value), 2);
}

void WriteDword(int file, int value) {
  TA_COMMAND(file, value);
  if (OpenFile* f = filelib::OpenForWriting(file)) PutLittleEndian(*f, static_cast<std::uint32_t>(value), 4);
}

void WriteFloat(int file, float value) {
  TA_COMMAND(file, value);
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (OpenFile* f = filelib::OpenForWriting(file)) PutLittleEndian(*f, bits, 4);
}

void WriteString(int file, const char* text) {
  TA_COMMAND(file, text);
  OpenFile* f = filelib::OpenForWriting(file);
  if (!f) return;
  if (text) Put(*f, text, std::strlen(text));
  Put(*f, "\n", 1);
}

void WriteZeroString(int file, const char* text) {
  TA_COMMAND(file, text);
  OpenFile* f = filelib::OpenForWriting(file);
  if (!f) return;
  if (text) Put(*f, text, std::strlen(text));
  Put(*f, "", 1);
}
