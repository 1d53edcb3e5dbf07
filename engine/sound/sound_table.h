// The sound table: numbered sounds in the order they were added. Entries are boxed: the mixer's
// buffers they own stay where they are while other sounds come and go.
#pragma once

#include "engine/core/numbered_table.h"
#include "engine/sound/sound_entry.h"

using SoundTable = NumberedTable<SoundEntry, true>;
