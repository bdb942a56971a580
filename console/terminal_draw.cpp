/*
 * Turns the console model into the bytes that bring the terminal up to date. terminal_present
 * builds a frame of cells, compares it with the shadow of what was shown before, lets the terminal
 * scroll rows that only moved, and draws the cells that still differ. Drawing only appends to the
 * shared buffer out; flush_update sends it in one piece. The pen follows the terminal's colours
 * and cursor so that repeated ones are left out, and code that changes them behind its back must
 * mark them unknown.
 */
#include "console/terminal_draw.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "console/cell_view.h"
#include "console/terminal_caps.h"
#include "console/terminal_signals.h"
#include "core/display_text.h"
#include "core/text_stream.h"

// Last: terminfo defines many short macros.
#include <curses.h>
#include <term.h>

namespace {

// The shadow means something only while shadow_valid is set; clearing that flag makes the next
// update clear the screen and draw everything.
struct Screen {
    int out_fd = -1;
    int rows = 0, cols = 0;
    bool too_small_shown = false;
    bool shadow_valid = false;
    CellGlyph shadow[SCREEN_ROWS * SCREEN_COLS];
    int16_t shown_cursor_kind = -1;
};

Screen tty;
// The smallest terminal the full-screen modes take: the viewer and the help screens leave
// the model's row 25 empty.
constexpr int MIN_ROWS = SCREEN_ROWS - 1;
std::string out;  // the update being built

// tputs sends through this.
int put_out(int c) {
    out += static_cast<char>(c);
    return c;
}

const Capabilities& caps() { return terminal_caps(); }

// When the ioctl fails or reports a zero size, the model's own size is assumed, so that drawing
// can go on.
void query_size() {
    struct winsize ws {};
    if (ioctl(tty.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        tty.rows = ws.ws_row;
        tty.cols = ws.ws_col;
    } else {
        tty.rows = SCREEN_ROWS;
        tty.cols = SCREEN_COLS;
    }
}

// fg and bg hold palette numbers as the model has them, not the terminal's. -1 equals no uint8_t
// colour, so an unknown pen is always sent.
struct Pen {
    int fg = -1, bg = -1;    // -1 = not known
    bool bold = false;
    int marked = -1;         // without colours: reverse (and bold) on; -1 = not known
    int row = -1, col = -1;  // the terminal's cursor; -1 = not known
};
Pen pen;

// Without colours, what colour marks stands out in reverse video and bold: the bars and
// titles (a coloured background) and red text.
bool marked_colour(uint8_t fg, uint8_t bg) { return bg != 0 || (fg & 7) == 2; }

// Sends only the colour that changed.
void set_pen(uint8_t fg, uint8_t bg) {
    if (pen.fg == fg && pen.bg == bg) return;
    if (caps().mono) {
        const int marked = marked_colour(fg, bg) ? 1 : 0;
        if (pen.marked != marked) {
            // sgr0 drops the old marking first. Going from colour 7 to red on black sends sgr0,
            // rev and bold; from 7 to 6 sends nothing.
            emit(caps().sgr0);
            if (marked) {
                emit(caps().rev);
                emit(caps().bold);
            }
            pen.marked = marked;
        }
    } else if (caps().colours >= 16) {
        if (pen.fg != fg) emit(tiparm(caps().setaf, terminal_colour(fg)));
        if (pen.bg != bg) emit(tiparm(caps().setab, terminal_colour(bg)));
    } else if (caps().colours >= 8) {
        const int f = terminal_colour(fg), b = terminal_colour(bg);
        // With eight colours the bright half is bold plus the base colour: palette 9 is terminal
        // colour 12, sent as bold and 12 & 7 = 4.
        const bool bold = f >= 8;
        if (pen.bold && !bold) {
            emit(caps().sgr0);  // the only way to end bold
            // sgr0 resets the colours too, so both are marked unknown and sent again below.
            pen.fg = pen.bg = -1;
        }
        if (bold && !pen.bold) emit(caps().bold);
        pen.bold = bold;
        if (pen.fg != fg) emit(tiparm(caps().setaf, f & 7));
        if (pen.bg != bg) emit(tiparm(caps().setab, b & 7));
    }
    pen.fg = fg;
    pen.bg = bg;
}

// Neighbouring cells need no motion string, because advance has already moved the pen to the next
// column.
void move_to(int row, int col) {
    if (pen.row == row && pen.col == col) return;
    emit_move(row, col);
    pen.row = row;
    pen.col = col;
}

void advance(int cells) {
    pen.col += cells;
    if (pen.col >= tty.cols) pen.row = pen.col = -1;  // the terminal may hold a pending wrap
}

// Not in UTF-8, the cell's Shift_JIS bytes are converted instead; a zero second byte marks a
// single-byte character.
void append_char(const CellGlyph& g) {
    if (terminal_is_utf8()) {
        append_utf8(out, g.ch);
        return;
    }
    if (g.kind == cell_dots) {
        out += ':';
        return;
    }
    char sjis[2] = {static_cast<char>(g.sjis[0]), static_cast<char>(g.sjis[1])};
    convert_for_display(sjis, g.sjis[1] ? 2 : 1, out, true);
}

int display_width(char32_t c) {
    if (c < 0x80) return 1;
    // wcwidth gives -1 for what it cannot print, so callers test for the exact width they need.
    int w = wcwidth(static_cast<wchar_t>(c));
    return w;
}

// Draws one cell, or a full-width character over two.
void draw_glyph(int row, int col, CellGlyph g) {
    if (g.kind == cell_wide_left) {
        set_pen(g.fg, g.bg);
        if (display_width(g.ch) == 2) {
            move_to(row, col);
            append_char(g);
            advance(2);
            return;
        }
        // A width the terminal may see otherwise: blank the right cell, draw, then place
        // the cursor again ourselves.
        move_to(row, col + 1);
        out += ' ';
        // Marked unknown so that the next move_to sends a full motion, wherever this character has
        // left the cursor.
        pen.row = pen.col = -1;
        move_to(row, col);
        append_char(g);
        pen.row = pen.col = -1;
        return;
    }
    // Anything not exactly one column wide would shift the rest of the row, so it is drawn as '?'.
    // g is a copy: the shadow still gets the model's glyph.
    if (g.kind != cell_dots && display_width(g.ch) != 1) {
        g.ch = U'?';
        g.sjis[0] = '?';
        g.sjis[1] = 0;
    }
    if (g.kind == cell_dots && !terminal_is_utf8()) g.ch = U':';
    if (g.kind == cell_dots && caps().mono) g.fg = 15;  // the dots without colour
    set_pen(g.fg, g.bg);
    move_to(row, col);
    append_char(g);
    advance(1);
}

void show_size_message() {
    full_clear();
    char text[160];
    std::snprintf(text, sizeof text, "端末を 80×24 以上に広げてください (いまは %d×%d。80×25 の画面の 1～24 行を表示します)",
                  tty.cols, tty.rows);
    emit_move(0, 0);
    convert_for_display(text, std::strlen(text), out, true);
    pen.row = pen.col = -1;
    tty.too_small_shown = true;
}

CellGlyph frame[SCREEN_ROWS * SCREEN_COLS];

// new_row is looked up in the frame, old_row in the shadow; the order of the arguments matters.
bool rows_equal(int new_row, int old_row) {
    const CellGlyph* a = &frame[new_row * SCREEN_COLS];
    const CellGlyph* b = &tty.shadow[old_row * SCREEN_COLS];
    for (int c = 0; c < SCREEN_COLS; ++c)
        if (!(a[c] == b[c])) return false;
    return true;
}

// A shadow row that matches nothing, so that each of its cells is sent.
void forget_row(int row) {
    for (int c = 0; c < SCREEN_COLS; ++c) {
        CellGlyph& g = tty.shadow[row * SCREEN_COLS + c];
        g = CellGlyph{};
        g.ch = 0xFFFFFFFF;
    }
}

// When a block of rows shows what other rows showed before (the table scrolled), the
// terminal moves them itself: one scroll instead of every cell.
void scroll_moved_rows(int rows) {
    if (!*caps().csr || !*caps().ri) return;
    // Starting at 1 means that a scroll has to save at least two rows to be chosen.
    int best_benefit = 1, best_shift = 0, best_first = 0, best_last = 0;
    for (int shift = -12; shift <= 12; ++shift) {
        if (shift == 0) continue;
        int r = 0;
        while (r < rows) {
            if (r + shift < 0 || r + shift >= rows || !rows_equal(r, r + shift)) {
                ++r;
                continue;
            }
            const int first = r;
            int benefit = 0;
            while (r < rows && r + shift >= 0 && r + shift < rows && rows_equal(r, r + shift)) {
                // Rows that are already right in place do not count, so a run of equal blank rows
                // brings no benefit.
                if (!rows_equal(r, r)) ++benefit;
                ++r;
            }
            if (benefit > best_benefit) {
                best_benefit = benefit;
                best_shift = shift;
                best_first = first;
                best_last = r - 1;
            }
        }
    }
    if (best_shift == 0) return;
    // Terminals may fill the rows that a scroll opens with the current background, so the plain
    // colours are set first.
    set_pen(15, 0);
    if (best_shift > 0) {
        // Rows first+shift ... last+shift move up to first ... last.
        const int top = best_first, bottom = best_last + best_shift;
        // With shift 1 and frame rows 3-20 equal to shadow rows 4-21, the region is 3-21, ind is
        // sent once and row 21 is forgotten.
        emit(tiparm(caps().csr, top, bottom));
        // ind scrolls only from the region's bottom row. emit_move is used because setting the
        // region can move the cursor without the pen knowing.
        emit_move(bottom, 0);
        for (int i = 0; i < best_shift; ++i) emit(caps().ind);
        // The shadow makes the same move as the terminal, so the later comparison sends only what
        // still differs. The ranges can overlap, hence memmove.
        std::memmove(&tty.shadow[top * SCREEN_COLS], &tty.shadow[(top + best_shift) * SCREEN_COLS],
                     sizeof(CellGlyph) * SCREEN_COLS * static_cast<size_t>(best_last - best_first + 1));
        for (int row = best_last + 1; row <= bottom; ++row) forget_row(row);
    } else {
        const int k = -best_shift;
        // With shift -2 and frame rows 5-18 equal to shadow rows 3-16, the region is 3-18, ri is
        // sent twice from row 3, and rows 3 and 4 are forgotten.
        const int top = best_first - k, bottom = best_last;
        emit(tiparm(caps().csr, top, bottom));
        emit_move(top, 0);
        for (int i = 0; i < k; ++i) emit(caps().ri);
        std::memmove(&tty.shadow[best_first * SCREEN_COLS], &tty.shadow[top * SCREEN_COLS],
                     sizeof(CellGlyph) * SCREEN_COLS * static_cast<size_t>(best_last - best_first + 1));
        for (int row = top; row < best_first; ++row) forget_row(row);
    }
    // The region goes back to the terminal's full height, which may be more than the rows drawn
    // here.
    emit(tiparm(caps().csr, 0, tty.rows - 1));
    pen.row = pen.col = -1;
}

}  // namespace

void emit(const char* cap) {
    // The bytes are copied into out at once, so the buffer tiparm returned may be reused by its
    // next call.
    if (cap && *cap) tputs(cap, 1, put_out);
}

// Rows and columns count from 0; the ANSI form's %i adds one, so 0, 0 is sent as 1;1.
void emit_move(int row, int col) { emit(tiparm(caps().cup, row, col)); }

void begin_update() { out.clear(); }

void flush_update() {
    if (out.empty()) return;
    write_all(tty.out_fd, out.data(), out.size());
    out.clear();
}

// Borrows out, so an update begun and not yet flushed would be lost.
size_t prepare_bytes(char* target, size_t capacity, std::initializer_list<const char*> list) {
    out.clear();
    for (const char* cap : list) emit(cap);
    size_t n = out.size() < capacity ? out.size() : capacity;
    std::memcpy(target, out.data(), n);
    out.clear();
    return n;
}

// The size and pen are left alone. forget_shown has to set them before the first terminal_present,
// as rows starts at 0 and would count as too small.
void attach_drawing(int out_fd) {
    tty.out_fd = out_fd;
    tty.shadow_valid = false;
    tty.too_small_shown = false;
}

void detach_drawing() { tty.out_fd = -1; }

int terminal_rows() { return tty.rows; }

void forget_shown() {
    pen = Pen{};
    query_size();
    clear_resize();
    tty.too_small_shown = false;
    tty.shadow_valid = false;
}

void full_clear() {
    emit(caps().sgr0);
    pen = Pen{};
    // The colours come before the clear, since a terminal may fill the screen with the current
    // background.
    set_pen(15, 0);
    emit(caps().clear);
    pen.row = pen.col = -1;
    tty.shadow_valid = false;
}


int16_t shown_cursor_kind() { return tty.shown_cursor_kind; }

void set_shown_cursor_kind(int16_t kind) { tty.shown_cursor_kind = kind; }

void terminal_present(const ConsoleModel& model, int16_t cursor_kind, int16_t cursor_row, int16_t cursor_col) {
    if (tty.out_fd < 0) return;
    out.clear();
    if (resize_pending()) {
        // Cleared before the query: a resize that comes in between sets the flag again and is
        // handled by the next call.
        clear_resize();
        query_size();
        tty.shadow_valid = false;
        tty.too_small_shown = false;
        tty.shown_cursor_kind = -1;
    }
    if (tty.rows < MIN_ROWS || tty.cols < SCREEN_COLS) {
        // The message is sent once; later calls send nothing until a resize or forget_shown.
        if (!tty.too_small_shown) show_size_message();
        flush_update();
        return;
    }
    // On a terminal of 24 rows the model's last row is not shown.
    const int rows = tty.rows < SCREEN_ROWS ? tty.rows : SCREEN_ROWS;
    // The terminal's bottom-right cell, when writing it would scroll the screen.
    const int unsafe_cell = caps().last_cell_scrolls && rows == tty.rows && tty.cols == SCREEN_COLS
                                ? rows * SCREEN_COLS - 1
                                : -1;
    if (tty.too_small_shown || !tty.shadow_valid) {
        full_clear();
        tty.too_small_shown = false;
    }
    // Read after full_clear, which has made the shadow invalid.
    const bool all = !tty.shadow_valid;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) frame[r * SCREEN_COLS + c] = cell_glyph(model, r, c);
    if (!all) scroll_moved_rows(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const int i = r * SCREEN_COLS + c;
            const CellGlyph& g = frame[i];
            if (g.kind == cell_wide_left) {
                const CellGlyph& right = frame[i + 1];
                // A change in either half redraws the whole character, and ++c then steps over the
                // right half.
                const bool changed = all || !(tty.shadow[i] == g) || !(tty.shadow[i + 1] == right);
                if (changed && i + 1 != unsafe_cell) draw_glyph(r, c, g);
                // The shadow takes the glyph even when the corner cell was held back, so that it
                // is not tried again on each update.
                tty.shadow[i] = g;
                tty.shadow[i + 1] = right;
                ++c;
                continue;
            }
            // A blank cell after a full clear needs nothing sent.
            const bool plain_blank = g.kind == cell_single && g.ch == U' ' && g.bg == 0;
            if ((all ? !plain_blank : !(tty.shadow[i] == g)) && i != unsafe_cell) draw_glyph(r, c, g);
            tty.shadow[i] = g;
        }
    }
    tty.shadow_valid = true;
    if (cursor_kind != tty.shown_cursor_kind) {
        // cnorm goes before cvvis, and also undoes it when the cursor changes from kind 1 to
        // another visible one.
        emit(cursor_kind == 0 ? caps().civis : caps().cnorm);
        if (cursor_kind == 1) emit(caps().cvvis);
        tty.shown_cursor_kind = cursor_kind;
    }
    // Comes last, as drawing moves the cursor. The model counts from 1, the terminal from 0; a
    // cursor on a row not shown is left where drawing ended.
    if (cursor_kind != 0 && cursor_row >= 1 && cursor_row <= rows && cursor_col >= 1 &&
        cursor_col <= SCREEN_COLS)
        move_to(cursor_row - 1, cursor_col - 1);
    flush_update();
}
