// Sound recording: records two seconds from the sound input, saves them with SaveSound, plays
// them back and shows what the saved file holds. On a desktop the input is the microphone;
// headless it plays the WAV file given with --capture (silence without one).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/tread.h"

namespace {

// A little-endian 32-bit field of a WAV header.
unsigned Field(const unsigned char* header, int at) {
  return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | unsigned(header[at + 3]) << 24;
}

}  // namespace

void GameMain() {
  SyncOn();
  SyncRate(60);

  LoadImage("shot.bmp", 1);  // a marker that crosses the screen while the recording runs

  RecordSound(1, 2000);  // records in the background and stops by itself after 2 s
  const int start = Timer();
  // A little longer than the recording: a microphone delivers its samples in blocks, and the
  // last one should arrive before StopRecordingSound.
  while (ContinueLoop() && Timer() - start < 2200) {
    SetSprite(1, 10 + std::min(Timer() - start, 2000) * 600 / 2000, 60, 1);
    Text(10, 10, ("Recording... " + std::string(Str((Timer() - start) / 100)) + " / 20").c_str());
    Sync();
  }
  StopRecordingSound();  // sound 1 now holds the recording

  // Saved in a new folder of this run's own in the temporary folder (TMPDIR): no other run's
  // file is replaced, and nobody can put another file in its place.
  std::error_code error;
  std::string folder = (std::filesystem::temp_directory_path(error) / "recording-XXXXXX").string();
  const std::string saved = !error && ::mkdtemp(folder.data()) ? folder + "/recording.wav" : "";
  if (!saved.empty()) SaveSound(saved.c_str(), 1);

  // What the saved file holds: its header's rate, bits and byte count, and the loudest sample.
  unsigned char header[44] = {};
  int peak = 0;
  if (std::FILE* file = saved.empty() ? nullptr : std::fopen(saved.c_str(), "rb")) {
    if (std::fread(header, 1, sizeof header, file) == sizeof header) {
      short sample = 0;
      while (std::fread(&sample, 2, 1, file) == 1) peak = std::max(peak, std::abs(int(sample)));
    }
    std::fclose(file);
  }
  const unsigned rate = Field(header, 24), perSecond = Field(header, 28), bytes = Field(header, 40);
  char figures[128];
  std::snprintf(figures, sizeof figures, "%u Hz, %u bits, %u bytes, %.2f s, peak %d%%", rate,
                header[34], bytes, perSecond ? double(bytes) / perSecond : 0.0, peak * 100 / 32768);
  std::printf("recording.wav: %s\n", figures);
  std::printf("saved as %s\n", saved.empty() ? "(no temporary folder)" : saved.c_str());

  PlaySound(1);
  while (ContinueLoop()) {
    Text(10, 10, "Saved as recording.wav and played back:");
    Text(10, 30, figures);
    Sync();
  }
}
