// A log read in parts by several threads must give exactly what the line-by-line loop
// gives: the month totals, the entries marked used, the rotation's state, the rates, the
// line count. Each case is read both ways on random logs built to stress the rotation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "logs/accounting.h"
#include "logs/log_reader.h"
#include "logs/parallel_scan.h"
#include "logs/recognise.h"
#include "tests/logs_test_support.h"

using namespace logs_test;

namespace {

struct Outcome {
    std::vector<int32_t> months;  // four values per month
    std::vector<int16_t> used;
    int16_t first_used_slot, row_month, next_format, window_unit_secs, day_unit_secs;
    int32_t line_number;
    bool operator==(const Outcome&) const = default;
};

std::string hms(int secs) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", secs / 3600 % 100, secs / 60 % 60, secs % 60);
    return b;
}

// One line in a layout of the log-source table (or of the entries of FormatSetup::Custom).
using Layout = std::function<std::string(int year, int month, int day, int start, int duration)>;

std::string date4(int y, int m, int d) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d/%02d/%02d", y, m, d);
    return b;
}
std::string date2(int y, int m, int d) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%02d", y % 100, m, d);
    return b;
}

const std::vector<Layout> table_layouts = {
    // Air Craft and TFTEL share their columns: date 2, end 11, duration 20.
    [](int y, int m, int d, int s, int u) { return date4(y, m, d) + " " + hms((s + u) % 86400) + " " + hms(u) + "   : 06-123-4567  NIFTY"; },
    // WTERM: date 2, start 12, duration 23.
    [](int y, int m, int d, int s, int u) { return date4(y, m, d) + "  " + hms(s) + "   " + hms(u) + "    1  : PC-VAN"; },
    // KmTerm: date 0, start 14, duration 25.
    [](int y, int m, int d, int s, int u) { return date2(y, m, d) + " Mon  " + hms(s) + "   " + hms(u) + "  Road-4"; },
    // KmTermX: date 0, start 13, duration 22.
    [](int y, int m, int d, int s, int u) { return date2(y, m, d) + " Tue " + hms(s) + " " + hms(u) + "  ASCII"; },
    // PTERM: date 2, start 11, duration 22.
    [](int y, int m, int d, int s, int u) { return date4(y, m, d) + " " + hms(s) + "   " + hms(u) + "  Peoplenet"; },
    // Hideterm: date 30, start 43, end 53.
    [](int y, int m, int d, int s, int u) {
        return std::string("NIFTY-Serve                 ") + date4(y, m, d) + "     " + hms(s) + "  " + hms((s + u) % 86400);
    },
};

// For the custom entries: A = date 0, start 9, duration 18; B = date 0, end 9, duration 18
// (the same lines, other fields); C = date 0, start 27, end 36.
const std::vector<Layout> custom_layouts = {
    [](int y, int m, int d, int s, int u) { return date2(y, m, d) + " " + hms(s) + " " + hms(u) + " x"; },
    [](int y, int m, int d, int s, int u) {
        return date2(y, m, d) + " -------- -------- " + hms(s) + " " + hms((s + u) % 86400);
    },
};

// Fields far into the line: D = date 0, start 60, duration 86 (past the digit mask of a line
// found in place, so checked field by field); E = date 48, start 56, duration 64 (the mask's
// last bytes); F = date 0, start 9, duration 18.
const std::vector<Layout> far_layouts = {
    [](int y, int m, int d, int s, int u) {
        return date2(y, m, d) + std::string(52, ' ') + hms(s) + std::string(18, '.') + hms(u) + " x";
    },
    [](int y, int m, int d, int s, int u) { return std::string(48, '-') + date2(y, m, d) + hms(s) + hms(u) + " x"; },
    [](int y, int m, int d, int s, int u) { return date2(y, m, d) + " " + hms(s) + " " + hms(u) + " x"; },
};

enum class Formats { Table, Custom, AccessPoints, Far };

