// Fuzz target: any text as CD commands, one per line, against a two-track disc image with a
// data track; playing is decoded on the calling thread into a memory output.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "cd_image.h"
#include "platform/media/cd_audio.h"
#include "platform/media/memory_output.h"

namespace {

std::string DiscImage() {
  static const std::string cue = [] {
    char pattern[] = "/tmp/ta_cd_fuzz_XXXXXX";
    return WriteCdImage(::mkdtemp(pattern), 2, 1);
  }();
  return cue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  media::MemoryOutput output;
  media::CdAudio cd(&output, media::StreamOptions{false, 0.25}, DiscImage());
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string answer;
  int commands = 0;
  for (std::string line; std::getline(lines, line) && commands < 32; ++commands) {
    const int code = cd.send(line, &answer);
    if (code < media::cd_error::kNone || code > media::cd_error::kNoOutput) __builtin_trap();
    output.advanceSeconds(0.05);
  }
  return 0;
}
