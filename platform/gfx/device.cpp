/*
 * Holds a device's render states, targets and swap chain, and turns its draw calls into rasterizer
 * work. Setters write the live state and mark the compiled rasterizer plan stale when a value
 * changes. Between beginStateBlock and endStateBlock they write a recording and its mask instead,
 * which StateBlock captures and applies later. draw and drawQuadList validate their input, bring
 * the plan up to date through preparePlan, then rasterize at once or add the work to a DrawQueue
 * when several render threads are in use. finishDraws runs the queue before the back buffer is
 * presented and before the target changes. Once present sees the renderer reset or the window
 * minimised, the device is lost: clears, copies and draws then return Ok without drawing until
 * reset rebuilds the swap chain.
 */
#include "platform/gfx/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/blit.h"
#include "platform/gfx/device_state.h"
#include "platform/gfx/draw_queue.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/render_pool.h"
#include "platform/window/window.h"

namespace gfx {

namespace {

// A single draw takes at most 1,048,576 primitives, and drawQuadList at most half that many quads,
// since each quad is two triangles.
constexpr int kMaxPrimitives = 1 << 20;
// Below this many pixels a frame's draws run on the calling thread: waking the others would
// cost more than it saves.
constexpr long long kMinBandPixels = 48 * 1024;

// These turn state enums into indices into the state arrays.
int rs(RenderState s) { return static_cast<int>(s); }
int ss(SamplerState s) { return static_cast<int>(s); }
int ts(TextureStageState s) { return static_cast<int>(s); }

// The byte size of one vertex. Four floats and a 4-byte diffuse colour make 20 bytes, and two more
// floats for texture coordinates make 28. These match the offsets draw decodes; any other format
// has size 0, and draw refuses it.
int vertexSize(VertexFormat f) {
  switch (f) {
    case VertexFormat::XyzRhwDiffuse: return 20;
    case VertexFormat::XyzRhwDiffuseTex1: return 28;
    default: return 0;
  }
}

// Vertices needed for `count` primitives of a type.
long long verticesFor(PrimitiveType t, long long count) {
  // A line strip of 3 lines needs 4 vertices, and a triangle strip or fan of 2 triangles needs 4.
  // Any other value gives -1, which the callers refuse.
  switch (t) {
    case PrimitiveType::PointList: return count;
    case PrimitiveType::LineList: return count * 2;
    case PrimitiveType::LineStrip: return count + 1;
    case PrimitiveType::TriangleList: return count * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return count + 2;
  }
  return -1;
}

// The rectangle must be non-empty and inside a w × h surface, with right and bottom exclusive.
bool validRect(const Rect& r, int w, int h) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= w &&
         r.bottom <= h;
}

// The result may be empty (left ≥ right or top ≥ bottom), and callers check for that before using
// it.
Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Each slot holds one reference. The new texture gains its reference before the old one loses its
// own, and passing null just releases the slot.
void setRef(Texture*& slot, Texture* t) {
  if (slot == t) return;
  if (t) t->addRef();
  if (slot) slot->release();
  slot = t;
}

}  // namespace

// ---- state blocks --------------------------------------------------------------------------

StateBlock::~StateBlock() {
  // Releases the texture references held in the recorded values and the device reference that
  // endStateBlock took.
  if (values_)
    for (Texture*& t : values_->texture) setRef(t, nullptr);
  if (device_) device_->release();
}

Result StateBlock::capture() {
  Device& d = *device_;
  const DeviceState& cur = *d.state_;
  // Only entries set while recording are refreshed from the live state, and their textures gain
  // references through setRef.
  for (int i = 0; i < kRenderStates; ++i)
    if (mask_->render[i]) values_->render[i] = cur.render[i];
  for (int s = 0; s < kMaxTextureStages; ++s) {
    for (int i = 0; i < kSamplerStates; ++i)
      if (mask_->sampler[s][i]) values_->sampler[s][i] = cur.sampler[s][i];
    for (int i = 0; i < kStageStates; ++i)
      if (mask_->stage[s][i]) values_->stage[s][i] = cur.stage[s][i];
    if (mask_->texture[s]) setRef(values_->texture[s], cur.texture[s]);
  }
  if (mask_->vertexFormat) values_->vertexFormat = cur.vertexFormat;
  return Result::Ok;
}

Result StateBlock::apply() {
  Device& d = *device_;
  // Applying is refused while a block is being recorded. Otherwise the values go through the
  // ordinary setters, so changed values mark the plan stale as any other set would.
  if (d.recording_) return Result::InvalidCall;
  for (int i = 0; i < kRenderStates; ++i)
    if (mask_->render[i]) d.setRenderState(static_cast<RenderState>(i), values_->render[i]);
  for (int s = 0; s < kMaxTextureStages; ++s) {
    for (int i = 0; i < kSamplerStates; ++i)
      if (mask_->sampler[s][i])
        d.setSamplerState(s, static_cast<SamplerState>(i), values_->sampler[s][i]);
    for (int i = 0; i < kStageStates; ++i)
      if (mask_->stage[s][i])
        d.setTextureStageState(s, static_cast<TextureStageState>(i), values_->stage[s][i]);
    if (mask_->texture[s]) d.setTexture(s, values_->texture[s]);
  }
  if (mask_->vertexFormat) d.setVertexFormat(values_->vertexFormat);
  return Result::Ok;
}

