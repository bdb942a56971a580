// Arbitrary bytes through the reader, recognition and accounting (run it under the
// sanitizer build too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "logs/accounting.h"
#include "logs/log_reader.h"
#include "logs/recognise.h"
#include "tests/logs_test_support.h"

using namespace logs_test;

namespace {

struct GarbageTest : ::testing::Test {
    TempDir dir;
    std::mt19937 rng{19960715};
    void SetUp() override {
        reset_for_logs();
        ASSERT_EQ(fill_all_formats(), 0);
    }
    void TearDown() override { close_log_file(); }

    void name_file(const std::string& bytes) {
        set_text(run.log_files[0].path, sizeof run.log_files[0].path, dir.write("G.TEL", bytes));
        run.log_file_count = 1;
        run.explicit_files = 1;
    }

    // The driver's reading loop; counts the recognised lines and adds them, each with its line
    // feed, to `kept`.
    int read_and_account(std::string* kept = nullptr) {
        int calls = 0;
        EXPECT_EQ(open_log_file(0), LOG_OPENED);
        run.line_number = 0;
        while (read_log_line()) {
            EXPECT_LE(std::strlen(run.line), static_cast<size_t>(LINE_CAPACITY));
            if (run.line[0] == '\0') continue;
            const std::optional<CallRecord> record = recognise_record();
            if (!record) continue;
            EXPECT_GE(record->call.slot, 0);
            EXPECT_LT(record->call.slot, run.month_count);
            account_call(*record);
            ++calls;
            if (kept) {
                *kept += run.line;
                if (kept->back() != '\n') *kept += '\n';
            }
        }
        close_log_file();
        return calls;
    }

