// Loading a one-second IMA ADPCM WAV file and converting it to PCM, against the decoder alone
// decoding the same bytes from memory.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/codec/pcm_converter.h"
#include "platform/codec/wave_reader.h"

namespace {

// The rate is also the frame count, so one second of mono audio is 22050 frames.
constexpr int kRate = 22050;

// Writes a one-second 22050 Hz mono IMA ADPCM file and returns its path.
const std::string& AdpcmFile() {
  // A function-local static, so the file is written on the first call only and every later call
  // returns the same path. The process id in the name keeps two runs at once from writing the same
  // file.
  static const std::string path = [] {
    std::string p = "/tmp/ta_bench_ima_" + std::to_string(::getpid()) + ".wav";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    std::vector<short> pcm(kRate);
    for (int i = 0; i < kRate; ++i) pcm[i] = static_cast<short>(12000 * std::sin(i * 0.0627));
    sf_writef_short(f, pcm.data(), kRate);
    sf_close(f);
    std::atexit([] { std::remove(path.c_str()); });
    return p;
  }();
  return path;
}

// Each iteration builds a fresh reader, so opening and parsing the header are timed along with
// reading the data and converting it to PCM.
void BM_LoadAndConvertImaAdpcm1s(benchmark::State& state) {
  const std::string& path = AdpcmFile();
  std::size_t bytes = 0;
  for (auto _ : state) {
    codec::WaveReader reader;
    if (reader.open(path) != codec::OpenResult::Ok) {
      // The benchmark library expects the loop to be left after SkipWithError, hence the break.
      state.SkipWithError("open failed");
      break;
    }
    const auto data = reader.readAllData();
    const codec::Conversion c = codec::convertToPcm(reader.format(), data);
    if (!c.ok()) {
      state.SkipWithError("conversion failed");
      break;
    }
    // Only the last iteration's PCM size survives to be reported.
    bytes = c.pcm.size();
    benchmark::DoNotOptimize(c.pcm.data());
  }
  state.counters["pcm_bytes"] = static_cast<double>(bytes);
}

// The decoder's own cost: the same file bytes, already in memory, decoded by libsndfile.
struct Memory {
  // The whole file and a read cursor, reached by the libsndfile callbacks through the user
  // pointer.
  std::vector<unsigned char> bytes;
  sf_count_t pos = 0;
};

void BM_PeerDecoderOnly(benchmark::State& state) {
  Memory m;
  std::FILE* f = std::fopen(AdpcmFile().c_str(), "rb");
  for (int c; (c = std::fgetc(f)) != EOF;) m.bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  // Callbacks in libsndfile's order: length, seek, read, write, tell. Write does nothing because
  // the stream is only opened for reading.
  SF_VIRTUAL_IO io{
      [](void* u) { return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes.size()); },
      [](sf_count_t off, int whence, void* u) {
        auto* mm = static_cast<Memory*>(u);
        // Example: SEEK_END with off -4 on 1000 bytes gives pos 996. Any other whence counts from
        // 0.
        const sf_count_t base = whence == SEEK_CUR ? mm->pos
                                : whence == SEEK_END ? static_cast<sf_count_t>(mm->bytes.size())
                                                     : 0;
        mm->pos = base + off;
        return mm->pos;
      },
      [](void* dst, sf_count_t n, void* u) {
        auto* mm = static_cast<Memory*>(u);
        const sf_count_t left = static_cast<sf_count_t>(mm->bytes.size()) - mm->pos;
        // The read is clamped to what is left. Example: 1000 bytes, pos 990, n 64 gives 10. A
        // cursor past the end makes left negative and n 0.
        n = std::max<sf_count_t>(0, std::min(n, left));
        std::memcpy(dst, mm->bytes.data() + mm->pos, static_cast<std::size_t>(n));
        mm->pos += n;
        return n;
      },
      [](const void*, sf_count_t, void*) { return sf_count_t{0}; },
      [](void* u) { return static_cast<Memory*>(u)->pos; }};
  std::vector<short> out(kRate + 1024);
  for (auto _ : state) {
    // The cursor is rewound so every iteration parses the header again from byte 0.
    m.pos = 0;
    SF_INFO info{};
    SNDFILE* s = sf_open_virtual(&io, SFM_READ, &info, &m);
    benchmark::DoNotOptimize(sf_readf_short(s, out.data(), info.frames));
    sf_close(s);
  }
}

BENCHMARK(BM_LoadAndConvertImaAdpcm1s)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerDecoderOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