void set_up_formats(Formats setup, int16_t first_next) {
    reset_for_logs();
    if (setup == Formats::Custom) {
        run.formats[0] = {0, 9, -1, 18, -1, 0};
        run.formats[1] = {0, -1, 9, 18, -1, 0};
        run.formats[2] = {0, 27, 36, -1, -1, 0};
        run.formats[3] = {0, 9, -1, 18, -1, 0};  // A again
        run.format_count = 4;
    } else if (setup == Formats::Far) {
        run.formats[0] = {0, 60, -1, 86, -1, 0};
        run.formats[1] = {48, 56, -1, 64, -1, 0};
        run.formats[2] = {0, 9, -1, 18, -1, 0};
        run.format_count = 3;
    } else {
        ASSERT_EQ(fill_all_formats(), 0);
    }
    if (setup == Formats::AccessPoints) {
        run.access_points[0] = {46, "NIFTY", 120, 90};
        run.access_points[1] = {40, "PC-VAN", 240, 180};
        run.access_points[2] = {0, "9", 60, 45};
        run.access_point_count = 3;
    }
    run.next_format = first_next;
}

struct ParallelScanTest : ::testing::Test {
    TempDir dir;
    bool scanned = false;  // the part scanner took the last log read
    void TearDown() override {
        close_log_file();
        parallel_scan_limits(0, 0);
        parallel_scan_wide_blocks(true);
        parallel_scan_map_from(0);
        parallel_scan_when_mapped(nullptr);
    }

    // parts 0: the line-by-line loop of the driver; with `may_decline` the loop reads what the
    // part scanner declines, as the driver does.
    Outcome read(const std::string& bytes, Formats setup, int16_t first_next, int parts, bool may_decline = false) {
        set_up_formats(setup, first_next);
        set_text(run.log_files[0].path, sizeof run.log_files[0].path, dir.write("P.TEL", bytes));
        run.log_file_count = 1;
        run.explicit_files = 1;
        EXPECT_EQ(open_log_file(0), LOG_OPENED);
        run.line_number = 0;
        scanned = false;
        if (parts != 0) {
            parallel_scan_limits(parts, 1);
            scanned = scan_log_file();
            if (!may_decline) {
                EXPECT_TRUE(scanned);
            }
        }
        if (!scanned) {
            while (read_log_line()) {
                if (run.line[0] == '\0') continue;
                if (const auto record = recognise_record()) account_call(*record);
            }
        }
        close_log_file();
        Outcome o;
        for (int m = 0; m < run.month_count; ++m) {
            const MonthTotals& t = run.month_table[m];
            o.months.insert(o.months.end(), {t.window_secs, t.call_secs, t.window_units, t.full_units});
        }
        for (int i = 0; i < run.format_count; ++i) o.used.push_back(run.formats[i].used);
        o.first_used_slot = run.first_used_slot;
        o.row_month = run.row_month;
        o.next_format = run.next_format;
        o.window_unit_secs = run.call_window_unit_secs;
        o.day_unit_secs = run.call_day_unit_secs;
        o.line_number = run.line_number;
        return o;
    }

    void expect_same_both_ways(const std::string& bytes, Formats setup, const std::string& what) {
        const int16_t firsts = setup == Formats::Custom ? 4 : setup == Formats::Far ? 3 : 9;
        for (int16_t first = 0; first < firsts; ++first) {
            const Outcome lines = read(bytes, setup, first, 0);
            for (bool wide : {true, false}) {
                parallel_scan_wide_blocks(wide);  // the lines found with AVX2 where there is one, and with SSE2
                for (bool mapped : {true, false}) {
                    parallel_scan_map_from(mapped ? 1 : -1);  // the file mapped, or read with pread
                    for (int parts : {1, 2, 3, 5, 8}) {
                        const Outcome shared = read(bytes, setup, first, parts);
                        EXPECT_TRUE(shared == lines) << what << ", first entry " << first << ", " << parts << " parts"
                                                     << (wide ? "" : ", SSE2") << (mapped ? ", mapped" : "");
                    }
                }
            }
        }
    }
};

