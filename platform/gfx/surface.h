// The pixel containers of the graphics device: surfaces (back buffers, depth buffers, render
// targets, plain off-screen surfaces, texture levels), textures and vertex buffers, and the
// reference counting every device object shares. The rasterizer draws into surfaces and
// samples textures through this header alone.
//
// Every object is reference counted: it is created with one reference, addRef() adds one,
// release() drops one and deletes the object at zero (Ref<T> in ref.h holds one for you).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/ref.h"

namespace gfx {

class Device;
class DrawQueue;
class Texture;


class RefCounted {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  // Returns the new count.
  std::uint32_t addRef();
  std::uint32_t release();

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

 private:
  friend class Texture;
  std::uint32_t refs_ = 1;
  RefCounted* container_ = nullptr;  // texture levels count on their texture
};

// A 2D array of pixels: back buffer, depth buffer, render target, plain off-screen surface or
// a texture level.
class Surface final : public RefCounted {
 public:
  ~Surface() override;
  SurfaceDesc desc() const { return desc_; }
  int width() const { return desc_.width; }
  int height() const { return desc_.height; }
  Format format() const { return desc_.format; }

  // Locks the whole surface (rect null) or a rectangle inside it for direct access. Fails with
  // InvalidCall when already locked, when the rectangle is empty or not inside the surface, or
  // when the surface is not lockable (depth surfaces; render targets made non-lockable).
  Result lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags = 0);
  Result unlockRect();
  bool locked() const { return locked_; }

  // ---- used by the device and its rasterizer ----
  // Each access below first runs the draws a device has recorded on this surface (see
  // Device::finishDraws); reading one that those draws only sample does not wait.
  std::uint8_t* data() {
    if (pendingDevice_) finishDraws();
    return data_.get();
  }
  const std::uint8_t* data() const {
    if (pendingWrite_) finishDraws();
    return data_.get();
  }
  int pitch() const { return pitch_; }
  // Depth values; a whole-surface clear is kept as one pending value until they are read.
  float* depth() {
    if (pendingDevice_) finishDraws();
    if (depthPending_) materializeDepth();
    return depth_.get();
  }
  void clearWholeDepth(float z) {
    if (pendingDevice_) finishDraws();
    depthPending_ = true;
    pendingZ_ = z;
  }
  // True (with the value) while the whole surface holds one pending depth.
  bool pendingDepth(float& z) const {
    z = pendingZ_;
    return depthPending_;
  }
  // The pixels as 32-bit ARGB rows of width() entries (the data itself for A8R8G8B8; a copy,
  // refreshed after writes, for other formats). Null for depth surfaces.
  const std::uint32_t* argb();
  int argbPitchPixels() const;
  void contentChanged() { argbStale_ = true; }
  // argb() would return the current pixels without converting or waiting for draws.
  bool argbCurrent() const {
    return !pendingWrite_ && (desc_.format == Format::A8R8G8B8 || (argb_ && !argbStale_));
  }

  static Surface* make(int width, int height, Format format, Pool pool, std::uint32_t usage,
                       ResourceType type, bool lockable, Result& result);

 private:
  Surface() = default;
  SurfaceDesc desc_;
  int pitch_ = 0;
  std::unique_ptr<std::uint8_t[]> data_;
  std::unique_ptr<float[]> depth_;
  bool depthPending_ = false;
  float pendingZ_ = 1.0f;
  void materializeDepth();
  void finishDraws() const;
  friend class Device;
  friend class DrawQueue;
  Device* pendingDevice_ = nullptr;  // has recorded draws that read or write this surface
  bool pendingWrite_ = false;        // ... and that write it
  std::unique_ptr<std::uint32_t[]> argb_;
  bool argbStale_ = true;
  bool locked_ = false;
  bool lockable_ = true;
};

// A texture with one or more levels; level n has the size of level 0 halved n times (at least 1).
class Texture final : public RefCounted {
 public:
  int levelCount() const { return static_cast<int>(levels_.size()); }
  Result levelDesc(int level, SurfaceDesc& out) const;
  // The level's surface, with a reference added (which keeps the texture alive).
  Result surfaceLevel(int level, Surface** out);
  Result lockRect(int level, LockedRect& out, const Rect* rect, std::uint32_t flags = 0);
  Result unlockRect(int level);

  Surface* level(int n) { return levels_[static_cast<std::size_t>(n)]; }  // no reference added

  static Texture* make(int width, int height, int levels, std::uint32_t usage, Format format,
                       Pool pool, Result& result);
  ~Texture() override;

 private:
  Texture() = default;
  std::vector<Surface*> levels_;
};

class VertexBuffer final : public RefCounted {
 public:
  int size() const { return static_cast<int>(bytes_.size()); }
  // Locks bytes [offset, offset + size) (size 0: to the end). Fails cleanly when out of range
  // or already locked.
  Result lock(int offset, int size, void** data, std::uint32_t flags = 0);
  Result unlock();
  const std::uint8_t* data() const { return bytes_.data(); }

  static VertexBuffer* make(int bytes, std::uint32_t usage, Pool pool, Result& result);

 private:
  VertexBuffer() = default;
  std::vector<std::uint8_t> bytes_;
  bool locked_ = false;
};

}  // namespace gfx
