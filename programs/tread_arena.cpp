// tread-arena: the tank game in a desktop window. `tread-arena --help` lists the options.
#include "engine/main/program.h"
#include "game/game_state.h"

namespace {

const ProgramRegistration kProgram({.name = "tread-arena",
                                    .backend = "sdl",
                                    .mediaMarker = "tank.bmp",
                                    .mediaSource = TA_SOURCE_MEDIA,
                                    .mediaFiles = kGameMediaFiles,
                                    .stateLine = DescribeGameState});

}  // namespace
