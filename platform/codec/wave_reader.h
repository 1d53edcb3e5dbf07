// Reads one RIFF/WAVE source: a file, an embedded resource or a block of memory. Opening finds
// the "fmt " and "data" chunks; reads then deliver the sample bytes of the "data" chunk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/codec/wave_format.h"

namespace codec {

enum class OpenResult : std::uint8_t {
  Ok,
  NotFound,     // neither a file nor an embedded resource of that name
  NotRiff,      // the source does not start with a whole "RIFF" chunk header
  NotWave,      // the RIFF form type is not "WAVE"
  NoFormat,     // no "fmt " chunk
  ShortFormat,  // "fmt " shorter than 16 bytes, or its extra bytes run past the chunk
  NoData,       // no "data" chunk
};

class WaveReader {
 public:
  WaveReader() = default;
  ~WaveReader();
  WaveReader(const WaveReader&) = delete;
  WaveReader& operator=(const WaveReader&) = delete;

  // Opens the file, or else the embedded resource of that name with the type "WAVE", then
  // "WAV" (the resource bytes are copied). Any earlier source is closed first. On failure the
  // reader has no format and no source.
  OpenResult open(const std::string& name);
  // Opens a copy of the bytes.
  OpenResult openMemory(std::span<const std::uint8_t> bytes);
  // Closes the source; the format stays.
  void close();

  bool isOpen() const { return file_ != nullptr || memoryOpen_; }
  bool hasFormat() const { return hasFormat_; }
  const WaveFormat& format() const { return format_; }
  // The caller replaces the header after converting the samples to another format.
  void setFormat(const WaveFormat& format) {
    format_ = format;
    hasFormat_ = true;
  }
  bool openedFromResource() const { return fromResource_; }

  // Size of the "data" chunk, limited to the bytes the source really holds, so a header
  // claiming more than the file never leads to a larger allocation.
  std::uint32_t dataBytes() const { return dataBytes_; }
  // The size the chunk header declares.
  std::uint32_t declaredDataBytes() const { return declaredDataBytes_; }

  // Copies up to count bytes of the data not yet read. Returns the bytes delivered, or -1 when
  // the reader is closed or the source ends before the data chunk does.
  std::int64_t read(void* destination, std::size_t count);
  // Moves back to the first data byte.
  bool rewind();
  // All dataBytes() bytes from the first data byte; empty on failure.
  std::vector<std::uint8_t> readAllData();

 private:
  OpenResult parse();
  std::size_t readAt(std::uint64_t offset, void* destination, std::size_t count);
  void reset();

  std::FILE* file_ = nullptr;
  bool memoryOpen_ = false;
  bool fromResource_ = false;
  std::vector<std::uint8_t> memory_;  // the memory source or the resource copy
  std::uint64_t sourceSize_ = 0;

  bool hasFormat_ = false;
  WaveFormat format_;
  std::uint64_t dataStart_ = 0;
  std::uint32_t declaredDataBytes_ = 0;
  std::uint32_t dataBytes_ = 0;
  std::uint32_t dataRead_ = 0;
};

}  // namespace codec
