// Built with -mavx2; only called when the processor reports AVX2.
#include <immintrin.h>

#include "platform/gfx/span_kernels.h"

// Vector primitives for the included span_kernels.inc, here 256-bit registers of eight pixels.
#define VEC __m256i
#define LANES 8
#define VLOAD(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define VSTORE(p, v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v)
// r in 1..7 lanes; masked lanes are neither read nor written.
#define VPART_MASK(r) _mm256_cmpgt_epi32(_mm256_set1_epi32(r), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))
// Masked load and store let a tail of 1 to 7 pixels avoid touching memory past the row end.
#define VLOAD_PART(p, r) _mm256_maskload_epi32(reinterpret_cast<const int*>(p), VPART_MASK(r))
#define VSTORE_PART(p, v, r) _mm256_maskstore_epi32(reinterpret_cast<int*>(p), VPART_MASK(r), v)
#define VSET1_32 _mm256_set1_epi32
#define VSET1_16 _mm256_set1_epi16
#define VZERO _mm256_setzero_si256
#define VADD16 _mm256_add_epi16
#define VMULLO16 _mm256_mullo_epi16
#define VMULHI_U16 _mm256_mulhi_epu16
// Each pixel's alpha word into its four words, one byte shuffle.
#define VBROADCAST_ALPHA16(x)                                                               \
  _mm256_shuffle_epi8(x, _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, \
                                          15, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, \
                                          14, 15))
#define VSHUF_LO _mm256_shufflelo_epi16
#define VSHUF_HI _mm256_shufflehi_epi16
#define VXOR _mm256_xor_si256
#define VAND _mm256_and_si256
#define VUNPACKLO8 _mm256_unpacklo_epi8
#define VUNPACKHI8 _mm256_unpackhi_epi8
#define VPACKUS16 _mm256_packus_epi16
#define VCMPEQ32 _mm256_cmpeq_epi32
// movemask gives one bit per byte, 32 bits in all, so -1 means every lane compared equal.
#define VALL_TRUE(m) (_mm256_movemask_epi8(m) == -1)

namespace gfx {
namespace {

// Eight texels a step by gather; returns how many it wrote (a multiple of eight).
int gatherRow(std::uint32_t* out, int n, std::int32_t u, std::int32_t v, std::int32_t du,
              std::int32_t dv, const std::uint32_t* tex, std::int32_t pitch) {
  // Lane i starts at u + i*du and v + i*dv, so one vector covers eight consecutive samples.
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i U = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(du)));
  __m256i V = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dv)));
  // The step for eight lanes is multiplied in unsigned arithmetic, where wrapping is defined.
  // Example: du = 0x8000 (half a texel) samples texel columns 0, 0, 1, 1, 2, 2, 3, 3.
  const __m256i stepU = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(du) * 8u));
  const __m256i stepV = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(dv) * 8u));
  const __m256i P = _mm256_set1_epi32(pitch);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // The logical shift takes the coordinates as unsigned 16.16 values; the gather scale of 4 is
    // one texel's size in bytes.
    const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(V, 16), P),
                                         _mm256_srli_epi32(U, 16));
    VSTORE(out + i, _mm256_i32gather_epi32(reinterpret_cast<const int*>(tex), idx, 4));
    U = _mm256_add_epi32(U, stepU);
    V = _mm256_add_epi32(V, stepV);
  }
  // The n - i texels left, fewer than eight, are for the caller.
  return i;
}

}  // namespace
// Only this build defines the gather hook; the SSE2 file leaves it undefined.
#define VGATHER_ROW(out, n, i, u, v, du, dv, tex, pitch) \
  i = gatherRow(out, n, u, v, du, dv, tex, pitch)

#include "platform/gfx/span_kernels.inc"

const SpanKernels* spanKernelsAvx2() {
  static const SpanKernels k{kModulate, kOver, kOverModulate, kOverSolid, kCopy, kFill, kSampleNearest, "avx2"};
  // The support check runs once. The table is built either way but is handed out only when the
  // processor reports AVX2.
  static const bool ok = __builtin_cpu_supports("avx2");
  return ok ? &k : nullptr;
}

}  // namespace gfx
