#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/terminal.h"
#include "console/terminfo_keys.h"
#include "core/run_state.h"
#include "tests/pty_test_support.h"

namespace {

// A terminal description of its own kind: keys that the common sequences read otherwise.
const char* odd_terminal(const char* name) {
    static const struct { const char* name; const char* value; } caps[] = {
        {"kcuu1", "\033A"},      // up, not Alt+A
        {"kf5", "\033Ot"},       // F5, not the keypad's 4
        {"kf1", "\001@\r"},      // a string that begins with CTRL+A
        {"kcbt", "\033\t"},      // SHIFT+TAB
        {"kUP5", "\033[1;5A"},   // CTRL+up, from the extended names
        {"kHOM", "\033[1;2H"},   // SHIFT+HOME/CLR
        {"kNXT3", "\033[6;3~"},  // Alt+ROLL UP
        {"kbs", "\010"},         // one byte: BS keeps its meaning
        {"kcub1", "\010"},
    };
    for (const auto& c : caps)
        if (std::strcmp(c.name, name) == 0) return c.value;
    return nullptr;
}

DecodedKey decode(const std::string& bytes, bool complete, size_t& taken) {
    DecodedKey k;
    taken = decode_terminal_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), complete, true, k);
    return k;
}

struct TerminfoKeys : ::testing::Test {
    void TearDown() override { forget_terminfo_keys(); }
};

TEST_F(TerminfoKeys, TheDescriptionsStringsComeBeforeTheCommonSequences) {
    learn_terminfo_keys(odd_terminal);
    struct Case { const char* bytes; int code; int shift; size_t taken; } cases[] = {
        {"\033A", 0x148, 0, 2},      {"\033Ot", 0x13F, 0, 3},      {"\001@\r", 0x13B, 0, 3},
        {"\033\t", 0x09, 1, 2},      {"\033[1;5A", 0x148, 2, 6},   {"\033[1;2H", 0x177, 1, 6},
        {"\033[6;3~", 0x151, 4, 6},  {"\010", 0x08, 0, 1},
        // Not in the description: the common sequences still decode.
        {"\033[B", 0x150, 0, 3},     {"\033Ou", '5', 0, 3},        {"\033b", 0x242, 4, 2},
    };
    for (const auto& c : cases) {
        size_t taken;
        DecodedKey k = decode(c.bytes, true, taken);
        EXPECT_EQ(k.code, c.code) << c.bytes + 1;
        EXPECT_EQ(k.shift, c.shift) << c.bytes + 1;
        EXPECT_EQ(taken, c.taken) << c.bytes + 1;
    }
    // The beginning of a learned string waits for the rest; alone it is the key it is.
    size_t taken;
    decode("\001", false, taken);
    EXPECT_EQ(taken, 0u);
    EXPECT_EQ(decode("\001", true, taken).code, 0x01);
    EXPECT_EQ(taken, 1u);
    decode("\033O", false, taken);
    EXPECT_EQ(taken, 0u);

    forget_terminfo_keys();
    EXPECT_EQ(decode("\033A", true, taken).code, 0x241);
    EXPECT_EQ(decode("\033Ot", true, taken).code, '4');
}

