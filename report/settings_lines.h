// The settings lines: which class, dates, access points, formats and files the run used,
// built once for both the -I listing and the viewer's settings window.
#pragma once

#include <cstdint>

#include "core/text_stream.h"

// Where the lines go, piece by piece: a piece has a colour code, ends its line when
// end_of_line is set, and its text is data, never a format.
struct LineSink {
    void (*piece)(void* context, int16_t colour, int16_t end_of_line, const char* text);
    void* context;
};

// Hands every settings line to the sink: the heading, the date range, the access points,
// the formats and the log files (those never matched or found in colour 31).
void build_settings_lines(const LineSink& sink);
// The settings lines written to the stream, colours left out.
void write_settings_lines(TextStream& out);
// The last n bytes of the path when it is longer, else the whole path.
const char* path_tail(const char* path, int16_t n);
