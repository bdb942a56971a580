// The command-line parser's own state, shared with the handlers and the help screens.
#pragma once

#include <cstdint>

#include "core/run_state.h"

// Room for the faulty-argument list (at most 39 bytes by the append rule) or a missing
// file's name, which the screen cuts to its line.
constexpr int BAD_ARGS_CAPACITY = PATH_CAPACITY + 1;

enum LongRequest : int16_t { long_none = 0, long_help = 1, long_version = 2, long_fault = 3 };
constexpr int LONG_REASON_CAPACITY = 256;

struct ParserState {
    char bad_args[BAD_ARGS_CAPACITY] = {};
    int16_t bad_args_cut = 0;
    int16_t ordinary_seen = 0;
    int16_t help_request = 0;      // 0 none, 1 option summary (-?), 2 help pages (-H)
    int16_t help_interactive = 0;  // the help screens wait for keys
    int16_t console_help = 0;      // -P1: the help screens are drawn on the console
    int16_t long_request = 0;      // LongRequest: what the long options ask for besides settings
    char long_reason[LONG_REASON_CAPACITY] = {};  // why a long option was refused
};

extern ParserState parser;
