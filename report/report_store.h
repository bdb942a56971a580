// The report line store and the output channels of the report.
#pragma once

#include <cstdint>

constexpr int16_t CHANNEL_TEXT = 1;
constexpr int16_t CHANNEL_STORE = 2;
constexpr int16_t EMIT_END_LINE = 1;
constexpr int16_t EMIT_NEW_ROW = 2;

constexpr int LINE_BUF_BYTES = 124;
extern char line_buf[LINE_BUF_BYTES];

// Creates XUB.OUT and makes it text_out; FATAL_OPEN_XUB_OUT when it cannot.
void open_text_output();
void report_emit(int16_t colour, int16_t flags, const char* text);
void emit_line_buf();
void emit_line_buf_line();
void emit_text(const char* text);
