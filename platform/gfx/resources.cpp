// Reference counting and the pixel/vertex containers: surfaces, textures, vertex buffers.
#include <algorithm>
#include <new>

#include "platform/gfx/device.h"
#include "platform/gfx/pixel_format.h"

namespace gfx {

namespace {
// Largest surface accepted, so that a bad size never turns into a huge allocation.
constexpr long long kMaxSurfacePixels = 1ll << 24;
}  // namespace

// A texture level forwards to its texture's count, so a reference on any level keeps the whole
// texture, and so every level, alive. An object without a container counts itself.
std::uint32_t RefCounted::addRef() {
  if (container_) return container_->addRef();
  return ++refs_;
}

// Mirrors addRef: a level forwards to its texture, and the texture's destructor frees the levels.
// A count already at zero returns 0 without deleting again. Example: created at 1, addRef gives 2,
// then two releases return 1, then 0 and delete.
std::uint32_t RefCounted::release() {
  if (container_) return container_->release();
  if (refs_ == 0) return 0;
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ---- Surface -------------------------------------------------------------------------------

Surface* Surface::make(int width, int height, Format format, Pool pool, std::uint32_t usage,
                       ResourceType type, bool lockable, Result& result) {
  // Set first so every validation failure below reports InvalidCall; only failed allocations
  // switch it to OutOfVideoMemory.
  result = Result::InvalidCall;
  // The pixel product is taken in long long so it cannot overflow int before it is compared with
  // kMaxSurfacePixels (16,777,216).
  if (width < 1 || height < 1 || width > kMaxSurfaceSize || height > kMaxSurfaceSize ||
      static_cast<long long>(width) * height > kMaxSurfacePixels)
    return nullptr;
  const bool depth = isDepthFormat(format);
  // A format must be either depth or colour; depth formats get float storage instead of bytes.
  if (!depth && !isColourFormat(format)) return nullptr;
  if ((usage & usage::RenderTarget) && !isRenderTargetFormat(format)) return nullptr;

  auto* s = new (std::nothrow) Surface();
  if (!s) {
    result = Result::OutOfVideoMemory;
    return nullptr;
  }
  s->desc_ = SurfaceDesc{format, type, usage, pool, width, height};
  // Depth surfaces are never lockable, whatever the caller asks, because their values live in
  // depth_ while lockRect needs data_.
  s->lockable_ = lockable && !depth;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (depth) {
    // One float per pixel (pitch 4 bytes per pixel), filled with 1.0f, the same value pendingZ_
    // starts at.
    s->depth_.reset(new (std::nothrow) float[pixels]);
    s->pitch_ = width * 4;
    if (s->depth_) std::fill_n(s->depth_.get(), pixels, 1.0f);
  } else {
    // Rows are padded up to a multiple of 4 bytes: width 3 at 2 bytes per pixel gives 6, rounded
    // to 8. The trailing () zero-fills the buffer.
    s->pitch_ = (width * formatBytes(format) + 3) & ~3;
    s->data_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(s->pitch_) * height]());
  }
  // Only one of the two buffers is requested, so both being null means that allocation failed.
  if (!s->depth_ && !s->data_) {
    delete s;
    result = Result::OutOfVideoMemory;
    return nullptr;
  }
  result = Result::Ok;
  return s;
}

// Flags are ignored. Recorded draws on this surface run before the lock, so the caller sees
// finished pixels.
Result Surface::lockRect(LockedRect& out, const Rect* rect, std::uint32_t) {
  out = LockedRect{};
  if (pendingDevice_) finishDraws();
  if (locked_ || !lockable_ || !data_) return Result::InvalidCall;
  // With a null rect the whole surface is locked; right and bottom are exclusive, so a given rect
  // must be non-empty and lie inside.
  Rect r{0, 0, desc_.width, desc_.height};
  if (rect) {
    r = *rect;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        r.right > desc_.width || r.bottom > desc_.height)
      return Result::InvalidCall;
  }
  out.pitch = pitch_;
  // bits points at the rect's top-left pixel, and pitch stays the full row pitch. Example: pitch
  // 64, 4-byte pixels, rect at (2,3) gives an offset of 3*64 + 2*4 = 200.
  out.bits = data_.get() + static_cast<std::size_t>(r.top) * pitch_ +
             static_cast<std::size_t>(r.left) * formatBytes(desc_.format);
  locked_ = true;
  return Result::Ok;
}

Result Surface::unlockRect() {
  if (!locked_) return Result::InvalidCall;
  locked_ = false;
  // Writes made through the lock may have changed pixels, so argb() rebuilds its copy next time.
  argbStale_ = true;
  return Result::Ok;
}

int Surface::argbPitchPixels() const {
  // A8R8G8B8 is read in place, so its rows are pitch_/4 pixels apart; the converted copy is packed
  // to the width.
  return desc_.format == Format::A8R8G8B8 ? pitch_ / 4 : desc_.width;
}

Surface::~Surface() {
  // Waits for recorded draws that still read or write this surface before its memory goes.
  if (pendingDevice_) finishDraws();
}

void Surface::finishDraws() const { pendingDevice_->finishDraws(); }

