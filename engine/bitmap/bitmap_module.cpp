// The bitmap library's entries: the device it draws with, where drawing goes, the pixels kept
// across a device loss, and the rows it hands the memory blocks.
#include "engine/bitmap/bitmap_module.h"

#include <algorithm>
#include <cstring>

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "platform/gfx/pixel_format.h"

namespace bitmap {

// One function-local State serves both the module and the command file, and it is created on first
// use.
State& TheState() {
  static State state;
  return state;
}

namespace {

gfx::Format ScreenFormat() {
  const State& s = TheState();
  // Bitmaps take the back buffer's format when the core data has one, and X8R8G8B8 otherwise.
  if (s.core && s.core->backBufferSurface) return s.core->backBufferSurface->format();
  return gfx::Format::X8R8G8B8;
}

void TakeDevice() {
  State& s = TheState();
  const EntryTable* e = s.entries;
  // Without a table or a display entry the device is null, and from then on MakeSurface returns
  // null.
  s.device = e && e->display.GetDisplayDevice ? e->display.GetDisplayDevice() : nullptr;
}

// Copies between a surface and ARGB rows of its size, through a lock; false when it cannot
// be locked.
bool SaveRows(gfx::Surface& surface, std::vector<std::uint32_t>& rows) {
  gfx::LockedRect locked;
  // When the lock fails, rows is left untouched and the caller chooses what to keep.
  if (surface.lockRect(locked, nullptr) != gfx::Result::Ok) return false;
  const auto w = static_cast<std::size_t>(surface.width());
  // The rows are packed at exactly width pixels each, while the locked pitch may be wider.
  rows.resize(w * static_cast<std::size_t>(surface.height()));
  for (int y = 0; y < surface.height(); ++y)
    gfx::rowToArgb(surface.format(),
                   static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                   rows.data() + w * static_cast<std::size_t>(y), surface.width());
  surface.unlockRect();
  return true;
}

bool LoadRows(gfx::Surface& surface, const std::uint32_t* rows, std::size_t rowPixels) {
  gfx::LockedRect locked;
  if (surface.lockRect(locked, nullptr) != gfx::Result::Ok) return false;
  for (int y = 0; y < surface.height(); ++y)
    gfx::rowFromArgb(surface.format(), rows + rowPixels * static_cast<std::size_t>(y),
                     static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                     surface.width());
  surface.unlockRect();
  surface.contentChanged();
  return true;
}

void PointDevice(gfx::Surface* surface, std::int32_t n) {
  State& s = TheState();
  // The device is pointed only when it exists and the surface is non-null, but the core data is
  // updated in every case.
  if (s.device && surface) s.device->setRenderTarget(0, surface);
  if (s.core) {
    s.core->renderSurface = surface;
    s.core->currentBitmap = n;
  }
}

void ReleaseAll() {
  State& s = TheState();
  // Clearing drops every record, and with it each record's surface reference and saved pixels.
  s.table.Clear();
  s.current = 0;
  s.screenViewportKept = false;
  s.handedOut.clear();
  s.handedOut.shrink_to_fit();
}

std::int32_t Constructor(void*) {
  // The table starts empty even when the constructor runs again without a destructor in between.
  ReleaseAll();
  TakeDevice();
  return 1;
}

void Destructor() {
  State& s = TheState();
  // Drawing goes back to the screen before the bitmap surfaces are released.
  if (s.current != 0) Target(0);
  ReleaseAll();
  s.device = nullptr;
}

void PassCoreData(CoreData* data) { TheState().core = data; }

// Phase 0 keeps every bitmap's pixels in memory and lets its surface go with the device;
// phase 1 makes the surfaces again, in the new screen's format, and draws where it drew before.
void RefreshD3D(std::int32_t phase) {
  State& s = TheState();
  if (phase == 0) {
    for (BitmapRecord& r : s.table) {
      if (!r.surface) continue;
      // A surface that will not lock is saved as opaque black of its size, so phase 1 always finds
      // width times height pixels to load.
      if (!SaveRows(*r.surface, r.saved))
        r.saved.assign(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height), 0xFF000000u);
      r.surface.reset();
    }
    // The kept viewport belonged to the old device and is dropped.
    s.screenViewportKept = false;
    s.device = nullptr;
  } else if (phase == 1) {
    TakeDevice();
    for (BitmapRecord& r : s.table) {
      if (r.surface) continue;
      r.surface = MakeSurface(r.width, r.height);
      // A bitmap the new device cannot hold keeps its pixels for the next rebuild.
      const std::size_t pixels = static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height);
      // When the make or the load fails, the saved pixels remain. A null surface makes the next
      // phase 1 try again, and SetCurrentBitmap reports 1009 until then.
      if (r.surface && r.saved.size() == pixels &&
          LoadRows(*r.surface, r.saved.data(), static_cast<std::size_t>(r.width))) {
        r.saved.clear();
        r.saved.shrink_to_fit();
      }
    }
    // The display points drawing at the screen when it comes back.
    const std::int32_t was = s.current;
    // The display has pointed drawing at the screen, so current has to agree with that before it
    // is chosen again.
    s.current = 0;
    if (was == 0) return;
    const BitmapRecord* r = s.table.Find(was);
    // During the frame's on-screen part, the bitmap stays current without the device being pointed
    // at it; the later DrawToScreen(0) points it. The screen's viewport is taken now for
    // DrawToScreen(1) to put back.
    if (s.onScreen && r && r->surface && s.core) {
      // Seen by the present: the rest of the frame (the sprites' backdrop) is the screen's, and
      // the frame's end points drawing back at the bitmap.
      if (s.device) {
        s.screenViewport = s.device->viewport();
        s.screenViewportKept = true;
      }
      s.current = was;
      s.core->currentBitmap = was;
    } else {
      // Target sees current as 0, keeps the screen's viewport and points the device at the bitmap,
      // or at the screen when it has no surface.
      Target(was);
    }
  }
}

