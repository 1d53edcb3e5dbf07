// The device compiles its states into a raster plan once and reuses it until something the
// plan reads changes. Each case changes one thing between two draws on one device; the second
// draw must equal the same draw on a fresh device set up with the change from the start, and
// differ from it without the change (so the case does change pixels).
#include <cstdlib>
#include <functional>

#include "gfx_fixture.h"

using namespace gfxtest;
using gfx::RenderState;
using gfx::Result;
using gfx::SamplerState;
using gfx::TextureStageState;

namespace {

// Back buffer size; right() compares only columns 32 to 63.
constexpr int kW = 64, kH = 32;

// Owns a whole device with its own system and resources; the constructor leaves it inside a scene
// with baseStates applied, and the destructor ends the scene and releases everything.
struct Rig {
  CapturingWindow window;
  gfx::GraphicsSystem* sys = nullptr;
  gfx::Device* dev = nullptr;
  gfx::Texture* tex = nullptr;    // 8x8, alpha and colour vary
  gfx::Texture* other = nullptr;  // 8x8, another picture
  gfx::Surface* target = nullptr; // a second render target
  gfx::Surface* depth = nullptr;  // a second depth surface, cleared to 0: hides everything

  // A null threads value creates a device without Multithreaded; any other value is put in
  // TREAD_RENDER_THREADS for the createDevice call and adds the Multithreaded flag.
  explicit Rig(const char* threads) {
    if (threads) setenv("TREAD_RENDER_THREADS", threads, 1);
    sys = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
    window.setClientSize(kW, kH);
    gfx::PresentParameters pp;
    pp.backBufferFormat = gfx::Format::X8R8G8B8;
    pp.flags = gfx::presentflag::LockableBackBuffer;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = gfx::Format::D24S8;
    const std::uint32_t flags =
        gfx::create::HardwareVertexProcessing | (threads ? static_cast<std::uint32_t>(gfx::create::Multithreaded) : 0u);
    EXPECT_EQ(sys->createDevice(0, &window, flags, pp, &dev), Result::Ok);
    // Removed right after creation so a later Rig with null threads does not inherit it.
    unsetenv("TREAD_RENDER_THREADS");
    // Salt 0 and a non-zero salt give two different pictures for the Texture change.
    tex = makeTexture(0);
    other = makeTexture(0x3C5A7E11u);
    EXPECT_EQ(dev->createRenderTarget(kW, kH, gfx::Format::X8R8G8B8, true, &target), Result::Ok);
    EXPECT_EQ(dev->createDepthStencilSurface(kW, kH, gfx::Format::D24S8, &depth), Result::Ok);
    dev->beginScene();
    gfx::Surface* autoDepth = nullptr;
    EXPECT_EQ(dev->depthStencilSurface(&autoDepth), Result::Ok);
    // The second depth surface is bound only to be cleared to 0, then the automatic one is
    // restored; drawing at z 0.5 with LessEqual against 0 then fails everywhere, which the
    // DepthSurface change relies on.
    dev->setDepthStencilSurface(depth);
    dev->clear(0, nullptr, gfx::clearflag::ZBuffer, 0, 0.0f, 0);
    dev->setDepthStencilSurface(autoDepth);
    // Releases the reference returned by depthStencilSurface; the surface stays bound to the
    // device.
    autoDepth->release();
    // Depth 1 lets the z 0.5 draws pass LessEqual.
    dev->clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF405060u, 1.0f, 0);
    baseStates();
  }
  ~Rig() {
    dev->endScene();
    // Resources go before the device, and the device before the system.
    for (gfx::RefCounted* o : std::initializer_list<gfx::RefCounted*>{tex, other, target, depth, dev, sys})
      o->release();
  }

