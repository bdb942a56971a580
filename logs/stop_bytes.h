// Stop bytes are the bytes a line reader must look at: line feed, carriage return, Ctrl-Z,
// NUL. Scanners find them 64 bytes at a time, with the widest vectors the processor has.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned char CTRL_Z = 0x1A;
// LineSource::block when no block has been scanned.
constexpr size_t NO_BLOCK = ~size_t{0};

// A mask of the 64 bytes at p with bit k set when p[k] is a stop byte.
using StopMask = uint64_t (*)(const unsigned char* p);

// The scanner in use; nullptr until set (a line source sets it to widest_stops on start).
extern StopMask stops;

// The scanner of the widest vectors the processor has (AVX2, SSE2, else byte by byte).
StopMask widest_stops();
// The scanner for vectors of at most `bytes` bytes: byte by byte below 16, SSE2 below 32,
// else the widest.
StopMask stops_for_width(int bytes);
