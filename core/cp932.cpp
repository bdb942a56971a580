#include "core/cp932.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

bool locale_is_utf8() {
    const char* cs = nl_langinfo(CODESET);
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

bool has_non_ascii(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
    return false;
}

namespace {

// The length a UTF-8 sequence starting with b has, 0 when b starts none; the range of its
// second byte.
size_t utf8_lead(unsigned char b, unsigned char& lo, unsigned char& hi) {
    lo = 0x80;
    hi = 0xBF;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lo = 0xA0;  // no overlong forms
        if (b == 0xED) hi = 0x9F;  // no surrogates
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        return 4;
    }
    return 0;
}

// The bytes of the sequence at p that are there (at most n) are what they must be.
bool utf8_bytes_fit(const unsigned char* p, size_t len, size_t n, unsigned char lo, unsigned char hi) {
    if (len >= 2 && n >= 2 && (p[1] < lo || p[1] > hi)) return false;
    for (size_t k = 2; k < len && k < n; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF) return false;
    return true;
}

}  // namespace

size_t utf8_sequence_length(const char* text, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (n == 0) return 0;
    unsigned char lo, hi;
    const size_t len = utf8_lead(p[0], lo, hi);
    if (len == 0 || n < len || !utf8_bytes_fit(p, len, n, lo, hi)) return 0;
    return len;
}

bool is_valid_utf8(const char* text, size_t n, bool cut) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        unsigned char lo, hi;
        const size_t len = utf8_lead(p[i], lo, hi);
        if (len == 0 || !utf8_bytes_fit(p + i, len, n - i, lo, hi)) return false;
        if (n - i < len) return cut;  // a character cut by the end
        i += len;
    }
    return true;
}

bool utf8_to_cp932(const char* text, size_t n, std::string& out, std::vector<size_t>* marks) {
    static iconv_t cd = iconv_open("CP932", "UTF-8");
    const size_t start = out.size();
    bool whole = true;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.append(text, n);
        return !has_non_ascii(text, n);
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // CP932 never takes more bytes than UTF-8 for the same text; the mark takes two.
    out.resize(start + n + 2);
    char* ip = const_cast<char*>(text);
    size_t il = n;
    char* op = out.data() + start;
    size_t ol = n + 2;
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) break;
        const int error = errno;
        if (error == E2BIG) {  // cannot happen, but stay safe
            const size_t used = static_cast<size_t>(op - out.data());
            out.resize(out.size() + il + 8);
            op = out.data() + used;
            ol = out.size() - used;
            continue;
        }
        // A character CP932 lacks or a byte that is no UTF-8; a character cut by the end.
        const size_t len = utf8_sequence_length(ip, il);
        const size_t skip = error == EINVAL ? il : len == 0 ? 1 : len;
        whole = false;
        if (ol < 2) {
            const size_t used = static_cast<size_t>(op - out.data());
            out.resize(out.size() + 8);
            op = out.data() + used;
            ol = out.size() - used;
        }
        if (marks) marks->push_back(static_cast<size_t>(op - out.data()));
        std::memcpy(op, NO_CP932_MARK, 2);
        op += 2;
        ol -= 2;
        ip += skip;
        il -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<size_t>(op - out.data()));
    return whole;
}

bool command_line_text(const char* text, std::string& out) {
    out.clear();
    const size_t n = std::strlen(text);
    if (locale_is_utf8() && has_non_ascii(text, n) && is_valid_utf8(text, n, false) && utf8_to_cp932(text, n, out))
        return true;
    out.assign(text, n);
    return false;
}