void DrawToScreen(std::int32_t on) {
  State& s = TheState();
  s.onScreen = on != 0;
  // onScreen is recorded even when no bitmap is current, in which case the device is left alone.
  if (s.current == 0 || !s.core) return;
  if (on) {
    gfx::Surface* back = s.core->backBufferSurface;
    if (s.device && back) s.device->setRenderTarget(0, back);
    // This puts back the viewport kept when drawing left the screen for the bitmap.
    if (s.screenViewportKept && s.device) s.device->setViewport(s.screenViewport);
    s.core->renderSurface = back;
  } else {
    const BitmapRecord* r = s.table.Find(s.current);
    if (r && r->surface) PointDevice(r->surface.get(), s.current);
  }
}

void GetData(std::int32_t id, std::uint32_t* width, std::uint32_t* height, std::uint32_t* depth,
             std::uint8_t** data, std::uint32_t* size, std::int32_t lock) {
  State& s = TheState();
  const EntryTable* e = s.entries;
  // For the screen, the rows come from the display's entry, and handedOut is not touched.
  if (id == 0) {
    if (e && e->display.GetScreenData) e->display.GetScreenData(0, width, height, depth, data, size, lock);
    return;
  }
  // Every call frees the previous rows, so a pointer handed out earlier stops being valid. A call
  // with lock 0 therefore releases them and hands back zeros.
  s.handedOut.clear();
  s.handedOut.shrink_to_fit();
  auto hand = [&](std::uint32_t w, std::uint32_t h, std::uint32_t bits, std::uint8_t* p, std::uint32_t n) {
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = bits;
    if (data) *data = p;
    if (size) *size = n;
  };
  // The outputs are zeroed first, so every early return leaves zeros in the caller's fields.
  hand(0, 0, 0, nullptr, 0);
  if (!lock) return;
  BitmapRecord* r = s.table.Find(id);
  if (!r || !r->surface) return;
  gfx::Surface& surface = *r->surface;
  const int bytes = gfx::formatBytes(surface.format());
  gfx::LockedRect locked;
  if (bytes <= 0 || surface.lockRect(locked, nullptr) != gfx::Result::Ok) return;
  // Rows are copied packed without the pitch: 100 pixels at 4 bytes make 400-byte rows, even under
  // a 512-byte pitch.
  const std::size_t rowBytes = static_cast<std::size_t>(r->width) * static_cast<std::size_t>(bytes);
  s.handedOut.resize(rowBytes * static_cast<std::size_t>(r->height));
  for (int y = 0; y < r->height; ++y)
    std::memcpy(s.handedOut.data() + rowBytes * static_cast<std::size_t>(y),
                static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                rowBytes);
  surface.unlockRect();
  hand(static_cast<std::uint32_t>(r->width), static_cast<std::uint32_t>(r->height),
       static_cast<std::uint32_t>(bytes * 8), s.handedOut.data(),
       static_cast<std::uint32_t>(s.handedOut.size()));
}

// Bitmap `id` made from rows of 16 (R5G6B5) or 32 (ARGB) bits, in place of any bitmap of that
// number; 1 when made. Bitmap 0 is the screen: the rows are drawn at its top left.
std::int32_t SetData(std::int32_t id, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                     const std::uint8_t* data, std::uint32_t size) {
  State& s = TheState();
  const EntryTable* e = s.entries;
  if (id == 0) return e && e->display.SetScreenData ? e->display.SetScreenData(0, width, height, depth, data, size) : 0;
  if (id < 0 || id > kHighestBitmap || !data || (depth != 16 && depth != 32) || width < 1 ||
      height < 1 || width > static_cast<std::uint32_t>(kLargestSide) ||
      height > static_cast<std::uint32_t>(kLargestSide) ||
      std::uint64_t{width} * height > size / (depth / 8))
    return 0;
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  // The new surface is made before the old record is touched, so a failure leaves any existing
  // bitmap as it was.
  SurfaceRef surface = MakeSurface(w, h);
  if (!surface) return 0;
  const gfx::Format from = depth == 32 ? gfx::Format::A8R8G8B8 : gfx::Format::R5G6B5;
  std::vector<std::uint32_t> rows(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y)
    gfx::rowToArgb(from, data + std::size_t{y} * width * (depth / 8), rows.data() + std::size_t{y} * width, w);
  if (!LoadRows(*surface, rows.data(), width)) return 0;
  BitmapRecord* r = s.table.Find(id);
  // A number already in use is replaced: the old surface is released and any saved pixels are
  // dropped.
  if (!r) r = &s.table.Add(id, BitmapRecord{});
  r->surface = std::move(surface);
  r->width = w;
  r->height = h;
  r->saved.clear();
  // When the bitmap is current, drawing is pointed again at the new surface.
  if (s.current == id) Target(id);
  return 1;
}

}  // namespace

