/*
 * Converts one character at a time between UTF-32 and CP932 or the locale's codeset. Each public
 * function keeps its own iconv descriptor for the life of the program and passes it to
 * convert_one, which resets it first, so no call depends on the one before. The descriptors carry
 * state and are used without a lock.
 */
#include "core/code_point.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstdint>

namespace {

const iconv_t NO_CONVERTER = reinterpret_cast<iconv_t>(-1);

// Converts in[0..n) from the start state; the number of bytes written to out, or -1 when
// the converter is missing or the input does not convert in whole into `room` bytes. The
// input left unconverted is returned in `left`.
ptrdiff_t convert_one(iconv_t cd, const char* in, size_t n, char* out, size_t room, size_t& left) {
    left = n;
    if (cd == NO_CONVERTER) return -1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(in);
    char* op = out;
    size_t ol = room;
    const size_t r = iconv(cd, &ip, &left, &op, &ol);
    // Covers invalid input, input cut short and too little room alike.
    if (r == static_cast<size_t>(-1)) return -1;
    return static_cast<ptrdiff_t>(room - ol);
}

void utf32le(char32_t c, char (&out)[4]) {
    out[0] = static_cast<char>(c & 0xFF);
    out[1] = static_cast<char>(c >> 8 & 0xFF);
    out[2] = static_cast<char>(c >> 16 & 0xFF);
    out[3] = static_cast<char>(c >> 24 & 0xFF);
}

}  // namespace

char32_t cp932_code_point(const unsigned char* bytes, size_t n) {
    // Naming the byte order keeps a byte order mark out of the output, so one character is exactly
    // 4 bytes.
    static const iconv_t cd = iconv_open("UTF-32LE", "CP932");
    const char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char out[8] = {};
    size_t left = 0;
    const ptrdiff_t len = convert_one(cd, in, n, reinterpret_cast<char*>(out), sizeof out, left);
    // Two single-byte characters such as 41 42 convert to 8 bytes and are refused here; out has
    // room for both so that they can be told apart by length.
    if (len != 4 || left != 0) return 0xFFFD;
    // The bytes 82 A0 come back as 42 30 00 00, which gives 0x3042. The top byte is widened first
    // because shifting it as an int could overflow.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

size_t cp932_bytes(char32_t c, unsigned char (&out)[2]) {
    static const iconv_t cd = iconv_open("CP932", "UTF-32LE");
    char in[4];
    utf32le(c, in);
    char buf[4];
    size_t left = 0;
    const ptrdiff_t len = convert_one(cd, in, sizeof in, buf, sizeof buf, left);
    if (len != 1 && len != 2) return 0;
    out[0] = static_cast<unsigned char>(buf[0]);
    out[1] = len == 2 ? static_cast<unsigned char>(buf[1]) : 0;
    return static_cast<size_t>(len);
}

bool append_in_locale(std::string& out, char32_t c) {
    static const iconv_t cd = iconv_open(nl_langinfo(CODESET), "UTF-32LE");
    // Needs no converter, so ASCII still works when iconv_open failed.
    if (c < 0x80) {
        out += static_cast<char>(c);
        return true;
    }
    char in[4];
    utf32le(c, in);
    char buf[16];
    size_t left = 0;
    const ptrdiff_t len = convert_one(cd, in, sizeof in, buf, sizeof buf, left);
    if (len < 0) return false;
    out.append(buf, static_cast<size_t>(len));
    return true;
}
