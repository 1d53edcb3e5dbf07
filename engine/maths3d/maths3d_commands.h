// The vector and matrix commands are declared in the public header.
#pragma once

#include "engine/tread.h"
