// The fixed adapter and mode list of headless runs (and of desktops where SDL sees no display).
#include "platform/gfx/device.h"

namespace gfx {

namespace {

constexpr struct {
  int w, h;
} kSizes[] = {{640, 480},  {800, 600},  {1024, 768}, {1280, 720},
              {1280, 1024}, {1600, 900}, {1920, 1080}};

class FixedModes final : public DisplayModeSource {
 public:
  explicit FixedModes(Format desktop) : desktop_(desktop) {}
  int adapterCount() override { return 1; }
  std::string adapterName(int) override { return "Software Renderer"; }
  DisplayMode desktopMode(int) override { return {1024, 768, 60, desktop_}; }
  std::vector<DisplayMode> modes(int) override {
    std::vector<DisplayMode> out;
    for (Format f : {Format::X8R8G8B8, Format::R5G6B5})
      for (const auto& s : kSizes) out.push_back({s.w, s.h, 60, f});
    return out;
  }

 private:
  Format desktop_;
};

}  // namespace

std::unique_ptr<DisplayModeSource> makeFixedDisplayModeSourceFor(Format desktop) {
  return std::make_unique<FixedModes>(desktop);
}

std::unique_ptr<DisplayModeSource> makeFixedDisplayModeSource() {
  return makeFixedDisplayModeSourceFor(Format::X8R8G8B8);
}

}  // namespace gfx