void ScreenSize(std::int32_t* width, std::int32_t* height, std::int32_t* depth) {
  *width = *height = *depth = 0;
  const EntryTable* e = TheState().entries;
  // Without a display entry, all three values stay 0.
  if (e && e->display.ScreenFormat) e->display.ScreenFormat(width, height, depth);
}

SurfaceRef MakeSurface(std::int32_t width, std::int32_t height) {
  State& s = TheState();
  gfx::Surface* made = nullptr;
  if (!s.device || s.device->createRenderTarget(width, height, ScreenFormat(), true, &made) != gfx::Result::Ok)
    return {};
  SurfaceRef surface(made);
  gfx::LockedRect locked;
  // When the lock fails, the returned null lets the SurfaceRef release the new surface.
  if (surface->lockRect(locked, nullptr) != gfx::Result::Ok) return {};
  // Opaque black is packed into the surface's format once, then copied formatBytes bytes at a time
  // into each pixel.
  const std::uint32_t black = gfx::packPixel(surface->format(), 0xFF000000u);
  const int bytes = gfx::formatBytes(surface->format());
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch;
    for (int x = 0; x < width; ++x) std::memcpy(row + x * bytes, &black, static_cast<std::size_t>(bytes));
  }
  surface->unlockRect();
  surface->contentChanged();
  return surface;
}

void Target(std::int32_t n) {
  State& s = TheState();
  if (!s.core) return;
  const BitmapRecord* r = n != 0 ? s.table.Find(n) : nullptr;
  if (r && r->surface) {
    // The screen's viewport is taken only when leaving the screen, so moving from one bitmap to
    // another keeps the screen's viewport.
    if (s.current == 0 && s.device) {
      s.screenViewport = s.device->viewport();
      s.screenViewportKept = true;
    }
    s.current = n;
    PointDevice(r->surface.get(), n);
    return;
  }
  // The number 0, an unknown number and a bitmap with no surface all send drawing to the screen.
  const bool fromBitmap = s.current != 0;
  s.current = 0;
  PointDevice(s.core->backBufferSurface, 0);
  // The viewport is put back only when drawing comes from a bitmap, since a move from the screen
  // to the screen leaves it unchanged.
  if (fromBitmap && s.screenViewportKept && s.device) s.device->setViewport(s.screenViewport);
}

gfx::Surface* SurfaceOf(std::int32_t n, std::int32_t* width, std::int32_t* height) {
  State& s = TheState();
  if (n == 0) {
    std::int32_t depth = 0;
    ScreenSize(width, height, &depth);
    gfx::Surface* back = s.core ? s.core->backBufferSurface : nullptr;
    if (!back) return nullptr;
    *width = std::min(*width, back->width());
    *height = std::min(*height, back->height());
    return back;
  }
  BitmapRecord* r = s.table.Find(n);
  if (!r || !r->surface) return nullptr;
  *width = r->width;
  *height = r->height;
  return r->surface.get();
}

bool Exists(std::int32_t n) {
  // 1001 is recorded for a number out of range, and 1002 for a nonzero number with no record.
  if (n < 0 || n > kHighestBitmap) {
    ReportError(err::kBitmapRange);
    return false;
  }
  if (n != 0 && !TheState().table.Find(n)) {
    ReportError(err::kBitmapMissing);
    return false;
  }
  return true;
}

}  // namespace bitmap

void BitmapFillSlots(EntryTable& table) {
  // The module keeps a pointer to the table, so the table has to outlive it; TakeDevice and the
  // screen calls read through that pointer.
  bitmap::TheState().entries = &table;
  ModuleSlots& m = table.modules[kModuleBitmap];
  m.Constructor = bitmap::Constructor;
  m.Destructor = bitmap::Destructor;
  m.SetErrorHandler = SetCoreErrorHolder;
  m.PassCoreData = bitmap::PassCoreData;
  m.RefreshD3D = bitmap::RefreshD3D;
  BitmapSlots& b = table.bitmap;
  b.DrawToScreen = bitmap::DrawToScreen;
  b.GetData = bitmap::GetData;
  b.SetData = bitmap::SetData;
}
