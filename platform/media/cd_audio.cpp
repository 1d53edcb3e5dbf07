/*
 * Runs the CD audio command strings (open, close, set, status, play, stop, pause, resume,
 * setaudio) against a drive, a disc image or a cue sheet through libcdio. send splits a command
 * into lowercase words, and the second word must be "cdaudio"; every verb but open needs the disc
 * open first. open keeps one libcdio handle for track queries, while play opens a second handle
 * that it gives to a CdSectorSource. That source reads raw sectors in batches and turns them into
 * float stereo frames, which the Streamer plays on the output. Play state lives in stream_ and
 * paused_, and setaudio keeps its level in volume_ so later streams start at it.
 */
#include "platform/media/cd_audio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace media {
namespace {

// A raw CD sector holds 2352 bytes of 16-bit stereo audio, which is 2352 / 4 = 588 frames.
constexpr std::uint32_t kFramesPerSector = CDIO_CD_FRAMESIZE_RAW / 4;  // 16-bit stereo
// That is 75 sectors a second, and 588 × 75 = 44100 frames a second, which is the rate sampleRate
// reports.
constexpr std::uint32_t kSectorsPerSecond = CDIO_CD_FRAMES_PER_SEC;
// A batch is 8 sectors, which is 4704 frames or 9408 int16 samples per libcdio read.
constexpr std::uint32_t kSectorsPerRead = 8;

// libcdio's own handler ends the process on errors; a missing disc is an answer here.
void QuietLog(cdio_log_level_t, const char*) {}

// stat follows symbolic links, so a link to a regular file or to a block device passes; FIFOs,
// directories and character devices do not.
bool RegularOrDrive(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

// Every track file a cue sheet names (FILE "name" BINARY, relative to the sheet) must be a
// regular file: libcdio opens them blocking, and a FIFO there would hold the game.
bool CueFilesReadable(const std::string& cue) {
  // Opened in binary mode so that line endings are left as they are; a sheet that cannot be opened
  // fails the whole check.
  std::ifstream in(cue, std::ios::binary);
  if (!in) return false;
  const std::size_t slash = cue.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : cue.substr(0, slash + 1);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    if (++lines > 10000) return false;  // no sheet of a real disc is that long
    std::istringstream words(line);
    std::string word;
    // Blank lines and every line whose first word is not exactly FILE (for example TRACK or INDEX)
    // are skipped.
    if (!(words >> word) || word != "FILE") continue;
    std::string name;
    words >> std::ws;
    // A quoted name runs to the closing quote, so it may hold spaces: FILE "track 01.bin" BINARY
    // gives "track 01.bin". An unquoted name is just the next word.
    if (words.peek() == '"') {
      words.get();
      std::getline(words, name, '"');
    } else {
      words >> name;
    }
    // Relative names are read against the sheet's own folder: for "/discs/game.cue" the name
    // "a.bin" is checked as "/discs/a.bin". An empty name fails the sheet.
    if (name.empty() || !RegularOrDrive(name[0] == '/' ? name : folder + name)) return false;
  }
  return true;
}

// Returns a handle the caller owns and must release with cdio_destroy, or null when nothing usable
// could be opened.
CdIo_t* OpenDisc(const std::string& source) {
  // The static initialiser runs once, on the first call, so the quiet log handler is in place
  // before libcdio is asked to open anything.
  static const bool quiet = [] {
    cdio_log_set_handler(QuietLog);
    return true;
  }();
  (void)quiet;
  // An empty source means the system's default drive; the device name libcdio returns is heap
  // memory and is freed here once the open has been tried.
  if (source.empty()) {
    char* device = cdio_get_default_device(nullptr);
    if (!device) return nullptr;
    CdIo_t* cd = cdio_open(device, DRIVER_DEVICE);
    std::free(device);
    return cd;
  }
  // A disc image or a drive; anything else (a FIFO, a directory, /dev/zero) would block or
  // read without end.
  if (!RegularOrDrive(source)) return nullptr;
  // The ".cue" suffix is matched case-sensitively and needs at least one character before it; any
  // other file or drive is opened with DRIVER_UNKNOWN, which lets libcdio choose the driver.
  if (source.size() > 4 && source.compare(source.size() - 4, 4, ".cue") == 0)
    return CueFilesReadable(source) ? cdio_open_cue(source.c_str()) : nullptr;
  return cdio_open(source.c_str(), DRIVER_UNKNOWN);
}

// Audio sectors [first, end) of a disc read digitally, as float frames.
class CdSectorSource final : public SampleSource {
 public:
  // Takes ownership of cd, which the destructor destroys. first and end are sector numbers, and
  // next_ is the next sector load will read.
  CdSectorSource(CdIo_t* cd, std::int64_t first, std::int64_t end)
      : cd_(cd), first_(first), end_(end), next_(first) {}
  ~CdSectorSource() override { cdio_destroy(cd_); }

