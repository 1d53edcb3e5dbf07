// The sound commands are declared in the public header. While the sound device did not start
// every command on sounds does nothing, except the listener commands and queries.
#pragma once

#include "engine/tread.h"
