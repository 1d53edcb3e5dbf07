// Draw calls a device has recorded but not yet rasterized, in the order they were made. They
// run when something needs their pixels, in horizontal bands on several threads: every band
// walks the whole list in order and draws only its own rows, so each pixel sees the same
// primitives in the same order as with one thread, and the result is the same bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/rasterizer.h"

namespace gfx {

// Draws `count` primitives of a type from decoded vertices.
void rasterize(Rasterizer& raster, PrimitiveType type, int count, const RasterVertex* v);

class DrawQueue {
 public:
  explicit DrawQueue(Device* owner) : owner_(owner) {}
  DrawQueue(const DrawQueue&) = delete;
  DrawQueue& operator=(const DrawQueue&) = delete;
  ~DrawQueue();

  bool empty() const { return commands_.empty(); }
  // Pixels the recorded primitives may touch (bounding boxes inside the clip).
  long long pixels() const { return pixels_; }

  // Takes a copy of a compiled plan for the draws added after it; marks its surfaces so that
  // touching them runs the queue. Returns the plan's index, valid until the queue runs.
  int addPlan(const Rasterizer& plan);
  int plans() const { return static_cast<int>(plans_.size()); }
  // Copies the vertices of a draw made with plan `plan`.
  void add(int plan, PrimitiveType type, int count, const RasterVertex* v, int vertexCount);
  // Rasterizes everything in up to `threads` bands, then empties the queue.
  void run(int threads);

 private:
  struct Command {
    int plan;
    PrimitiveType type;
    int count;
    std::size_t first;  // index of the first vertex
    int top, bottom;    // rows the primitive may touch
    int width;          // columns it may touch, for balancing the bands
  };
  void runBand(int top, int bottom) const;
  void mark(Surface* s, bool write);
  void unmarkAll();

  Device* owner_;
  std::vector<Rasterizer> plans_;
  std::vector<Command> commands_;
  std::vector<RasterVertex> vertices_;
  std::vector<Surface*> marked_;
  long long pixels_ = 0;
  int rows_ = 0;  // height of the tallest target seen
};

}  // namespace gfx
