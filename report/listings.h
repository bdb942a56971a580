// The -I listings: lines not taken as calls, and the settings.
#pragma once

#include <cstdint>

void list_excluded_line(int32_t n);
// The settings, then the encoding each log read was decided to have.
void list_settings();
// One line per log read: Shift-JIS as it stands, or UTF-8 converted with the lines marked 〓
// and the lines read as Shift-JIS as they stand.
void list_log_encodings();
