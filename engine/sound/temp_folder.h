// The sound module's own temporary folders, where recordings and sounds made from raw samples
// are written as WAV files before they are loaded.
#pragma once

#include <optional>
#include <string>

namespace sound {

// The user's folder: "kvldata" in the system's temporary path (TMPDIR, else /tmp). Another
// user can create that name first in a path shared by everyone, or plant a link there, so it is
// only used when it is a real folder of this user that nobody else can write to; otherwise
// "kvldata-<uid>" beside it, under the same rules. When the temporary path is the current
// directory, "/var/tmp/kvldata-<uid>" is used instead. Empty when neither name can be had.
std::optional<std::string> UserFolder();

// This program's own folder, "run-<pid>-XXXXXX" in the user's folder, made on first use and
// kept (locked) until the module stops or the program ends: no other run reads or replaces
// what it holds. When the user's folder is blocked, a fresh "kvldata-<uid>-run-XXXXXX" in the
// temporary path instead (then /tmp). Empty only when no folder at all can be made.
std::optional<std::string> TemporaryFolder();

// "<program folder>/tempfile<n>.wav": where the recording that becomes sound n is saved.
std::optional<std::string> RecordingPath(int soundId);

// Removes sound n's recording file, when this program has one.
void ForgetRecording(int soundId);

// Removes this program's folder and everything in it.
void RemoveTemporaryFolder();

// Removes the folders that programs which no longer run left in the user's folder (or as
// fallbacks in the temporary path). Makes no folder.
void RemoveAbandonedFolders();

}  // namespace sound
