// The figure's poses and words and the progress box's texts.
#pragma once

#include <cstdint>

// Three rows per pose; a frame is the first row of its pose (0, 3, ..., 18).
constexpr int16_t FIGURE_ROWS = 21;
constexpr int16_t FIGURE_POSES = FIGURE_ROWS / 3;
extern const char* const figure_rows[FIGURE_ROWS];

// Word i belongs to pose i; the last two are the cheer and the celebration's own text.
constexpr int16_t WORD_COUNT = 9;
constexpr int16_t WORD_CHEER = 7;
constexpr int16_t WORD_PAID_OFF = 8;
extern const char* const large_words[WORD_COUNT];  // 12 bytes each
extern const char* const small_words[WORD_COUNT];  // 8 bytes each

// The box's four rows (19 bytes each); the second is blank.
constexpr int16_t PROGRESS_TEXT_COUNT = 4;
extern const char* const progress_texts[PROGRESS_TEXT_COUNT];