  gfx::Texture* makeTexture(std::uint32_t salt) {
    gfx::Texture* t = nullptr;
    EXPECT_EQ(dev->createTexture(8, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t),
              Result::Ok);
    writeTexture(t, salt);
    return t;
  }
  // Static so a change can rewrite the texture that is already bound (TextureRewritten).
  static void writeTexture(gfx::Texture* t, std::uint32_t salt) {
    gfx::LockedRect lr;
    ASSERT_EQ(t->lockRect(0, lr, nullptr), Result::Ok);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Colour mixes position and salt; alpha is x*32 + y*3, from 0 to 245, so both the alpha
        // test against 0x80 and blending see varied alpha.
        const std::uint32_t c = ((x * 37u + y * 91u) * 0x01010101u ^ salt ^ 0x00C08040u) |
                                (static_cast<std::uint32_t>(x * 32 + y * 3) << 24);
        // Rows are lr.pitch bytes apart; each texel is written at x*4 within its row.
        std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
      }
    t->unlockRect(0);
  }

  // Depth tested at z 0.5 against 1, blending, point sampling, wrapping, and the alpha test set
  // up but off.
  void baseStates() {
    // ColorOp and ColorArg1 keep the device defaults; only ColorArg2 and the alpha stage are set
    // below.
    dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
    dev->setTexture(0, tex);
    dev->setRenderState(RenderState::CullMode, gfx::cull::None);
    dev->setRenderState(RenderState::ZEnable, 1);
    dev->setRenderState(RenderState::ZFunc, gfx::compare::LessEqual);
    dev->setRenderState(RenderState::AlphaBlendEnable, 1);
    dev->setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    dev->setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    dev->setRenderState(RenderState::AlphaFunc, gfx::compare::Greater);
    dev->setRenderState(RenderState::AlphaRef, 0x80);
    dev->setTextureStageState(0, TextureStageState::ColorArg2, gfx::arg::Diffuse);
    dev->setTextureStageState(0, TextureStageState::AlphaOp, gfx::op::Modulate);
    dev->setTextureStageState(0, TextureStageState::AlphaArg2, gfx::arg::Diffuse);
  }

  // Left: a quad of the first draw. Right: a magnified, wrapped Gouraud quad and a minified
  // one over it at a greater depth.
  void first() { draw(2, 2, 28, 28, 0.0f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.5f); }
  // Draws only in the right half, the part right() compares; first() stays in columns 2 to 28, so
  // in the changed Rig it only gets a plan compiled before the change without touching the
  // compared pixels.
  void second() {
    // Texture coordinates from -0.3 to 1.7 run past both edges, so addressing and magnification
    // filtering change the result.
    draw(33, 2, 61, 28, -0.3f, 1.7f, 0xFFFF8040u, 0x8040C0FFu, 0.5f);
    draw(40, 10, 50, 20, 0.1f, 3.9f, 0xE0FFFFFFu, 0xE0FFFFFFu, 0.5f);
  }
  void draw(float x0, float y0, float x1, float y1, float t0, float t1, std::uint32_t c0,
            std::uint32_t c1, float z) {
    // Strip order top-left, top-right, bottom-left, bottom-right; u and v both run t0 to t1, with
    // c0 at two opposite corners and c1 at the other two for Gouraud shading.
    const V q[4] = {{x0, y0, z, 1, c0, t0, t0}, {x1, y0, z, 1, c1, t1, t0},
                    {x0, y1, z, 1, c1, t0, t1}, {x1, y1, z, 1, c0, t1, t1}};
    EXPECT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(V)), Result::Ok);
  }
  // The right half of the back buffer.
  std::vector<std::uint32_t> right() {
    // Reads 32-bit pixels row by row at lr.pitch into a row-major 32x32 vector.
    gfx::Surface* bb = nullptr;
    dev->backBuffer(0, &bb);
    gfx::LockedRect lr;
    EXPECT_EQ(bb->lockRect(lr, nullptr), Result::Ok);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = kW / 2; x < kW; ++x) {
        std::uint32_t p;
        std::memcpy(&p, static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, 4);
        out.push_back(p);
      }
    bb->unlockRect();
    bb->release();
    return out;
  }
};