  std::uint32_t channels() const override { return 2; }
  std::uint32_t sampleRate() const override { return 44100; }
  // For example, a range of 750 sectors gives 750 × 588 = 441000 frames, which is ten seconds.
  std::uint64_t frames() const override {
    return static_cast<std::uint64_t>(end_ - first_) * kFramesPerSector;
  }

  // count is in frames, and out must hold count × 2 floats. The result falls short of count only
  // at the end of the range or after a failed sector read.
  std::size_t read(float* out, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      if (pendingOffset_ >= pending_.size()) {
        if (!load()) break;
      }
      // pending_ holds interleaved left and right samples, so half of what remains is the number
      // of whole frames still buffered.
      const std::size_t take = std::min(count - done, (pending_.size() - pendingOffset_) / 2);
      for (std::size_t i = 0; i < take * 2; ++i)
        out[done * 2 + i] = pending_[pendingOffset_ + i] / 32768.0f;
      pendingOffset_ += take * 2;
      done += take;
    }
    return done;
  }

  bool seek(std::uint64_t frame) override {
    const std::uint64_t sector = frame / kFramesPerSector;
    // A frame exactly at the end of the range is accepted, and the reads that follow return 0;
    // anything past the end fails and leaves the position as it was.
    if (sector > static_cast<std::uint64_t>(end_ - first_)) return false;
    next_ = first_ + static_cast<std::int64_t>(sector);
    pending_.clear();
    pendingOffset_ = 0;
    // Clearing failed_ lets a seek retry the disc after a read error.
    failed_ = false;
    // For a frame inside a sector, the batch that starts at that sector is loaded and the frames
    // before it are skipped. Frame 1000 is sector 1, 412 frames in, so reading starts at sample
    // 824. If the load fails, nothing is skipped and reads return 0.
    if (frame % kFramesPerSector && load()) pendingOffset_ = (frame % kFramesPerSector) * 2;
    return true;
  }

 private:
  // Loads up to 8 sectors starting at next_, fewer near the end, and returns false at the end of
  // the range or once a read has failed.
  bool load() {
    pending_.clear();
    pendingOffset_ = 0;
    // A failure sticks until seek clears it, so read stops for good rather than retrying the same
    // bad sector on every call.
    if (failed_ || next_ >= end_) return false;
    const auto sectors =
        static_cast<std::uint32_t>(std::min<std::int64_t>(kSectorsPerRead, end_ - next_));
    pending_.resize(static_cast<std::size_t>(sectors) * kFramesPerSector * 2);
    if (cdio_read_audio_sectors(cd_, pending_.data(), static_cast<lsn_t>(next_), sectors) !=
        DRIVER_OP_SUCCESS) {
      // An unreadable sector ends the play, as the end of the range would.
      failed_ = true;
      pending_.clear();
      return false;
    }
    next_ += sectors;
    return true;
  }

  CdIo_t* cd_;
  std::int64_t first_, end_, next_;
  std::vector<std::int16_t> pending_;
  std::size_t pendingOffset_ = 0;
  bool failed_ = false;
};

// Splits the command on whitespace and lowercases each word, so verbs and keywords match in any
// case.
std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string word; in >> word;) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    words.push_back(word);
  }
  return words;
}

