// Triangle, line and point rasterization into a surface, with the fixed-function pixel pipeline
// of the device. One Rasterizer is set up per draw call from the device state; all per-pixel
// work happens in row kernels picked at set-up (no per-pixel dispatch).
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"

namespace gfx {

struct RasterVertex {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};

// Every coordinate is a finite number (colour aside).
bool finiteVertex(const RasterVertex& v);
// The point t of the way from a to b, colours rounded per channel.
RasterVertex lerpVertex(const RasterVertex& a, const RasterVertex& b, double t);

struct RasterSetup {
  Surface* target = nullptr;  // 32- or 16-bit render-target format
  Surface* depth = nullptr;   // null: no depth test or write
  Rect clip;                  // inside the target (and depth) surface
  Surface* texture = nullptr; // level 0 of the stage-0 texture; null: diffuse only
  std::uint32_t addressU = address::Wrap, addressV = address::Wrap;
  std::uint32_t magFilter = filter::Point, minFilter = filter::Point;
  std::uint32_t colorOp = op::Modulate, colorArg1 = arg::Texture, colorArg2 = arg::Current;
  std::uint32_t alphaOp = op::SelectArg1, alphaArg1 = arg::Texture, alphaArg2 = arg::Current;
  bool blend = false;
  std::uint32_t srcBlend = blend::One, destBlend = blend::Zero;
  bool alphaTest = false;
  std::uint32_t alphaFunc = compare::Always, alphaRef = 0;
  bool depthTest = false, depthWrite = false;
  std::uint32_t zFunc = compare::LessEqual;
  std::uint32_t cull = cull::None;
  bool flat = false;
  bool referenceOnly = false;  // every primitive row by row (tests compare the shortcuts with it)
};

// A compiled raster plan: the set-up's kernels, blend, texture and clip worked out once. The
// device keeps one per state and draws with it until a state changes.
class Rasterizer {
 public:
  explicit Rasterizer(const RasterSetup& setup);
  const RasterSetup& setup() const { return s_; }
  // Another texture (level 0, or null) under the same states: only the texture's part of the
  // plan is worked out again.
  void bindTexture(Surface* texture);
  // Draws only rows top..bottom-1 from now on (a band).
  void limitRows(int top, int bottom);
  bool rowsVisible() const { return s_.clip.top < s_.clip.bottom; }
  // flip: the vertices' winding is reversed for culling (odd triangles of a strip).
  void triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, bool flip);
  // Two triangles of a strip: abc and bcd (the second with its winding flipped).
  void quad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
            const RasterVertex& d);
  // The quad's one-polygon path: false (nothing drawn) unless it is a parallelogram of one
  // colour, which quad() then draws as its two triangles.
  bool parallelogram(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                     const RasterVertex& d);
  // Lines leave out their last pixel.
  void line(const RasterVertex& a, const RasterVertex& b);
  void point(const RasterVertex& a);

 private:
  enum class Src : std::uint8_t { Solid, Gouraud, TexK, Generic };
  enum class Part : std::uint8_t { Tex, Diff, TexDiff, Other };
  struct Attr {
    double u, v, z, c[4];  // c: a, r, g, b
  };
  void clippedTriangle(const RasterVertex* v, int n, std::uint32_t flatColour);
  void rasterTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                      std::uint32_t flatColour);
  void rasterPolygon(const RasterVertex* const* v, int n, std::uint32_t flatColour);
  // What stays the same along every row of one primitive, worked out once.
  struct SpanPlan {
    Src src = Src::Solid;
    std::uint32_t k = 0;
    bool linear = false;    // bilinear filtering asked for
    bool interp = false;    // colours stepped along the row
    bool over = false;      // source-alpha blend, after the opaque shortcuts
    bool target32 = true;   // 32-bit target rows are written in place
    bool narrow = false;    // texture small enough for 32-bit texel walks
    int addrU = 0, addrV = 0;
    std::int64_t dU = 0, dV = 0, dC[4] = {};  // 16.16 steps per pixel
    double dz = 0;
  };
  SpanPlan plan(const Attr& dx, Src src, std::uint32_t k, bool linear, bool gouraud) const;
  void span(int y, int x0, int x1, const Attr& at, const SpanPlan& p);
  static bool axisAligned(const std::int64_t* X, const std::int64_t* Y);
  bool alignedRect(const std::int64_t* X, int yTop, int yEnd, const Attr& at0, const Attr& ddx,
                   const Attr& ddy, double x0, double y0, const SpanPlan& p);
  void writeGeneric(std::uint32_t* dst, float* zrow, const std::uint32_t* src, std::uint32_t solid,
                    int n, double z, double dz);

  // The pixel path the states pick, worked out once per plan (the texture's part per texture):
  // every choice the row code makes that does not depend on the primitive.
  struct PixelPath {
    Part rgb = Part::Diff, alpha = Part::Diff;  // what stage 0's colour and alpha read
    bool fastWrite = true;   // row kernels write: no alpha test, no depth, blend off or over
    bool over = false;       // ... and blend source-alpha over
    bool texOpaque = false;  // the texture's format has no alpha
    bool target32 = true;    // 32-bit target rows are written in place
  };

  RasterSetup s_;
  PixelPath path_;
  const std::uint32_t* tex_ = nullptr;
  int texPitch_ = 0, texW_ = 0, texH_ = 0;
};

}  // namespace gfx
