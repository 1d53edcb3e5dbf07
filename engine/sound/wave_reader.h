// CWaveReader: one RIFF/WAVE source (a file or a WAV resource embedded in the program) read for
// a sound: its wave format, and the bytes of its "data" chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/wave_format.h"
#include "platform/codec/wave_reader.h"

class CWaveReader {
 public:
  // Opens the file, or else the embedded resource of that name. On any failure the reader has
  // no format and no source; the open itself is not an error, callers test format().
  // A "data" chunk that claims more bytes than the source holds fails the open: the file was
  // cut short, and its size must not decide how much is allocated.
  codec::OpenResult open(const std::string& name);
  // Null when no format could be read.
  const codec::WaveFormat* format() const { return hasFormat_ ? &format_ : nullptr; }
  // Replaces the header after the samples were converted to another format.
  void setFormat(const codec::WaveFormat& format);
  std::uint32_t dataBytes() const { return dataBytes_; }

  // Copies up to count bytes of the data not yet read; -1 when the source is closed or ends
  // first.
  std::int64_t read(void* destination, std::size_t count);
  // Moves back to the first data byte; false when the source is closed.
  bool rewind();
  // Every data byte; empty on failure.
  std::vector<std::uint8_t> readAllData();
  // Closes the source. The format stays.
  void close();
  bool isOpen() const { return reader_.isOpen(); }

  // Converted samples that fills copy from in place of the file.
  void SetMemorySource(std::vector<std::uint8_t> pcm);
  void FreeMemorySource();
  const std::vector<std::uint8_t>* MemorySource() const {
    return hasMemorySource_ ? &memorySource_ : nullptr;
  }

 private:
  codec::WaveReader reader_;
  codec::WaveFormat format_;
  bool hasFormat_ = false;
  std::uint32_t dataBytes_ = 0;
  std::vector<std::uint8_t> memorySource_;
  bool hasMemorySource_ = false;
};