// Random logs: runs of one layout, lines that change layout every time, headings, blank and
// over-long lines, CR LF and LF, NUL, dates out of range.
std::string random_log(std::mt19937& rng, const std::vector<Layout>& layouts, int lines, double mixed) {
    std::uniform_int_distribution<int> secs(0, 86399), dur(0, 5 * 3600), pct(0, 99);
    std::string out;
    int layout = 0;
    for (int i = 0; i < lines; ++i) {
        const int r = pct(rng);
        if (r < 3) {
            out += "---- heading ----";
        } else if (r < 5) {
            out += "";
        } else if (r < 6) {
            out += std::string(static_cast<size_t>(150 + pct(rng)), 'x');
        } else if (r < 7) {
            out += std::string(1, '\0') + "96/01/01";
        } else {
            if (pct(rng) < mixed * 100 || pct(rng) < 2) layout = static_cast<int>(rng() % layouts.size());
            const int year = pct(rng) < 3 ? 1997 : 1995 + static_cast<int>(rng() % 2);  // 1997: after today
            out += layouts[static_cast<size_t>(layout)](year, 1 + static_cast<int>(rng() % 12),
                                                        1 + static_cast<int>(rng() % 28), secs(rng), dur(rng));
        }
        out += pct(rng) < 50 ? "\r\n" : "\n";
    }
    return out;
}

// Runs of one layout and one month, of 1 to 40 lines (dates within a run share the slot,
// and every other run its day too, as a day's calls do): the calls of eight lines in a row
// often fall in one month, and as often do not. Now and then a blank line or a heading.
std::string month_runs_log(std::mt19937& rng, int lines) {
    std::uniform_int_distribution<int> secs(0, 86399), dur(0, 5 * 3600), run_length(1, 40);
    std::string out;
    for (int done = 0; done < lines;) {
        const Layout& layout = table_layouts[rng() % table_layouts.size()];
        const int year = 1995 + static_cast<int>(rng() % 2), month = 1 + static_cast<int>(rng() % 12);
        const bool one_day = rng() % 2 == 0;
        const int day = 1 + static_cast<int>(rng() % 28);
        for (int n = run_length(rng); n > 0; --n, ++done) {
            const unsigned r = static_cast<unsigned>(rng() % 100);
            if (r == 0) out += "---- heading ----\r\n";
            if (r == 1) out += "\r\n";
            out += layout(year, month, one_day ? day : 1 + static_cast<int>(rng() % 28), secs(rng), dur(rng)) +
                   (rng() % 4 ? "\r\n" : "\n");
        }
    }
    return out;
}

TEST_F(ParallelScanTest, SameAsLineByLineOnALargeLogInMonthRuns) {
    // Parts of several windows of a mapped file, lines across the windows' ends.
    std::mt19937 rng(1980);
    const std::string log = month_runs_log(rng, 80000);
    ASSERT_GT(log.size(), size_t{3} << 20);
    const Outcome lines = read(log, Formats::Table, 0, 0);
    for (bool wide : {true, false}) {
        parallel_scan_wide_blocks(wide);
        for (bool mapped : {true, false}) {
            parallel_scan_map_from(mapped ? 1 : -1);
            for (int parts : {1, 3}) {
                EXPECT_TRUE(read(log, Formats::Table, 0, parts) == lines)
                    << parts << " parts" << (wide ? "" : ", SSE2") << (mapped ? ", mapped" : "");
            }
        }
    }
}

// What the test below does to the log once it is mapped: cut it to `cut_to` bytes, or
// append `appended`.
std::string changed_path;
off_t cut_to = -1;
std::string appended;

void change_mapped_log(int) {
    if (cut_to >= 0) {
        ASSERT_EQ(::truncate(changed_path.c_str(), cut_to), 0);
    } else {
        std::ofstream(changed_path, std::ios::binary | std::ios::app) << appended;
    }
}

