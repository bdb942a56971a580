/*
 * Checks how recognise_record() turns the text in run.line into a CallRecord with a month slot,
 * times in seconds, a duration and the rates that apply. The fixture resets the run state and
 * loads the built-in formats; a test may then swap that list or add access points before it feeds
 * lines through judge(). Configured access points act as a gate: only a line that passes it
 * reaches the formats, which are tried in rotation from run.next_format. The random test holds
 * recognition against the field parsers, and the last test takes its lines from the log reader
 * instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "core/dates.h"
#include "core/run_state.h"
#include "logs/log_reader.h"
#include "logs/recognise.h"
#include "tests/logs_test_support.h"

using namespace logs_test;

namespace {

struct RecogniseTest : ::testing::Test {
    void SetUp() override {
        reset_for_logs();
        ASSERT_EQ(fill_all_formats(), 0);
    }
    // The record of the line judged last.
    std::optional<CallRecord> got;

    bool judge(const std::string& text) {
        set_text(run.line, sizeof run.line, text);
        // A rejected line empties got, so its fields may be read only after a true result.
        got = recognise_record();
        return got.has_value();
    }
    void add_access_point(int16_t column, const char* text, int16_t n, int16_t y) {
        // Points stand in the order of the calls, and that order counts: where several match, the
        // first one supplies the rates.
        AccessPoint& ap = run.access_points[run.access_point_count++];
        ap.column = column;
        std::strcpy(ap.text, text);
        ap.window_unit_secs = n;
        ap.day_unit_secs = y;
    }
};

TEST_F(RecogniseTest, BuiltInFormatList) {
    EXPECT_EQ(run.format_count, 9);
    const FormatEntry& phone = run.formats[8];
    EXPECT_EQ(phone.date_col, 30);
    EXPECT_EQ(phone.start_col, 43);
    EXPECT_EQ(phone.end_col, 53);
    // -1 marks a column the format does not have; this one gives an end time instead of a
    // duration.
    EXPECT_EQ(phone.duration_col, -1);
    EXPECT_EQ(phone.source, 8);
    EXPECT_EQ(run.formats[0].start_col, -1);

    // Nine built-in rows and these three fill the list. The thirteenth is refused with -1 and
    // leaves the count at 12.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(append_format(static_cast<int16_t>(i)), 0);
    EXPECT_EQ(run.format_count, 12);
    EXPECT_EQ(append_format(0), -1);
    EXPECT_EQ(run.format_count, 12);
    EXPECT_EQ(append_format(9), -1);  // the end mark is no row
}

TEST_F(RecogniseTest, DirectlyDescribedFormat) {
    run.format_count = 0;
    // Column 2 skips the century, because a date field is eight bytes, here 95/02/19. The start is
    // at column 12 and the duration at 22; 12:36:33 becomes 12 * 3600 + 36 * 60 + 33 = 45393
    // seconds.
    run.formats[run.format_count++] = FormatEntry{2, 12, -1, 22, -1, 0};
    ASSERT_TRUE(judge("1995/02/19  12:36:33  00:02:06    10  : NIFTY-Serve\n"));
    EXPECT_EQ(got->call.slot, (1995 - 1980) * 12 + 1);
    EXPECT_EQ(got->call.start, 45393);
    EXPECT_EQ(got->call.end, -1);
    EXPECT_EQ(got->call.duration, 126);
    EXPECT_EQ(run.formats[0].used, 1);
}

TEST_F(RecogniseTest, DefaultListAndAccessPoints) {
    const std::string line = "1995/07/19 12:36:33 00:02:06   : 06-123-4567  Road-4\n";
    ASSERT_TRUE(judge(line));
    EXPECT_EQ(run.next_format, 0);
    // Built-in format 0 reads the time as the end of the call, so the start stays at -1.
    EXPECT_EQ(got->call.start, -1);
    EXPECT_EQ(got->call.end, 45393);
    EXPECT_EQ(got->call.duration, 126);
    EXPECT_EQ(run.formats[0].used, 1);
    EXPECT_EQ(run.formats[1].used, 0);

    // Without access points a call has the class's rates; with them, those of the first
    // point that matches.
    EXPECT_EQ(got->window_unit_secs, 240);
    EXPECT_EQ(got->day_unit_secs, 180);
    EXPECT_EQ(got->access_point, -1);
    // Columns count from 0: the number starts at 33 and Road-4 at 46, so both points match and the
    // one added first wins.
    add_access_point(33, "06-123-4567", 120, 90);
    add_access_point(46, "Road-4", 240, 180);
    ASSERT_TRUE(judge(line));
    EXPECT_EQ(got->window_unit_secs, 120);
    EXPECT_EQ(got->day_unit_secs, 90);
    EXPECT_EQ(got->access_point, 0);
    // One column off is no match, so the second point now supplies the rates and the index.
    run.access_points[0].column = 34;
    ASSERT_TRUE(judge(line));
    EXPECT_EQ(got->window_unit_secs, 240);
    EXPECT_EQ(got->access_point, 1);
    // The number below differs in its last digit, and Road-4 is looked for one column early. Once
    // points exist, a line that matches none of them is rejected, however good its date and times.
    run.access_points[0].column = 33;
    run.access_points[1].column = 45;
    EXPECT_FALSE(judge("1995/07/19 12:36:33 00:02:06   : 06-123-4568  Road-4\n"));
    EXPECT_EQ(run.next_format, 0);  // no format was tried
    // The class's own rates are never replaced by a point's.
    EXPECT_EQ(run.window_unit_secs, 240);
    EXPECT_EQ(run.day_unit_secs, 180);
}

TEST_F(RecogniseTest, AccessPointTextOnlyInsideTheLine) {
    run.format_count = 0;
    run.formats[run.format_count++] = FormatEntry{0, 14, -1, 23, -1, 0};
    add_access_point(9, "TAIL", 120, 90);
    EXPECT_FALSE(judge("95/07/19 TAI"));
    // The NUL cuts the text inside TAIL with the rest of the line still behind it. memcpy() brings
    // those bytes into run.line; through judge() they would be lost, as its std::string would end
    // at the NUL.
    const char cut[] = "95/07/19 TA\0IL 12:36:33 00:02:06\n";
    std::memcpy(run.line, cut, sizeof cut);
    EXPECT_FALSE(recognise_record());
    ASSERT_TRUE(judge("95/07/19 TAIL 12:36:33 00:02:06\n"));
    EXPECT_EQ(got->window_unit_secs, 120);
    EXPECT_EQ(got->call.duration, 126);
}

TEST_F(RecogniseTest, RotationStartsAtTheLastAcceptingFormat) {
    const std::string kmtermx = "95/07/19 Wed 12:36:33 00:02:06  PC-VAN\n";       // format 5
    const std::string wterm = "1995/07/19  12:36:33   00:02:06    10  : NIFTY\n";  // format 2
    // next_format is an index from 0, so format 5 shows as 4 and format 2 as 1.
    ASSERT_TRUE(judge(kmtermx));
    EXPECT_EQ(run.next_format, 4);
    ASSERT_TRUE(judge(kmtermx));
    EXPECT_EQ(run.next_format, 4);
    // The search starts at index 4 and still reaches index 1: the starting point sets the order of
    // trial and leaves no format out.
    ASSERT_TRUE(judge(wterm));
    EXPECT_EQ(run.next_format, 1);
    EXPECT_EQ(got->call.start, 45393);
    EXPECT_EQ(got->call.duration, 126);

    EXPECT_FALSE(judge("; heading\n"));
    EXPECT_EQ(run.next_format, 1);  // all nine failed: back where it started
}

TEST_F(RecogniseTest, FirstAcceptingFormatInRotationSuppliesTheFields) {
    run.format_count = 0;
    // Both formats fit the line below. The first reads start 01:00:00 at column 9 and duration
    // 02:00:00 at 18, the second 02:00:00 at 18 and 03:00:00 at 27, so next_format alone decides
    // which figures come out.
    run.formats[run.format_count++] = FormatEntry{0, 9, -1, 18, -1, 0};
    run.formats[run.format_count++] = FormatEntry{0, 18, -1, 27, -1, 0};
    const std::string both = "95/07/19 01:00:00 02:00:00 03:00:00\n";
    run.next_format = 1;
    ASSERT_TRUE(judge(both));
    EXPECT_EQ(run.next_format, 1);
    EXPECT_EQ(got->call.start, 7200);
    EXPECT_EQ(got->call.duration, 10800);
    EXPECT_EQ(run.formats[0].used, 0);
    run.next_format = 0;
    ASSERT_TRUE(judge(both));
    EXPECT_EQ(got->call.start, 3600);
    EXPECT_EQ(got->call.duration, 7200);
}

TEST_F(RecogniseTest, RejectedLines) {
    run.first_month = 190;  // 1995-11
    // Nine months from November 1995 end with slot 8, July 1996, which is today's month. August
    // 1996 would need slot 9 and October 1995 slot -1.
    run.month_count = 9;
    const char* lines[] = {
        "1996/08/01 12:36:33 00:02:06\n",  // a later billing month than today's
        "1995/10/31 12:36:33 00:02:06\n",  // before the first month
        "1996/07/19 12:36:33 00:02\n",     // shorter than its duration field
        "1996/07/19 12:36:33\n",
        "1996/7/19 12:36:33 00:02:06\n",   // month field 7/
        "1996/13/01 12:36:33 00:02:06\n",
        "",
        "\n",
    };
    for (const char* l : lines) EXPECT_FALSE(judge(l)) << l;
    ASSERT_TRUE(judge("1996/07/19 12:36:33 00:02:06\n"));
    EXPECT_EQ(got->call.slot, 8);
    ASSERT_TRUE(judge("1995/11/01 12:36:33 00:02:06\n"));
    EXPECT_EQ(got->call.slot, 0);
}

TEST_F(RecogniseTest, TimeFields) {
    // Digits are required at fixed places, two to a group, but the groups have no upper limit of
    // 23 or 59: 99:99:99 gives 362439. A dot passes for a colon, and a text shorter than eight
    // characters gives -1.
    struct Case {
        const char* text;
        int32_t seconds;
    } cases[] = {
        {"12:36:33", 45393}, {"00:00:00", 0},   {"99:99:99", 99 * 3600 + 99 * 60 + 99},
        {"12.36.33", 45393}, {"12:3:33", -1},    {"12:36:3", -1},
        {"12:36", -1},       {"", -1},           {"1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_time_field(c.text), c.seconds) << c.text;
}

TEST_F(RecogniseTest, FieldsAgreeWithTheDigitParsers) {
    // Random 8-byte fields, mostly near-dates and near-times, judged as a date and as a
    // start time: recognition must accept exactly what the field parsers accept.
    run.format_count = 0;
    run.formats[run.format_count++] = FormatEntry{0, 9, -1, -1, -1, 0};
    run.closing_day = 20;
    std::mt19937 rng(42);
    // The digits are repeated to make valid fields likelier. The literal is split before Aa
    // because both letters are hex digits and would otherwise be drawn into the escape before
    // them.
    const std::string bytes = "0123456789012345678901234567890189:/ \x1f\xff\x81" "Aa";
    for (int i = 0; i < 200000; ++i) {
        std::string field(8, '0');
        for (char& c : field) c = bytes[rng() % bytes.size()];
        // Odd rounds build a near-date with a year from 80 to 99 and random month and day bytes.
        // Since i % 4 picks the role, near-dates are tried as start times too.
        if (i % 2) field = std::to_string(80 + rng() % 20) + "/" + field.substr(3, 2) + "/" + field.substr(6, 2);
        const bool as_date = i % 4 < 2;
        // The other field is fixed and valid, so the verdict rests on the random one alone.
        const std::string line = as_date ? field + " 12:00:00\n" : "96/07/01 " + field + "\n";
        const bool accepted = judge(line);
        if (as_date) {
            const int16_t slot = call_month_slot(field.c_str());
            ASSERT_EQ(accepted, slot >= 0) << field;
            if (accepted) {
                ASSERT_EQ(got->call.slot, slot) << field;
            }
        } else {
            const int32_t secs = parse_time_field(field.c_str());
            ASSERT_EQ(accepted, secs >= 0) << field;
            if (accepted) {
                ASSERT_EQ(got->call.start, secs) << field;
            }
        }
    }
}

TEST_F(RecogniseTest, FieldsNeverReadPastTheText) {
    // Stale digits behind the terminator must not complete a field.
    run.format_count = 0;
    run.formats[run.format_count++] = FormatEntry{0, 9, -1, 18, -1, 0};
    // The literal is split after the NUL because the digits 00 would otherwise become part of the
    // octal escape, and no stale digits would be left.
    const char stale[] = "96/07/01 12:00:00 00:01\0" "00\n";
    std::memcpy(run.line, stale, sizeof stale);
    EXPECT_FALSE(recognise_record());
    const char stale_date[] = "96/07\0" "/01 12:00:00 00:01:00\n";
    std::memcpy(run.line, stale_date, sizeof stale_date);
    EXPECT_FALSE(recognise_record());

    // Columns far beyond the 100-byte line, and fields that start on its last bytes.
    run.formats[0] = FormatEntry{9998, 9990, -1, 9997, -1, 0};
    EXPECT_FALSE(judge(std::string(100, '9')));
    // The line below has exactly 100 bytes, while eight-byte fields at 96 and 98 would need bytes
    // up to 103 and 105.
    run.formats[0] = FormatEntry{0, 96, -1, 98, -1, 0};
    EXPECT_FALSE(judge("96/07/01" + std::string(92, '1')));
    add_access_point(9998, "x", 120, 90);
    EXPECT_FALSE(judge(std::string(100, 'x')));
}

TEST_F(RecogniseTest, AccessPointTextSeesTheSameLineOnEveryReadingPath) {
    // The first line of a file is read byte by byte, the next ones in place: both are judged as
    // the line without its CR, so a text ending in CR matches neither, one ending in LF both.
    TempDir dir;
    const std::string line = "1995/07/19 12:36:33 00:02:06   : 06-123-4567  NIFTY\r\n";
    set_text(run.log_files[0].path, sizeof run.log_files[0].path, dir.write("LOG.TEL", line + line + line));
    run.log_file_count = 1;
    run.explicit_files = 1;
    for (const auto& [text, expected] : {std::pair{"NIFTY\r", 0}, {"NIFTY\n", 3}, {"NIFTY", 3}}) {
        // Each round has a single point and opens the file anew, so its first line goes through
        // the byte-by-byte path again.
        run.access_point_count = 0;
        add_access_point(46, text, 120, 90);
        ASSERT_EQ(open_log_file(0), LOG_OPENED);
        int recognised = 0;
        while (read_log_line()) recognised += recognise_record() ? 1 : 0;
        close_log_file();
        // text[5] is the character after NIFTY: 13 for CR, 10 for LF, and 0, the terminator, for
        // the plain text.
        EXPECT_EQ(recognised, expected) << "text ending in " << static_cast<int>(text[5]);
    }
}

}  // namespace
