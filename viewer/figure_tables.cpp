/*
 * Constant texts for the figure, its words and the progress box, looked up by index, so their
 * order matters.
 */
#include "viewer/figure_tables.h"

const char* const figure_rows[FIGURE_ROWS] = {
    "ヽ(^｡^)ノ ", "   (  )", "   < < ",
    "  (ﾉ^^)ﾉ  ", "  (  ) ", "   ||  ",
    "`(^^`)    ", "  (  ) ", "   ||  ",
    " (^^)     ", "-( -)  ", " /  >  ",
    "ﾍ('')ﾉ    ", " ( )   ", " < <   ",
    "<(-｡-;>　 ", " (  )  ", " /  >  ",
    "<(~_~;>   ", "  (  ) ", "   ||  ",
};

const char* const large_words[WORD_COUNT] = {
    "計算中！　　", "シャンシャン", "ほいほいほい", "それそれ！　", "よいよい！　",
    "うう～んと..", "ええ～とぉ..", "やったね！！", "元取ったよ！",
};

// Same order as large_words, where blanks pad the shorter words to 12 bytes: the first has four
// double-byte characters and two wide blanks.
const char* const small_words[WORD_COUNT] = {
    "計算中！", "ｼｬﾝｼｬﾝ!!", "ほいほい", "それそれ", "よいよい", "う～んと", "ええ～と", "やったね", "元取り！",
};

const char* const progress_texts[PROGRESS_TEXT_COUNT] = {
    "     計算中です    ",
    "                   ",
    " ちょっと待ってネ! ",
    "                   ",
};
