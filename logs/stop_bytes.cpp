/*
 * Finds line ends, Ctrl-Z and NUL in blocks of 64 bytes, giving one mask bit for each byte. The
 * scanners are interchangeable: each reads 64 bytes from p at any alignment, so that many must be
 * readable. The choice among them is made partly when compiling and partly by asking the
 * processor.
 */
#include "logs/stop_bytes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint64_t stops_plain(const unsigned char* p) {
    uint64_t mask = 0;
    for (size_t k = 0; k < 64; ++k)
        if (p[k] == '\n' || p[k] == '\r' || p[k] == CTRL_Z || p[k] == 0) mask |= uint64_t{1} << k;
    return mask;
}

#if defined(__SSE2__)
uint64_t stops_sse2(const unsigned char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i eof = _mm_set1_epi8(static_cast<char>(CTRL_Z));
    const __m128i nul = _mm_setzero_si128();
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, eof), _mm_cmpeq_epi8(v, nul)));
        // Each 16-byte step fills its own quarter of the mask: a hit at byte 5 of step k = 2 sets
        // bit 37.
        mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    return mask;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline uint32_t hits_avx2(__m256i v) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i eof = _mm256_set1_epi8(static_cast<char>(CTRL_Z));
    const __m256i nul = _mm256_setzero_si256();
    // Byte 31 is the sign bit of the int that movemask returns; the unsigned cast keeps it from
    // spreading into the upper half when widened.
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)),
                                                                     _mm256_or_si256(_mm256_cmpeq_epi8(v, eof), _mm256_cmpeq_epi8(v, nul)))));
}

__attribute__((target("avx2"))) uint64_t stops_avx2(const unsigned char* p) {
    const uint32_t a = hits_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    const uint32_t b = hits_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
    return static_cast<uint64_t>(a) | static_cast<uint64_t>(b) << 32;
}
#endif

}  // namespace

StopMask stops = nullptr;

StopMask widest_stops() {
#if defined(__x86_64__)
    // Must come before __builtin_cpu_supports if this may run ahead of the program's constructors.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return stops_avx2;
#endif
#if defined(__SSE2__)
    return stops_sse2;
#else
    return stops_plain;
#endif
}

StopMask stops_for_width(int bytes) {
#if defined(__SSE2__)
    if (bytes >= 16 && bytes < 32) return stops_sse2;
#endif
    // A width of 32 still gives SSE2 on an x86-64 processor without AVX2.
    return bytes >= 16 ? widest_stops() : stops_plain;
}
