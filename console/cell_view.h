// What one cell of the console model looks like: its character (decoded from the cell's
// words), its colours, or the graphics planes' dots behind a blank cell.
#pragma once

#include <cstdint>

#include "console/console.h"

enum CellKind : uint8_t { cell_single = 0, cell_wide_left = 1, cell_wide_right = 2, cell_dots = 3 };

struct CellGlyph {
    char32_t ch = U' ';        // the character; for cell_dots U+2800 + dot bits
    uint8_t sjis[2] = {0x20, 0};  // its Shift-JIS bytes (sjis[1] = 0 for one byte)
    CellKind kind = cell_single;
    uint8_t fg = 15;           // colours 0-15 of the graphics palette
    uint8_t bg = 0;
    bool operator==(const CellGlyph&) const = default;
};

// row and col from 0.
CellGlyph cell_glyph(const ConsoleModel& m, int row, int col);

// The Shift-JIS bytes of a full-width cell word (JIS row - 0x20 in the low byte, column in the
// high byte).
void jis_word_to_sjis(uint16_t word, uint8_t& lead, uint8_t& trail);

// The cell word of a Shift-JIS character (its lead and trail bytes) as the text screen stores
// it: JIS row - 0x20 in the low byte, column in the high byte.
uint16_t sjis_cell_word(unsigned lead, unsigned trail);

// Braille dots (bits as in U+2800) and the most frequent colour of the pixels behind a cell.
uint8_t cell_dot_bits(const ConsoleModel& m, int row, int col, uint8_t& colour);
