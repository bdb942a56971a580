/*
 * Draws text into the console model, a grid of character words and attributes, and sets the
 * changed flag so that the grid is shown again. Two cursors are in play: console output moves
 * console_row and console_col, while put_char draws at cur_row and cur_col. console_write passes
 * its text through the escape parser into the model and also sends it to the terminal; put_char
 * and put_text touch the model alone. Both cursors count from 1, the cells from 0. screen_start
 * comes before any drawing and screen_stop ends it.
 */
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/cell_view.h"
#include "console/console_state.h"
#include "console/terminal.h"
#include "core/text_stream.h"

namespace {

ConsoleModel& model = console_state.model;

void blank_rows(int first, int count) {
    // Cells lie row after row and `first` counts from 0: blank_rows(2, 1) clears cells 2 *
    // SCREEN_COLS to 3 * SCREEN_COLS - 1.
    for (int i = first * SCREEN_COLS; i < (first + count) * SCREEN_COLS; ++i) {
        model.chars[i] = BLANK_CHAR;
        model.attrs[i] = BLANK_ATTR;
    }
    console_state.changed = true;
}

// Console output: the escape sequences act on the model; other bytes are written at the
// console cursor.
struct EscapeParser {
    enum { plain, escape, csi } state = plain;
    // Kept terminated after each byte, since apply_sequence reads it as a string; it holds at most
    // 15 characters.
    char params[16] = {};
    int used = 0;
};
// Outlives a call, so a sequence split between two console_write calls is still recognised.
EscapeParser parser;

int parse_param(const char* text, int& pos) {
    int value = 0;
    while (text[pos] >= '0' && text[pos] <= '9') {
        // From 10000 on, further digits are passed over but not added, so the result stays at or
        // below 99999 and the int cannot overflow.
        if (value < 10000) value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return value;
}

void apply_sequence(char final_byte) {
    const char* p = parser.params;
    if (final_byte == 'J' && std::strcmp(p, "2") == 0) {
        blank_rows(0, SCREEN_ROWS);
        console_state.console_row = console_state.console_col = 1;
    } else if (final_byte == 'H' || final_byte == 'f') {
        int pos = 0;
        // A missing number parses as 0 and becomes 1 below: "\033[H" goes to row 1, column 1, and
        // "\033[5H" to row 5, column 1.
        int row = parse_param(p, pos);
        int col = 1;
        if (p[pos] == ';') {
            ++pos;
            col = parse_param(p, pos);
        }
        console_state.console_row = static_cast<int16_t>(row < 1 ? 1 : row);
        console_state.console_col = static_cast<int16_t>(col < 1 ? 1 : col);
    } else if ((final_byte == 'M' || final_byte == 'L') && p[0] == '\0') {
        int row = console_state.console_row - 1;
        if (row < 0 || row >= SCREEN_ROWS) return;
        const int cells = SCREEN_COLS;
        // The cells under the cursor's row. On the last row this is 0, so nothing moves and just
        // that row is blanked.
        const size_t below = static_cast<size_t>((SCREEN_ROWS - 1 - row) * cells);
        if (final_byte == 'M') {
            // The ranges overlap, so this has to be memmove; the last row is blanked after its old
            // contents have moved up.
            std::memmove(model.chars + row * cells, model.chars + (row + 1) * cells, below * sizeof(uint16_t));
            std::memmove(model.attrs + row * cells, model.attrs + (row + 1) * cells, below * sizeof(uint16_t));
            blank_rows(SCREEN_ROWS - 1, 1);
        } else {
            std::memmove(model.chars + (row + 1) * cells, model.chars + row * cells, below * sizeof(uint16_t));
            std::memmove(model.attrs + (row + 1) * cells, model.attrs + row * cells, below * sizeof(uint16_t));
            // Blanked only after the move, or the cursor row's text would be lost instead of
            // pushed down.
            blank_rows(row, 1);
        }
    }
    // "\033[0m" and the function-key line ("\033[>1h", "\033[>1l") leave the model as it is.
}

void console_output_byte(unsigned char b) {
    switch (parser.state) {
    case EscapeParser::plain:
        if (b == 0x1B) {
            parser.state = EscapeParser::escape;
        } else if (b == '\r') {
            console_state.console_col = 1;
        } else if (b == '\n') {
            // On the last row the cursor stays where it is; the model does not scroll.
            if (console_state.console_row < SCREEN_ROWS) ++console_state.console_row;
        } else if (b >= 0x20) {
            // The column is not limited here: one past the last column is the first cell of the
            // next row. Cells outside the grid are not written, though the column still advances.
            int cell = (console_state.console_row - 1) * SCREEN_COLS + (console_state.console_col - 1);
            if (cell >= 0 && cell < SCREEN_ROWS * SCREEN_COLS) {
                model.chars[cell] = b;
                model.attrs[cell] = BLANK_ATTR;
                console_state.changed = true;
            }
            ++console_state.console_col;
        }
        break;
    case EscapeParser::escape:
        if (b == '[') {
            parser.state = EscapeParser::csi;
            parser.used = 0;
            parser.params[0] = '\0';
        } else {
            // Sequences other than ESC [ are not followed: the byte after ESC is swallowed and
            // plain text resumes.
            parser.state = EscapeParser::plain;
        }
        break;
    case EscapeParser::csi:
        // A byte in this range ends the sequence. Parameter bytes that no longer fit are dropped,
        // but the parser stays in this state until the final byte, so they never appear as text.
        if (b >= 0x40 && b <= 0x7E) {
            parser.state = EscapeParser::plain;
            apply_sequence(static_cast<char>(b));
        } else if (parser.used + 1 < static_cast<int>(sizeof parser.params)) {
            parser.params[parser.used++] = static_cast<char>(b);
            parser.params[parser.used] = '\0';
        }
        break;
    }
}

void write_cell(int cell, uint16_t word, uint8_t attr) {
    // Cells past the last row are dropped.
    if (cell < 0 || cell >= SCREEN_ROWS * SCREEN_COLS) return;
    model.chars[cell] = word;
    model.attrs[cell] = attr;
    console_state.changed = true;
}

}  // namespace

void console_write(const char* text) {
    for (const char* p = text; *p; ++p) {
        // A newline in the model moves only the row, so the column is reset first: in "a\nb" the b
        // lands in column 1. The terminal receives the text unchanged.
        if (*p == '\n') console_output_byte('\r');
        console_output_byte(static_cast<unsigned char>(*p));
    }
    terminal_console_output(text);
}

void clear_screen() {
    console_write("\033[2J");
    // The sequence has already reset the console cursor; the drawing cursor needs its own reset.
    console_state.cur_row = console_state.cur_col = 1;
}

void locate(int16_t row, int16_t col) {
    char text[32];
    std::snprintf(text, sizeof text, "\033[%d;%dH", row, col);
    console_write(text);
    console_state.cur_row = row;
    console_state.cur_col = col;
}

void set_position(int16_t row, int16_t col) {
    // Moves only the drawing cursor and sends nothing to the terminal, unlike locate, which moves
    // both.
    console_state.cur_row = row;
    console_state.cur_col = col;
}

void set_colour(int16_t colour) { console_state.cur_colour = colour; }

void put_char(int16_t code) {
    const uint16_t value = static_cast<uint16_t>(code);
    const int cell = (console_state.cur_row - 1) * SCREEN_COLS + (console_state.cur_col - 1);
    const uint8_t attr = colour_attribute(console_state.cur_colour);
    unsigned lead, trail;
    if (console_state.pending_lead == 0 && value < 0x100) {
        // A Shift-JIS lead byte is held and nothing is drawn until the next call brings the trail
        // byte. 0x82 followed by 0xA0 draws the same as one call with 0x82A0. Position and colour
        // are those of the second call, so they should not change between the halves.
        if ((value >= 0x80 && value <= 0x9F) || value >= 0xE0) {
            console_state.pending_lead = static_cast<int16_t>(value);
            return;
        }
        write_cell(cell, value, attr);
        ++console_state.cur_col;
        return;
    }
    if (console_state.pending_lead != 0) {
        lead = static_cast<unsigned>(console_state.pending_lead) & 0xFF;
        trail = value & 0xFF;
        console_state.pending_lead = 0;
    } else {
        lead = value >> 8;
        trail = value & 0xFF;
    }
    const uint16_t word = sjis_cell_word(lead, trail);
    write_cell(cell, word, attr);
    ++console_state.cur_col;
    const unsigned row = word & 0xFF;
    // The low byte of the cell word is the character's row. Rows 9 to 11 take one cell; others
    // take a second cell, the same word plus 0x80, and move the cursor by two.
    if (row >= 9 && row <= 11) return;  // the half-width rows
    write_cell(cell + 1, static_cast<uint16_t>(word + 0x80), attr);
    ++console_state.cur_col;
}

void put_text(const char* text) {
    for (const char* p = text; *p; ++p) put_char(static_cast<unsigned char>(*p));
}

void cursor_form(int16_t kind) {
    if (kind < 0 || kind > 2) return;
    console_state.cursor_kind = kind;
    console_state.changed = true;
}

bool screen_start(bool keep_screen) {
    // Headless runs never open the terminal. A failure returns before any screen state is changed.
    if (!console_state.headless && !terminal_open()) {
        // A full-screen mode was asked for and there is no terminal to show it on.
        stream_puts(std_err(), "【XUB】 端末を開けません (全画面表示には 80×24 以上の端末が必要です。-P0 で標準出力へ)\n");
        return false;
    }
    console_state.keep_screen = keep_screen;
    console_state.cur_colour = -1;
    console_write("\033[0m");
    cursor_form(0);
    if (!keep_screen) clear_screen();
    console_write("\033[>1h");
    return true;
}

void screen_stop() {
    console_write("\033[0m");
    // A kept screen is neither cleared nor given the closing sequences. On both paths the terminal
    // is closed last, after the final output.
    if (console_state.keep_screen) {
        terminal_close();
        return;
    }
    clear_screen();
    cursor_form(1);
    console_write("\033[>1l");
    terminal_close();
}
