// Fuzz target: any bytes as a file opened with OpenToRead and taken apart by the typed reads.
// The first byte says how many of the following bytes pick the reads (byte, word, dword, float,
// line, zero-terminated string); the rest is the file. Each read must take exactly the bytes its
// kind says from where the last one stopped, and the end-of-file query must agree.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/headless_engine.h"
#include "engine/tread.h"
#include "platform/headless_backend.h"

namespace {

struct Setup {
  platform::HeadlessPlatform platform;
  HeadlessEngine* engine = new HeadlessEngine(platform);
  std::string path;
  Setup() {
    char folder[] = "/tmp/files-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    path = std::string(folder) + "/input";
  }
};

Setup& State() {
  static Setup* setup = new Setup;
  return *setup;
}

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "files_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Setup& s = State();
  const std::size_t ops = data[0] < size - 1 ? data[0] : size - 1;
  const std::uint8_t* file = data + 1 + ops;
  const std::size_t length = size - 1 - ops;
  std::FILE* out = std::fopen(s.path.c_str(), "wb");
  if (!out) std::abort();
  if (length) std::fwrite(file, 1, length, out);
  std::fclose(out);

  OpenToRead(1, s.path.c_str());
  Check(FileOpen(1) == 1, "a readable file did not open");
  std::size_t at = 0;  // where the next read starts, kept apart from the library
  for (std::size_t i = 0; i < ops; ++i) {
    Check(FileEnd(1) == (at >= length), "the end-of-file query disagrees with the bytes read");
    const std::size_t left = length - at;
    switch (data[1 + i] % 6) {
      case 0:
      case 1:
      case 2:
      case 3: {
        static constexpr std::size_t kWidth[] = {1, 2, 4, 4};
        const std::size_t width = kWidth[data[1 + i] % 6];
        std::uint32_t expected = 0;
        if (left >= width)
          for (std::size_t b = width; b-- > 0;) expected = expected << 8 | file[at + b];
        std::uint32_t got;
        if (width == 4 && data[1 + i] % 6 == 3) {
          const float f = ReadFloat(1);
          std::memcpy(&got, &f, sizeof got);
          // A NaN in the file may come back quieted: then only the quiet bit may differ.
          const bool fileNan = (expected & 0x7F800000u) == 0x7F800000u && (expected & 0x007FFFFFu);
          if (fileNan) got = (got & ~0x00400000u) | (expected & 0x00400000u);
        } else if (width == 1) {
          got = static_cast<std::uint32_t>(ReadByte(1));
        } else if (width == 2) {
          got = static_cast<std::uint32_t>(ReadWord(1));
        } else {
          got = static_cast<std::uint32_t>(ReadDword(1));
        }
        Check(got == expected, "a typed read returned other bytes than the file's");
        at = left >= width ? at + width : length;
        break;
      }
      case 4:
      case 5: {
        const char end = data[1 + i] % 6 == 4 ? '\n' : '\0';
        const std::string got = data[1 + i] % 6 == 4 ? ReadString(1) : ReadZeroString(1);
        std::size_t stop = at;
        while (stop < length && file[stop] != static_cast<std::uint8_t>(end)) ++stop;
        std::string expected;
        for (std::size_t b = at; b < stop; ++b)
          if (file[b] != 0) expected.push_back(static_cast<char>(file[b]));
        if (end == '\n' && !expected.empty() && expected.back() == '\r')
          expected.pop_back();
        Check(got == expected, "a string read returned other text than the file's");
        at = stop < length ? stop + 1 : length;
        break;
      }
    }
  }
  Check(FileEnd(1) == (at >= length), "the end-of-file query disagrees after the last read");
  CloseFile(1);
  Check(FileOpen(1) == 0, "a closed file stayed open");
  return 0;
}
