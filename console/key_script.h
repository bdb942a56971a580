// Key lists for scripted runs (--keys): names of keys, comma-separated, and waits that let real
// time pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptStep {
    int16_t code = 0;   // the key code (key_codes.h); 0 for a wait
    int16_t shift = 0;  // shift state bits
    int wait_ms = 0;    // a wait: the time that passes before the next step
};

// Parses a key list. Items, separated by commas (spaces around them ignored):
//   down up left right pgdn pgup home end ins del bs tab esc return space comma f1 ... f10
//   a single printable character (I, t, 1, ...; a comma is "comma")
//   shift+KEY, ctrl+LETTER, grph+LETTER (alt+LETTER the same)
//   KEY*N      the key N times (1-999)
//   wait:2s    wait:500ms   real time passes (at most 10 minutes); the clock and countdown tick
// Names are not case-sensitive; a single character is taken as it is. False with a message
// naming the item when an item is not understood.
bool parse_key_script(const char* list, std::vector<ScriptStep>& steps, std::string& error);

// Queues the steps after the keys scripted already (console_push_key); read_key and wait_key
// take them in order, and sleep through a wait.
void console_push_script(const std::vector<ScriptStep>& steps);
