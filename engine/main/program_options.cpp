/*
 * Reads the command line into ProgramOptions and stops at the first problem, giving its reason in
 * one line; it also builds the help text. Each argument is first checked for a repeat. It is then
 * matched either as a flag or as an option that takes the next argument as its value. Numbers go
 * through a range-checked base-10 parse. Fields no argument names keep whatever the caller put in
 * them.
 */
#include "engine/main/program_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

// Fails on empty text, on trailing characters such as "12x", on values beyond long long (errno
// set), and outside low to high.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
  char* end = nullptr;
  // Cleared first, because strtoll only sets errno on failure and an earlier value would otherwise
  // fail the check.
  errno = 0;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && errno == 0 && out >= low && out <= high;
}

}  // namespace

bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& o,
                         std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::set<std::string> seen;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only option names and flags reach this set, since values are consumed through ++i. "--frames
    // 5 --seed 5" passes, while a second --frames fails, even before it is recognised.
    if (!seen.insert(arg).second) return fail(arg + " given twice");
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--headless") {
      // The two are checked in both places, so whichever comes second reports the clash.
      if (seen.count("--backend")) return fail("--headless and --backend both given");
      o.backend = "headless";
      continue;
    }
    if (arg == "--timing") {
      o.timing = true;
      continue;
    }
    if (arg == "--digests") {
      o.digests = true;
      continue;
    }
    const bool known = arg == "--backend" || arg == "--frames" || arg == "--input" ||
                       arg == "--record" || arg == "--seed" || arg == "--png-every" ||
                       arg == "--out" || arg == "--wav" || arg == "--media" ||
                       arg == "--capture";
    if (!known) return fail("unknown option " + arg);
    // The value is the next argument whatever it looks like. "--out --wav" sets out to "--wav".
    if (i + 1 >= argc) return fail("missing value for " + arg);
    const std::string value = argv[++i];
    long long n = 0;
    if (arg == "--backend") {
      if (seen.count("--headless")) return fail("--headless and --backend both given");
      if (value.empty()) return fail("empty value for --backend");
      o.backend = value;
    } else if (arg == "--frames") {
      // Zero frames is refused; the lower bound is 1.
      if (!ParseNumber(value, 1, 100000000, n)) return fail("bad value for --frames: " + value);
      o.frames = static_cast<std::uint32_t>(n);
    } else if (arg == "--seed") {
      // Any int is a valid seed, negatives included.
      if (!ParseNumber(value, INT_MIN, INT_MAX, n)) return fail("bad value for --seed: " + value);
      o.seed = static_cast<int>(n);
    } else if (arg == "--png-every") {
      if (!ParseNumber(value, 1, 100000000, n))
        return fail("bad value for --png-every: " + value);
      o.pngEvery = static_cast<std::uint32_t>(n);
    } else {
      // The string options share this check. The chained conditional then picks the field, and
      // --media is the name left over.
      if (value.empty()) return fail("empty value for " + arg);
      (arg == "--input" ? o.input : arg == "--record" ? o.record : arg == "--out" ? o.out
                         : arg == "--wav"  ? o.wav : arg == "--capture" ? o.capture : o.media) = value;
    }
  }
  return true;
}

// The default backend passed in is shown in the --backend line.
std::string ProgramUsage(std::string_view name, std::string_view defaultBackend) {
  const std::string n(name);
  return "usage: " + n + " [options]\n"
         "  --headless          run on the headless backend (no window, no sound card)\n"
         "  --backend NAME      sdl or headless (default " + std::string(defaultBackend) +
         ", or the TREAD_BACKEND variable)\n"
         "  --frames N          end the game after N frames (required when headless)\n"
         "  --input FILE        play the keys and gamepads of an input script (headless)\n"
         "  --record FILE       write the keys and gamepads of each frame, the seed and the\n"
         "                      final state\n"
         "  --seed S            fixed random seed (headless default: the script's, else 1)\n"
         "  --png-every K       write every K-th frame as PNG into --out (headless)\n"
         "  --out DIR           folder for the PNG frames, made when missing (headless)\n"
         "  --wav FILE          write the whole sound mix as a WAV file (headless)\n"
         "  --capture FILE      a WAV file the recording input plays from each recording's start\n"
         "                      (headless; silence without it)\n"
         "  --media DIR         the folder the game's media files are read from\n"
         "  --digests           print a digest of each presented frame, the game's start time\n"
         "                      and its final state (headless)\n"
         "  --timing            print start-up and per-frame times on stderr (headless)\n"
         "  --help              print this and exit\n";
}
