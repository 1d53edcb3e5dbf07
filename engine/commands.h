// The game's view of the engine: the public command header.
#pragma once

#include "engine/tread.h"
