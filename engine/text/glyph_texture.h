// The glyph texture: its format, and the build that renders a font's characters 32 to 255
// into it with the text colours baked in.
#pragma once

#include "engine/text/text_state.h"

// The first texture format the graphics system takes for textures on a back buffer of
// adapterFormat, trying A4R4G4B4 first; the last candidate (G16R16) when none is taken.
gfx::Format ChooseGlyphTextureFormat(gfx::GraphicsSystem* system, gfx::Format adapterFormat);

// Opens the font, picks the texture side (and the scale when the device cannot hold it),
// fills the glyph rectangles and advances and creates and fills the glyph texture. Failures are
// shown as runtime errors; the tables stay usable, and Text draws nothing without a texture.
void BuildGlyphTexture(TextState& state);
