/*
 * Loads a WAV source into device sound buffers and keeps them playable. CreateSoundBuffers reads
 * the samples, converting compressed ones to PCM, creates one buffer and duplicates it, and fill()
 * writes the samples into the first buffer and keeps them as sampleCopy. Refill and RestoreLost
 * write that copy back when the device has lost the buffer. Clones share the copy and the reader
 * through shared pointers, so they can refill after the source is gone.
 */
#include "engine/sound/sound_buffers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/codec/pcm_converter.h"

namespace {

// 8-bit PCM is unsigned with its midpoint at 0x80; wider samples are signed, so their silence is
// 0.
std::uint8_t SilenceOf(const codec::WaveFormat& format) {
  return format.bitsPerSample == 8 ? 0x80 : 0x00;
}

// Copies from into the locked whole buffer, silence after its end.
void WriteLocked(const audio::LockedRegion& region, const SampleBlock& from,
                 std::uint8_t silence) {
  // Samples longer than the region are cut at its size; shorter ones are padded. For example, 300
  // bytes in a 512-byte region leave 212 bytes of silence.
  const std::size_t n = std::min<std::size_t>(from.size(), region.firstBytes);
  if (n) std::memcpy(region.first, from.data(), n);
  std::memset(region.first + n, silence, region.firstBytes - n);
}

}  // namespace

CSound::CSound(std::vector<std::unique_ptr<audio::Buffer>> buffersIn, std::uint32_t bytes,
               std::shared_ptr<CWaveReader> readerIn, bool clone)
    : buffers(std::move(buffersIn)),
      bufferBytes(bytes),
      reader(std::move(readerIn)),
      bufferCount(static_cast<std::uint32_t>(buffers.size())),
      isClone(clone) {}

CSound::~CSound() = default;

bool CSound::fill() {
  audio::Buffer& buffer = Buffer();
  // The result of this restore is not checked; the lock below decides whether filling goes on.
  if (buffer.status() & audio::status::BufferLost) buffer.restore();
  audio::LockedRegion region;
  if (buffer.lock(0, 0, region, true) != audio::Result::Ok) return false;
  auto block = std::make_shared<SampleBlock>();
  bool ok = true;
  // Converted PCM held in memory is copied up to the region's size; without it, the file is
  // rewound and read.
  if (const SampleBlock* memory = reader ? reader->MemorySource() : nullptr) {
    block->assign(memory->begin(),
                  memory->begin() + std::min<std::size_t>(memory->size(), region.firstBytes));
  } else if (reader && reader->rewind()) {
    block->resize(region.firstBytes);
    // A negative count is a read error. A short read keeps only what came, and WriteLocked pads
    // the rest.
    const std::int64_t got = reader->read(block->data(), block->size());
    if (got < 0) {
      ok = false;
    } else {
      block->resize(static_cast<std::size_t>(got));
    }
  } else {
    ok = false;
  }
  // Only a good read replaces the buffer's contents and sampleCopy; on failure both keep what they
  // held.
  if (ok) {
    WriteLocked(region, *block, SilenceOf(buffer.format()));
    sampleCopy = std::move(block);
  }
  buffer.unlock(region);
  return ok;
}

bool CSound::Refill() {
  // Before any successful fill there is nothing to write.
  if (!sampleCopy) return false;
  audio::Buffer& buffer = Buffer();
  audio::LockedRegion region;
  if (buffer.lock(0, 0, region, true) != audio::Result::Ok) return false;
  WriteLocked(region, *sampleCopy, SilenceOf(buffer.format()));
  buffer.unlock(region);
  return true;
}

