// The music module: its entry points, and where its streams go.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/entry_table.h"
#include "engine/music/music_table.h"

namespace media {
class StreamOutput;
class CdAudio;
}  // namespace media

// Puts the module's entry points in the table and keeps the table, through which the music
// finds the sound device (SoundSlots::Device).
void MusicFillSlots(EntryTable& table);

namespace music {

std::int32_t Constructor(void* window);
void Destructor();
void RefreshD3D(std::int32_t mode);
void Update();

// The disc the CD commands read: a drive or a .cue image; empty for the default drive. Takes
// effect at the next "open".
void UseCdSource(const std::string& source);

// Module state, for the commands.
MusicTable& Table();
media::StreamOutput& Output();
bool Threaded();
// Sends a command string to the CD device; answer may be null.
int SendCd(const std::string& command, std::string* answer = nullptr);
media::CdAudio& Cd();

}  // namespace music
