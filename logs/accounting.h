// Discount-window accounting of one call into its billing month.
#pragma once

#include <cstdint>

int32_t ceil_div(int32_t a, int32_t b);

// Division by one unit length, by multiplication where the values allow it; the results
// are exactly those of truncating 32-bit division.
struct UnitDivisor {
    int32_t b = 0;
    uint64_t inverse = 0;  // 2^40 / b + 1 for 0 < b < 2^16
};
UnitDivisor unit_divisor(int32_t b);
int32_t quotient(int32_t a, const UnitDivisor& d);
int32_t ceil_div(int32_t a, const UnitDivisor& d);
int32_t remainder(int32_t a, const UnitDivisor& d);
void account_call();
