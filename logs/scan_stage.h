// The floors of the benchmark (bench/run_bench.sh builds the program a second and a third
// time with -DXUB_SCAN_STAGE=1 or 2): the settled loop stops after finding each line (1), or
// after checking it (2), and what it would have counted is kept where it cannot be dropped.
// In the program's own build every hook is a constant false and the record is empty.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "logs/format_check.h"

namespace scan_stage {

#if defined(XUB_SCAN_STAGE)
inline constexpr int STAGE = XUB_SCAN_STAGE;
#else
inline constexpr int STAGE = 0;
#endif

// Stage 1 takes no lines eight at a time.
inline constexpr bool TAKES_EIGHT = STAGE != 1;

inline std::atomic<uint64_t> kept_by_all{0};

// What one run of the settled loop would have counted.
struct Kept {
    uint64_t sum = 0;

    // True where the stage stops after finding a line of `len` bytes.
    bool after_finding(size_t len) {
        if constexpr (STAGE != 1) return false;
        sum += len;
        return true;
    }
    // True where the stage stops after checking a line, with these fields.
    bool after_checking(const CallFields& call) {
        if constexpr (STAGE != 2) return false;
        sum += static_cast<uint64_t>(call.slot + call.start + call.end + call.duration);
        return true;
    }
    // The same for eight lines checked at once, with their start, end and duration lanes.
    bool after_checking_eight(const int32_t* s, const int32_t* e, const int32_t* d) {
        if constexpr (STAGE != 2) return false;
        for (int k = 0; k < 8; ++k) sum += static_cast<uint64_t>(s[k] + e[k] + d[k]);
        return true;
    }
    void keep() {
        if constexpr (STAGE != 0) kept_by_all.fetch_add(sum, std::memory_order_relaxed);
    }
};

}  // namespace scan_stage