// ---- device life ---------------------------------------------------------------------------

Device::Device() : state_(std::make_unique<DeviceState>()) {}

Device::~Device() {
  // Queued draws run to completion before the queue, the plan and the texture references they read
  // are released.
  finishDraws();
  queue_.reset();
  plan_.reset();
  for (Texture*& t : state_->texture) setRef(t, nullptr);
  if (recording_)
    for (Texture*& t : recording_->texture) setRef(t, nullptr);
}

Result Device::init(GraphicsSystem* sys, platform::Window* window, std::uint32_t flags,
                    PresentParameters& pp) {
  system_.retain(sys);
  window_ = window;
  behaviour_ = flags;
  // Several render threads are asked for only with the Multithreaded flag, and a queue exists only
  // when more than one thread was granted; otherwise draws rasterize on the calling thread.
  threads_ = (flags & create::Multithreaded) ? renderThreadsWanted(&bandAlways_) : 1;
  if (threads_ > 1) queue_ = std::make_unique<DrawQueue>(this);
  return buildSwapChain(pp);
}

Result Device::buildSwapChain(PresentParameters& pp) {
  // Works on a copy: the caller's parameters, with the defaults filled in, are written back only
  // on success, and any failure leaves the current buffers in place.
  PresentParameters p = pp;
  if (p.windowed) {
    int cw = 0, ch = 0;
    if (window_) window_->clientSize(cw, ch);
    // A windowed device with zero sizes takes the window's client size, and an unknown format
    // takes the adapter's current display format.
    if (p.backBufferWidth == 0) p.backBufferWidth = cw;
    if (p.backBufferHeight == 0) p.backBufferHeight = ch;
    if (p.backBufferFormat == Format::Unknown) {
      DisplayMode m;
      system_->adapterDisplayMode(0, m);
      p.backBufferFormat = m.format;
    }
  }
  // A count of 0 means one buffer; at most three are accepted.
  if (p.backBufferCount == 0) p.backBufferCount = 1;
  if (!isRenderTargetFormat(p.backBufferFormat) || p.backBufferCount < 1 ||
      p.backBufferCount > 3 || p.backBufferWidth < 1 || p.backBufferHeight < 1)
    return Result::InvalidCall;
  if (p.enableAutoDepthStencil && !isDepthFormat(p.autoDepthStencilFormat))
    return Result::InvalidCall;
  if (!p.windowed) {
    // Full screen needs one of the adapter's modes (any refresh rate).
    bool found = false;
    // Full screen needs an adapter mode of exactly this width and height in the chosen format.
    const int count = system_->adapterModeCount(0, p.backBufferFormat);
    for (int i = 0; i < count && !found; ++i) {
      DisplayMode m;
      system_->enumAdapterModes(0, p.backBufferFormat, i, m);
      found = m.width == p.backBufferWidth && m.height == p.backBufferHeight;
    }
    if (!found) return Result::InvalidCall;
  }

  Result r;
  const bool lockable = (p.flags & presentflag::LockableBackBuffer) != 0;
  Surface* bb = Surface::make(p.backBufferWidth, p.backBufferHeight, p.backBufferFormat,
                              Pool::Default, usage::RenderTarget, ResourceType::Surface, lockable, r);
  if (!bb) return r;
  Surface* depth = nullptr;
  if (p.enableAutoDepthStencil) {
    depth = Surface::make(p.backBufferWidth, p.backBufferHeight, p.autoDepthStencilFormat,
                          Pool::Default, usage::DepthStencil, ResourceType::Surface, false, r);
    // The back buffer made just above is released, so a failed depth surface leaves nothing
    // behind.
    if (!depth) {
      bb->release();
      return r;
    }
  }
  // The new buffers become both the back buffer and the current targets, so a render target or
  // depth surface set earlier is dropped.
  backBuffer_.reset(bb);
  autoDepth_.reset(depth);
  target_.retain(bb);
  depthTarget_.retain(depth);
  pp_ = p;
  pp = p;
  viewport_ = Viewport{0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
  // Every state goes back to its default and the textures set on stages are released. The plan
  // must then be compiled anew.
  setDefaultStates();
  planStale_ = true;
  inScene_ = false;
  loss_ = Loss::None;
  return Result::Ok;
}

void Device::setDefaultStates() {
  DeviceState& s = *state_;
  for (Texture*& t : s.texture) setRef(t, nullptr);
  s = DeviceState{};
  auto& r = s.render;
  // Depth testing starts on only when an automatic depth surface exists.
  r[rs(RenderState::ZEnable)] = autoDepth_ ? 1 : 0;
  r[rs(RenderState::ZWriteEnable)] = 1;
  r[rs(RenderState::ZFunc)] = compare::LessEqual;
  r[rs(RenderState::FillMode)] = fill::Solid;
  r[rs(RenderState::ShadeMode)] = shade::Gouraud;
  r[rs(RenderState::AlphaFunc)] = compare::Always;
  r[rs(RenderState::SrcBlend)] = blend::One;
  r[rs(RenderState::DestBlend)] = blend::Zero;
  r[rs(RenderState::CullMode)] = cull::CounterClockwise;
  r[rs(RenderState::Clipping)] = 1;
  r[rs(RenderState::Lighting)] = 1;
  r[rs(RenderState::ColorVertex)] = 1;
  r[rs(RenderState::DiffuseMaterialSource)] = materialsource::Colour1;
  r[rs(RenderState::SpecularMaterialSource)] = materialsource::Colour2;
  r[rs(RenderState::MultisampleAntialias)] = 1;
  for (int i = 0; i < kMaxTextureStages; ++i) {
    auto& sm = s.sampler[i];
    sm[ss(SamplerState::AddressU)] = address::Wrap;
    sm[ss(SamplerState::AddressV)] = address::Wrap;
    sm[ss(SamplerState::MagFilter)] = filter::Point;
    sm[ss(SamplerState::MinFilter)] = filter::Point;
    sm[ss(SamplerState::MipFilter)] = filter::None;
    sm[ss(SamplerState::MaxAnisotropy)] = 1;
    auto& st = s.stage[i];
    // Stage 0 multiplies the texture colour by the current colour and takes its alpha from the
    // texture; every other stage is off.
    st[ts(TextureStageState::ColorOp)] = i == 0 ? op::Modulate : op::Disable;
    st[ts(TextureStageState::ColorArg1)] = arg::Texture;
    st[ts(TextureStageState::ColorArg2)] = arg::Current;
    st[ts(TextureStageState::AlphaOp)] = i == 0 ? op::SelectArg1 : op::Disable;
    st[ts(TextureStageState::AlphaArg1)] = arg::Texture;
    st[ts(TextureStageState::AlphaArg2)] = arg::Current;
    st[ts(TextureStageState::TexCoordIndex)] = static_cast<std::uint32_t>(i);
  }
}

GraphicsSystem* Device::system() {
  return system_.share();
}

DeviceCaps Device::caps() const {
  DeviceCaps c;
  system_->deviceCaps(0, c);
  return c;
}

// ---- loss and presentation -----------------------------------------------------------------

Result Device::testCooperativeLevel() const {
  // A lost device reports DeviceLost while its window stays minimised, when it cannot be reset
  // yet, and DeviceNotReset once reset may be tried.
  if (loss_ == Loss::None) return Result::Ok;
  if (window_ && window_->minimised()) return Result::DeviceLost;
  return Result::DeviceNotReset;
}

void Device::simulateLoss() {
  loss_ = Loss::Lost;
  inScene_ = false;
}

Result Device::reset(PresentParameters& pp) {
  // Reset is refused while a state block is recording. Queued draws finish before the buffers they
  // target are replaced.
  if (recording_) return Result::InvalidCall;
  finishDraws();
  // A lost device with a minimised window stays lost.
  if (loss_ != Loss::None && window_ && window_->minimised()) return Result::DeviceLost;
  const Result r = buildSwapChain(pp);
  // A renderer reset reported while the device was already lost is covered by this reset.
  if (r == Result::Ok && window_) window_->takeRenderReset();
  return r;
}

Result Device::present(const Rect* source) {
  // A lost device shows nothing until it is reset.
  if (loss_ != Loss::None) return Result::DeviceLost;
  // takeRenderReset consumes the report, so a renderer reset loses the device only once.
  const bool rendererReset = window_ && window_->takeRenderReset();
  if (rendererReset || (window_ && window_->minimised())) {
    loss_ = Loss::Lost;
    inScene_ = false;
    return Result::DeviceLost;
  }
  Rect r{0, 0, backBuffer_->width(), backBuffer_->height()};
  if (source) {
    // A source rectangle must lie inside the back buffer; without one, the whole back buffer is
    // shown.
    if (!validRect(*source, r.right, r.bottom)) return Result::InvalidCall;
    r = *source;
  }
  // Queued draws must finish before the pixels are read.
  finishDraws();
  if (!window_) return Result::Ok;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // 4-byte back buffers are handed over in place with their own pitch. Others are converted row by
  // row, at 2 bytes per pixel, into presentScratch_, which is reused between frames, and then
  // handed over with a pitch of w × 4.
  if (formatBytes(backBuffer_->format()) == 4) {
    const std::uint8_t* p = backBuffer_->data() + static_cast<std::size_t>(r.top) * backBuffer_->pitch() +
                            static_cast<std::size_t>(r.left) * 4;
    window_->presentFrame(reinterpret_cast<const std::uint32_t*>(p), w, h, backBuffer_->pitch());
  } else {
    presentScratch_.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      rowToArgb(backBuffer_->format(),
                backBuffer_->data() + static_cast<std::size_t>(r.top + y) * backBuffer_->pitch() +
                    static_cast<std::size_t>(r.left) * 2,
                presentScratch_.data() + static_cast<std::size_t>(y) * w, w);
    window_->presentFrame(presentScratch_.data(), w, h, w * 4);
  }
  return Result::Ok;
}

Result Device::beginScene() {
  // Scenes do not nest.
  if (inScene_) return Result::InvalidCall;
  inScene_ = true;
  return Result::Ok;
}

Result Device::endScene() {
  if (!inScene_) return Result::InvalidCall;
  // The end of a scene runs every queued draw.
  finishDraws();
  inScene_ = false;
  return Result::Ok;
}

Result Device::clear(int rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t colour,
                     float z, std::uint32_t) {
  // Arguments are checked even while the device is lost; a lost device then returns Ok without
  // clearing anything. The last argument is not used.
  if (rectCount < 0 || (rectCount > 0 && !rects)) return Result::InvalidCall;
  if ((flags & clearflag::ZBuffer) && !depthTarget_) return Result::InvalidCall;
  if (loss_ != Loss::None) return Result::Ok;
  const Rect vp{viewport_.x, viewport_.y, viewport_.x + viewport_.width,
                viewport_.y + viewport_.height};
  // A NaN depth clears to 1, and any other value is clamped to 0..1, so 1.5 clears to 1.
  const float zc = std::isnan(z) ? 1.0f : std::clamp(z, 0.0f, 1.0f);
  // Each area is cut to each surface on its own, since the target and the depth surface may differ
  // in size.
  auto clearOne = [&](const Rect& area) {
    if (flags & clearflag::Target) {
      const Rect r = intersect(area, Rect{0, 0, target_->width(), target_->height()});
      if (r.left < r.right && r.top < r.bottom) fillRect(target_.get(), r, colour);
    }
    if (flags & clearflag::ZBuffer) {
      const Rect r = intersect(area, Rect{0, 0, depthTarget_->width(), depthTarget_->height()});
      if (r.left < r.right && r.top < r.bottom) fillDepth(depthTarget_.get(), r, zc);
    }
  };
  // With no rectangles the whole viewport is cleared; given rectangles are cut to the viewport
  // first.
  if (rectCount == 0) {
    clearOne(vp);
  } else {
    for (int i = 0; i < rectCount; ++i) clearOne(intersect(rects[i], vp));
  }
  return Result::Ok;
}

// ---- targets -------------------------------------------------------------------------------

Result Device::backBuffer(int index, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (index != 0) return Result::InvalidCall;
  *out = backBuffer_.share();
  return Result::Ok;
}

Result Device::renderTarget(int index, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (index != 0) return Result::InvalidCall;
  *out = target_.share();
  return Result::Ok;
}

Result Device::setRenderTarget(int index, Surface* target) {
  // Only surfaces created as render targets, in a render-target format, are accepted at index 0.
  if (index != 0 || !target || !(target->desc().usage & usage::RenderTarget) ||
      !isRenderTargetFormat(target->format()))
    return Result::InvalidCall;
  // Queued draws write to the old target, so they finish before the switch. The viewport then
  // covers the whole new target.
  finishDraws();
  target_.retain(target);
  viewport_ = Viewport{0, 0, target->width(), target->height(), 0.0f, 1.0f};
  planStale_ = true;
  return Result::Ok;
}

Result Device::depthStencilSurface(Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = depthTarget_.share();
  // Without a depth surface the output is null and NotAvailable is returned.
  if (!*out) return Result::NotAvailable;
  return Result::Ok;
}

Result Device::setDepthStencilSurface(Surface* depth) {
  // Null is accepted, and with it compilePlan turns depth testing off.
  if (depth && !isDepthFormat(depth->format())) return Result::InvalidCall;
  depthTarget_.retain(depth);
  planStale_ = true;
  return Result::Ok;
}

Result Device::setViewport(const Viewport& vp) {
  // The bounds are written as subtractions so that a huge width or height cannot overflow a sum.
  // On a 640-wide target, x = 600 allows a width of at most 40.
  if (vp.x < 0 || vp.y < 0 || vp.width < 1 || vp.height < 1 ||
      vp.width > target_->width() - vp.x || vp.height > target_->height() - vp.y)
    return Result::InvalidCall;
  viewport_ = vp;
  planStale_ = true;
  return Result::Ok;
}

Viewport Device::viewport() const { return viewport_; }

// ---- states --------------------------------------------------------------------------------

Result Device::setRenderState(RenderState state, std::uint32_t value) {
  const int i = rs(state);
  if (i < 0 || i >= kRenderStates) return Result::InvalidCall;
  // While recording, the value goes into the recording and its mask, and the live state is left
  // alone. Otherwise the plan is marked stale only when the value actually changes, so setting the
  // same value again keeps the compiled plan.
  if (recording_) {
    recording_->render[i] = value;
    recordMask_->render[i] = true;
  } else if (state_->render[i] != value) {
    state_->render[i] = value;
    planStale_ = true;
  }
  return Result::Ok;
}

std::uint32_t Device::renderState(RenderState state) const {
  const int i = rs(state);
  // Out-of-range states read as 0.
  return (i >= 0 && i < kRenderStates) ? state_->render[i] : 0;
}

Result Device::setSamplerState(int sampler, SamplerState state, std::uint32_t value) {
  const int i = ss(state);
  if (sampler < 0 || sampler >= kMaxTextureStages || i < 0 || i >= kSamplerStates)
    return Result::InvalidCall;
  if (recording_) {
    recording_->sampler[sampler][i] = value;
    recordMask_->sampler[sampler][i] = true;
  } else if (state_->sampler[sampler][i] != value) {
    state_->sampler[sampler][i] = value;
    planStale_ = true;
  }
  return Result::Ok;
}

std::uint32_t Device::samplerState(int sampler, SamplerState state) const {
  const int i = ss(state);
  if (sampler < 0 || sampler >= kMaxTextureStages || i < 0 || i >= kSamplerStates) return 0;
  return state_->sampler[sampler][i];
}

Result Device::setTextureStageState(int stage, TextureStageState state, std::uint32_t value) {
  const int i = ts(state);
  if (stage < 0 || stage >= kMaxTextureStages || i < 0 || i >= kStageStates)
    return Result::InvalidCall;
  if (recording_) {
    recording_->stage[stage][i] = value;
    recordMask_->stage[stage][i] = true;
  } else if (state_->stage[stage][i] != value) {
    state_->stage[stage][i] = value;
    planStale_ = true;
  }
  return Result::Ok;
}

std::uint32_t Device::textureStageState(int stage, TextureStageState state) const {
  const int i = ts(state);
  if (stage < 0 || stage >= kMaxTextureStages || i < 0 || i >= kStageStates) return 0;
  return state_->stage[stage][i];
}

Result Device::setTexture(int stage, Texture* texture) {
  if (stage < 0 || stage >= kMaxTextureStages) return Result::InvalidCall;
  if (recording_) {
    setRef(recording_->texture[stage], texture);
    recordMask_->texture[stage] = true;
  } else if (state_->texture[stage] != texture) {
    setRef(state_->texture[stage], texture);
    // A stage-0 texture swap only needs the texture rebound in preparePlan; a change on any other
    // stage recompiles the plan.
    if (stage == 0)
      planTextureStale_ = true;
    else
      planStale_ = true;
  }
  return Result::Ok;
}

Texture* Device::texture(int stage) const {
  return (stage >= 0 && stage < kMaxTextureStages) ? state_->texture[stage] : nullptr;
}

Result Device::setVertexFormat(VertexFormat format) {
  // None is accepted, along with the two sized formats; anything else is refused.
  if (vertexSize(format) == 0 && format != VertexFormat::None) return Result::InvalidCall;
  if (recording_) {
    recording_->vertexFormat = format;
    recordMask_->vertexFormat = true;
  } else if (state_->vertexFormat != format) {
    state_->vertexFormat = format;
    planStale_ = true;
  }
  return Result::Ok;
}

VertexFormat Device::vertexFormat() const { return state_->vertexFormat; }

Result Device::beginStateBlock() {
  // Blocks do not nest. A new recording starts from default values with an empty mask.
  if (recording_) return Result::InvalidCall;
  recording_ = std::make_unique<DeviceState>();
  recordMask_ = std::make_unique<StateMask>();
  return Result::Ok;
}

Result Device::endStateBlock(StateBlock** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (!recording_) return Result::InvalidCall;
  // The block holds a reference to the device, released in its destructor. Moving the recording
  // out nulls recording_, so later setters write the live state again.
  auto* block = new StateBlock();
  block->device_ = this;
  addRef();
  block->values_ = std::move(recording_);
  block->mask_ = std::move(recordMask_);
  *out = block;
  return Result::Ok;
}

// ---- resources -----------------------------------------------------------------------------

Result Device::createTexture(int width, int height, int levels, std::uint32_t use, Format format,
                             Pool pool, Texture** out) {
  if (!out) return Result::InvalidCall;
  Result r;
  *out = Texture::make(width, height, levels, use, format, pool, r);
  return r;
}

Result Device::createVertexBuffer(int bytes, std::uint32_t use, Pool pool, VertexBuffer** out) {
  if (!out) return Result::InvalidCall;
  Result r;
  *out = VertexBuffer::make(bytes, use, pool, r);
  return r;
}

Result Device::createOffscreenPlainSurface(int width, int height, Format format, Pool pool,
                                           Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  // Only colour formats are accepted, and the surface is created lockable.
  if (!isColourFormat(format)) return Result::InvalidCall;
  Result r;
  *out = Surface::make(width, height, format, pool, 0, ResourceType::Surface, true, r);
  return r;
}

Result Device::createRenderTarget(int width, int height, Format format, bool lockable,
                                  Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (!isRenderTargetFormat(format)) return Result::InvalidCall;
  Result r;
  *out = Surface::make(width, height, format, Pool::Default, usage::RenderTarget,
                       ResourceType::Surface, lockable, r);
  return r;
}

Result Device::createDepthStencilSurface(int width, int height, Format format, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (!isDepthFormat(format)) return Result::InvalidCall;
  Result r;
  *out = Surface::make(width, height, format, Pool::Default, usage::DepthStencil,
                       ResourceType::Surface, false, r);
  return r;
}

Result Device::stretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                           std::uint32_t filterType) {
  // Locked surfaces and surfaces without pixel data are refused.
  if (!src || !dst || src->locked() || dst->locked() || !src->data() || !dst->data())
    return Result::InvalidCall;
  const Rect sr = srcRect ? *srcRect : Rect{0, 0, src->width(), src->height()};
  const Rect dr = dstRect ? *dstRect : Rect{0, 0, dst->width(), dst->height()};
  if (!validRect(sr, src->width(), src->height()) || !validRect(dr, dst->width(), dst->height()))
    return Result::InvalidCall;
  // A lost device checks the rectangles and then reports success without copying.
  if (loss_ != Loss::None) return Result::Ok;
  // A filter of Linear blends neighbouring pixels; any other value takes the nearest pixel.
  copyRect(src, sr, dst, dr, filterType == filter::Linear);
  return Result::Ok;
}

