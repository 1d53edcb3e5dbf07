// Rebuilds what a font or colour change invalidates: glyph texture, tables and device objects.
#pragma once

#include "engine/text/text_state.h"

void RebuildText(TextState& state);
