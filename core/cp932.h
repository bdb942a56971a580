// UTF-8 text from outside (the command line, logs converted to UTF-8) turned into the
// program's Shift-JIS (code page 932) bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Stands for a character that has no CP932 form, or a byte that is no UTF-8: 〓 (81 AC).
constexpr char NO_CP932_MARK[] = "〓";

// True when the locale's codeset (LC_CTYPE) is UTF-8.
bool locale_is_utf8();

bool has_non_ascii(const char* text, size_t n);

// True when every byte sequence of the text is a UTF-8 character. With `cut` the text may
// end inside a character (it was cut from something longer).
bool is_valid_utf8(const char* text, size_t n, bool cut);

// The length of the UTF-8 sequence that starts the text, or 0 when it is no character.
size_t utf8_sequence_length(const char* text, size_t n);

// Appends the CP932 form of UTF-8 text to out. A character that CP932 lacks, and a byte that
// is no UTF-8, become NO_CP932_MARK; `marks`, when given, receives the offset in out of each.
// False when any did.
bool utf8_to_cp932(const char* text, size_t n, std::string& out, std::vector<size_t>* marks = nullptr);

// A text given on the command line as the program keeps and shows it: its CP932 form when the
// locale's codeset is UTF-8 and the text is valid UTF-8 holding non-ASCII bytes of which every
// character has a CP932 form, else its bytes unchanged (Shift-JIS bytes that happen to be UTF-8,
// such as ﾎｰﾑｽ = CE B0 D1 BD, are taken as they are). True when it was converted.
bool command_line_text(const char* text, std::string& out);
