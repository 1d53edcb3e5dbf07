// Row kernels on 32-bit ARGB pixels, the inner loops of the rasterizer. Channel products round
// to nearest (mul255). Picked once at start-up: AVX2 where the processor has it, else SSE2.
#pragma once

#include <cstdint>

namespace gfx {

// round(x / 255) for x in [0, 65535]; the rounding every kernel uses.
constexpr std::uint32_t div255(std::uint32_t x) { return ((x + 128) * 257) >> 16; }
constexpr std::uint32_t mul255(std::uint32_t a, std::uint32_t b) { return div255(a * b); }

struct SpanKernels {
  // dst = src * k per channel.
  void (*modulate)(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t k);
  // dst = src * a + dst * (255 - a), a = source alpha, per channel (alpha included).
  void (*over)(std::uint32_t* dst, const std::uint32_t* src, int n);
  // over() of src * k.
  void (*overModulate)(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t k);
  // over() of one colour.
  void (*overSolid)(std::uint32_t* dst, int n, std::uint32_t colour);
  void (*copy)(std::uint32_t* dst, const std::uint32_t* src, int n);
  void (*fill)(std::uint32_t* dst, int n, std::uint32_t colour);
  // Point sampling along a row: out[i] = tex[((v + i dv) >> 16) * pitch + ((u + i du) >> 16)].
  // The caller guarantees every texel it reaches lies inside the texture.
  void (*sampleNearest)(std::uint32_t* out, int n, std::int32_t u, std::int32_t v,
                        std::int32_t du, std::int32_t dv, const std::uint32_t* tex,
                        std::int32_t pitch);
  const char* name;
};

const SpanKernels& spanKernels();        // the best for this processor
const SpanKernels& spanKernelsSse2();
const SpanKernels* spanKernelsAvx2();    // null when not built or not supported

}  // namespace gfx