Result Device::updateSurface(Surface* src, const Rect* srcRect, Surface* dst,
                             const Point* dstPoint) {
  if (!src || !dst) return Result::InvalidCall;
  const Rect sr = srcRect ? *srcRect : Rect{0, 0, src->width(), src->height()};
  const Point p = dstPoint ? *dstPoint : Point{};
  // The destination rectangle has the source's size, placed at the point (the origin by default),
  // so the copy never scales.
  const Rect dr{p.x, p.y, p.x + (sr.right - sr.left), p.y + (sr.bottom - sr.top)};
  return stretchRect(src, &sr, dst, &dr, filter::Point);
}

Result Device::getRenderTargetData(Surface* renderTarget, Surface* dst) {
  // Only surfaces of equal size are accepted, so the copy never scales.
  if (!renderTarget || !dst || renderTarget->width() != dst->width() ||
      renderTarget->height() != dst->height())
    return Result::InvalidCall;
  return stretchRect(renderTarget, nullptr, dst, nullptr, filter::Point);
}

// ---- drawing -------------------------------------------------------------------------------

void Device::finishDraws() {
  if (!queue_ || queue_->empty()) return;
  // Below 48 × 1024 queued pixels the queue runs on one thread, unless bandAlways_ is set. Setting
  // queuedPlan_ to -1 makes the next queued draw register the plan afresh.
  queue_->run(bandAlways_ || queue_->pixels() >= kMinBandPixels ? threads_ : 1);
  queuedPlan_ = -1;
}