// One state change with any states it needs set first to have a visible effect.
struct Change {
  const char* name;
  std::function<void(Rig&)> before;  // applied from the start on every device
  std::function<void(Rig&)> change;  // the one change
};

// The helpers set sampler and texture stage states on stage 0 only.
void rs(Rig& r, RenderState s, std::uint32_t v) { r.dev->setRenderState(s, v); }
void sm(Rig& r, SamplerState s, std::uint32_t v) { r.dev->setSamplerState(0, s, v); }
void st(Rig& r, TextureStageState s, std::uint32_t v) { r.dev->setTextureStageState(0, s, v); }
void none(Rig&) {}

// Each change must alter the pixels of second(); before enables what the change depends on, e.g.
// AlphaFunc and AlphaRef show only with the alpha test on, and ZEnable and ZWriteEnable show only
// when Less rejects the second quad where it overlaps the first at the same z.
const Change kChanges[] = {
    {"AlphaBlendEnable", none, [](Rig& r) { rs(r, RenderState::AlphaBlendEnable, 0); }},
    {"SrcBlend", none, [](Rig& r) { rs(r, RenderState::SrcBlend, gfx::blend::One); }},
    {"DestBlend", none, [](Rig& r) { rs(r, RenderState::DestBlend, gfx::blend::One); }},
    {"AlphaTestEnable", none, [](Rig& r) { rs(r, RenderState::AlphaTestEnable, 1); }},
    {"AlphaFunc", [](Rig& r) { rs(r, RenderState::AlphaTestEnable, 1); },
     [](Rig& r) { rs(r, RenderState::AlphaFunc, gfx::compare::Less); }},
    {"AlphaRef", [](Rig& r) { rs(r, RenderState::AlphaTestEnable, 1); },
     [](Rig& r) { rs(r, RenderState::AlphaRef, 0x20); }},
    {"ZEnable", [](Rig& r) { rs(r, RenderState::ZFunc, gfx::compare::Less); },
     [](Rig& r) { rs(r, RenderState::ZEnable, 0); }},
    {"ZFunc", none, [](Rig& r) { rs(r, RenderState::ZFunc, gfx::compare::Greater); }},
    {"ZWriteEnable", [](Rig& r) { rs(r, RenderState::ZFunc, gfx::compare::Less); },
     [](Rig& r) { rs(r, RenderState::ZWriteEnable, 0); }},
    {"CullMode", none, [](Rig& r) { rs(r, RenderState::CullMode, gfx::cull::Clockwise); }},
    {"ShadeMode", none, [](Rig& r) { rs(r, RenderState::ShadeMode, gfx::shade::Flat); }},
    {"AddressU", none, [](Rig& r) { sm(r, SamplerState::AddressU, gfx::address::Clamp); }},
    {"AddressV", none, [](Rig& r) { sm(r, SamplerState::AddressV, gfx::address::Clamp); }},
    {"MagFilter", none, [](Rig& r) { sm(r, SamplerState::MagFilter, gfx::filter::Linear); }},
    {"MinFilter", none, [](Rig& r) { sm(r, SamplerState::MinFilter, gfx::filter::Linear); }},
    {"ColorOp", none, [](Rig& r) { st(r, TextureStageState::ColorOp, gfx::op::SelectArg2); }},
    {"ColorArg1", none, [](Rig& r) { st(r, TextureStageState::ColorArg1, gfx::arg::Diffuse); }},
    {"ColorArg2", none, [](Rig& r) { st(r, TextureStageState::ColorArg2, gfx::arg::Texture); }},
    {"AlphaOp", none, [](Rig& r) { st(r, TextureStageState::AlphaOp, gfx::op::SelectArg2); }},
    {"AlphaArg1", none, [](Rig& r) { st(r, TextureStageState::AlphaArg1, gfx::arg::Diffuse); }},
    {"AlphaArg2", none, [](Rig& r) { st(r, TextureStageState::AlphaArg2, gfx::arg::Texture); }},
    {"Texture", none, [](Rig& r) { r.dev->setTexture(0, r.other); }},
    {"TextureUnbound", none, [](Rig& r) { r.dev->setTexture(0, nullptr); }},
    {"TextureRewritten", none, [](Rig& r) { Rig::writeTexture(r.tex, 0x77777777u); }},
    {"VertexFormat", none,
     [](Rig& r) { r.dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuse); }},
    {"Viewport", none,
     [](Rig& r) { r.dev->setViewport(gfx::Viewport{0, 0, 48, 20, 0.0f, 1.0f}); }},
    {"DepthSurface", none, [](Rig& r) { r.dev->setDepthStencilSurface(r.depth); }},
    {"RenderTarget", none, [](Rig& r) { r.dev->setRenderTarget(0, r.target); }},
    {"StateBlock", none,
     [](Rig& r) {
       // The DestBlend Zero recorded here reaches the device through apply(), so the plan must
       // notice state set by a state block.
       gfx::StateBlock* b = nullptr;
       r.dev->beginStateBlock();
       r.dev->setRenderState(RenderState::DestBlend, gfx::blend::Zero);
       r.dev->endStateBlock(&b);
       b->apply();
       b->release();
     }},
};

