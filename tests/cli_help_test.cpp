/*
 * Checks the help tables for layout and help_key for its reading of keys. The table test compares
 * which slots hold text with a fixed list and measures each text in bytes, where a double-byte
 * character counts as two. The key test replaces the key source with a scripted one, so a case can
 * name the exact bytes and the page that should follow.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cli/help_screens.h"
#include "cli/help_tables.h"
#include "core/display_text.h"

namespace {

// Byte length, or -1 when the text ends inside a double-byte character.
int sjis_width(const char* text) {
    // Bytes from 0x80 up could be negative as plain char, so they are read as unsigned.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int n = 0;
    while (p[n] != 0) {
        if (is_sjis_lead(p[n])) {
            // A lead byte just before the terminator has lost its second half; stepping over both
            // would run past the end.
            if (p[n + 1] == 0) return -1;
            n += 2;
        } else {
            ++n;
        }
    }
    return n;
}

// Each pair is an inclusive range, so {4, 12} stands for nine slots.
std::set<int> slots(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> out;
    for (auto [from, to] : ranges)
        for (int i = from; i <= to; ++i) out.insert(i);
    return out;
}

TEST(HelpTables, SlotsAndWidths) {
    // One entry per table, in table order. Adding or moving a help line to another slot means
    // changing its ranges here too.
    const std::set<int> used[HELP_TABLES] = {
        slots({{0, 0}, {2, 2}, {4, 12}, {17, 19}}),
        slots({{0, 0}, {2, 3}, {5, 6}, {8, 15}, {19, 19}}),
        slots({{0, 0}, {2, 5}, {7, 13}, {15, 15}, {19, 19}}),
        slots({{0, 0}, {2, 3}, {5, 6}, {8, 9}, {11, 13}, {19, 19}}),
        slots({{0, 0}, {2, 4}, {6, 11}, {13, 17}, {19, 19}}),
        slots({{0, 0}, {2, 6}, {8, 14}, {16, 17}, {19, 19}}),
        slots({{0, 0}, {2, 4}, {6, 7}, {9, 10}, {12, 14}, {19, 19}}),
        slots({{0, 0}, {2, 17}, {19, 19}}),
        slots({{0, 0}, {2, 3}, {5, 19}}),
        slots({{0, 19}}),
        slots({{0, 19}}),
    };
    for (int t = 0; t < HELP_TABLES; ++t) {
        const int width = t == 10 ? HELP_WIDE_WIDTH : HELP_PAGE_WIDTH;
        const int title_width = t == 0 ? 61 : t == 10 ? 80 : 62;  // the index title before "%4s" is filled
        for (int i = 0; i < HELP_SLOTS; ++i) {
            const char* text = help_tables[t][i];
            SCOPED_TRACE("table " + std::to_string(t) + " slot " + std::to_string(i));
            // This works both ways: a listed slot must have text, and an unlisted one must be null
            // or empty.
            EXPECT_EQ(text != nullptr && *text != '\0', used[t].count(i) == 1);
            if (!text) continue;
            const int w = sjis_width(text);
            EXPECT_GE(w, 0) << "a split double-byte character";
            // Slot 0 is the title and must have its exact width, while the other texts need only
            // fit.
            if (i == 0)
                EXPECT_EQ(w, title_width);
            else
                EXPECT_LE(w, width);
        }
    }
    for (const char* text : {summary_title_addin, summary_key_addin, summary_title_wide, summary_key_wide})
        EXPECT_LE(sjis_width(text), 79);
}

// Bytes for help_key, then end of input (read as ESC).
std::string key_bytes;
size_t key_at = 0;
// The cast keeps a byte such as 0xFF positive, as a key code and not as -1.
int scripted_key() { return key_at < key_bytes.size() ? static_cast<unsigned char>(key_bytes[key_at++]) : 0x1B; }

TEST(HelpKeys, KeyTable) {
    // state is the page before the key, with 0 for the index and -1 for the pager, and after is
    // the page expected next. Paging wraps: with a count of 10, forward from 9 leads to 0 and back
    // from 0 to 9. An unknown key on a page returns to the index, and on the index it ends the
    // help. Strings with zero bytes need an explicit length, or they would stop at the first zero.
    struct Case {
        int16_t state, count;
        std::string bytes;
        HelpKey result;
        int16_t after;
    };
    const Case cases[] = {
        {0, 10, "\x0A", key_show, 1},        {0, 10, "\r", key_show, 1},       {4, 10, "\x0C", key_show, 5},
        {9, 10, "P", key_show, 0},           {9, 10, "M", key_show, 0},        {0, 10, "\x0B", key_show, 9},
        {5, 10, "\x08", key_show, 4},        {5, 10, "K", key_show, 4},        {5, 10, "H", key_show, 4},
        {3, 10, std::string("\xFF\x50", 2), key_show, 4},  // a cursor key: lead byte, then its code
        {3, 10, std::string("\0\0H", 3), key_show, 2},
        {3, 10, "F", key_file, 3},           {3, 10, "f", key_file, 3},        {0, 10, "7", key_show, 7},
        {5, 10, "x", key_show, 0},           {0, 10, "x", key_end, 0},         {0, 10, "0", key_end, 0},
        {5, 10, "p", key_show, 0},           {0, 10, "", key_end, 0},  // end of input on the index
        {-1, 1, "\r", key_pager, 0},         {-1, 1, "x", key_show, 0},        {-1, 1, "\x0B", key_show, 0},
        {-1, 1, "F", key_file, -1},          {-1, 1, "5", key_show, 5},
    };
    help_key_source = scripted_key;
    for (const auto& c : cases) {
        key_bytes = c.bytes;
        // The script position is shared with scripted_key and must go back to 0 for each case.
        key_at = 0;
        int16_t state = c.state;
        SCOPED_TRACE("state " + std::to_string(c.state) + " key " + std::to_string(c.bytes.empty() ? -1 : c.bytes[0]));
        EXPECT_EQ(help_key(state, c.count), c.result);
        EXPECT_EQ(state, c.after);
        // Every scripted byte must be used up, so the bytes of a cursor key count as one key and
        // none is left for the next call.
        EXPECT_EQ(key_at, c.bytes.size());
    }
}

}  // namespace