Result Device::setStreamSource(VertexBuffer* buffer, int offsetBytes, int stride) {
  // The offset may equal the buffer's size; draw then finds too few bytes for any vertex and
  // refuses.
  if (offsetBytes < 0 || stride < 0 || (buffer && offsetBytes > buffer->size()))
    return Result::InvalidCall;
  stream_.retain(buffer);
  streamOffset_ = offsetBytes;
  streamStride_ = stride;
  return Result::Ok;
}

Result Device::drawPrimitive(PrimitiveType type, int startVertex, int primitiveCount) {
  if (!stream_ || startVertex < 0 || streamStride_ <= 0) return Result::InvalidCall;
  // The offset is computed in 64 bits, and draw checks that the bytes from there to the buffer's
  // end hold every vertex.
  const long long offset = streamOffset_ + static_cast<long long>(startVertex) * streamStride_;
  if (offset > stream_->size()) return Result::InvalidCall;
  return draw(type, primitiveCount, stream_->data() + offset, streamStride_,
              static_cast<std::size_t>(stream_->size() - offset));
}

Result Device::drawPrimitiveUp(PrimitiveType type, int primitiveCount, const void* vertices,
                               int stride) {
  if (!vertices || stride <= 0) return Result::InvalidCall;
  // The bytes offered are exactly n × stride. Two listed triangles with a stride of 28 need 6
  // vertices and 168 bytes, which is just what draw requires.
  const long long n = verticesFor(type, primitiveCount);
  if (primitiveCount < 1 || primitiveCount > kMaxPrimitives || n < 0) return Result::InvalidCall;
  return draw(type, primitiveCount, static_cast<const std::uint8_t*>(vertices), stride,
              static_cast<std::size_t>(n) * static_cast<std::size_t>(stride));
}

