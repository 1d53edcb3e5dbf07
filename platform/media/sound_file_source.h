// Decoding of sound files through libsndfile: WAV, FLAC, Ogg/Vorbis, Opus and MP3.
#pragma once

#include <memory>
#include <string>

#include "platform/media/sample_source.h"

namespace media {

// Opens a file and checks that its first frames decode. Null (and the reason in *why) for
// anything that is not playable audio: missing, empty, truncated before the first frame, an
// unknown format or an absurd sample rate or channel count.
std::unique_ptr<SampleSource> openSoundFile(const std::string& path, std::string* why = nullptr);

}  // namespace media
