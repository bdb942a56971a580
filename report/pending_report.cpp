// Placeholders until the report writers land.
#include "report/listings.h"
#include "report/report_store.h"
#include "report/result_rows.h"

char line_buf[LINE_BUF_BYTES];
void open_text_output() {}
void write_report() {}
void list_excluded_line(int32_t) {}
void list_settings() {}