// The plan is keyed by everything it reads: the render states, sampler 0 and stage 0, the
// stage-0 texture and whether the vertices carry texture coordinates, the target, the depth
// surface and the viewport. Each setter marks it stale when it changes a value; a texture's
// pixel copy that went stale (written since) is caught at the draw.
void Device::preparePlan() {
  // A texture swap is looked at before the plan's own texture, which the device may have
  // released since.
  if (planStale_) {
    compilePlan();
  } else if (planTextureStale_) {
    // Only the texture changes: it is rebound without recompiling, and queuedPlan_ is set to -1 so
    // the next queued draw registers the plan with its new texture.
    plan_->bindTexture(drawableTexture(state_->texture[0]));
    planTextureStale_ = false;
    queuedPlan_ = -1;
  } else if (!planCurrent()) {
    compilePlan();
  }
}

bool Device::planCurrent() const {
  // Having no texture bound counts as current.
  const Surface* tex = plan_->setup().texture;
  return !tex || tex->argbCurrent();
}

void Device::compilePlan() {
  const DeviceState& st = *state_;
  RasterSetup rs_{};
  rs_.target = target_.get();
  const auto& r = st.render;
  Rect clip{viewport_.x, viewport_.y, viewport_.x + viewport_.width,
            viewport_.y + viewport_.height};
  // The clip is the viewport cut to the target, and to the depth surface when depth testing is on.
  // An 800 × 600 viewport on a 640 × 480 target clips to 640 × 480.
  clip = intersect(clip, Rect{0, 0, target_->width(), target_->height()});
  // Depth testing needs both ZEnable and a depth surface.
  const bool zOn = r[rs(RenderState::ZEnable)] != 0 && depthTarget_;
  if (zOn) {
    rs_.depth = depthTarget_.get();
    rs_.depthTest = true;
    rs_.depthWrite = r[rs(RenderState::ZWriteEnable)] != 0;
    rs_.zFunc = r[rs(RenderState::ZFunc)];
    clip = intersect(clip, Rect{0, 0, depthTarget_->width(), depthTarget_->height()});
  }
  rs_.clip = clip;
  const auto& sm = st.sampler[0];
  rs_.addressU = sm[ss(SamplerState::AddressU)];
  rs_.addressV = sm[ss(SamplerState::AddressV)];
  rs_.magFilter = sm[ss(SamplerState::MagFilter)];
  rs_.minFilter = sm[ss(SamplerState::MinFilter)];
  const auto& t0 = st.stage[0];
  rs_.colorOp = t0[ts(TextureStageState::ColorOp)];
  rs_.colorArg1 = t0[ts(TextureStageState::ColorArg1)];
  rs_.colorArg2 = t0[ts(TextureStageState::ColorArg2)];
  rs_.alphaOp = t0[ts(TextureStageState::AlphaOp)];
  rs_.alphaArg1 = t0[ts(TextureStageState::AlphaArg1)];
  rs_.alphaArg2 = t0[ts(TextureStageState::AlphaArg2)];
  rs_.blend = r[rs(RenderState::AlphaBlendEnable)] != 0;
  rs_.srcBlend = r[rs(RenderState::SrcBlend)];
  rs_.destBlend = r[rs(RenderState::DestBlend)];
  rs_.alphaTest = r[rs(RenderState::AlphaTestEnable)] != 0;
  rs_.alphaFunc = r[rs(RenderState::AlphaFunc)];
  rs_.alphaRef = r[rs(RenderState::AlphaRef)];
  rs_.cull = r[rs(RenderState::CullMode)];
  rs_.flat = r[rs(RenderState::ShadeMode)] == shade::Flat;
  // The new plan replaces the old one, and planCompiles_ counts how many times this happens.
  plan_ = std::make_unique<Rasterizer>(rs_);
  plan_->bindTexture(drawableTexture(st.texture[0]));
  planStale_ = planTextureStale_ = false;
  queuedPlan_ = -1;
  ++planCompiles_;
}

