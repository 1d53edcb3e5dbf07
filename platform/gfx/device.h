// Software graphics device with the conventions of a fixed-function 3D interface of the Direct3D 9
// kind, for the display, image, sprite, text and 2D-drawing libraries.
//
// How a sprite becomes pixels: SetSprite only records the sprite; at the frame's end the sprite
// library (engine/sprites/sprite_drawing.cpp) hands drawQuadList its visible sprites in
// drawing order, in runs that share a texture. The device compiles its states into a raster
// plan (a Rasterizer, rasterizer.h: kernels, blend, texture, clip, and its PixelPath record)
// when a state has changed since the last draw, and only rebinds the texture between runs.
// With one thread each quad goes straight to the plan: Rasterizer::quad snaps it to the
// sub-pixel grid (raster_math.h), sets up its edges and attribute planes, and fills its rows
// with the row kernels of span_kernels.h (an axis-aligned sprite sets up its texel columns once
// for all rows). With more threads the device only records the quad and the plan's index in a
// DrawQueue (draw_queue.h); when the pixels are needed, each band thread of the render pool
// walks the recorded list in order and sets up and fills the rows of its own band, so the
// picture is the one-thread picture bit for bit. Surfaces and textures live in surface.h,
// clears and copies in blit.h.
//
// Objects: GraphicsSystem (adapters, modes, format checks, device creation) -> Device (scene,
// clear, states, drawing, present) -> Surface, Texture, VertexBuffer, StateBlock. Every object
// is reference counted (surface.h; Ref<T> in ref.h holds one reference). Getters that hand out
// an object (renderTarget(), surfaceLevel(), system(), ...) add a reference the caller must
// release. The device keeps its own references on what is bound to it (textures, stream,
// targets), so releasing a bound object is safe.
//
// Drawing conventions:
//  - vertices are pre-transformed: x, y in target pixels, pixel centres at integer coordinates;
//    a quad from (-0.5, -0.5) to (w - 0.5, h - 0.5) with u, v 0..1 maps a w x h texture one to
//    one (point or linear sampling);
//  - top-left fill rule: a pixel centre on a triangle's left or top edge is inside, on its right
//    or bottom edge outside, so triangles sharing an edge draw each pixel once;
//  - stage 0 combines texture and diffuse colour per channel (see TextureStageState); with no
//    texture bound the diffuse colour is used alone; blending uses the SrcBlend / DestBlend
//    factors; all channel products round to nearest: a*b/255;
//  - everything is clipped to the viewport (which is the target's size unless set); vertices
//    that are not finite drop their triangle; huge coordinates are clipped geometrically;
//  - a lost device accepts every call and draws nothing; only present() and
//    testCooperativeLevel() report the loss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/surface.h"

namespace platform {
class Window;
}

namespace gfx {

class DrawQueue;
class Rasterizer;
struct RasterVertex;
struct DeviceState;
struct StateMask;

// A recorded set of states. Made by Device::endStateBlock from the calls made since
// beginStateBlock (which are recorded, not applied). apply() sets the recorded values on the
// device; capture() replaces them with the device's current values of the same states.
class StateBlock final : public RefCounted {
 public:
  Result capture();
  Result apply();
  ~StateBlock() override;

 private:
  friend class Device;
  StateBlock() = default;
  Device* device_ = nullptr;  // referenced
  std::unique_ptr<DeviceState> values_;
  std::unique_ptr<StateMask> mask_;
};

class GraphicsSystem;

class Device final : public RefCounted {
 public:
  // ---- object and capabilities ----
  GraphicsSystem* system();  // reference added
  DeviceCaps caps() const;
  PresentParameters presentParameters() const { return pp_; }
  std::uint32_t behaviourFlags() const { return behaviour_; }

  // ---- loss and presentation ----
  // Ok; DeviceLost while the device is lost and cannot be reset yet (window minimised);
  // DeviceNotReset when reset() may be called.
  Result testCooperativeLevel() const;
  // Rebuilds back buffer and depth buffer with new parameters, rebinds them, sets every state
  // to its default and clears the loss. Objects made from the device stay valid (all pools).
  Result reset(PresentParameters& pp);
  // Shows the back buffer (or the source rectangle of it) in the window. DeviceLost when lost,
  // which is also how a minimised desktop window is seen.
  Result present(const Rect* source = nullptr);
  // Test hook: the device becomes lost as if the display had been taken away.
  void simulateLoss();

  Result beginScene();  // InvalidCall when a scene is already open
  Result endScene();    // InvalidCall when none is open
  bool inScene() const { return inScene_; }

