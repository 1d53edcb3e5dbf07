#include "engine/sound/wave_reader.h"

#include <utility>

codec::OpenResult CWaveReader::Open(const std::string& name) {
  hasFormat_ = false;
  format_ = codec::WaveFormat{};
  dataBytes_ = 0;
  codec::OpenResult result = reader_.Open(name);
  if (result == codec::OpenResult::Ok && reader_.DeclaredDataBytes() > reader_.DataBytes()) {
    reader_.Close();
    result = codec::OpenResult::NoData;
  }
  if (result != codec::OpenResult::Ok) return result;
  format_ = reader_.Format();
  hasFormat_ = true;
  dataBytes_ = reader_.DataBytes();
  return result;
}

void CWaveReader::SetFormat(const codec::WaveFormat& format) {
  format_ = format;
  hasFormat_ = true;
}

std::int64_t CWaveReader::Read(void* destination, std::size_t count) {
  return reader_.Read(destination, count);
}

bool CWaveReader::Rewind() { return reader_.Rewind(); }

std::vector<std::uint8_t> CWaveReader::ReadAllData() { return reader_.ReadAllData(); }

void CWaveReader::Close() { reader_.Close(); }

void CWaveReader::SetMemorySource(std::vector<std::uint8_t> pcm) {
  memorySource_ = std::move(pcm);
  hasMemorySource_ = true;
}

void CWaveReader::FreeMemorySource() {
  memorySource_.clear();
  memorySource_.shrink_to_fit();
  hasMemorySource_ = false;
}