// A whole non-negative decimal number of at most nine digits.
bool ParseCount(const std::string& text, std::int64_t& value) {
  // Nine digits cap the value at 999,999,999, so the arithmetic cannot overflow; signs, spaces and
  // empty text are all rejected.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

CdAudio::CdAudio(StreamOutput* output, const StreamOptions& options, std::string source)
    : output_(output), options_(options), source_(std::move(source)) {}

CdAudio::~CdAudio() { close(); }

// Calling open again while a disc is open does nothing and reports success.
int CdAudio::open() {
  if (cd_) return cd_error::kNone;
  cd_ = OpenDisc(source_);
  if (!cd_) return cd_error::kNoDisc;
  firstTrack_ = cdio_get_first_track_num(cd_);
  const track_t count = cdio_get_num_tracks(cd_);
  // A disc that reports no valid tracks is closed again and reported as no disc.
  if (firstTrack_ == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
    close();
    return cd_error::kNoDisc;
  }
  trackCount_ = count;
  return cd_error::kNone;
}

// The stream is released before the query handle is destroyed; the stream reads through its own
// handle, so playback never depends on cd_.
void CdAudio::close() {
  stream_.reset();
  paused_ = false;
  if (cd_) cdio_destroy(cd_);
  cd_ = nullptr;
  trackCount_ = 0;
}

std::int64_t CdAudio::trackStart(int track) const {
  return cdio_get_track_lsn(cd_, static_cast<track_t>(track));
}

// The lead-out's start is the first sector past the last track, and it serves as the exclusive end
// of play.
std::int64_t CdAudio::discEnd() const { return cdio_get_track_lsn(cd_, CDIO_CDROM_LEADOUT_TRACK); }

// Reads a tmsf position of one to four colon-separated numbers. "3:1:20:5" means track 3, plus 1
// minute, 20 seconds and 5 frames, so the result is start(3) + (60 + 20) × 75 + 5 = start(3) +
// 6005. Only a start position (audio true) must lie in an audio track.
int CdAudio::parsePosition(const std::string& text, std::int64_t& lsn, bool audio) const {
  // tmsf: a track, optionally followed by minutes, seconds and frames into it.
  std::int64_t parts[4] = {0, 0, 0, 0};
  std::size_t count = 0, begin = 0;
  while (count < 4) {
    const std::size_t colon = text.find(':', begin);
    // On the last part colon is npos, so substr takes the rest of the text; an empty part such as
    // "3::" fails in ParseCount.
    if (!ParseCount(text.substr(begin, colon - begin), parts[count++])) return cd_error::kBadNumber;
    if (colon == std::string::npos) break;
    begin = colon + 1;
    // Four parts followed by another colon is an error rather than a silent cut-off.
    if (count == 4) return cd_error::kBadNumber;
  }
  if (parts[0] < firstTrack_ || parts[0] >= firstTrack_ + trackCount_) return cd_error::kOutOfRange;
  // Minutes are not bounded here; too large a value is caught by the lead-out check below.
  if (parts[2] >= 60 || parts[3] >= kSectorsPerSecond) return cd_error::kBadNumber;
  const int track = static_cast<int>(parts[0]);
  if (audio && cdio_get_track_format(cd_, static_cast<track_t>(track)) != TRACK_FORMAT_AUDIO)
    return cd_error::kNotAudio;
  lsn = trackStart(track) + (parts[1] * 60 + parts[2]) * kSectorsPerSecond + parts[3];
  if (lsn >= discEnd()) return cd_error::kOutOfRange;
  return cd_error::kNone;
}

// With neither from nor to given, an existing stream is resumed rather than restarted. Otherwise
// play runs by default from the first track's start to the disc's end.
int CdAudio::play(const std::string& from, const std::string& to) {
  if (from.empty() && to.empty() && stream_) {
    stream_->run();
    paused_ = false;
    return cd_error::kNone;
  }
  std::int64_t first = trackStart(firstTrack_), end = discEnd();
  if (!from.empty()) {
    if (int error = parsePosition(from, first, true)) return error;
  }
  if (!to.empty()) {
    if (int error = parsePosition(to, end, false)) return error;
  }
  // Audio stops where a data track begins (a mixed disc), whatever end was asked for.
  for (int t = firstTrack_; t < firstTrack_ + trackCount_; ++t) {
    const std::int64_t start = trackStart(t);
    if (start > first && start < end &&
        cdio_get_track_format(cd_, static_cast<track_t>(t)) != TRACK_FORMAT_AUDIO)
      end = start;
  }
  // A negative start or an empty or backward range, for example from 3 to 2, is refused.
  if (first < 0 || end <= first) return cd_error::kOutOfRange;
  if (!output_) return cd_error::kNoOutput;
  // A second handle is opened so the stream reads independently of the one used for queries; a
  // disc that is gone by now reports no disc.
  CdIo_t* reader = OpenDisc(source_);
  if (!reader) return cd_error::kNoDisc;
  // The earlier stream is ended before the new one is created, so only one stream plays at a time.
  stream_.reset();
  stream_ = Streamer::create(std::make_unique<CdSectorSource>(reader, first, end), *output_,
                             options_);
  if (!stream_) return cd_error::kNoOutput;
  // The volume is set before run, so the very first samples already play at the chosen level.
  stream_->setVolume(volume_);
  stream_->run();
  paused_ = false;
  return cd_error::kNone;
}

std::string CdAudio::mode() const {
  if (!stream_) return "stopped";
  if (paused_) return "paused";
  // A stream that has reached its end still exists but reports "stopped".
  return stream_->state() == PlayState::Running && !stream_->ended() ? "playing" : "stopped";
}

// Returns a cd_error code. answer is cleared first and is filled only by status.
int CdAudio::send(const std::string& command, std::string* answer) {
  if (answer) answer->clear();
  const std::vector<std::string> w = Words(command);
  if (w.size() < 2 || w[1] != "cdaudio") return cd_error::kUnrecognized;
  const std::string& verb = w[0];
  auto rest = [&](std::size_t from) {
    std::string joined;
    for (std::size_t i = from; i < w.size(); ++i) joined += (i > from ? " " : "") + w[i];
    return joined;
  };
  // open takes no extra words at all.
  if (verb == "open") return w.size() == 2 ? open() : cd_error::kUnrecognized;
  if (!cd_) return cd_error::kNotOpen;

  if (verb == "close") {
    close();
    return cd_error::kNone;
  }
  // tmsf is the only time format accepted, as it is the only one parsePosition reads.
  if (verb == "set") return rest(2) == "time format tmsf" ? cd_error::kNone : cd_error::kUnrecognized;
  if (verb == "status") {
    std::string reply;
    const std::string item = rest(2);
    if (item == "number of tracks") {
      reply = std::to_string(trackCount_);
    } else if (item == "mode") {
      reply = mode();
    } else {
      return cd_error::kUnrecognized;
    }
    if (answer) *answer = reply;
    return cd_error::kNone;
  }
  if (verb == "play") {
    std::string from, to;
    // Words after "cdaudio" are taken in keyword and value pairs. "play cdaudio from 2 to 3" gives
    // from "2" and to "3"; a repeated keyword or a missing value is unrecognized.
    for (std::size_t i = 2; i < w.size(); i += 2) {
      if (i + 1 >= w.size()) return cd_error::kUnrecognized;
      if (w[i] == "from" && from.empty()) {
        from = w[i + 1];
      } else if (w[i] == "to" && to.empty()) {
        to = w[i + 1];
      } else {
        return cd_error::kUnrecognized;
      }
    }
    return play(from, to);
  }
  // The verbs left take no further words, except setaudio, which checks its own.
  if (w.size() != 2 && verb != "setaudio") return cd_error::kUnrecognized;
  if (verb == "stop") {
    stream_.reset();
    paused_ = false;
    return cd_error::kNone;
  }
  if (verb == "pause") {
    if (stream_ && !paused_) {
      stream_->pause();
      paused_ = true;
    }
    return cd_error::kNone;
  }
  if (verb == "resume") {
    if (stream_ && paused_) {
      stream_->run();
      paused_ = false;
    }
    return cd_error::kNone;
  }
  if (verb == "setaudio") {
    // Volume of the CD stream itself, 0 to 1000 (linear), not of the whole machine.
    std::int64_t level = 0;
    if (w.size() != 5 || w[2] != "volume" || w[3] != "to") return cd_error::kUnrecognized;
    if (!ParseCount(w[4], level) || level > 1000) return cd_error::kBadNumber;
    // The level becomes 2000 × log10(level / 1000), which is the amplitude ratio in hundredths of
    // a decibel: 1000 gives 0, 500 gives -602, and 1 gives -6000. 0 and anything lower are held at
    // -10000.
    volume_ = level == 0 ? -10000
                         : std::max(-10000, static_cast<std::int32_t>(
                                                std::lround(2000.0 * std::log10(level / 1000.0))));
    // With no stream yet, the level is only stored, and play applies it to the next stream.
    if (stream_) stream_->setVolume(volume_);
    return cd_error::kNone;
  }
  return cd_error::kUnrecognized;
}

}  // namespace media
