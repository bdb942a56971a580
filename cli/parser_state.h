// The command-line parser's own state, shared with the handlers and the help screens.
#pragma once

#include <cstdint>

#include "core/run_state.h"

// Room for the faulty-argument list (at most 39 bytes by the append rule) or a missing
// file's name, which the screen cuts to its line.
constexpr int BAD_ARGS_CAPACITY = PATH_CAPACITY + 1;

struct ParserState {
    char bad_args[BAD_ARGS_CAPACITY] = {};
    int16_t bad_args_cut = 0;
    int16_t ordinary_seen = 0;
    int16_t help_request = 0;      // 0 none, 1 option summary (-?), 2 help pages (-H)
    int16_t help_interactive = 0;  // the help screens wait for keys
    int16_t console_help = 0;      // -P1: the help screens are drawn on the console
};

extern ParserState parser;