// Level 0 of a texture as the rasterizer samples it; null when it cannot be (no texture
// coordinates, the texture is the target, no pixel copy).
Surface* Device::drawableTexture(Texture* texture) {
  // Vertices without texture coordinates sample no texture.
  if (!texture || state_->vertexFormat != VertexFormat::XyzRhwDiffuseTex1) return nullptr;
  Surface* level0 = texture->level(0);
  // A texture that is also the current target, or that has no ARGB copy, is not sampled.
  if (level0 == target_.get() || !level0->argb()) return nullptr;
  return level0;
}

Result Device::drawQuadList(const QuadRun* runs, int runCount,
                            const VertexXyzRhwDiffuseTex1* quads) {
  // The quads are read four vertices at a time, run after run, in order.
  if (!runs || !quads || runCount < 1 || state_->vertexFormat != VertexFormat::XyzRhwDiffuseTex1)
    return Result::InvalidCall;
  long long total = 0;
  for (int i = 0; i < runCount; ++i) {
    if (runs[i].quads < 1) return Result::InvalidCall;
    total += runs[i].quads;
  }
  // At most 524,288 quads are accepted in all.
  if (total > kMaxPrimitives / 2) return Result::InvalidCall;
  // Outside a scene, or while lost, only the stage-0 texture is set, to the last run's texture.
  // The call returns InvalidCall outside a scene and Ok while lost.
  if (!inScene_ || loss_ != Loss::None) {  // the texture state ends as after the draws
    setTexture(0, runs[runCount - 1].texture);
    return inScene_ ? Result::Ok : Result::InvalidCall;
  }
  const VertexXyzRhwDiffuseTex1* q = quads;
  for (int i = 0; i < runCount; ++i) {
    setTexture(0, runs[i].texture);
    // Each run may change the texture, so the plan is brought up to date before that run's quads
    // are drawn.
    preparePlan();
    for (int k = 0; k < runs[i].quads; ++k, q += 4) drawQuad(q);
  }
  target_->contentChanged();
  return Result::Ok;
}

