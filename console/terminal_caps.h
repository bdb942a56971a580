// The terminal's capabilities: what it must be sent for each effect, read from its terminfo
// description (ANSI forms when it has none).
#pragma once

#include <cstdint>

struct Capabilities {
    const char* cup = "\033[%i%p1%d;%p2%dH";
    const char* sgr0 = "\033[0m";
    const char* setaf = "\033[3%p1%dm";
    const char* setab = "\033[4%p1%dm";
    const char* bold = "\033[1m";
    const char* rev = "\033[7m";
    const char* civis = "\033[?25l";
    const char* cnorm = "\033[?25h";
    const char* cvvis = "";
    const char* smcup = "\033[?1049h";
    const char* rmcup = "\033[?1049l";
    const char* clear = "\033[H\033[2J";
    const char* csr = "\033[%i%p1%d;%p2%dr";
    const char* ind = "\n";
    const char* ri = "\033M";
    const char* smkx = "";  // keypad mode: the keys send the strings the description names
    const char* rmkx = "";
    int colours = 8;
    // No colours sent (NO_COLOR, or a terminal without them): reverse video and bold instead.
    bool mono = false;
    bool last_cell_scrolls = false;  // writing the bottom-right cell scrolls (am without xenl)
};

// Reads the capabilities of the terminal TERM names (for the one on out_fd) and learns its key
// strings (terminfo_keys.h). False for no TERM, "dumb", or a description without cursor motion.
bool load_capabilities(int out_fd);
// The capabilities loaded last.
const Capabilities& terminal_caps();

// NO_COLOR set and not empty: no colours (no-color.org).
bool no_colour_asked();

// A colour 0-15 of the PC-98 palette as the loaded terminal's colour number.
int terminal_colour(uint8_t c);

// How the full-screen mode ends: the alternate screen left, or on a terminal without one
// the screen cleared, so that the shell's prompt starts on a fresh line.
const char* leave_screen();
