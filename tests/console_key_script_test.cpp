// The --keys grammar and the scripted waits of the keyboard layer.
#include <gtest/gtest.h>

#include <time.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "console/key_script.h"
#include "console/key_wait.h"

namespace {

// A key is a step with its code and shift bits and no wait; a pause is a step with code 0 and its
// length in milliseconds.
struct Parsed {
    const char* list;
    std::vector<ScriptStep> steps;
};

// The sizes are compared first, so the loop can index both lists by the length of one.
bool same(const std::vector<ScriptStep>& a, const std::vector<ScriptStep>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].code != b[i].code || a[i].shift != b[i].shift || a[i].wait_ms != b[i].wait_ms) return false;
    return true;
}

TEST(KeyScript, NamesGiveTheKeyboardsCodes) {
    // Names ignore case, but a single character keeps it: "I" and "t" stay as typed. The comma
    // separates items and so needs a name of its own. In "**2" the last "*" starts the count and
    // the first is the key. Page down is ROLL_UP, since the PC-98 key is named after the text's
    // movement. Shift+up keeps the code of up and adds a bit, while shift+f1 and shift+home have
    // codes of their own.
    const Parsed cases[] = {
        {"down,up,pgdn,pgup", {{KEYCODE_DOWN, 0, 0}, {KEYCODE_UP, 0, 0}, {KEYCODE_ROLL_UP, 0, 0}, {KEYCODE_ROLL_DOWN, 0, 0}}},
        {"home,end,esc,return,space,bs", {{KEYCODE_HOME, 0, 0}, {KEYCODE_HELP, 0, 0}, {KEYCODE_ESC, 0, 0},
                                           {KEYCODE_RETURN, 0, 0}, {KEYCODE_SPACE, 0, 0}, {KEYCODE_BS, 0, 0}}},
        {"I, t ,?,comma", {{'I', 0, 0}, {'t', 0, 0}, {'?', 0, 0}, {',', 0, 0}}},
        {"DOWN,F1,f10", {{KEYCODE_DOWN, 0, 0}, {KEYCODE_F1, 0, 0}, {KEYCODE_F1 + 9, 0, 0}}},
        {"shift+up,shift+f1,shift+home", {{KEYCODE_UP, SHIFT_BIT, 0}, {KEYCODE_SHIFT_F1, SHIFT_BIT, 0},
                                          {KEYCODE_SHIFT_HOME, SHIFT_BIT, 0}}},
        {"ctrl+x,grph+a,alt+Z", {{ctrl_key('X'), CTRL_BIT, 0}, {KEYCODE_GRPH_A, GRPH_BIT, 0}, {KEYCODE_GRPH_Z, GRPH_BIT, 0}}},
        {"down*3,**2", {{KEYCODE_DOWN, 0, 0}, {KEYCODE_DOWN, 0, 0}, {KEYCODE_DOWN, 0, 0}, {'*', 0, 0}, {'*', 0, 0}}},
        {"wait:2s,wait:500ms,wait:1.5s", {{0, 0, 2000}, {0, 0, 500}, {0, 0, 1500}}},
    };
    for (const Parsed& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_key_script(c.list, steps, error)) << c.list << ": " << error;
        EXPECT_TRUE(same(steps, c.steps)) << c.list;
    }
}

TEST(KeyScript, UnknownItemsAreNamed) {
    // Function keys run from f1 to f10, a wait needs its unit, and a repeat count of 0 is no
    // count. For the byte 0xE9 just the opening quote is expected, which leaves open how the
    // message shows such a byte.
    const char* const bad[][2] = {
        {"down,pgdown", "'pgdown'"}, {"f11", "'f11'"},       {"f0", "'f0'"},           {"shift+I", "'shift+I'"},
        {"ctrl+up", "'ctrl+up'"},    {"wait:2", "'wait:2'"}, {"wait:11m", "'wait:11m'"}, {"down*0", "'down*0'"},
        {"wait:601s", "'wait:601s'"}, {"\xE9", "'"},
    };
    for (const auto& b : bad) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(parse_key_script(b[0], steps, error)) << b[0];
        EXPECT_NE(error.find(std::string("unknown key name ") + b[1]), std::string::npos) << b[0] << ": " << error;
    }
    std::vector<ScriptStep> steps;
    std::string error;
    // An empty item is refused wherever it stands, with a message different from the one for
    // unknown names.
    for (const char* list : {"", "down,", ",down", "down,,up"}) {
        EXPECT_FALSE(parse_key_script(list, steps, error)) << list;
        EXPECT_NE(error.find("empty key name"), std::string::npos) << list;
    }
}

// A list as long as a command line allows could ask for tens of millions of keys; past
// 100000 it is refused with a reason instead of being held in memory.
TEST(KeyScript, TooManyKeysAreRefused) {
    // One item and 99 more, at 999 keys each, make 99900 steps, just below the limit.
    std::string list = "down*999";
    for (int i = 1; i < 100; ++i) list += ",down*999";
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_key_script(list.c_str(), steps, error)) << error;
    EXPECT_EQ(steps.size(), 99900u);
    // The first addition gives 100001 keys. The second gives exactly 100000, and the wait after
    // them is one step too many, so waits count as well as keys.
    for (const char* more : {",down*101", ",down*100,wait:1s"}) {
        const std::string longer = list + more;
        EXPECT_FALSE(parse_key_script(longer.c_str(), steps, error)) << more;
        EXPECT_NE(error.find("too many keys (at most 100000)"), std::string::npos) << more << ": " << error;
    }
}

// A scripted wait lets real time pass: the viewer's idle read comes back without a key and
// with the wait over (so the clock is read), and the next key follows the wait.
TEST(KeyScript, WaitsPassBeforeTheNextKey) {
    console_set_headless(true);
    console_clear_keys();
    console_push_script({{0, 0, 300}, {'A', 0, 0}});
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool waited_out = false;
    int16_t key = 0;
    int empty_reads = 0;
    // The bound of ten empty reads ends the loop even if the key never comes; the comparison with
    // 'A' then fails instead of the test hanging.
    while ((key = read_key_until_second(waited_out)) == 0 && empty_reads < 10) {
        EXPECT_TRUE(waited_out);
        ++empty_reads;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    // The nanosecond difference may be negative and still adds up: from 0.9 s to 1.2 s gives 1000
    // - 700 = 300.
    const long elapsed_ms = (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000;
    EXPECT_EQ(key, 'A');
    EXPECT_GE(empty_reads, 1);
    EXPECT_GE(elapsed_ms, 300);
    // wait_key sleeps through a wait as well.
    console_push_script({{0, 0, 100}, {'B', 0, 0}});
    EXPECT_EQ(wait_key(), 'B');
    // The key queue is shared by the whole process, so leftovers would reach the next test.
    console_clear_keys();
}

}  // namespace