    // A character listed more than once is drawn more often: two of the 13 characters the reader
    // test passes are line feeds. The alphabet must not be empty, or the upper bound wraps round.
    std::string random_bytes(size_t n, const std::string& alphabet) {
        std::string s(n, '\0');
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        for (char& c : s) c = alphabet[pick(rng)];
        return s;
    }
};

TEST_F(GarbageTest, ReaderKeepsEveryByteButCarriageReturns) {
    // Long and short lines, lone carriage returns, blank lines; more than one read buffer.
    std::string bytes = random_bytes(700000, std::string("\r\n\n") + std::string(8, 'a') + "\xfe\x81");
    bytes += std::string(300, 'z');
    name_file(bytes + "\x1a" "after the end\n");

    std::string expected;
    for (char c : bytes)
        if (c != '\r') expected += c;

    for (int width : {32, 16, 1}) {
        log_reader_use_vector_width(width);
        SCOPED_TRACE(width);
        std::string got;
        int32_t last = 0;
        ASSERT_EQ(open_log_file(0), LOG_OPENED);
        run.line_number = 0;
        while (read_log_line()) {
            const size_t n = std::strlen(run.line);
            ASSERT_GT(n, 0u);
            ASSERT_NE(run.line[0], '\n');
            ASSERT_EQ(std::strchr(run.line, '\r'), nullptr);
            const char* nl = std::strchr(run.line, '\n');
            ASSERT_TRUE(nl == nullptr || nl == run.line + n - 1);
            got.append(static_cast<size_t>(run.line_number - last - 1), '\n');  // blank lines dropped between
            got += run.line;
            ASSERT_TRUE(nl != nullptr || n == LINE_CAPACITY || got.size() == expected.size());
            last = run.line_number;
        }
        got.append(static_cast<size_t>(run.line_number - last), '\n');
        EXPECT_EQ(got, expected);
    }
    log_reader_use_vector_width(32);
}

// Calls in a known format among random lines, read with that format and random ones: the garbage
// changes nothing. Every planted call is taken, and the month totals of the log are those of the
// lines it recognised, read again without the rest.
TEST_F(GarbageTest, RandomBytesAndRandomFormats) {
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<char>(i == 0x1A ? 'x' : i);
    const std::string fieldish = "0123456789/:  \n\n\r";
    std::uniform_int_distribution<int> percent(0, 99), year(1990, 1996), month(1, 12), day(1, 28), secs(0, 86399);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> column(-1, round % 4 == 0 ? 9998 : 60);
        // The calls' format, and one that reads their duration as the end: which of the two takes a
        // call depends on the one that took the call before.
        std::vector<FormatEntry> formats{FormatEntry{2, 12, -1, 22, -1, 0}, FormatEntry{2, 12, 22, -1, -1, 0}};
        for (int f = 0; f < round % 11; ++f)
            formats.push_back(FormatEntry{static_cast<int16_t>(std::max(0, column(rng))), static_cast<int16_t>(column(rng)),
                                          static_cast<int16_t>(column(rng)), static_cast<int16_t>(column(rng)), -1, 0});
        // An access point: the host's name where every call has it, or a random column.
        const bool access_point = round % 3 == 0, on_host = round % 2 == 0;
        const int16_t access_column = on_host ? 40 : static_cast<int16_t>(std::max(0, column(rng)));
        auto configure = [&] {
            reset_for_logs();
            run.format_count = 0;
            for (const FormatEntry& f : formats) run.formats[run.format_count++] = f;
            if (access_point) {
                AccessPoint& ap = run.access_points[run.access_point_count++];
                ap.column = access_column;
                std::strcpy(ap.text, on_host ? "HOST" : "0");
                ap.window_unit_secs = 120;
                ap.day_unit_secs = 90;
            }
        };
        std::string log;
        int planted = 0;
        while (log.size() < 60000) {
            if (percent(rng) < 30) {
                const int y = year(rng), m = month(rng), d = day(rng), start = secs(rng), length = secs(rng) % 7200;
                char line[96];
                std::snprintf(line, sizeof line, "%04d/%02d/%02d  %02d:%02d:%02d  %02d:%02d:%02d    10  : HOST%s\n", y, m,
                              d, start / 3600, start / 60 % 60, start % 60, length / 3600, length / 60 % 60, length % 60,
                              percent(rng) < 50 ? "\r" : "");
                log += line;
                if (y * 10000 + m * 100 + d <= 19960715) ++planted;
            } else {
                log += random_bytes(static_cast<size_t>(percent(rng) * (percent(rng) < 5 ? 40 : 2)), round % 2 ? all : fieldish);
                log += '\n';
            }
        }
        configure();
        name_file(log);
        std::string kept;
        const int calls = read_and_account(&kept);
        if (!access_point || on_host) {
            EXPECT_GE(calls, planted);
        }
        const std::vector<MonthTotals> totals(run.month_table, run.month_table + run.month_count + 1);

        configure();
        name_file(kept);
        EXPECT_EQ(read_and_account(), calls);
        for (int i = 0; i <= run.month_count; ++i) {
            const MonthTotals& a = totals[static_cast<size_t>(i)];
            const MonthTotals& b = run.month_table[i];
            ASSERT_TRUE(a.window_secs == b.window_secs && a.call_secs == b.call_secs &&
                        a.window_units == b.window_units && a.full_units == b.full_units)
                << "month " << i;
        }
    }
}

TEST_F(GarbageTest, HostileLines) {
    // The line of NULs is built with its length, as a plain literal would stop at the first one.
    const std::string lines =
        "99/99/99 99:99:99 99:99:99 99:99:99\n"
        "95/7/19 12:00:00 00:10:00\n"
        "1996/12/31  23:59:59   99:99:99\n"  // after today
        "1996/07/15  99:99:99   99:99:99\n"  // taken: 99:99:99 has no range limit
        "1996/07/15  00:00:00   00:00:00\n"  // taken: a call of no length
        + std::string(5000, '9') + "\n" + std::string("\0\0\0\n", 4) + std::string(3000, '\xff') + "\r\r\r\n" +
        "\x81\n\x82" + "\n";
    name_file(lines);
    EXPECT_EQ(read_and_account(), 2);
    // 356400 + 5940 + 99 = 362439 seconds; the other line taken adds 0 to the same month.
    EXPECT_EQ(run.month_table[198].call_secs, 99 * 3600 + 99 * 60 + 99);
}

}  // namespace
