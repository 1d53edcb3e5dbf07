// tread-arena-headless: the same game on the headless backend, for demos, bug reports and tests:
//   tread-arena-headless --frames N [--input FILE] [--seed S] [--png-every K --out DIR] [--wav FILE]
// prints one line per presented frame with a digest of its pixels and the game's final state.
#include "engine/main/program.h"
#include "game/game_state.h"

namespace {

const ProgramRegistration kProgram({.name = "tread-arena-headless",
                                    .backend = "headless",
                                    .mediaMarker = "tank.bmp",
                                    .mediaSource = TA_SOURCE_MEDIA,
                                    .mediaFiles = kGameMediaFiles,
                                    .stateLine = DescribeGameState});

}  // namespace