void Device::drawQuad(const VertexXyzRhwDiffuseTex1* q) {
  RasterVertex v[4];
  // The four vertices are taken in order, so the queued path draws them as a two-triangle strip.
  for (int i = 0; i < 4; ++i) v[i] = RasterVertex{q[i].x, q[i].y, q[i].z, q[i].diffuse, q[i].u, q[i].v};
  if (queue_) {
    Surface* depth = plan_->setup().depth;
    // A pending whole-surface depth clear is written out before queued bands read the depth
    // surface.
    if (depth && depth->depthPending_) depth->materializeDepth();
    if (queuedPlan_ < 0) queuedPlan_ = queue_->addPlan(*plan_);
    queue_->add(queuedPlan_, PrimitiveType::TriangleStrip, 2, v, 4);
  } else {
    plan_->quad(v[0], v[1], v[2], v[3]);
  }
}

Result Device::draw(PrimitiveType type, int primitiveCount, const std::uint8_t* data, int stride,
                    std::size_t available) {
  const DeviceState& st = *state_;
  const int vsize = vertexSize(st.vertexFormat);
  const long long n = verticesFor(type, primitiveCount);
  // The last vertex starts at (n - 1) × stride and needs vsize bytes, all of which must fit in
  // what is available; the sum is computed unsigned in 64 bits. For a 3-vertex list with stride 28
  // and vsize 28, 84 bytes are needed.
  if (vsize == 0 || stride < vsize || primitiveCount < 1 || primitiveCount > kMaxPrimitives ||
      n < 0 || static_cast<unsigned long long>(n - 1) * stride + vsize > available)
    return Result::InvalidCall;
  // Arguments are checked before the scene. Outside a scene the call is refused, and while lost it
  // succeeds without drawing.
  if (!inScene_) return Result::InvalidCall;
  if (loss_ != Loss::None) return Result::Ok;

  preparePlan();
  const bool hasUv = st.vertexFormat == VertexFormat::XyzRhwDiffuseTex1;

  // The vertices decoded once; a recorded draw keeps its own copy.
  decoded_.resize(static_cast<std::size_t>(n));
  // Floats are copied with memcpy, since the vertex data need not be aligned. Bytes 12 to 15 of
  // each vertex are not read, and u and v stay zero unless the format carries them.
  for (long long i = 0; i < n; ++i) {
    const std::uint8_t* p = data + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
    RasterVertex& v = decoded_[static_cast<std::size_t>(i)];
    v = RasterVertex{};
    std::memcpy(&v.x, p, 4);
    std::memcpy(&v.y, p + 4, 4);
    std::memcpy(&v.z, p + 8, 4);
    std::memcpy(&v.colour, p + 16, 4);
    if (hasUv) {
      std::memcpy(&v.u, p + 20, 4);
      std::memcpy(&v.v, p + 24, 4);
    }
  }
  if (queue_) {
    // What the bands read must be ready before they start: the depth values (a pending
    // whole-surface clear is written out here).
    Surface* depth = plan_->setup().depth;
    if (depth && depth->depthPending_) depth->materializeDepth();
    // The plan is registered once, and later draws reuse its index until queuedPlan_ is reset to
    // -1.
    if (queuedPlan_ < 0) queuedPlan_ = queue_->addPlan(*plan_);
    queue_->add(queuedPlan_, type, primitiveCount, decoded_.data(), static_cast<int>(n));
  } else {
    // Without a queue, the primitives are rasterized at once on the calling thread.
    rasterize(*plan_, type, primitiveCount, decoded_.data());
  }
  // The target is marked changed for queued draws too, before they have run.
  target_->contentChanged();
  return Result::Ok;
}

}  // namespace gfx