TEST_F(ParallelScanTest, ALogChangedWhileMappedIsReadAsItIsNow) {
    std::mt19937 rng(3);
    const std::string log = month_runs_log(rng, 40000);
    changed_path = dir.path + "P.TEL";
    parallel_scan_map_from(1);
    // Cut short: the pages gone must not end the program, and the log is read again line by
    // line. Half of it is gone, or three bytes, which the last page still shows as zeros.
    for (size_t keep : {log.size() / 2, log.size() - 3}) {
        const Outcome expected = read(log.substr(0, keep), Formats::Table, 0, 0);
        cut_to = static_cast<off_t>(keep);
        parallel_scan_when_mapped(change_mapped_log);
        const Outcome got = read(log, Formats::Table, 0, 1, true);
        parallel_scan_when_mapped(nullptr);
        EXPECT_FALSE(scanned) << keep << " bytes kept";
        EXPECT_TRUE(got == expected) << keep << " bytes kept";
    }
    // Grown: the lines written since it was mapped are read too, as a read to the end reads them.
    cut_to = -1;
    appended = month_runs_log(rng, 500);
    const Outcome expected = read(log + appended, Formats::Table, 0, 0);
    parallel_scan_when_mapped(change_mapped_log);
    const Outcome got = read(log, Formats::Table, 0, 1);
    parallel_scan_when_mapped(nullptr);
    EXPECT_TRUE(got == expected);
}

// Counts the mappings of the test below.
int maps_seen = 0;
void count_map(int) { ++maps_seen; }

TEST_F(ParallelScanTest, OnlyALogReadAsOnePartIsMapped) {
    // Parts of one mapping would each hold the blocks of pages the kernel maps at once.
    std::mt19937 rng(4);
    const std::string log = month_runs_log(rng, 20000);
    const Outcome lines = read(log, Formats::Table, 0, 0);
    parallel_scan_map_from(1);
    parallel_scan_when_mapped(count_map);
    for (int parts : {1, 2, 4}) {
        maps_seen = 0;
        EXPECT_TRUE(read(log, Formats::Table, 0, parts) == lines) << parts << " parts";
        EXPECT_EQ(maps_seen, parts == 1 ? 1 : 0) << parts << " parts";
    }
}

TEST_F(ParallelScanTest, SameAsLineByLineOnTableLayouts) {
    std::mt19937 rng(1996);
    for (double mixed : {0.0, 0.1, 0.9})
        expect_same_both_ways(random_log(rng, table_layouts, 3000, mixed), Formats::Table, "mixed " + std::to_string(mixed));
}

TEST_F(ParallelScanTest, SameAsLineByLineWhenOnlyTwinEntriesAccept) {
    // Only Air Craft / TFTEL lines: every line has two acceptors with the same columns, so
    // which of the two is marked used depends on the state the rotation comes in with.
    std::mt19937 rng(7);
    expect_same_both_ways(random_log(rng, {table_layouts[0]}, 2000, 0.0), Formats::Table, "twins");
}

TEST_F(ParallelScanTest, EntriesUsedOnlyWhereTheSecondPartBegins) {
    // Two halves of the same size, the second opening with Air Craft / TFTEL lines after the
    // WTERM lines of the first: coming from WTERM the rotation takes TFTEL, which no other
    // line uses, and the second part must still report it.
    std::string first;
    for (int i = 0; i < 400; ++i) first += table_layouts[1](1996, 1 + i % 6, 10, 3600 * (i % 24), 900) + "\n";
    std::string rest;
    for (int i = 0; i < 2; ++i) rest += table_layouts[0](1996, 2, 11, 80000, 7000) + "\n";
    for (int i = 0; i < 300; ++i) rest += table_layouts[1](1996, 3, 12, 3600 * (i % 24), 600) + "\n";
    ASSERT_LT(rest.size() + 5, first.size());
    const std::string second = std::string(first.size() - rest.size() - 1, '-') + "\n" + rest;
    ASSERT_EQ(first.size(), second.size());
    const Outcome lines = read(first + second, Formats::Table, 0, 0);
    ASSERT_EQ(lines.used[2], 1);
    ASSERT_EQ(lines.used[0], 0);
    EXPECT_TRUE(read(first + second, Formats::Table, 0, 2) == lines);
}

