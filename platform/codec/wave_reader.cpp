/*
 * Reads a RIFF/WAVE source from a file, a copied embedded resource or a copied memory block
 * through one positional reader, readAt, which clamps every request to the source size. open and
 * openMemory reset all state, load the source and run parse, which walks the chunk list for "fmt "
 * and "data" and records the format and data position; a failed parse resets again so no
 * half-filled state stays. read moves a cursor from the data start, rewind sets it back, and
 * readAllData combines the two.
 */
#include "platform/codec/wave_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/codec/embedded_resources.h"
#include "platform/files/safe_file.h"

namespace codec {
namespace {

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool IsId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

struct Chunk {
  std::uint64_t start = 0;  // first byte of the chunk's contents
  std::uint32_t size = 0;   // declared size
};

}  // namespace

WaveReader::~WaveReader() { close(); }

// Leaves the format and data position in place; only the source goes, so isOpen turns false while
// hasFormat stays.
void WaveReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  memoryOpen_ = false;
  memory_.clear();
  memory_.shrink_to_fit();
}

void WaveReader::reset() {
  close();
  fromResource_ = false;
  sourceSize_ = 0;
  hasFormat_ = false;
  format_ = WaveFormat{};
  dataStart_ = 0;
  // Clears what close keeps, so each open starts from an empty reader.
  declaredDataBytes_ = dataBytes_ = dataRead_ = 0;
}

