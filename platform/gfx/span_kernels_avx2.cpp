// Built with -mavx2; only called when the processor reports AVX2.
#include <immintrin.h>

#include "platform/gfx/span_kernels.h"

#define VEC __m256i
#define LANES 8
#define VLOAD(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define VSTORE(p, v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v)
#define VSET1_32 _mm256_set1_epi32
#define VSET1_16 _mm256_set1_epi16
#define VZERO _mm256_setzero_si256
#define VADD16 _mm256_add_epi16
#define VMULLO16 _mm256_mullo_epi16
#define VMULHI_U16 _mm256_mulhi_epu16
#define VSHUF_LO _mm256_shufflelo_epi16
#define VSHUF_HI _mm256_shufflehi_epi16
#define VXOR _mm256_xor_si256
#define VAND _mm256_and_si256
#define VUNPACKLO8 _mm256_unpacklo_epi8
#define VUNPACKHI8 _mm256_unpackhi_epi8
#define VPACKUS16 _mm256_packus_epi16
#define VCMPEQ32 _mm256_cmpeq_epi32
#define VALL_TRUE(m) (_mm256_movemask_epi8(m) == -1)

namespace gfx {
#include "platform/gfx/span_kernels.inc"

const SpanKernels* spanKernelsAvx2() {
  static const SpanKernels k{kModulate, kOver, kOverModulate, kOverSolid, kCopy, kFill, "avx2"};
  static const bool ok = __builtin_cpu_supports("avx2");
  return ok ? &k : nullptr;
}

}  // namespace gfx
