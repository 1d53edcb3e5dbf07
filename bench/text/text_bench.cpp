// Cost of the text library's two jobs: drawing the game's heads-up display each frame, and
// building the glyph texture when the font or colours change. Peers measured in the same run:
// the whole glyph cells handed to the device directly, and the
// font layer's share of a build (face lookup, opening, laying out the sheet).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/core_data.h"
#include "engine/core/core_services.h"
#include "engine/core/entry_table.h"
#include "engine/text/string_commands.h"
#include "engine/text/text_module.h"
#include "engine/text/text_state.h"
#include "engine/tread.h"
#include "platform/font/glyph_sheet.h"
#include "platform/gfx/device.h"

namespace {

gfx::Device* g_device = nullptr;

// A 640 by 480 device with the text library constructed on it and a scene open.
struct Engine {
  gfx::GraphicsSystem* system = nullptr;
  CoreData core{};

  Engine() {
    system = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
    gfx::PresentParameters pp;
    pp.backBufferWidth = 640;
    pp.backBufferHeight = 480;
    pp.backBufferFormat = gfx::Format::X8R8G8B8;
    system->createDevice(0, nullptr, gfx::create::SoftwareVertexProcessing, pp, &g_device);
    ResetCoreData(core);
    core.allocString = CoreAllocString;
    Entries().display.GetDisplayDevice = [] { return g_device; };
    TextFillSlots(Entries());  // the library finds the device through the table it is given
    TextConstructor(nullptr);
    TextPassCoreData(&core);
    SetTextFont("Fixedsys", 0);
    g_device->beginScene();
    g_device->clear(0, nullptr, gfx::clearflag::Target, 0xFF000080u, 1.0f, 0);
    Text(0, 0, "");  // the first call takes CoreData's colours
  }
  ~Engine() {
    g_device->endScene();
    TextDestructor();
    g_device->release();
    system->release();
    Entries() = EntryTable{};
  }
};

struct Line {
  int x, y;
  const char* text;
};
// Three lines of 30 characters, and six two-digit numbers made with Str as the game does.
const Line kHud[] = {{3, 1, "Press Space to Shoot  (Ctrl=R)"},
                     {10, 30, "Kills: 12     Enemies left: 6"},
                     {320, 19, "Health: 80    Score: 18      "}};
const Line kNumbers[] = {{110, 210, "90"}, {260, 95, "70"},  {420, 300, "40"},
                         {500, 140, "60"}, {180, 380, "30"}, {560, 420, "10"}};

int HudChars() {
  int n = 0;
  for (const Line& l : kHud) n += static_cast<int>(std::string(l.text).size());
  for (const Line& l : kNumbers) n += static_cast<int>(std::string(l.text).size());
  return n;
}

void BM_HudText(benchmark::State& state) {
  Engine engine;
  if (!TheTextState().drawStates) return state.SkipWithError("the text library has no device");
  for (auto _ : state) {
    for (const Line& l : kHud) Text(l.x, l.y, l.text);
    for (const Line& l : kNumbers) Text(l.x, l.y, Str(std::atoi(l.text)));
  }
  state.SetItemsProcessed(state.iterations() * HudChars());
  state.SetLabel(std::to_string(HudChars()) + " characters");
}
BENCHMARK(BM_HudText)->Unit(benchmark::kMicrosecond);

// Whole glyph cells, as drawn before the quads were trimmed to the ink, with the same states,
// prepared once and drawn straight from memory: what the device alone takes for them.
void BM_HudCellsOnDevice(benchmark::State& state) {
  Engine engine;
  const TextState& s = TheTextState();
  if (!s.drawStates) return state.SkipWithError("the text library has no device");
  std::vector<std::vector<gfx::VertexXyzRhwDiffuseTex1>> lines;
  std::vector<Line> all(std::begin(kHud), std::end(kHud));
  all.insert(all.end(), std::begin(kNumbers), std::end(kNumbers));
  for (const Line& l : all) {
    std::vector<gfx::VertexXyzRhwDiffuseTex1> v;
    float pen = static_cast<float>(l.x);
    for (const char* c = l.text; *c; ++c) {
      const float* r = s.glyphRect[static_cast<unsigned char>(*c) - 32];
      const float left = pen - 0.5f, top = l.y - 0.5f;
      const float right = left + (r[2] - r[0]) * s.textureSide;
      const float bottom = top + (r[3] - r[1]) * s.textureSide;
      const std::uint32_t white = 0xFFFFFFFFu;
      v.push_back({left, bottom, 0.9f, 1, white, r[0], r[3]});
      v.push_back({left, top, 0.9f, 1, white, r[0], r[1]});
      v.push_back({right, bottom, 0.9f, 1, white, r[2], r[3]});
      v.push_back({right, top, 0.9f, 1, white, r[2], r[1]});
      v.push_back({right, bottom, 0.9f, 1, white, r[2], r[3]});
      v.push_back({left, top, 0.9f, 1, white, r[0], r[1]});
      pen += static_cast<float>(s.glyphAdvance[static_cast<unsigned char>(*c) - 32]);
    }
    lines.push_back(std::move(v));
  }
  s.drawStates->apply();
  g_device->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
  for (auto _ : state)
    for (const auto& v : lines)
      g_device->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, static_cast<int>(v.size() / 3),
                                v.data(), sizeof v[0]);
  state.SetItemsProcessed(state.iterations() * HudChars());
}
BENCHMARK(BM_HudCellsOnDevice)->Unit(benchmark::kMicrosecond);

// A font change: everything from the face lookup to the filled texture and device objects.
void BM_GlyphTextureBuild(benchmark::State& state) {
  Engine engine;
  const char* face = state.range(0) ? "Arial" : "Fixedsys";
  for (auto _ : state) SetTextFont(face, 0);
  state.SetLabel(std::string(face) + " side " + std::to_string(TheTextState().textureSide));
}
BENCHMARK(BM_GlyphTextureBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A paper colour change: the same build, triggered by Text.
void BM_ColourRebuild(benchmark::State& state) {
  Engine engine;
  std::uint32_t paper = 1;
  for (auto _ : state) {
    engine.core.paperColour = 0xFF000000u | paper++;
    Text(0, 0, "");
  }
}
BENCHMARK(BM_ColourRebuild)->Unit(benchmark::kMillisecond);

// The font layer's part of a build, for the same faces.
void BM_FontLayerShare(benchmark::State& state) {
  const char* face = state.range(0) ? "Arial" : "Fixedsys";
  font::GlyphSheet sheet;
  for (auto _ : state) {
    auto font = font::Font::open(face, 0, 12);
    font::buildGlyphSheet(*font, font::sheetSideFor(*font), sheet);
    benchmark::DoNotOptimize(sheet.coverage.data());
  }
  state.SetLabel(face);
}
BENCHMARK(BM_FontLayerShare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
