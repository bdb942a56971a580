/*
 * Checks how terminal input becomes the key codes of the program, in three layers.
 * decode_terminal_key turns the front of a byte string into one key and says how many bytes it
 * used. read_key takes keys from a queue of scripted keys and fed bytes without waiting, and
 * shift_state tells the modifiers of the key last read. wait_key hands out a key byte by byte, in
 * a form that depends on whether the console is started. Headless mode replaces the terminal, and
 * the fixture empties the key queue before and after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/key_decoder.h"
#include "core/run_state.h"

namespace {

struct ConsoleKeysTest : ::testing::Test {
    void SetUp() override {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        console_set_headless(true);
        console_stop();
        console_clear_keys();
        reset_run_state();
    }
    void TearDown() override {
        console_stop();
        console_clear_keys();
    }
    static void feed(const std::string& bytes) { console_feed_input(bytes.data(), bytes.size()); }
    // In C++20 a u8 literal has the type char8_t, which does not convert to const char* by itself.
    static std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
};

// Decodes as if no more input will follow (the first true), so a lone ESC is a key and not the
// start of a sequence. taken receives the number of bytes used.
DecodedKey decode(const std::string& bytes, size_t& taken) {
    DecodedKey k;
    taken = decode_terminal_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true, true, k);
    return k;
}

// Special keys are 0x100 plus a scan code, and Alt with a letter is 0x241 plus its place in the
// alphabet, whatever its case. The shift value has 1 for Shift, 2 for Ctrl and 4 for Alt, while
// terminals send 1 plus Shift 1, Alt 2, Ctrl 4. So the 5 in "[1;5C" means Ctrl and gives 2, and
// the 4 in "[1;4B" means Shift and Alt and gives 5.
TEST(KeyDecoder, TerminalSequencesGiveTheKeyCodes) {
    struct Case { const char* bytes; int code; int shift; } cases[] = {
        {"\033[A", 0x148, 0},     {"\033OA", 0x148, 0},     {"\033[1;2A", 0x148, 1}, {"\033[B", 0x150, 0},
        {"\033[D", 0x14B, 0},     {"\033[C", 0x14D, 0},     {"\033[1;5C", 0x14D, 2}, {"\033[1;3D", 0x14B, 4},
        {"\033[1;4B", 0x150, 5},  {"\033[6~", 0x151, 0},    {"\033[5~", 0x149, 0},   {"\033[5;2~", 0x149, 1},
        {"\033[H", 0x147, 0},     {"\033[1~", 0x147, 0},    {"\033OH", 0x147, 0},    {"\033[7~", 0x147, 0},
        {"\033[1;2H", 0x177, 1},  {"\033[F", 0x14F, 0},     {"\033[4~", 0x14F, 0},   {"\033[2~", 0x152, 0},
        {"\033[3~", 0x153, 0},    {"\033OP", 0x13B, 0},     {"\033OS", 0x13E, 0},    {"\033[[A", 0x13B, 0},
        {"\033[11~", 0x13B, 0},   {"\033[15~", 0x13F, 0},   {"\033[17~", 0x140, 0},  {"\033[21~", 0x144, 0},
        {"\033[1;2P", 0x154, 1},  {"\033O2Q", 0x155, 1},    {"\033[15;2~", 0x158, 1}, {"\033[21;2~", 0x15D, 1},
        {"\033[25~", 0x156, 1},   {"\033[34~", 0x15D, 1},   {"\033a", 0x241, 4},     {"\033Z", 0x25A, 4},
        {"\x7f", 0x08, 0},        {"\r", 0x0D, 0},          {"\033", 0x1B, 0},       {"\x01", 0x01, 0},
        {" ", 0x20, 0},           {"\033[Z", 0x09, 1},      {"\033OM", 0x0D, 0},
    };
    for (const auto& c : cases) {
        size_t taken;
        DecodedKey k = decode(c.bytes, taken);
        // The message starts after the first byte, so no raw ESC reaches the terminal that shows
        // it.
        EXPECT_EQ(k.code, c.code) << c.bytes + 1;
        EXPECT_EQ(k.shift, c.shift) << c.bytes + 1;
        EXPECT_EQ(taken, std::strlen(c.bytes)) << c.bytes + 1;
    }
}

TEST(KeyDecoder, Utf8TextBecomesShiftJis) {
    size_t taken;
    EXPECT_EQ(decode(reinterpret_cast<const char*>(u8"ｱ"), taken).code, 0xB1);
    // The cast undoes the sign: as a 16-bit signed value, 0x82A0 would be negative.
    EXPECT_EQ(static_cast<uint16_t>(decode(reinterpret_cast<const char*>(u8"あ"), taken).code), 0x82A0);
    EXPECT_EQ(taken, 3u);
    EXPECT_EQ(decode(reinterpret_cast<const char*>(u8"¥"), taken).code, 0x5C);
    // No Shift-JIS form, or no valid UTF-8: no key, and the bytes are used up.
    EXPECT_EQ(decode("\xF0\x9F\x98\x80", taken).code, 0);  // an emoji
    EXPECT_EQ(taken, 4u);
    // The "(" cannot continue the character begun by 0xC3, so just the first byte is used up and
    // "(" remains as the next key.
    EXPECT_EQ(decode("\xC3(", taken).code, 0);
    EXPECT_EQ(taken, 1u);
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    const char* unknown[] = {"\033[99~", "\033[<0;1;1M", "\033[?1;2c", "\033[1;2;3A", "\033[200~", "\033[23~",
                             "\033[2A", "\033[ q", "\033O"};
    for (const char* u : unknown) {
        // The added "x" shows where decoding stops: it must be left over, or an unknown sequence
        // would swallow the key typed after it.
        std::string bytes = std::string(u) + "x";
        size_t taken;
        DecodedKey k = decode(bytes, taken);
        if (std::strcmp(u, "\033O") == 0) continue;  // ESC O alone is Alt+O, checked below
        EXPECT_EQ(k.code, 0) << u + 1;
        EXPECT_EQ(taken, std::strlen(u)) << u + 1;
    }
    size_t taken;
    EXPECT_EQ(decode("\033O", taken).code, 0x241 + ('O' - 'A'));
    // A sequence broken off by a control byte drops what came before it.
    DecodedKey k = decode("\033[1\x03", taken);
    EXPECT_EQ(k.code, 0);
    // ESC, "[" and "1" are gone, while the control byte stays in the input and is decoded as a key
    // of its own by the next call.
    EXPECT_EQ(taken, 3u);
}

// With the third argument false, a result of 0 means that more bytes are needed and none was used.
// The caller has to keep them and try again; the last case is two bytes of a three-byte character.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    const char* partial[] = {"\033", "\033[", "\033[1;", "\033[15", "\033O", "\xE3\x81"};
    for (const char* p : partial) {
        DecodedKey k;
        EXPECT_EQ(decode_terminal_key(reinterpret_cast<const unsigned char*>(p), std::strlen(p), false, true, k), 0u)
            << p + 1;
    }
}

TEST_F(ConsoleKeysTest, ReadKeyReturnsNothingAtOnceWhenNoKeyWaits) {
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(shift_state(), 0);
}

// The unknown sequence before "q" is skipped inside read_key: it gives no 0 in between, which a
// caller would take for an empty queue. With no key left, the shift state falls back to 0 too.
TEST_F(ConsoleKeysTest, ReadKeyGivesCodesAndShiftState) {
    feed("\033[A\033[1;2A\033[6~\033[5~\033[F\033[H\033x\033[99~q");
    const int expected[][2] = {{0x148, 0}, {0x148, 1}, {0x151, 0}, {0x149, 0}, {0x14F, 0},
                               {0x147, 0}, {0x241 + 'X' - 'A', 4}, {'q', 0}, {0, 0}};
    for (const auto& e : expected) {
        EXPECT_EQ(read_key(), e[0]);
        EXPECT_EQ(shift_state(), e[1]);
    }
}

// Pushed keys are read before fed bytes, even though "b" was fed first.
TEST_F(ConsoleKeysTest, ScriptedKeysComeFirst) {
    feed("b");
    console_push_key(0x150, 1);
    console_push_key('a');
    EXPECT_EQ(read_key(), 0x150);
    EXPECT_EQ(shift_state(), 1);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(shift_state(), 0);
    EXPECT_EQ(read_key(), 'b');
}

// A high byte and the byte waiting behind it come back as one value, the first in the upper half:
// 0xB3 and 'z' (0x7A) give 0xB37A. A key with a code above 0xFF is not drawn into such a pair.
TEST_F(ConsoleKeysTest, BytesThatArriveTogetherPairUp) {
    feed(utf8(u8"ｱｲ"));
    EXPECT_EQ(static_cast<uint16_t>(read_key()), 0xB1B2);
    feed(utf8(u8"ｱ") + "\033[B");  // a redefined key is not split
    EXPECT_EQ(read_key(), 0xB1);
    EXPECT_EQ(read_key(), 0x150);
    console_push_key(0xB3);
    console_push_key('z');
    EXPECT_EQ(static_cast<uint16_t>(read_key()), 0xB37A);
}

// One key may need several calls: with the console started, Up is 0xFF and then 0x48, and a
// full-width character is its two Shift-JIS bytes. An empty headless queue gives ESC, so a waiting
// loop can end.
TEST_F(ConsoleKeysTest, WaitKeyGivesTheBytesOfAKey) {
    console_start(false);
    feed("\033[A" + utf8(u8"あ") + "\033g");
    // Up, the two bytes of the character, GRPH+G; then the end of input.
    for (int b : std::initializer_list<int>{0xFF, 0x48, 0x82, 0xA0, 0xEC, 0x1B}) EXPECT_EQ(wait_key(), b);
}

TEST_F(ConsoleKeysTest, WaitKeyGivesThePc98Bytes) {
    // Stopped: the cursor keys' own codes; other redefinable keys send nothing.
    feed("\033[A\033[B\033[D\033[C\033OPx");
    for (int b : std::initializer_list<int>{0x0B, 0x0A, 0x08, 0x0C, 'x', 0x1B}) EXPECT_EQ(wait_key(), b);
    // Started: 0xFF and the code byte.
    console_start(false);
    feed("\033[A\033[6~");
    // Pushed last but read first, so its pair 0xFF, 0x3B heads the expected bytes.
    console_push_key(0x13B);
    for (int b : std::initializer_list<int>{0xFF, 0x3B, 0xFF, 0x48, 0xFF, 0x51, 0x1B}) EXPECT_EQ(wait_key(), b);
}

// Outside headless mode wait_key reads standard input, here a pipe. The bytes are not decoded:
// ESC, "[" and "A" come out one by one instead of as the Up key.
TEST_F(ConsoleKeysTest, WaitKeyTakesPipedBytesAsTheyAre) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    ASSERT_EQ(write(fds[1], "\033[A5", 4), 4);
    // With the last writing end closed, the fifth read meets the end of input instead of blocking
    // for ever.
    close(fds[1]);
    console_set_headless(false);
    int got[5];
    for (int& g : got) g = wait_key();
    // Headless mode returns before descriptor 0 does, so the console is back on its queue for the
    // tests that follow.
    console_set_headless(true);
    dup2(saved, 0);
    close(saved);
    const int expected[5] = {0x1B, '[', 'A', '5', 0x1B};  // the end of input counts as ESC
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

// Row 2, column 2 is index (2 - 1) * 80 + (2 - 1) = 81. A character put there survives a repeated
// start or stop, which would otherwise wipe a screen already in use.
TEST_F(ConsoleKeysTest, StartAndStopActOnlyOnce) {
    EXPECT_FALSE(console_is_started());
    console_start(false);
    locate(2, 2);
    set_colour(37);
    put_char('s');
    console_start(false);  // no second clear
    EXPECT_EQ(console_model().chars[81], 's');
    EXPECT_TRUE(console_is_started());
    console_stop();
    EXPECT_FALSE(console_is_started());
    locate(2, 2);
    put_char('t');
    console_stop();  // no second clear
    EXPECT_EQ(console_model().chars[81], 't');
}

}  // namespace
