// The option table, its dispatcher and the option handlers.
#pragma once

#include <cstdint>

enum OptionKind : int16_t { kind_neutral = 0, kind_leading = 1, kind_ordinary = 2, kind_end = -1 };

// A handler gets the option text from its second byte on; 0 accepted, nonzero faulty.
using OptionHandler = int16_t (*)(const char* text);

struct OptionEntry {
    char key[5];         // as typed after the switch character, zero-padded
    uint8_t key_length;  // leading bytes of the option text compared with key
    int16_t kind;        // OptionKind; kind_end ends the table
    OptionHandler handler;
};

// 17 rows and the end mark, searched in order (so "HP" is found before "H").
extern const OptionEntry option_table[18];

// Upper-cases the leading ASCII letters of text in place, finds the option and applies
// the leading/ordinary rule; 0 accepted, nonzero faulty.
int16_t dispatch_option(char* text);

int16_t handle_addin(const char* text);
int16_t handle_accepted(const char* text);
int16_t handle_columns(const char* text);
int16_t handle_access_point(const char* text);
int16_t handle_class(const char* text);
int16_t handle_start(const char* text);
int16_t handle_closing_day(const char* text);
int16_t handle_listing(const char* text);
int16_t handle_format(const char* text);
int16_t handle_pager(const char* text);
int16_t handle_history(const char* text);
int16_t handle_trace(const char* text);
int16_t handle_portrait(const char* text);
int16_t handle_help(const char* text);
int16_t handle_summary(const char* text);
