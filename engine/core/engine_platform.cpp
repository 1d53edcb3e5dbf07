/*
 * Holds the one platform pointer the engine reads; it stays null until start-up or a test attaches
 * one.
 */
#include "engine/core/engine_platform.h"

namespace {

platform::Platform* g_platform = nullptr;

}  // namespace

platform::Platform* EnginePlatform() { return g_platform; }

void AttachEnginePlatform(platform::Platform* platform) { g_platform = platform; }