OpenResult WaveReader::open(const std::string& name) {
  reset();
  if (!name.empty()) {
    const int fd = files::openGivenFile(name);
    // When fdopen fails no FILE owns the descriptor, so it is closed here.
    if (fd >= 0 && !(file_ = ::fdopen(fd, "rb"))) ::close(fd);
  }
  // A name that exists but is no regular file is refused; only a missing one may be a resource.
  if (!file_ && !name.empty() && errno != ENOENT && errno != ENOTDIR) return OpenResult::NotFound;
  if (file_) {
    // If seeking fails sourceSize_ stays 0, every readAt returns 0 and parse reports NotRiff.
    if (std::fseek(file_, 0, SEEK_END) == 0) {
      const long end = std::ftell(file_);
      // A failing ftell returns -1, which is taken as an empty source.
      sourceSize_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
  } else {
    // Reached only for an empty name or a missing path (ENOENT or ENOTDIR); a "WAVE" resource is
    // taken before a "WAV" one.
    auto bytes = findResource(name, "WAVE");
    if (!bytes) bytes = findResource(name, "WAV");
    if (!bytes) return OpenResult::NotFound;
    memory_.assign(bytes->begin(), bytes->end());
    memoryOpen_ = true;
    fromResource_ = true;
    sourceSize_ = memory_.size();
  }
  const OpenResult result = parse();
  if (result != OpenResult::Ok) reset();
  return result;
}

OpenResult WaveReader::openMemory(std::span<const std::uint8_t> bytes) {
  reset();
  memory_.assign(bytes.begin(), bytes.end());
  memoryOpen_ = true;
  sourceSize_ = memory_.size();
  const OpenResult result = parse();
  if (result != OpenResult::Ok) reset();
  return result;
}

std::size_t WaveReader::readAt(std::uint64_t offset, void* destination, std::size_t count) {
  if (count == 0 || offset >= sourceSize_) return 0;
  // The count is cut to the bytes left: offset 90 of a 100-byte source with a count of 50 reads
  // 10.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, sourceSize_ - offset));
  if (memoryOpen_) {
    std::memcpy(destination, memory_.data() + offset, count);
    return count;
  }
  // The position is set on every call, so results never depend on an earlier read.
  if (!file_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  return std::fread(destination, 1, count, file_);
}

OpenResult WaveReader::parse() {
  std::uint8_t header[12];
  if (readAt(0, header, 12) != 12 || !IsId(header, "RIFF")) return OpenResult::NotRiff;
  if (!IsId(header + 8, "WAVE")) return OpenResult::NotWave;
  // A RIFF size beyond the end of the source is common in files written by streaming tools;
  // the chunks are searched up to whichever end comes first.
  const std::uint64_t riffEnd = std::min<std::uint64_t>(8ull + Get32(header + 4), sourceSize_);

  auto find = [&](const char* id, Chunk& out) {
    std::uint64_t pos = 12;
    std::uint8_t chunkHeader[8];
    // Stops once a whole chunk header no longer fits before the end; a 3-byte chunk at 12 moves
    // pos to 12+8+3+1 = 24.
    while (pos + 8 <= riffEnd) {
      if (readAt(pos, chunkHeader, 8) != 8) return false;
      const std::uint32_t size = Get32(chunkHeader + 4);
      if (IsId(chunkHeader, id)) {
        out = Chunk{pos + 8, size};
        return true;
      }
      pos += 8ull + size + (size & 1u);  // odd sizes carry one pad byte
    }
    return false;
  };

  Chunk fmt;
  if (!find("fmt ", fmt)) return OpenResult::NoFormat;
  if (fmt.size < WaveFormat::kFixedBytes) return OpenResult::ShortFormat;
  // Room for 18 bytes, but only the 16 fixed ones are read; the extra size is taken from the chunk
  // itself below.
  std::uint8_t fixed[WaveFormat::kHeaderBytes] = {};
  if (readAt(fmt.start, fixed, WaveFormat::kFixedBytes) != WaveFormat::kFixedBytes)
    return OpenResult::ShortFormat;
  WaveFormat format;
  // With exactly 16 bytes fromBytes succeeds and leaves extra empty.
  WaveFormat::fromBytes(std::span<const std::uint8_t>(fixed, WaveFormat::kFixedBytes), format);
  // PCM headers carry no extra bytes. Other tags may omit the extra size altogether (a 16-byte
  // chunk); it is then 0 rather than whatever bytes follow the chunk.
  if (!format.isPcm() && fmt.size >= WaveFormat::kHeaderBytes) {
    std::uint8_t sizeBytes[2];
    if (readAt(fmt.start + 16, sizeBytes, 2) != 2) return OpenResult::ShortFormat;
    const std::uint32_t extraBytes = sizeBytes[0] | sizeBytes[1] << 8;
    // The chunk is at least 18 bytes here, so the subtraction cannot wrap; a 20-byte chunk allows
    // at most 2 extra bytes.
    if (extraBytes > fmt.size - WaveFormat::kHeaderBytes) return OpenResult::ShortFormat;
    format.extra.resize(extraBytes);
    if (readAt(fmt.start + 18, format.extra.data(), extraBytes) != extraBytes)
      return OpenResult::ShortFormat;
  }

  Chunk data;
  // The search restarts at byte 12, so "data" may come before or after "fmt ".
  if (!find("data", data)) return OpenResult::NoData;
  format_ = std::move(format);
  hasFormat_ = true;
  dataStart_ = data.start;
  declaredDataBytes_ = data.size;
  const std::uint64_t present = sourceSize_ > data.start ? sourceSize_ - data.start : 0;
  // Clamped to the bytes present: 1000 declared bytes starting at 44 in a 544-byte source give
  // 500.
  dataBytes_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(data.size, present));
  dataRead_ = 0;
  return OpenResult::Ok;
}

std::int64_t WaveReader::read(void* destination, std::size_t count) {
  if (!isOpen()) return -1;
  // Limited by the declared size, so a request reaching into the absent tail of a cut-short source
  // gets a short readAt and -1.
  const std::size_t wanted = std::min<std::size_t>(count, declaredDataBytes_ - dataRead_);
  if (wanted == 0) return 0;
  const std::size_t got = readAt(dataStart_ + dataRead_, destination, wanted);
  // The cursor advances by what was delivered even when the read falls short.
  dataRead_ += static_cast<std::uint32_t>(got);
  if (got < wanted) return -1;
  return static_cast<std::int64_t>(got);
}

bool WaveReader::rewind() {
  if (!isOpen()) return false;
  dataRead_ = 0;
  return true;
}

std::vector<std::uint8_t> WaveReader::readAllData() {
  std::vector<std::uint8_t> out;
  if (!rewind()) return out;
  out.resize(dataBytes_);
  // Asks for dataBytes_, which never exceeds the bytes present; any shortfall drops the partial
  // bytes and returns empty.
  if (read(out.data(), out.size()) != static_cast<std::int64_t>(out.size())) out.clear();
  return out;
}

}  // namespace codec
