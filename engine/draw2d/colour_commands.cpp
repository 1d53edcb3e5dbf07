// Ink and paper, and packing and unpacking colour words.
#include "engine/core/core_data.h"
#include "engine/draw2d/draw2d_state.h"
#include "engine/tread.h"

// Does nothing until the 2D drawing state has core data.
void SetInk(std::uint32_t foreground, std::uint32_t background) {
  CoreData* d = Draw2dLibraryState().coreData;
  if (!d) return;
  d->inkColour = foreground;
  d->paperColour = background;
}

// Builds an opaque ARGB word from the low 8 bits of each channel; (255,128,0) gives 0xFFFF8000.
// The three readers below undo it and drop alpha.
std::uint32_t MakeColour(int red, int green, int blue) {
  return 0xFF000000u + (static_cast<std::uint32_t>(red) & 255) * 65536 +
         (static_cast<std::uint32_t>(green) & 255) * 256 + (static_cast<std::uint32_t>(blue) & 255);
}

int ColourRed(std::uint32_t colour) { return static_cast<int>(colour >> 16 & 255); }
int ColourGreen(std::uint32_t colour) { return static_cast<int>(colour >> 8 & 255); }
int ColourBlue(std::uint32_t colour) { return static_cast<int>(colour & 255); }
