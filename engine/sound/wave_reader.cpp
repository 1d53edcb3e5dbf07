#include "engine/sound/wave_reader.h"

#include <utility>

codec::OpenResult CWaveReader::open(const std::string& name) {
  hasFormat_ = false;
  format_ = codec::WaveFormat{};
  dataBytes_ = 0;
  const codec::OpenResult result = reader_.open(name);
  if (result != codec::OpenResult::Ok) return result;
  format_ = reader_.format();
  hasFormat_ = true;
  dataBytes_ = reader_.dataBytes();
  // Streaming tools write the header before they know the size: a data chunk that claims more
  // than the file holds plays what is there, in whole blocks.
  if (reader_.declaredDataBytes() > dataBytes_ && format_.blockAlign > 1)
    dataBytes_ -= dataBytes_ % format_.blockAlign;
  return result;
}

void CWaveReader::setFormat(const codec::WaveFormat& format) {
  format_ = format;
  hasFormat_ = true;
}

std::int64_t CWaveReader::read(void* destination, std::size_t count) {
  return reader_.read(destination, count);
}

bool CWaveReader::rewind() { return reader_.rewind(); }

std::vector<std::uint8_t> CWaveReader::readAllData() { return reader_.readAllData(); }

void CWaveReader::close() { reader_.close(); }

void CWaveReader::SetMemorySource(std::vector<std::uint8_t> pcm) {
  memorySource_ = std::move(pcm);
  hasMemorySource_ = true;
}

void CWaveReader::FreeMemorySource() {
  memorySource_.clear();
  memorySource_.shrink_to_fit();
  hasMemorySource_ = false;
}
