// The sound module's own temporary folder, where recordings and sounds made from raw samples
// are written as WAV files before they are loaded.
#pragma once

#include <optional>
#include <string>

namespace sound {

// Worked out afresh at every use: "kvldata" in the system's temporary path (TMPDIR, else
// /tmp). Another user can create that name first in a path shared by everyone, or plant a link
// there, so it is only used when it is a real folder of this user that nobody else can write
// to; otherwise "kvldata-<uid>" beside it, under the same rules. When the temporary path is the
// current directory, "/var/tmp/kvldata-<uid>" is used instead. Empty when no private folder
// can be had: nothing is written then.
std::optional<std::string> TemporaryFolder();

// "<folder>/tempfile<n>.wav": where the recording that becomes sound n is saved.
std::optional<std::string> RecordingPath(int soundId);

}  // namespace sound
