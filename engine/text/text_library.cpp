// The text library's state, module entries, device objects and font setting.
#include <cstring>

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/text/glyph_texture.h"
#include "engine/text/string_commands.h"
#include "engine/text/text_module.h"
#include "engine/text/text_rebuild.h"
#include "engine/text/text_state.h"
#include "engine/tread.h"
#include "platform/font/font.h"
#include "platform/gfx/device.h"

namespace {

// TheTextState hands this record to the other files. TextConstructor overwrites it with defaults,
// so font, colours and scale return to their initial values.
TextState g_text;
const EntryTable* g_entries = nullptr;  // the table TextFillSlots was given
TextCounters g_counters;
// 0 means no limit below the device's own; SetGlyphTextureSideLimit stores non-positive sides as
// 0.
int g_sideLimit = 0;

// Both blocks record the same states; savedStates later captures the device's values of them
// before each Text call, drawStates sets the text's.
gfx::StateBlock* RecordTextStates(gfx::Device& d, gfx::Texture* glyphs) {
  using gfx::RenderState;
  using gfx::SamplerState;
  using gfx::TextureStageState;
  // The block binds the glyph texture current at recording time, so both blocks must be recorded
  // again after every texture build. CreateDeviceObjects does this. A failure gives null, and Text
  // then skips that block.
  if (d.beginStateBlock() != gfx::Result::Ok) return nullptr;
  d.setTexture(0, glyphs);
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  d.setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
  d.setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  d.setRenderState(RenderState::FillMode, gfx::fill::Solid);
  d.setRenderState(RenderState::CullMode, gfx::cull::CounterClockwise);
  d.setRenderState(RenderState::ZEnable, 0);
  d.setRenderState(RenderState::StencilEnable, 0);
  d.setRenderState(RenderState::Clipping, 1);
  d.setRenderState(RenderState::VertexBlend, 0);
  d.setRenderState(RenderState::IndexedVertexBlendEnable, 0);
  d.setRenderState(RenderState::FogEnable, 0);
  d.setTextureStageState(0, TextureStageState::ColorOp, gfx::op::Modulate);
  d.setTextureStageState(0, TextureStageState::ColorArg1, gfx::arg::Texture);
  d.setTextureStageState(0, TextureStageState::ColorArg2, gfx::arg::Diffuse);
  d.setTextureStageState(0, TextureStageState::AlphaOp, gfx::op::Modulate);
  d.setTextureStageState(0, TextureStageState::AlphaArg1, gfx::arg::Texture);
  d.setTextureStageState(0, TextureStageState::AlphaArg2, gfx::arg::Diffuse);
  d.setSamplerState(0, SamplerState::MinFilter, gfx::filter::Linear);
  d.setSamplerState(0, SamplerState::MagFilter, gfx::filter::Linear);
  d.setSamplerState(0, SamplerState::MipFilter, gfx::filter::None);
  d.setTextureStageState(0, TextureStageState::TexCoordIndex, 0);
  d.setTextureStageState(0, TextureStageState::TextureTransformFlags, 0);
  // Disabling stage 1 leaves stage 0's texture-times-diffuse result as the colour that is blended.
  d.setTextureStageState(1, TextureStageState::ColorOp, gfx::op::Disable);
  gfx::StateBlock* block = nullptr;
  if (d.endStateBlock(&block) != gfx::Result::Ok) return nullptr;
  return block;
}

void CreateDeviceObjects(TextState& s) {
  if (!s.device) return;
  // A failed vertex buffer leaves it null, so Text draws nothing. The state blocks are still
  // recorded below.
  if (s.device->createVertexBuffer(kTextVertexBufferBytes,
                                   gfx::usage::WriteOnly | gfx::usage::Dynamic, gfx::Pool::Default,
                                   &s.vertexBuffer) != gfx::Result::Ok) {
    s.vertexBuffer = nullptr;
    ShowRuntimeError("Unable to create vertex buffer for text library");
  }
  // The old blocks are dropped first so re-recording after each rebuild does not leak them.
  gfx::dropRef(s.savedStates);
  gfx::dropRef(s.drawStates);
  s.savedStates = RecordTextStates(*s.device, s.glyphTexture);
  s.drawStates = RecordTextStates(*s.device, s.glyphTexture);
}

void ReleaseDeviceObjects(TextState& s) {
  // The device stays borrowed and direct3D keeps its reference; the destructor drops that
  // reference separately.
  gfx::dropRef(s.glyphTexture);
  gfx::dropRef(s.vertexBuffer);
  gfx::dropRef(s.savedStates);
  gfx::dropRef(s.drawStates);
  s.font.reset();
}

// The format textures are checked against: that of the surface drawn to.
gfx::Format AdapterFormat(const TextState& s) {
  // The render surface is preferred, then back buffer 0, with X8R8G8B8 when neither can be read.
  if (s.coreData && s.coreData->renderSurface) return s.coreData->renderSurface->format();
  if (s.device) {
    gfx::Ref<gfx::Surface> back;
    if (s.device->backBuffer(0, back.put()) == gfx::Result::Ok && back) return back->format();
  }
  return gfx::Format::X8R8G8B8;
}

}  // namespace

