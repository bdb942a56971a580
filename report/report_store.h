// The report line store and the output channels of the report.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int16_t CHANNEL_TEXT = 1;
constexpr int16_t CHANNEL_STORE = 2;
constexpr int16_t EMIT_END_LINE = 1;
constexpr int16_t EMIT_NEW_ROW = 2;

// The room of one formatted report piece, its terminating zero included; longer text is cut.
constexpr size_t REPORT_PIECE_BYTES = 124;

// Creates XUB.OUT and makes it text_out; FATAL_OPEN_XUB_OUT when it cannot.
void open_text_output();
void report_emit(int16_t colour, int16_t flags, const char* text);
// report_emit of a printf-style text, cut to REPORT_PIECE_BYTES - 1 bytes.
void emit_format(int16_t colour, int16_t flags, const char* format, ...) __attribute__((format(printf, 3, 4)));
void emit_text(const char* text);