const std::uint32_t* Surface::argb() {
  // Only draws that write this surface must finish before its pixels are read.
  if (pendingWrite_) finishDraws();
  if (!data_) return nullptr;
  // This format is handed out directly, with no copy; argbPitchPixels gives its row stride.
  if (desc_.format == Format::A8R8G8B8) return reinterpret_cast<const std::uint32_t*>(data_.get());
  // The copy is allocated on first use and marked stale so the loop below fills it. A failed
  // allocation returns null, and the next call tries again.
  if (!argb_) {
    const std::size_t n = static_cast<std::size_t>(desc_.width) * desc_.height;
    argb_.reset(new (std::nothrow) std::uint32_t[n]);
    if (!argb_) return nullptr;
    argbStale_ = true;
  }
  if (argbStale_) {
    // Each padded source row is converted into a packed row of width entries.
    for (int y = 0; y < desc_.height; ++y)
      rowToArgb(desc_.format, data_.get() + static_cast<std::size_t>(y) * pitch_,
                argb_.get() + static_cast<std::size_t>(y) * desc_.width, desc_.width);
    argbStale_ = false;
  }
  return argb_.get();
}

// ---- Texture -------------------------------------------------------------------------------

Texture* Texture::make(int width, int height, int levels, std::uint32_t usage, Format format,
                       Pool pool, Result& result) {
  result = Result::InvalidCall;
  // Depth-stencil usage is refused. levels 0 asks for the full chain.
  if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize ||
      levels < 0 || !isColourFormat(format) || (usage & usage::DepthStencil))
    return nullptr;
  int chain = 1;
  // chain counts the halvings of the larger side down to 1: 256×64 gives 256, 128, …, 1, nine
  // levels.
  for (int m = std::max(width, height); m > 1; m >>= 1) ++chain;
  if (levels == 0) levels = chain;
  // Asking for more levels than the chain has fails with InvalidCall.
  if (levels > chain) return nullptr;

  auto* t = new (std::nothrow) Texture();
  if (!t) {
    result = Result::OutOfVideoMemory;
    return nullptr;
  }
  int w = width, h = height;
  for (int i = 0; i < levels; ++i) {
    // Surface::make sets result, so a failure passes its code through. Deleting t frees the levels
    // made so far.
    Surface* s = Surface::make(w, h, format, pool, usage, ResourceType::Texture, true, result);
    if (!s) {
      delete t;
      return nullptr;
    }
    // From here the level's own refs_ stays 1, and its addRef and release go to the texture.
    s->container_ = t;
    t->levels_.push_back(s);
    // Each side halves and stops at 1: 256×64 becomes 128×32, …, 2×1, then 1×1.
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  result = Result::Ok;
  return t;
}

Texture::~Texture() {
  // container_ is cleared first so release() drops the level's own count and deletes it, instead
  // of forwarding back to this texture.
  for (Surface* s : levels_) {
    s->container_ = nullptr;
    s->release();
  }
}

Result Texture::levelDesc(int level, SurfaceDesc& out) const {
  if (level < 0 || level >= levelCount()) return Result::InvalidCall;
  out = levels_[static_cast<std::size_t>(level)]->desc();
  return Result::Ok;
}

// *out is cleared before the range check so a failed call never leaves an old pointer. The
// reference added goes to the texture.
Result Texture::surfaceLevel(int level, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (level < 0 || level >= levelCount()) return Result::InvalidCall;
  *out = levels_[static_cast<std::size_t>(level)];
  (*out)->addRef();
  return Result::Ok;
}

Result Texture::lockRect(int level, LockedRect& out, const Rect* rect, std::uint32_t flags) {
  // Cleared before the level check so a bad level also leaves no old pointer.
  out = LockedRect{};
  if (level < 0 || level >= levelCount()) return Result::InvalidCall;
  return levels_[static_cast<std::size_t>(level)]->lockRect(out, rect, flags);
}

Result Texture::unlockRect(int level) {
  if (level < 0 || level >= levelCount()) return Result::InvalidCall;
  return levels_[static_cast<std::size_t>(level)]->unlockRect();
}

// ---- VertexBuffer --------------------------------------------------------------------------

VertexBuffer* VertexBuffer::make(int bytes, std::uint32_t, Pool, Result& result) {
  result = Result::InvalidCall;
  // Sizes up to 64 MiB are accepted. Usage and pool are ignored.
  if (bytes < 1 || bytes > (64 << 20)) return nullptr;
  auto* vb = new (std::nothrow) VertexBuffer();
  if (!vb) {
    result = Result::OutOfVideoMemory;
    return nullptr;
  }
  // assign throws bad_alloc when memory runs out; it is caught so make reports OutOfVideoMemory
  // instead.
  try {
    vb->bytes_.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    delete vb;
    result = Result::OutOfVideoMemory;
    return nullptr;
  }
  result = Result::Ok;
  return vb;
}

Result VertexBuffer::lock(int offset, int size, void** data, std::uint32_t) {
  if (!data) return Result::InvalidCall;
  *data = nullptr;
  // Writing the test as size > size() - offset avoids overflowing offset + size. A size of 0
  // passes, and the pointer returned is the same for any size.
  if (locked_ || offset < 0 || size < 0 || offset >= this->size() ||
      size > this->size() - offset)
    return Result::InvalidCall;
  *data = bytes_.data() + offset;
  locked_ = true;
  return Result::Ok;
}

Result VertexBuffer::unlock() {
  if (!locked_) return Result::InvalidCall;
  locked_ = false;
  return Result::Ok;
}

// Writes the value saved by clearWholeDepth into every entry; depth() calls this on the first
// access after such a clear.
void Surface::materializeDepth() {
  depthPending_ = false;
  if (depth_)
    std::fill_n(depth_.get(), static_cast<std::size_t>(desc_.width) * static_cast<std::size_t>(desc_.height),
                pendingZ_);
}

}  // namespace gfx