  // Clears the viewport, or the given rectangles of it, to an ARGB colour (Target) and the
  // depth buffer to z (ZBuffer). Stencil is accepted and ignored.
  Result clear(int rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t colour,
               float z, std::uint32_t stencil);

  // ---- targets ----
  Result backBuffer(int index, Surface** out);  // reference added
  Result renderTarget(int index, Surface** out);
  Result setRenderTarget(int index, Surface* target);  // also sets the viewport to its size
  Result depthStencilSurface(Surface** out);  // NotAvailable when none is set
  Result setDepthStencilSurface(Surface* depth);
  Result setViewport(const Viewport& vp);
  Viewport viewport() const;

  // ---- states ----
  Result setRenderState(RenderState state, std::uint32_t value);
  std::uint32_t renderState(RenderState state) const;
  Result setSamplerState(int sampler, SamplerState state, std::uint32_t value);
  std::uint32_t samplerState(int sampler, SamplerState state) const;
  Result setTextureStageState(int stage, TextureStageState state, std::uint32_t value);
  std::uint32_t textureStageState(int stage, TextureStageState state) const;
  Result setTexture(int stage, Texture* texture);  // null unbinds
  Texture* texture(int stage) const;               // no reference added
  Result setVertexFormat(VertexFormat format);
  VertexFormat vertexFormat() const;

  Result beginStateBlock();                  // InvalidCall when already recording
  Result endStateBlock(StateBlock** out);    // InvalidCall when not recording

  // ---- resources ----
  // levels 0 = full chain. InvalidCall for sizes outside 1..kMaxTextureSize, levels above the
  // chain length or a non-colour format; OutOfVideoMemory when the memory cannot be had.
  Result createTexture(int width, int height, int levels, std::uint32_t usage, Format format,
                       Pool pool, Texture** out);
  Result createVertexBuffer(int bytes, std::uint32_t usage, Pool pool, VertexBuffer** out);
  Result createOffscreenPlainSurface(int width, int height, Format format, Pool pool,
                                     Surface** out);
  Result createRenderTarget(int width, int height, Format format, bool lockable, Surface** out);
  Result createDepthStencilSurface(int width, int height, Format format, Surface** out);

  // Copies with format conversion. updateSurface: src rect (null = whole) to the same-sized
  // place at dstPoint (null = 0,0). getRenderTargetData: whole surface, same size.
  // stretchRect: src rect onto dst rect with point or linear filtering. All rectangles must lie
  // inside their surfaces; neither surface may be locked or a depth surface.
  Result updateSurface(Surface* src, const Rect* srcRect, Surface* dst, const Point* dstPoint);
  Result getRenderTargetData(Surface* renderTarget, Surface* dst);
  Result stretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                     std::uint32_t filterType);

  // ---- drawing ----
  Result setStreamSource(VertexBuffer* buffer, int offsetBytes, int stride);
  // primitiveCount primitives from the stream, starting at vertex startVertex.
  Result drawPrimitive(PrimitiveType type, int startVertex, int primitiveCount);
  // The same from caller memory.
  Result drawPrimitiveUp(PrimitiveType type, int primitiveCount, const void* vertices,
                         int stride);
  // A list of quads, each four vertices of the current format XyzRhwDiffuseTex1 in strip order
  // (one two-triangle strip), in runs that each bind a stage-0 texture: the same pixels and
  // states as setTexture(0, run texture) and one drawPrimitiveUp per quad, with the states
  // worked out once per list and the texture swapped per run. InvalidCall for a bad list or
  // another vertex format (nothing drawn then).
  struct QuadRun {
    Texture* texture;  // null: no texture
    int quads;         // > 0
  };
  Result drawQuadList(const QuadRun* runs, int runCount, const VertexXyzRhwDiffuseTex1* quads);
  // A device created multithreaded records its draws and rasterizes them in bands on several
  // threads when their pixels are needed (any access to a surface they touch, the end of the
  // scene, present); this rasterizes them at once.
  void finishDraws();
  int renderThreads() const { return threads_; }
  // Times the raster plan was compiled from the states (each draw after a change compiles it).
  long long planCompiles() const { return planCompiles_; }

  ~Device() override;

 private:
  friend class GraphicsSystem;
  friend class StateBlock;
  Device();
  Result init(GraphicsSystem* sys, platform::Window* window, std::uint32_t flags,
              PresentParameters& pp);
  Result buildSwapChain(PresentParameters& pp);
  void setDefaultStates();
  Result draw(PrimitiveType type, int primitiveCount, const std::uint8_t* vertices, int stride,
              std::size_t available);
  void preparePlan();
  bool planCurrent() const;
  void compilePlan();
  Surface* drawableTexture(Texture* texture);
  void drawQuad(const VertexXyzRhwDiffuseTex1* q);

