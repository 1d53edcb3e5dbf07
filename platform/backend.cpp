/*
 * Holds the fixed table of backends and picks one entry by name. The name comes from the caller
 * when given, else from the environment variable, else from the fallback. An unknown name yields
 * null and an optional message.
 */
#include "platform/backend.h"

#include <array>
#include <cstdlib>

#include "platform/headless_backend.h"

namespace platform {
namespace {

// The order matters: backends() exposes this array, desktop first.
constexpr std::array<Backend, 2> kBackends = {{
    {"sdl", "a desktop window with sound, keyboard and mouse (SDL)", openSdlPlatform},
    {"headless", "no window and no sound card: virtual clock, scripted input, captured output",
     openHeadlessPlatform},
}};

}  // namespace

std::span<const Backend> backends() { return kBackends; }

const Backend* findBackend(std::string_view name) {
  for (const Backend& b : kBackends)
    if (b.name == name) return &b;
  return nullptr;
}

const Backend* chooseBackend(std::string_view requested, std::string_view fallback,
                             std::string* error) {
  std::string_view name = requested;
  std::string source = "backend";
  if (name.empty()) {
    const char* variable = std::getenv(kBackendVariable);
    // A variable that is set but empty counts as unset.
    if (variable && *variable) {
      name = variable;
      source = std::string(kBackendVariable);
    } else {
      name = fallback;
    }
  }
  // Names compare exactly, with case mattering. The fallback is looked up too, so an unknown
  // fallback also fails.
  if (const Backend* b = findBackend(name)) return b;
  if (error) {
    std::string known;
    // Example message: unknown TREAD_BACKEND "foo" (known: sdl, headless).
    for (const Backend& b : kBackends) known += (known.empty() ? "" : ", ") + std::string(b.name);
    *error = "unknown " + source + " \"" + std::string(name) + "\" (known: " + known + ")";
  }
  return nullptr;
}

}  // namespace platform
