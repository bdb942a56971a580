// The plain lines of a whole-file scan found in place in the read buffer: a line of text that
// ends in LF or CR LF within the data read, shorter than LINE_CAPACITY, with no NUL, Ctrl-Z or
// lone CR in it. Everything else is left to source_read_piece.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/run_state.h"
#include "logs/line_source.h"

// The control bytes (0x00-0x1F) of the 64-byte block being looked at, as bits.
struct PlainLineScan {
    size_t block = ~size_t{0};
    uint64_t mask = 0;
};

[[gnu::always_inline]] inline uint64_t control_bytes(const unsigned char* p) {
#if defined(__x86_64__)
    const __m128i top = _mm_set1_epi8(0x1F);
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const uint32_t hit = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)));
        mask |= static_cast<uint64_t>(hit) << (16 * k);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (int k = 0; k < 64; ++k)
        if (p[k] < 0x20) mask |= uint64_t{1} << k;
    return mask;
#endif
}

// Where the control bytes of a block come from: SSE2, which every x86-64 processor has, or
// AVX2 on a processor that has it (avx2_usable), in functions compiled for it.
// The digits among the 72 bytes at p, as bits: bytes 0-63 in low, 64-71 in high.
[[gnu::always_inline]] inline void digit_bytes(const unsigned char* p, uint64_t& low, uint64_t& high) {
#if defined(__x86_64__)
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), zero);
        mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, nine), v))))
                << (16 * k);
    }
    const __m128i t = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 56)), zero);
    low = mask;
    high = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, nine), t))) >> 8;
#else
    low = high = 0;
    for (int k = 0; k < 72; ++k)
        if (p[k] - static_cast<unsigned>('0') < 10) (k < 64 ? low : high) |= uint64_t{1} << (k & 63);
#endif
}

struct Sse2Blocks {
    static constexpr bool wide = false;
    [[gnu::always_inline]] static uint64_t control(const unsigned char* p) { return control_bytes(p); }
    [[gnu::always_inline]] static void digits(const unsigned char* p, uint64_t& low, uint64_t& high) {
        digit_bytes(p, low, high);
    }
};

#if defined(__x86_64__)
struct Avx2Blocks {
    static constexpr bool wide = true;
    // The control bytes of the 64 bytes from p, wherever it stands (a line's start).
    [[gnu::target("avx2")]] static uint64_t control_from(const unsigned char* p) {
        const __m256i top = _mm256_set1_epi8(0x1F);
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const uint32_t a = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(lo, top), lo)));
        const uint32_t b = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(hi, top), hi)));
        return static_cast<uint64_t>(b) << 32 | a;
    }
    [[gnu::target("avx2")]] static void digits(const unsigned char* p, uint64_t& low, uint64_t& high) {
        const __m256i zero = _mm256_set1_epi8('0'), nine = _mm256_set1_epi8(9);
        const __m256i a = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), zero);
        const __m256i b = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), zero);
        const __m128i t = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 56)), _mm256_castsi256_si128(zero));
        const uint32_t da = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(a, nine), a)));
        const uint32_t db = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(b, nine), b)));
        low = static_cast<uint64_t>(db) << 32 | da;
        high = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm256_castsi256_si128(nine)), t))) >> 8;
    }
};

inline bool avx2_usable() { return __builtin_cpu_supports("avx2"); }
#else
using Avx2Blocks = Sse2Blocks;
inline bool avx2_usable() { return false; }
#endif

// A scan over the data read, kept in locals while lines are taken from it one after another.
struct PlainLines {
    const unsigned char* buffer;
    size_t pos;
    size_t len;
    size_t block;
    uint64_t mask;
};

[[gnu::always_inline]] inline PlainLines plain_lines(const LineSource& in, const PlainLineScan& scan) {
    return {in.data, in.pos, in.len, scan.block, scan.mask};
}

[[gnu::always_inline]] inline void keep_plain_lines(const PlainLines& at, LineSource& in, PlainLineScan& scan) {
    in.pos = at.pos;
    scan.block = at.block;
    scan.mask = at.mask;
}

// The plain line at in.pos: true with its text and length as line_hint gives them (the line
// feed, or the CR of the CR LF, counted) and in.pos past it; false, nothing moved, otherwise.
template <class Blocks = Sse2Blocks>
[[gnu::always_inline]] inline bool next_plain_line(PlainLines& in, const char*& text, size_t& len) {
    const size_t start = in.pos;
    size_t b;
    uint64_t m;
    if constexpr (Blocks::wide) {
        // The 64 bytes from the line's start: a line shorter than that, as most are, ends
        // in them, with no branch on where the blocks of 64 begin.
        b = start;
        m = Blocks::control_from(in.buffer + start);
    } else {
        b = start & ~size_t{63};
        if (b != in.block) {
            in.block = b;
            in.mask = Blocks::control(in.buffer + b);
        }
        m = in.mask & (~uint64_t{0} << (start - b));
    }
    for (;;) {
        while (m == 0) {
            b += 64;
            if (b >= in.len) return false;
            if constexpr (Blocks::wide) {
                m = Blocks::control_from(in.buffer + b);
            } else {
                in.block = b;
                in.mask = m = Blocks::control(in.buffer + b);
            }
        }
        // The stop byte and the one after it must lie in the data: past it stand NULs, or
        // in a mapped file the bytes of the next read block.
        const size_t s = b + static_cast<size_t>(__builtin_ctzll(m));
        if (s - start >= static_cast<size_t>(LINE_CAPACITY) || s + 1 >= in.len) return false;
        const unsigned char c = in.buffer[s];
        if (c == '\n') {
            in.pos = s + 1;
        } else if (c == '\r') {
            if (in.buffer[s + 1] != '\n') return false;
            in.pos = s + 2;
        } else if (c == 0 || c == 0x1A) {
            return false;
        } else {
            m &= m - 1;  // a tab or the like: text
            continue;
        }
        text = reinterpret_cast<const char*>(in.buffer + start);
        len = s - start + 1;
        return true;
    }
}

[[gnu::always_inline]] inline bool next_plain_line(LineSource& in, PlainLineScan& scan, const char*& text, size_t& len) {
    PlainLines at = plain_lines(in, scan);
    const bool got = next_plain_line(at, text, len);
    keep_plain_lines(at, in, scan);
    return got;
}