  Ref<GraphicsSystem> system_;
  platform::Window* window_ = nullptr;
  std::uint32_t behaviour_ = 0;
  PresentParameters pp_;
  Ref<Surface> backBuffer_;
  Ref<Surface> autoDepth_;
  Ref<Surface> target_;
  Ref<Surface> depthTarget_;
  std::unique_ptr<DeviceState> state_;
  std::unique_ptr<DeviceState> recording_;  // values while recording a state block
  std::unique_ptr<StateMask> recordMask_;
  Viewport viewport_;
  Ref<VertexBuffer> stream_;
  int streamOffset_ = 0, streamStride_ = 0;
  bool inScene_ = false;
  enum class Loss : std::uint8_t { None, Lost, NotReset } loss_ = Loss::None;
  std::vector<std::uint32_t> presentScratch_;
  std::vector<RasterVertex> decoded_;
  int threads_ = 1;                   // 1: every draw is rasterized at once
  bool bandAlways_ = false;           // bands even for small frames (a thread count was asked for)
  std::unique_ptr<DrawQueue> queue_;  // draws waiting, when threads_ > 1
  std::unique_ptr<Rasterizer> plan_;  // compiled from the states; see compilePlan
  bool planStale_ = true;
  bool planTextureStale_ = false;  // only the stage-0 texture changed since the plan was made
  int queuedPlan_ = -1;  // plan_'s index in queue_, -1 until a draw hands it over
  long long planCompiles_ = 0;
};

// Where adapters and their modes come from: the real displays on a desktop, a fixed list
// when headless.
class DisplayModeSource {
 public:
  virtual ~DisplayModeSource() = default;
  virtual int adapterCount() = 0;
  virtual std::string adapterName(int adapter) = 0;
  virtual DisplayMode desktopMode(int adapter) = 0;
  virtual std::vector<DisplayMode> modes(int adapter) = 0;  // all formats, any order
};

// One adapter, desktop 1024x768 X8R8G8B8 at 60 Hz, modes 640x480 to 1920x1080 at 60 Hz in
// X8R8G8B8 and R5G6B5.
std::unique_ptr<DisplayModeSource> makeFixedDisplayModeSource();
// The same with a desktop of the given format (R5G6B5: a 16-bit desktop, so windowed back
// buffers are 16-bit too).
std::unique_ptr<DisplayModeSource> makeFixedDisplayModeSourceFor(Format desktop);
// The displays SDL reports (initialises SDL's video subsystem when needed). Each 32-bit mode is
// also offered as R5G6B5, which the device converts at present. Falls back to the fixed list
// when SDL has no display.
std::unique_ptr<DisplayModeSource> makeSdlDisplayModeSource();

// The role of the 3D interface's root object.
class GraphicsSystem final : public RefCounted {
 public:
  static GraphicsSystem* create(std::unique_ptr<DisplayModeSource> source);

  int adapterCount() const;
  Result adapterIdentifier(int adapter, AdapterIdentifier& out) const;
  Result deviceCaps(int adapter, DeviceCaps& out) const;
  Result adapterDisplayMode(int adapter, DisplayMode& out) const;  // the desktop mode
  int adapterModeCount(int adapter, Format format) const;
  // Modes of one format, by size ascending then refresh rate.
  Result enumAdapterModes(int adapter, Format format, int index, DisplayMode& out) const;
  // Ok when a resource of `type` in `check` format with `usage` works on the adapter.
  // Textures: the colour formats; surfaces: colour formats, with usage RenderTarget the
  // render-target formats, with usage DepthStencil the depth formats. Otherwise NotAvailable.
  Result checkDeviceFormat(int adapter, Format adapterFormat, std::uint32_t usage,
                           ResourceType type, Format check) const;
  Result checkDepthStencilMatch(int adapter, Format adapterFormat, Format renderTargetFormat,
                                Format depthFormat) const;
  // A device drawing for `window`. flags: create:: bits; one vertex-processing bit required.
  Result createDevice(int adapter, platform::Window* window, std::uint32_t flags,
                      PresentParameters& pp, Device** out);

  // Test hook: refuse devices asking for hardware vertex processing (NotAvailable).
  void setHardwareVertexProcessingAvailable(bool available) { hardwareVp_ = available; }

 private:
  GraphicsSystem() = default;
  struct Adapter {
    std::string name;
    DisplayMode desktop;
    std::vector<DisplayMode> modes;
  };
  std::vector<Adapter> adapters_;
  bool hardwareVp_ = true;
};

}  // namespace gfx
