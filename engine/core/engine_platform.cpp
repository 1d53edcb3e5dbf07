#include "engine/core/engine_platform.h"

#include <memory>

#include "platform/headless_backend.h"

namespace {

platform::Platform* g_platform = nullptr;

}  // namespace

platform::Platform& EnginePlatform() {
  if (g_platform) return *g_platform;
  static platform::HeadlessPlatform standalone;
  return standalone;
}

void AttachEnginePlatform(platform::Platform* platform) { g_platform = platform; }
