#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/display_text.h"

namespace {

// UTF-8 text as plain bytes (narrow literals are compiled to Shift-JIS).
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string shown(const std::string& sjis) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::string out;
    convert_for_display(sjis.data(), sjis.size(), out, true);
    return out;
}

TEST(DisplayText, DecodesShiftJisForAUtf8Terminal) {
    struct Case { const char* sjis; const char8_t* utf8; } cases[] = {
        {"\x83\x65\x83\x8c", u8"テレ"},
        {"\\1800", u8"¥1800"},             // 5C is the yen sign
        {"\xb1\xdf", u8"ｱﾟ"},              // half-width katakana
        {"\x85\x4f\x85\x58", u8"09"},         // PC-98 half-width digits
        {"\x81\x60\x81\x61", u8"～∥"},
        {"a\nb", u8"a\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.sjis), utf8(c.utf8)) << c.sjis;
}

TEST(DisplayText, ControlBytesAndInvalidBytesNeverReachTheTerminalRaw) {
    EXPECT_EQ(shown("\x1b[2J"), "^[[2J");
    EXPECT_EQ(shown(std::string("a\0b", 3)), "a^@b");
    EXPECT_EQ(shown("\t\r\x7f"), "^I^M^?");
    EXPECT_EQ(shown("\x80"), utf8(u8"\uFFFD"));
    EXPECT_EQ(shown("\x81\x1b"), utf8(u8"\uFFFD^["));  // a lead byte before a control byte stands alone
    EXPECT_EQ(shown("\x9b"), utf8(u8"\uFFFD"));        // a lone lead byte at the end
}

TEST(DisplayText, KeptShiftJisHasOnlyItsControlBytesInCaretNotation) {
    struct Case { std::string in, out; } cases[] = {
        {"\x83\x65\\1800\n", "\x83\x65\\1800\n"},     // the bytes kept, 5C and line feed too
        {"\x1b[2J\r\x7f", "^[[2J^M^?"},
        {"\x81\x1b", "\x81^["},                     // a lead byte before a control byte stands alone
        {"\x83\x5c\x83\x7e", "\x83\x5c\x83\x7e"},  // trail bytes 5C and 7E stay in their characters
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(keep_sjis_for_display(c.in.data(), c.in.size(), out, true), c.in.size()) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    std::string out;
    EXPECT_EQ(keep_sjis_for_display("x\x83", 2, out, false), 1u);  // its partner may follow
}

TEST(DisplayText, TrailingLeadByteWaitsForItsPartner) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::string out;
    const std::string text = "x\x83";
    EXPECT_EQ(convert_for_display(text.data(), text.size(), out, false), 1u);
    EXPECT_EQ(out, "x");
}

}  // namespace
