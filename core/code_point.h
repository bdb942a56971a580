// One character between a Unicode code point and the bytes of a codeset, through iconv.
// Each direction opens its converter once, on first use.
#pragma once

#include <cstddef>
#include <string>

// The code point of exactly one CP932 character of n bytes (1 or 2); 0xFFFD when the bytes
// are no character, or are more than one.
char32_t cp932_code_point(const unsigned char* bytes, size_t n);

// The CP932 bytes of a code point (1 or 2 bytes, lead byte first) stored in out; returns
// their number, 0 when CP932 has no such character.
size_t cp932_bytes(char32_t c, unsigned char (&out)[2]);

// Appends a code point in the locale's codeset (LC_CTYPE, as it was on first use; ASCII as
// it is); false, with out unchanged, when the codeset has no such character or no converter.
bool append_in_locale(std::string& out, char32_t c);