TextState& TheTextState() { return g_text; }
TextCounters& TextLibraryCounters() { return g_counters; }
void SetGlyphTextureSideLimit(int side) { g_sideLimit = side > 0 ? side : 0; }
int GlyphTextureSideLimit() { return g_sideLimit; }

void RebuildText(TextState& s) {
  // The old texture and vertex buffer are dropped first, so a failed build leaves none and Text
  // draws nothing.
  gfx::dropRef(s.glyphTexture);
  gfx::dropRef(s.vertexBuffer);
  if (!s.device) return;  // nothing to draw with until the library is constructed
  BuildGlyphTexture(s);
  CreateDeviceObjects(s);
}

std::int32_t TextConstructor(void*) {
  // Assigning TextState{} would only overwrite the raw pointers, so held references are dropped
  // first.
  ReleaseDeviceObjects(g_text);  // constructed twice: nothing held may leak
  gfx::dropRef(g_text.direct3D);
  g_text = TextState{};
  // The device comes from the display entry that TextFillSlots recorded. Without it the device
  // stays null and every rebuild returns early.
  const auto getDevice = g_entries ? g_entries->display.GetDisplayDevice : nullptr;
  g_text.device = getDevice ? getDevice() : nullptr;
  if (g_text.device) g_text.direct3D = g_text.device->system();
  StringCommandsConstructor();
  return 1;
}

void TextDestructor() {
  StringCommandsDestructor();
  ReleaseDeviceObjects(g_text);
  gfx::dropRef(g_text.direct3D);
  g_text.device = nullptr;  // borrowed, and may not outlive a device rebuild
}


void TextPassCoreData(CoreData* data) {
  g_text.coreData = data;
  // coreData is stored first so AdapterFormat can see the render surface. The format is chosen
  // before RebuildText builds the texture in it.
  g_text.createString = data ? data->allocString : nullptr;
  StringCommandsPassCoreData(data);
  g_text.textureFormat = ChooseGlyphTextureFormat(g_text.direct3D, AdapterFormat(g_text));
  RebuildText(g_text);
}

void TextRefreshD3D(std::int32_t phase) {
  // Phases other than 0 and 1 do nothing. Because phase 1 reconstructs, the font name and colours
  // go back to their defaults.
  if (phase == 0) {
    TextDestructor();
  } else if (phase == 1) {
    CoreData* kept = g_text.coreData;
    TextConstructor(nullptr);
    TextPassCoreData(kept);
  }
}

void SetTextFont(const char* name, int charSet) {
  if (!name) return;
  // strncpy with one byte less keeps the last byte zero, so a 100-character name keeps its first
  // 79.
  std::memset(g_text.fontName, 0, sizeof g_text.fontName);
  std::strncpy(g_text.fontName, name, sizeof g_text.fontName - 1);
  g_text.charSet = charSet;
  RebuildText(g_text);
}

void TextFillSlots(EntryTable& t) {
  // The constructor reads the device entry through this pointer, so the slots must be filled
  // before TextConstructor runs.
  g_entries = &t;
  ModuleSlots& m = t.modules[kModuleText];
  m.Constructor = TextConstructor;
  m.Destructor = TextDestructor;
  m.SetErrorHandler = SetCoreErrorHolder;
  m.PassCoreData = TextPassCoreData;
  m.RefreshD3D = TextRefreshD3D;
  t.text.SetTextFont = SetTextFont;
}
