// A tiny audio CD image (BIN/CUE) for tests: one second per track, track t a 440 Hz tone of
// amplitude t / 8 on both channels; dataTracks one-second data tracks follow, as on a mixed disc.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

inline std::string WriteCdImage(const std::string& folder, int tracks, int dataTracks = 0) {
  constexpr int kSectorsPerTrack = 75;
  constexpr int kFramesPerSector = 588;
  std::ofstream bin(folder + "/disc.bin", std::ios::binary);
  std::ofstream cue(folder + "/disc.cue");
  cue << "FILE \"disc.bin\" BINARY\n";
  for (int t = 1; t <= tracks; ++t) {
    char index[64];
    std::snprintf(index, sizeof index, "    INDEX 01 %02d:%02d:00\n", (t - 1) / 60, (t - 1) % 60);
    cue << "  TRACK " << (t < 10 ? "0" : "") << t << " AUDIO\n" << index;
    std::vector<std::int16_t> samples(kSectorsPerTrack * kFramesPerSector * 2);
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
      const auto s = static_cast<std::int16_t>(
          std::lround(32767.0 * t / 8 * std::sin(2 * M_PI * 440 * static_cast<double>(f) / 44100)));
      samples[2 * f] = samples[2 * f + 1] = s;
    }
    bin.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * 2));
  }
  for (int t = tracks + 1; t <= tracks + dataTracks; ++t) {
    char index[64];
    std::snprintf(index, sizeof index, "    INDEX 01 %02d:%02d:00\n", (t - 1) / 60, (t - 1) % 60);
    cue << "  TRACK " << (t < 10 ? "0" : "") << t << " MODE1/2352\n" << index;
    const std::vector<char> sectors(kSectorsPerTrack * 2352, '\x55');
    bin.write(sectors.data(), static_cast<std::streamsize>(sectors.size()));
  }
  return folder + "/disc.cue";
}