bool CSound::RestoreLost() {
  audio::Buffer& buffer = Buffer();
  if (!(buffer.status() & audio::status::BufferLost)) return true;
  // A device that keeps the buffer lost gets a second's worth of tries, not a hung program.
  constexpr int kTries = 100;
  audio::Result restored = buffer.restore();
  // Up to 100 restores, 10 ms apart. The loop stops early on any result other than BufferLost, and
  // only Ok goes on.
  for (int i = 1; i < kTries && restored == audio::Result::BufferLost; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    restored = buffer.restore();
  }
  if (restored != audio::Result::Ok) return false;
  // The restored buffer is written again from sampleCopy and plays from the start.
  if (!Refill()) return false;
  buffer.setCurrentPosition(0);
  return true;
}

SoundBufferResult CreateSoundBuffers(audio::Device* device, const char* name,
                                     std::uint32_t flags, std::uint32_t count,
                                     std::unique_ptr<CSound>& out) {
  out.reset();
  // Refused before anything is opened.
  if (!device || !name || !*name || count < 1) return SoundBufferResult::Refused;
  auto reader = std::make_shared<CWaveReader>();
  reader->open(name);
  if (!reader->format() || reader->dataBytes() == 0) return SoundBufferResult::NoData;

  std::uint32_t bytes = reader->dataBytes();
  // Compressed data is read whole and converted. The reader then gives the PCM from memory with
  // the new format, so fill() copies it instead of reading the file. A failed conversion sets
  // bytes to 0, which leads to NotPlayable below.
  if (!reader->format()->isPcm()) {
    const std::vector<std::uint8_t> packed = reader->readAllData();
    if (packed.empty()) return SoundBufferResult::NoData;
    codec::Conversion converted = codec::convertToPcm(*reader->format(), packed);
    if (converted.ok()) {
      reader->setFormat(converted.format);
      bytes = static_cast<std::uint32_t>(converted.pcm.size());
      reader->SetMemorySource(std::move(converted.pcm));
    } else {
      bytes = 0;
    }
  }
  const codec::WaveFormat format = *reader->format();
  const audio::BufferDesc desc{flags, bytes, &format};
  std::vector<std::unique_ptr<audio::Buffer>> buffers(1);
  // The buffer is sized to the PCM byte count, which for converted data differs from the file's
  // data chunk.
  if (bytes == 0 || device->createBuffer(desc, buffers[0]) != audio::Result::Ok)
    return SoundBufferResult::NotPlayable;
  // Each further buffer is a duplicate of the first. A failed duplicate returns with out still
  // empty, and the buffers made so far are freed.
  for (std::uint32_t i = 1; i < count; ++i) {
    std::unique_ptr<audio::Buffer> copy;
    if (device->duplicateBuffer(*buffers[0], copy) != audio::Result::Ok)
      return SoundBufferResult::NotPlayable;
    buffers.push_back(std::move(copy));
  }
  auto sound = std::make_unique<CSound>(std::move(buffers), bytes, reader, false);
  const bool filled = sound->fill();
  // Every buffer is set to 0, even when the fill failed.
  for (auto& buffer : sound->buffers) buffer->setCurrentPosition(0);
  // The memory source is dropped once filled; sampleCopy keeps the samples for Refill.
  reader->FreeMemorySource();
  reader->close();
  if (!filled) return SoundBufferResult::NotPlayable;
  out = std::move(sound);
  return SoundBufferResult::Ok;
}

// Any failed duplicate gives null. The clone shares the source's sampleCopy and reader and is
// marked as a clone.
std::unique_ptr<CSound> CloneSoundBuffers(audio::Device& device, const CSound& source) {
  std::vector<std::unique_ptr<audio::Buffer>> buffers;
  for (const auto& buffer : source.buffers) {
    std::unique_ptr<audio::Buffer> copy;
    if (device.duplicateBuffer(*buffer, copy) != audio::Result::Ok) return nullptr;
    buffers.push_back(std::move(copy));
  }
  auto clone =
      std::make_unique<CSound>(std::move(buffers), source.bufferBytes, source.reader, true);
  clone->sampleCopy = source.sampleCopy;
  return clone;
}
