// The -I listings: lines not taken as calls, and the settings.
#pragma once

#include <cstdint>

void list_excluded_line(int32_t n);
void list_settings();
