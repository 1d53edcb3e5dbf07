// The music table: numbered music in the order it was added. Entries are boxed: their media
// graphs stay where they are while other music comes and go.
#pragma once

#include "engine/core/numbered_table.h"
#include "engine/music/music_entry.h"

using MusicTable = NumberedTable<MusicEntry, true>;
