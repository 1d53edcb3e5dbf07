// The 2D drawing commands are declared in the public header; this is where the library's own
// files take them from.
#pragma once

#include "engine/tread.h"
