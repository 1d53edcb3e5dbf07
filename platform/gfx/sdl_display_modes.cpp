// The desktop's adapters and modes, as SDL reports its displays.
#include <SDL.h>

#include "platform/gfx/device.h"

namespace gfx {
namespace {

// Only bit depth decides: 24- and 32-bit modes both become X8R8G8B8, and any other depth gives
// Unknown, which the callers skip or replace.
Format fromSdl(Uint32 sdlFormat) {
  switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 15: return Format::X1R5G5B5;
    case 16: return Format::R5G6B5;
    case 24:
    case 32: return Format::X8R8G8B8;
    default: return Format::Unknown;
  }
}

class SdlModes final : public DisplayModeSource {
 public:
  SdlModes() {
    // Video is started only when nobody started it yet, and ownsVideo_ records that, so the
    // destructor quits only what this object started.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) ownsVideo_ = true;
    count_ = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
    // A negative display count (an SDL error) becomes 0, so usable() reports false.
    if (count_ < 0) count_ = 0;
  }
  ~SdlModes() override {
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool usable() const { return count_ > 0; }
  int adapterCount() override { return count_; }
  std::string adapterName(int adapter) override {
    const char* name = SDL_GetDisplayName(adapter);
    return name ? name : "Display";
  }
  DisplayMode desktopMode(int adapter) override {
    SDL_DisplayMode m{};
    // When the desktop mode cannot be read, 640×480 at 60 Hz in X8R8G8B8 is reported.
    if (SDL_GetDesktopDisplayMode(adapter, &m) != 0) return {640, 480, 60, Format::X8R8G8B8};
    Format f = fromSdl(m.format);
    if (f == Format::Unknown) f = Format::X8R8G8B8;
    return {m.w, m.h, m.refresh_rate, f};
  }
  std::vector<DisplayMode> modes(int adapter) override {
    std::vector<DisplayMode> out;
    const int n = SDL_GetNumDisplayModes(adapter);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(adapter, i, &m) != 0) continue;
      const Format f = fromSdl(m.format);
      if (f == Format::Unknown) continue;
      out.push_back({m.w, m.h, m.refresh_rate, f});
      // The device converts at present, so every true-colour mode also works in 16 bits.
      if (f == Format::X8R8G8B8) out.push_back({m.w, m.h, m.refresh_rate, Format::R5G6B5});
    }
    // When no mode survives, the desktop mode is offered in its own format and in R5G6B5.
    if (out.empty()) {
      const DisplayMode d = desktopMode(adapter);
      out.push_back(d);
      out.push_back({d.width, d.height, d.refreshRate, Format::R5G6B5});
    }
    return out;
  }

 private:
  int count_ = 0;
  bool ownsVideo_ = false;
};

}  // namespace

std::unique_ptr<DisplayModeSource> makeSdlDisplayModeSource() {
  auto sdl = std::make_unique<SdlModes>();
  // With no displays the fixed list is used; sdl is destroyed on return, which quits video if it
  // started it.
  if (!sdl->usable()) return makeFixedDisplayModeSource();
  return sdl;
}

}  // namespace gfx