// The parameter is the threads value passed to every Rig.
class PlanCache : public ::testing::TestWithParam<const char*> {};

// Three devices per change: changed keeps a plan from first() across the change, fresh has the
// change before any draw, and unchanged never gets it.
TEST_P(PlanCache, EveryStateThatChangesPixelsRecompilesThePlan) {
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    Rig changed(GetParam());
    c.before(changed);
    changed.first();
    c.change(changed);
    changed.second();

    Rig fresh(GetParam());
    c.before(fresh);
    c.change(fresh);
    fresh.second();

    Rig unchanged(GetParam());
    c.before(unchanged);
    unchanged.second();

    // Equal to fresh means the cached plan was recompiled; differing from unchanged proves the
    // change matters at all.
    const std::vector<std::uint32_t> got = changed.right();
    EXPECT_TRUE(got == fresh.right());
    EXPECT_FALSE(got == unchanged.right()) << "the change leaves the pixels as they were";
  }
}

// A draw with nothing changed reuses the plan; setting a state to its value keeps it too.
TEST_P(PlanCache, UnchangedStatesReuseThePlan) {
  Rig r(GetParam());
  r.first();
  // planCompiles counts how often the device has built a plan.
  const long long compiled = r.dev->planCompiles();
  r.second();
  // AlphaBlendEnable is already 1 from baseStates and tex is already bound, so these sets must
  // keep the plan.
  rs(r, RenderState::AlphaBlendEnable, 1);
  r.dev->setTexture(0, r.tex);
  r.second();
  EXPECT_EQ(r.dev->planCompiles(), compiled);
  rs(r, RenderState::AlphaBlendEnable, 0);
  r.second();
  // One real change gives exactly one compile.
  EXPECT_EQ(r.dev->planCompiles(), compiled + 1);
}

// A texture released while bound lives on in the device only until the swap away from it; the
// next draw must not look at it (the address sanitizer sees it if it does).
TEST_P(PlanCache, ASwapAwayFromAReleasedTextureDrawsTheNewOne) {
  Rig r(GetParam());
  gfx::Texture* gone = r.makeTexture(0x11111111u);
  r.dev->setTexture(0, gone);
  r.first();
  // Released while still bound; the device keeps it until the next setTexture.
  gone->release();
  r.dev->setTexture(0, r.other);
  r.second();
  Rig fresh(GetParam());
  fresh.dev->setTexture(0, fresh.other);
  fresh.second();
  // The fresh device never bound the released texture, so any read of it would show as a
  // difference or under the sanitizer.
  EXPECT_TRUE(r.right() == fresh.right());
}

// The null parameter makes "immediate" devices and "2" makes "banded" multithreaded ones.
INSTANTIATE_TEST_SUITE_P(Devices, PlanCache, ::testing::Values(nullptr, "2"),
                         [](const auto& info) {
                           return std::string(info.param ? "banded" : "immediate");
                         });

}  // namespace
