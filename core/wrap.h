// Arithmetic that wraps exactly as 16-bit and 32-bit two's-complement values do.
#pragma once

#include <cstdint>

inline int32_t add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t mul32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t neg32(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// Truncating division; the one overflowing quotient (INT32_MIN / -1) wraps to INT32_MIN.
inline int32_t div32(int32_t a, int32_t b) { return b == -1 ? neg32(a) : a / b; }
inline int32_t mod32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int16_t low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu)); }
inline int16_t add16(int16_t a, int16_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a + b)); }
