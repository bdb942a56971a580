/*
 * Looks up in terminfo what the terminal named by TERM must be sent, with ANSI forms when it has
 * no entry. load_capabilities fills the shared caps, which terminal_caps, terminal_colour and
 * leave_screen then read. Its strings point into the terminfo entry in use, so they are fetched
 * again on each load.
 */
#include "console/terminal_caps.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/terminfo_keys.h"

// Last: terminfo defines many short macros.
#include <curses.h>
#include <term.h>

namespace {

Capabilities caps;

// tigetstr returns -1 cast to a pointer for a name that is no string capability and null for one
// the terminal lacks; both give the fallback.
const char* capability(const char* name, const char* fallback) {
    char* s = tigetstr(name);
    if (s == reinterpret_cast<char*>(-1) || s == nullptr) return fallback;
    return s;
}

}  // namespace

// Any non-empty value counts, so NO_COLOR=0 also turns colours off.
bool no_colour_asked() {
    const char* v = std::getenv("NO_COLOR");
    return v && *v;
}

bool load_capabilities(int out_fd) {
    const char* name = std::getenv("TERM");
    if (!name || !*name || std::strcmp(name, "dumb") == 0) return false;
    // terminfo is read once for each terminal type; its strings stay until TERM changes.
    static int loaded = -1;  // -1 not yet, 0 no entry (ANSI forms), 1 loaded
    static std::string loaded_name;
    if (loaded < 0 || loaded_name != name) {
        TERMINAL* previous = cur_term;
        int err = 0;
        // With err passed, setupterm returns an error instead of printing a message and ending the
        // program.
        loaded = setupterm(nullptr, out_fd, &err) == OK ? 1 : 0;
        if (previous && cur_term != previous) del_curterm(previous);
        loaded_name = name;
    }
    if (loaded == 0) {
        caps = Capabilities{};
        caps.mono = no_colour_asked();
        forget_terminfo_keys();
        return true;
    }
    Capabilities c;
    c.cup = capability("cup", nullptr);
    if (!c.cup) return false;
    c.sgr0 = capability("sgr0", "");
    c.setaf = capability("setaf", "");
    c.setab = capability("setab", "");
    c.bold = capability("bold", "");
    c.rev = capability("rev", "");
    c.civis = capability("civis", "");
    c.cnorm = capability("cnorm", "");
    c.cvvis = capability("cvvis", "");
    c.smcup = capability("smcup", "");
    c.rmcup = capability("rmcup", "");
    c.clear = capability("clear", "\033[H\033[2J");
    c.csr = capability("csr", "");
    c.ind = capability("ind", "\n");
    c.ri = capability("ri", "");
    c.smkx = capability("smkx", "");
    c.rmkx = capability("rmkx", "");
    c.colours = tigetnum("colors");
    // tigetnum is negative when there is no count; 0 then leads to mono below.
    if (c.colours < 0) c.colours = 0;
    c.last_cell_scrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    c.mono = no_colour_asked() || c.colours < 8;
    caps = c;
    learn_terminfo_keys([](const char* key_name) -> const char* { return capability(key_name, nullptr); });
    return true;
}

const Capabilities& terminal_caps() { return caps; }

// The PC-98 palette as terminal colours: levels 0-15 of each gun (times 17 for 0-255).
int terminal_colour(uint8_t c) {
    // PC-98 numbers have the bits blue, red, green where ANSI has red, green, blue: 1 (blue)
    // becomes 4, 2 (red) becomes 1.
    static const uint8_t ansi16[16] = {0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15};
    if (caps.colours >= 256) {
        static const uint8_t levels[16][3] = {{0, 0, 0},    {0, 0, 7},    {7, 0, 0},    {7, 0, 7},
                                              {0, 7, 0},    {0, 7, 7},    {7, 7, 0},    {7, 7, 7},
                                              {4, 4, 4},    {0, 0, 15},   {15, 0, 0},   {15, 0, 15},
                                              {0, 15, 0},   {0, 15, 15},  {15, 15, 0},  {15, 15, 15}};
        const uint8_t* l = levels[c & 15];
        if (l[0] == l[1] && l[1] == l[2]) {
            if (l[0] == 0) return 16;
            if (l[0] == 15) return 231;
            return 232 + (l[0] * 17 - 8) / 10;  // the grey ramp 8, 18, ... 238
        }
        // Picks the nearest cube step of 0, 95, 135, 175, 215, 255. Level 7 is 119 and gives (119
        // - 35) / 40 = 2, so colour 2 becomes 16 + 36 * 2 = 88.
        auto cube = [](int level) { int v = level * 17; return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
        return 16 + 36 * cube(l[0]) + 6 * cube(l[1]) + cube(l[2]);
    }
    return ansi16[c & 15];
}

const char* leave_screen() { return *caps.smcup ? caps.rmcup : caps.clear; }