// The terminal presenter on a pseudo-terminal of the given type and size.
struct TerminalOf : pty_test::PtyTerminal {
    void open_as(const char* term, int rows, int cols = 80) {
        open_pty(term, rows, cols);
        start_console();
    }
    void TearDown() override {
        PtyTerminal::TearDown();
        forget_terminfo_keys();
    }
    int16_t key_typed(const char* bytes) {
        EXPECT_EQ(write(master, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
        int16_t k = 0;
        for (int polls = 0; k == 0 && polls < 100; ++polls) k = read_key();
        return k;
    }
    // Rows 1-25 filled with the numbers first ... first + 24, each with a last column of its own.
    static void fill_rows(int first = 1) {
        set_colour(37);
        for (int r = 1; r <= 25; ++r) {
            char text[96];
            std::snprintf(text, sizeof text, "row-%02d%*s%c", first + r - 1, 73, "", 'a' + (first + r - 1) % 26);
            locate(static_cast<int16_t>(r), 1);
            put_text(text);
        }
    }
};

TEST_F(TerminalOf, Vt100KeypadModeItsOwnKeysAndAClearScreenAtTheEnd) {
    open_as("vt100", 25);
    const std::string opened = drain();
    EXPECT_NE(opened.find("\033[?1h\033="), std::string::npos) << opened;  // keypad mode
    EXPECT_EQ(opened.find("\033[?1049h"), std::string::npos) << opened;    // no alternate screen
    EXPECT_EQ(key_typed("\033Ot"), 0x13F);   // its F5
    EXPECT_EQ(key_typed("\033OA"), 0x148);   // its ↑ in keypad mode
    EXPECT_EQ(key_typed("\033[15~"), 0x13F); // F5 as tmux and xterm send it
    fill_rows();
    console_present();
    drain();
    console_stop();
    const std::string closed = drain();
    const size_t keypad_off = closed.find("\033[?1l\033>");
    const size_t cleared = closed.rfind("\033[H\033[J");
    ASSERT_NE(keypad_off, std::string::npos) << closed;
    ASSERT_NE(cleared, std::string::npos) << closed;
    // Cleared last: the cursor is at the top left of an empty screen for the shell's prompt.
    EXPECT_EQ(closed.find_first_not_of('\0', cleared + 6), std::string::npos) << closed;
}

TEST_F(TerminalOf, KeypadModeIsLeftForAChildAndEnteredAgain) {
    open_as("xterm-256color", 25);
    const std::string opened = drain();
    const size_t screen = opened.find("\033[?1049h"), keypad = opened.find("\033[?1h\033=");
    ASSERT_NE(screen, std::string::npos);
    ASSERT_NE(keypad, std::string::npos);
    EXPECT_LT(screen, keypad);
    console_hand_over();
    const std::string left = drain();
    EXPECT_NE(left.find("\033[?1l\033>"), std::string::npos) << left;
    EXPECT_EQ(left.find("\033[H\033[2J"), std::string::npos) << left;  // the child gets the screen as it is
    console_take_back();
    EXPECT_NE(drain().find("\033[?1h\033="), std::string::npos);
    console_stop();
    const std::string closed = drain();
    EXPECT_NE(closed.find("\033[?1l\033>"), std::string::npos) << closed;
    EXPECT_NE(closed.find("\033[?1049l"), std::string::npos) << closed;
    EXPECT_EQ(closed.find("\033[H\033[2J"), std::string::npos) << closed;  // the alternate screen is enough
}

TEST_F(TerminalOf, TheEntrysStandardAndExtendedKeyNamesAreLearned) {
    open_as("xterm-256color", 25);
    struct Case { const char* bytes; int code; int shift; } cases[] = {
        {"\033OA", 0x148, 0},      // kcuu1
        {"\033OH", 0x147, 0},      // khome
        {"\033[1;2H", 0x177, 1},   // kHOM
        {"\033[1;5A", 0x148, 2},   // kUP5, an extended name
        {"\033[1;3D", 0x14B, 4},   // kLFT3
        {"\033[6;5~", 0x151, 2},   // kNXT5
        {"\033[15~", 0x13F, 0},    // kf5
    };
    for (const auto& c : cases) {
        DecodedKey k;
        size_t taken = 0;
        ASSERT_TRUE(match_terminfo_key(reinterpret_cast<const unsigned char*>(c.bytes), std::strlen(c.bytes), true,
                                       k, taken))
            << c.bytes + 1;
        EXPECT_EQ(k.code, c.code) << c.bytes + 1;
        EXPECT_EQ(k.shift, c.shift) << c.bytes + 1;
        EXPECT_EQ(taken, std::strlen(c.bytes)) << c.bytes + 1;
    }
}

TEST_F(TerminalOf, TwentyFourRowsShowRowsOneToTwentyFour) {
    open_as("xterm-256color", 24);
    drain();
    fill_rows();
    console_present();
    const std::string got = drain();
    EXPECT_EQ(got.find("80\xC3\x97" "24"), std::string::npos) << got;  // no size message
    EXPECT_NE(got.find("row-01"), std::string::npos);
    EXPECT_NE(got.find("\033[24;1Hrow-24"), std::string::npos) << got;
    EXPECT_NE(got.find('y'), std::string::npos);                          // row 24's last column
    EXPECT_EQ(got.find("row-25"), std::string::npos) << got;
    EXPECT_EQ(got.find("\033[25;"), std::string::npos) << got;            // nothing below the terminal

    // One row fewer: the message; 24 again: everything drawn afresh.
    resize(23, 80);
    console_present();
    const std::string small = drain();
    EXPECT_NE(small.find("80\xC3\x97" "24"), std::string::npos) << small;
    EXPECT_NE(small.find("80\xC3\x97" "23"), std::string::npos) << small;
    resize(24, 80);
    console_present();
    const std::string again = drain();
    EXPECT_NE(again.find("\033[24;1Hrow-24"), std::string::npos) << again;
    EXPECT_EQ(again.find("row-25"), std::string::npos) << again;

    // A scroll moves rows 1-24 only.
    fill_rows(2);
    console_present();
    const std::string scrolled = drain();
    EXPECT_NE(scrolled.find("\033[1;24r"), std::string::npos) << scrolled;
    EXPECT_EQ(scrolled.find("\033[1;25r"), std::string::npos) << scrolled;
    EXPECT_NE(scrolled.find("row-25"), std::string::npos) << scrolled;  // the new row 24
    EXPECT_EQ(scrolled.find("row-26"), std::string::npos) << scrolled;
}

TEST_F(TerminalOf, TheBottomRightCellIsLeftAloneWhereWritingItWouldScroll) {
    // ansi wraps at once after the last column (am without xenl).
    open_as("ansi", 24);
    drain();
    fill_rows();
    console_present();
    const std::string got = drain();
    EXPECT_NE(got.find("row-24"), std::string::npos);
    EXPECT_NE(got.find('x'), std::string::npos);  // row 23's last column
    EXPECT_EQ(got.find('y'), std::string::npos) << got;  // row 24's: the terminal's last cell
}

}  // namespace
