/*
 * Builds the same row kernels from the shared span_kernels.inc on 128-bit SSE2 registers of four
 * pixels. The row tails of 1 to 3 pixels go through small load and store helpers that stop at the
 * row end. spanKernels() picks the AVX2 table when one is returned, else this one, once, and hands
 * the same table to every later caller.
 */
#include <emmintrin.h>

#include "platform/gfx/span_kernels.h"

#define VEC __m128i
#define LANES 4
#define VLOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define VSTORE(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define VLOAD_PART(p, r) loadPart(p, r)
#define VSTORE_PART(p, v, r) storePart(p, v, r)
#define VSET1_32 _mm_set1_epi32
#define VSET1_16 _mm_set1_epi16
#define VZERO _mm_setzero_si128
#define VADD16 _mm_add_epi16
#define VMULLO16 _mm_mullo_epi16
#define VMULHI_U16 _mm_mulhi_epu16
#define VSHUF_LO _mm_shufflelo_epi16
#define VSHUF_HI _mm_shufflehi_epi16
#define VXOR _mm_xor_si128
#define VAND _mm_and_si128
#define VUNPACKLO8 _mm_unpacklo_epi8
#define VUNPACKHI8 _mm_unpackhi_epi8
#define VPACKUS16 _mm_packus_epi16
#define VCMPEQ32 _mm_cmpeq_epi32
#define VALL_TRUE(m) (_mm_movemask_epi8(m) == 0xFFFF)

namespace gfx {
namespace {

// r in 1..3 pixels; the lanes past them load as zero and are not stored.
inline __m128i loadPart(const std::uint32_t* p, int r) {
  // Two or three pixels take one 64-bit load; a single pixel takes one 32-bit load. A third pixel
  // goes into lane 2, and lane 3 stays zero.
  const __m128i first = r >= 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))
                               : _mm_cvtsi32_si128(static_cast<int>(p[0]));
  return r == 3 ? _mm_unpacklo_epi64(first, _mm_cvtsi32_si128(static_cast<int>(p[2]))) : first;
}

inline void storePart(std::uint32_t* p, __m128i v, int r) {
  if (r >= 2) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    // The third pixel comes from lane 2, shifted down into the low 32 bits.
    if (r == 3) p[2] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
  } else {
    p[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
  }
}

}  // namespace

#include "platform/gfx/span_kernels.inc"

const SpanKernels& spanKernelsSse2() {
  static const SpanKernels k{kModulate, kOver, kOverModulate, kOverSolid, kCopy, kFill, kSampleNearest, "sse2"};
  return k;
}

const SpanKernels& spanKernels() {
  // A function-local static, so the choice is made once, and its initialisation is safe against
  // concurrent first calls.
  static const SpanKernels& best = [] () -> const SpanKernels& {
    if (const SpanKernels* avx2 = spanKernelsAvx2()) return *avx2;
    return spanKernelsSse2();
  }();
  return best;
}

}  // namespace gfx
