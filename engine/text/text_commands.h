// Text output commands besides Text itself (declared with the command surface in
// engine/commands.h).
#pragma once

#include <cstdint>

// Takes the face name (79 characters at most; a longer one is cut there) and the character
// set, then rebuilds the glyph texture. A null name does nothing. A face that is not installed
// falls back to a standard one.
void SetTextFont(const char* name, std::int32_t charSet);
