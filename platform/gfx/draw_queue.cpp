/*
 * Records draws against copies of compiled rasterizer plans and replays them later, split into
 * horizontal bands that can run on a pool of threads. addPlan copies a plan and marks its target,
 * depth and texture surfaces with the owning device. add copies a draw's vertices and works out
 * which rows and columns it can reach. run clears the marks, divides the rows into bands by
 * estimated pixel work, and has each band replay the whole command list limited to its own rows.
 * Plan indices and stored vertices last only until run empties the queue.
 */
#include "platform/gfx/draw_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/gfx/render_pool.h"

namespace gfx {

namespace {

// Band edges fall on multiples of this many rows, and run uses at most rows/8 bands, so a 480-row
// target gets at most 60.
constexpr int kBucketRows = 8;  // granularity of the band split

// Compares raw bytes, so any padding and float bit patterns count: -0 and +0 differ.
bool sameVertex(const RasterVertex& a, const RasterVertex& b) {
  return std::memcmp(&a, &b, sizeof(RasterVertex)) == 0;
}

}  // namespace

// `count` is primitives, not vertices: v needs count, 2*count, count+1, 3*count or count+2
// vertices depending on the type.
void rasterize(Rasterizer& raster, PrimitiveType type, int count, const RasterVertex* v) {
  switch (type) {
    case PrimitiveType::PointList:
      for (int i = 0; i < count; ++i) raster.point(v[i]);
      break;
    case PrimitiveType::LineList:
      for (int i = 0; i < count; ++i) raster.line(v[2 * i], v[2 * i + 1]);
      break;
    case PrimitiveType::LineStrip:
      for (int i = 0; i < count; ++i) raster.line(v[i], v[i + 1]);
      break;
    case PrimitiveType::TriangleList:
      for (int i = 0; i < count; ++i) {
        const RasterVertex* t = v + 3 * i;
        // Two triangles abc, dcb (the way quads are listed) of one parallelogram: one polygon.
        if (i + 1 < count && sameVertex(t[4], t[2]) && sameVertex(t[5], t[1]) &&
            raster.parallelogram(t[0], t[1], t[2], t[3])) {
          // The pair was drawn as one polygon, so its second triangle is skipped; when
          // parallelogram() declines, the first is drawn as a plain triangle and the second on the
          // next pass.
          ++i;
          continue;
        }
        raster.triangle(t[0], t[1], t[2], false);
      }
      break;
    case PrimitiveType::TriangleStrip:
      if (count == 2) {  // the usual quad
        raster.quad(v[0], v[1], v[2], v[3]);
        break;
      }
      // Odd-numbered triangles pass true as the last argument; a strip of count triangles reads
      // count+2 vertices.
      for (int i = 0; i < count; ++i) raster.triangle(v[i], v[i + 1], v[i + 2], (i & 1) != 0);
      break;
    case PrimitiveType::TriangleFan:
      for (int i = 0; i < count; ++i) raster.triangle(v[0], v[i + 1], v[i + 2], false);
      break;
  }
}

DrawQueue::~DrawQueue() { unmarkAll(); }

void DrawQueue::mark(Surface* s, bool write) {
  if (!s) return;
  // A surface joins marked_ only when it is not already pending, so it is listed once; the write
  // flag can only turn on until unmarkAll.
  if (!s->pendingDevice_) marked_.push_back(s);
  s->pendingDevice_ = owner_;
  s->pendingWrite_ = s->pendingWrite_ || write;
}

void DrawQueue::unmarkAll() {
  for (Surface* s : marked_) {
    s->pendingDevice_ = nullptr;
    s->pendingWrite_ = false;
  }
  marked_.clear();
}

int DrawQueue::addPlan(const Rasterizer& plan) {
  const RasterSetup& setup = plan.setup();
  plans_.push_back(plan);
  mark(setup.target, true);
  mark(setup.depth, true);
  mark(setup.texture, false);
  // The band split covers the tallest target seen, so every plan needs a non-null target.
  rows_ = std::max(rows_, setup.target->height());
  return static_cast<int>(plans_.size()) - 1;
}

void DrawQueue::add(int plan, PrimitiveType type, int count, const RasterVertex* v,
                    int vertexCount) {
  const RasterSetup& setup = plans_[static_cast<std::size_t>(plan)].setup();
  // Rows and columns the primitive may reach: its vertices' box, widened by a pixel for
  // rounding, inside the clip. Non-finite vertices draw nothing, but count as the whole clip.
  const Rect& clip = setup.clip;
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (int i = 0; i < vertexCount; ++i) {
    minX = std::min(minX, static_cast<double>(v[i].x));
    maxX = std::max(maxX, static_cast<double>(v[i].x));
    minY = std::min(minY, static_cast<double>(v[i].y));
    maxY = std::max(maxY, static_cast<double>(v[i].y));
  }
  auto within = [](double value, int lo, int hi) {
    if (!(value == value)) return lo;  // NaN
    return static_cast<int>(std::clamp(value, static_cast<double>(lo), static_cast<double>(hi)));
  };
  // Example: vertices spanning y 10.4 to 20.6 give rows floor(10.4)-1 = 9 up to ceil(20.6)+2 = 23,
  // then clamped to the clip.
  int top = within(std::floor(minY) - 1, clip.top, clip.bottom);
  int bottom = within(std::ceil(maxY) + 2, clip.top, clip.bottom);
  int left = within(std::floor(minX) - 1, clip.left, clip.right);
  int right = within(std::ceil(maxX) + 2, clip.left, clip.right);
  // within maps NaN to the low edge, which could shrink the range to nothing; a NaN bound instead
  // widens it to the whole clip.
  if (!(minX == minX) || !(maxX == maxX) || !(minY == minY) || !(maxY == maxY)) {
    top = clip.top, bottom = clip.bottom, left = clip.left, right = clip.right;
  }
  commands_.push_back(Command{plan, type, count,
                              vertices_.size(), top, bottom, right - left});
  vertices_.insert(vertices_.end(), v, v + vertexCount);
  // Rectangles are summed, so overlapping draws count their overlap twice.
  pixels_ += static_cast<long long>(bottom - top) * (right - left);
}

void DrawQueue::runBand(int top, int bottom) const {
  std::optional<Rasterizer> raster;
  int current = -1;
  bool visible = false;
  for (const Command& c : commands_) {
    if (c.bottom <= top || c.top >= bottom) continue;
    // A fresh Rasterizer is built from the plan whenever the plan changes, so bands never share
    // rasterizer state; a plan whose rows miss the band skips its commands.
    if (c.plan != current) {
      current = c.plan;
      raster.emplace(plans_[static_cast<std::size_t>(c.plan)]);
      raster->limitRows(top, bottom);
      visible = raster->rowsVisible();
    }
    if (visible) rasterize(*raster, c.type, c.count, &vertices_[c.first]);
  }
}

void DrawQueue::run(int threads) {
  if (commands_.empty()) return;
  // From here on the surfaces are this queue's to draw into; nothing else touches them until
  // the bands are done, so no access may run the queue again.
  unmarkAll();
  const int rows = rows_;
  // Example: 4 threads on a 480-row target give 4 bands; on a 20-row target rows/8 = 2 caps it at
  // 2.
  const int bands = std::clamp(threads, 1, std::max(1, rows / kBucketRows));
  if (bands == 1) {
    runBand(0, rows);
  } else {
    // Band edges where the estimated work (covered pixels per row bucket) reaches each share.
    std::vector<long long> work(static_cast<std::size_t>((rows + kBucketRows - 1) / kBucketRows));
    long long total = 0;
    for (const Command& c : commands_) {
      // A command covering rows 5 to 19 adds 3 rows to bucket 0, 8 to bucket 1 and 3 to bucket 2,
      // each times its width.
      for (int b = c.top / kBucketRows; b * kBucketRows < c.bottom; ++b) {
        const int lo = std::max(c.top, b * kBucketRows), hi = std::min(c.bottom, (b + 1) * kBucketRows);
        work[static_cast<std::size_t>(b)] += static_cast<long long>(hi - lo) * c.width;
        total += static_cast<long long>(hi - lo) * c.width;
      }
    }
    // Edges the loop never reaches stay at rows, so trailing bands can be empty.
    std::vector<int> edge(static_cast<std::size_t>(bands + 1), rows);
    edge[0] = 0;
    long long sum = 0;
    int band = 1;
    for (std::size_t b = 0; b < work.size() && band < bands; ++b) {
      sum += work[b];
      // Edge k goes after the first bucket where the running work reaches k/bands of the total,
      // compared by multiplying to avoid division; one heavy bucket can set several edges at once.
      while (band < bands && sum * bands >= total * band) {
        edge[static_cast<std::size_t>(band++)] = std::min(rows, static_cast<int>(b + 1) * kBucketRows);
      }
    }
    RenderPool::get(bands).run(bands, [&](int i) {
      runBand(edge[static_cast<std::size_t>(i)], edge[static_cast<std::size_t>(i) + 1]);
    });
  }
  // Clearing here invalidates every plan index handed out by addPlan.
  plans_.clear();
  commands_.clear();
  vertices_.clear();
  pixels_ = 0;
  rows_ = 0;
}

}  // namespace gfx