TEST_F(ParallelScanTest, SameAsLineByLineWhenEntriesDisagreeOnFields) {
    // Entries A and B accept the same lines with other fields: the parts must keep totals
    // for each way the rotation may have gone.
    std::mt19937 rng(11);
    for (double mixed : {0.0, 0.05, 0.5})
        expect_same_both_ways(random_log(rng, custom_layouts, 3000, mixed), Formats::Custom, "custom " + std::to_string(mixed));
}

TEST_F(ParallelScanTest, SameAsLineByLineWithFieldsFarIntoTheLine) {
    std::mt19937 rng(31);
    for (double mixed : {0.0, 0.5})
        expect_same_both_ways(random_log(rng, far_layouts, 3000, mixed), Formats::Far, "far " + std::to_string(mixed));
}

TEST_F(ParallelScanTest, SameAsLineByLineWhenFieldBytesAreNearlyDigits) {
    // Every byte of a line's fields and of what stands between them, in turn, made a byte next
    // to the digits or far from them: each entry must accept and reject such lines alike.
    std::string log;
    for (size_t layout = 0; layout < table_layouts.size(); ++layout) {
        const std::string line = table_layouts[layout](1996, 5, 20, 79000 + static_cast<int>(layout) * 997, 9000);
        for (size_t at = 0; at < line.size(); ++at)
            for (char c : {'/', ':', '0', '9', ' ', 'a', '\x80', '\xff'}) {
                std::string changed = line;
                changed[at] = c;
                log += changed + "\r\n" + line + "\n";
            }
    }
    expect_same_both_ways(log, Formats::Table, "nearly digits");
}

TEST_F(ParallelScanTest, SameAsLineByLineWithAccessPoints) {
    std::mt19937 rng(23);
    expect_same_both_ways(random_log(rng, table_layouts, 3000, 0.3), Formats::AccessPoints, "access points");
}

TEST_F(ParallelScanTest, CtrlZEndsTheFileInWhicheverPartItFalls) {
    std::mt19937 rng(5);
    const std::string log = random_log(rng, table_layouts, 3000, 0.2);
    for (size_t at : {size_t{0}, log.size() / 7, log.size() / 2, log.size() * 5 / 6, log.size() - 1}) {
        std::string cut = log;
        cut[at] = '\x1a';
        expect_same_both_ways(cut, Formats::Table, "Ctrl-Z at " + std::to_string(at));
    }
}

TEST_F(ParallelScanTest, OddFilesGiveTheSameResult) {
    // Long lines across part boundaries, a file without any line feed, only blank lines,
    // a last line without a line feed.
    std::string long_lines;
    for (int i = 0; i < 300; ++i) long_lines += std::string(static_cast<size_t>(90 + i % 40), 'y') + "\r\r\n";
    expect_same_both_ways(long_lines, Formats::Table, "long lines");
    expect_same_both_ways(std::string(5000, 'z'), Formats::Table, "no line feed");
    expect_same_both_ways(std::string(5000, '\n'), Formats::Table, "blank lines");
    expect_same_both_ways(std::string(3000, '\n') + table_layouts[1](1996, 3, 4, 3600, 600), Formats::Table, "last line");
}

TEST_F(ParallelScanTest, LeftToTheLineLoopWhenLinesAreListed) {
    set_up_formats(Formats::Table, 0);
    set_text(run.log_files[0].path, sizeof run.log_files[0].path, dir.write("S.TEL", std::string(4096, '\n')));
    run.log_file_count = 1;
    ASSERT_EQ(open_log_file(0), LOG_OPENED);
    run.listing = 1;
    EXPECT_FALSE(scan_log_file());
    run.listing = 0;
    parallel_scan_limits(4, 1024 * 1024);  // smaller than two parts: read as one
    EXPECT_TRUE(scan_log_file());
    EXPECT_EQ(run.line_number, 4096);
}

}  // namespace
