// Discount-window accounting of one call into its billing month.
#pragma once

#include <cstdint>

int32_t ceil_div(int32_t a, int32_t b);

void account_call();
