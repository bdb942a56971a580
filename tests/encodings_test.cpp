// UTF-8 around the Shift-JIS core: text streams written as UTF-8, command-line texts typed
// in a UTF-8 locale, and logs that were converted to UTF-8.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/parser_state.h"
#include "core/cp932.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "logs/log_encoding.h"
#include "logs/read_ahead.h"
#include "logs/log_reader.h"
#include "logs/parallel_scan.h"
#include "logs/recognise.h"
#include "tests/cli_test_support.h"
#include "tests/logs_test_support.h"

using namespace logs_test;

namespace {

// UTF-8 text as plain bytes (narrow literals are compiled to Shift-JIS).
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// What iconv makes of CP932 bytes: how users convert their old files.
std::string cp932_to_utf8(const std::string& sjis) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // Three bytes of output per input byte is the worst case, reached by half-width katakana: one
    // byte in CP932, three in UTF-8. The buffer therefore never runs out in the middle of the
    // text.
    std::string out(sjis.size() * 3 + 4, '\0');
    // iconv takes a non-const pointer but moves only the pointer; the input bytes are not changed.
    char* ip = const_cast<char*>(sjis.data());
    char* op = out.data();
    size_t il = sjis.size(), ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<size_t>(-1)) << "not CP932";
    // iconv has lowered ol to the space left over, so the difference is the length written.
    out.resize(out.size() - ol);
    return out;
}

// The locale's LC_CTYPE for one test.
struct CtypeLocale {
    std::string saved;
    // The old name is copied in the initialiser, before the body changes the locale. A copy is
    // needed because a later setlocale call may overwrite the string it returned.
    explicit CtypeLocale(const char* name) : saved(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, name); }
    ~CtypeLocale() { std::setlocale(LC_CTYPE, saved.c_str()); }
};

// The geta mark in CP932, written in place of a character that has no CP932 form. It takes two
// bytes, which is why the tests below compare two at a time.
const std::string MARK = "\x81\xac";

TEST(Cp932FromUtf8, CharactersMarksAndTheirReport) {
    struct Case {
        std::string utf8, cp932;
        bool whole;
    } cases[] = {
        {utf8(u8"テレホーダイ 1800"), "テレホーダイ 1800", true},
        {utf8(u8"¥1800 \\5"), "\\1800 \\5", true},                            // both are 5C
        {utf8(u8"〜～−－‖∥"), "\x81\x60\x81\x60\x81\x7c\x81\x7c\x81\x61\x81\x61", true},  // either form of each
        {utf8(u8"ｱﾟ①髙"), "\xb1\xdf\x87\x40\xfb\xfc", true},
        {utf8(u8"café"), "caf" + MARK, false},
        {utf8(u8"a😀b"), "a" + MARK + "b", false},
        {"\xff" "a\x80", MARK + "a" + MARK, false},  // bytes that are no UTF-8
        {"x\xe3\x81", "x" + MARK, false},           // a character cut by the end: one mark
        {"", "", true},
    };
    for (const Case& c : cases) {
        // The text already in out must survive: the conversion appends to it.
        std::string out = "<";
        std::vector<size_t> marks;
        EXPECT_EQ(utf8_to_cp932(c.utf8.data(), c.utf8.size(), out, &marks), c.whole) << c.utf8;
        EXPECT_EQ(out, "<" + c.cp932) << c.utf8;
        // Marks are byte offsets into the whole of out, earlier text included. For "café" after
        // "<" the mark is at 4.
        for (size_t m : marks) EXPECT_EQ(out.substr(m, 2), MARK) << c.utf8;
        // The list of marks and the return value must agree: no marks exactly when the whole text
        // could be converted.
        EXPECT_EQ(marks.empty(), c.whole) << c.utf8;
    }
}

TEST(Cp932FromUtf8, Utf8Validity) {
    struct Case {
        std::string text;
        // valid_if_cut is the answer when the text may end inside a character. It forgives missing
        // bytes at the end, not wrong ones: E3 81 passes, but E3 81 41 fails because 41 is no
        // continuation byte.
        bool valid, valid_if_cut;
    } cases[] = {
        {utf8(u8"通信 ascii ｱ"), true, true},
        {"\xe3\x81", false, true},          // the first two bytes of a character
        {"\xf0\x9f\x98", false, true},
        {"\xe3\x81\x41", false, false},     // a broken one
        {"\xe0\x80\x80", false, false},     // overlong
        {"\xed\xa0\x80", false, false},     // a surrogate
        {"\xc0\xaf", false, false},
        {"\x82\xa0", false, false},         // Shift-JIS あ
        {"\xe0", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.text.data(), c.text.size(), false), c.valid) << c.text;
        EXPECT_EQ(is_valid_utf8(c.text.data(), c.text.size(), true), c.valid_if_cut) << c.text;
    }
}

TEST(CommandLineTexts, ConvertedOnlyInAUtf8LocaleAndOnlyWhole) {
    std::string out;
    {
        CtypeLocale c("C");
        EXPECT_FALSE(command_line_text(utf8(u8"草の根").c_str(), out));
        EXPECT_EQ(out, utf8(u8"草の根"));
    }
    CtypeLocale utf8_locale("C.UTF-8");
    EXPECT_TRUE(command_line_text(utf8(u8"草の根-1").c_str(), out));
    EXPECT_EQ(out, "草の根-1");
    // Kept as given: ASCII, Shift-JIS that is no UTF-8, and UTF-8 with a character CP932
    // lacks, which Shift-JIS such as ﾎｰﾑｽ (CE B0 D1 BD: U+03B0 U+047D) reads as.
    const std::string accented = utf8(u8"José");  // (no narrow literal: gtest quotes its arguments)
    for (const std::string& kept : {std::string("Road-4"), std::string("草の根"), std::string("ﾎｰﾑｽ"), accented}) {
        EXPECT_FALSE(command_line_text(kept.c_str(), out)) << kept;
        EXPECT_EQ(out, kept);
    }
}

TEST(CommandLineTexts, AccessPointTextsAndFormatArguments) {
    using namespace cli_test;
    CtypeLocale utf8_locale("C.UTF-8");
    fresh_run();
    EXPECT_EQ(collect({"-T0,5," + utf8(u8"草の根ネット"), "-T1,5,Road-4"}), 0);
    ASSERT_EQ(run.access_point_count, 2);
    EXPECT_STREQ(run.access_points[0].text, "草の根ネット");
    EXPECT_EQ(run.access_points[0].column, 4);
    EXPECT_STREQ(run.access_points[1].text, "Road-4");

    // 81 bytes of CP932 fit, though the UTF-8 is longer.
    std::string long_text;
    for (int i = 0; i < 40; ++i) long_text += utf8(u8"あ");
    fresh_run();
    EXPECT_EQ(collect({"-T0,5," + long_text + "x"}), 0);
    EXPECT_EQ(std::strlen(run.access_points[0].text), 81u);

    // A text with a character CP932 lacks is taken as its bytes: Shift-JIS from a script.
    // (The texts stand outside the checks: gtest quotes its arguments as narrow literals.)
    const std::string cafe = utf8(u8"café"), e_acute = utf8(u8"é"), emoji = utf8(u8"😀");
    fresh_run();
    EXPECT_EQ(collect({"-T0,42,ﾎｰﾑｽ", "-T0,5," + cafe}), 0);
    ASSERT_EQ(run.access_point_count, 2);
    EXPECT_STREQ(run.access_points[0].text, "\xCE\xB0\xD1\xBD");
    EXPECT_EQ(std::string(run.access_points[1].text), cafe);
    fresh_run();
    EXPECT_EQ(collect({"-C3,13,,23," + emoji}), 0);
    fresh_run();
    EXPECT_EQ(collect({"-F2," + e_acute}), 0);
}

TEST(LogEncoding, JudgedByTheSample) {
    const std::string sjis_log = "; WTERM 通信料金記録\r\n\r\n2026/01/01  22:40:16   00:44:09    15  : 草の根\r\n";
    const std::string utf8_log = cp932_to_utf8(sjis_log);
    struct Case {
        const char* name;
        std::string sample;
        bool cut, utf8;
    } cases[] = {
        {"ASCII only", "2026/01/01  22:40:16   00:44:09\r\n", false, false},
        {"a Shift-JIS log", sjis_log, false, false},
        {"the same log in UTF-8", utf8_log, false, true},
        {"cut inside a character", utf8_log.substr(0, 12), true, true},
        {"ending inside a character", utf8_log.substr(0, 12), false, false},
        {"cut after a character", utf8_log.substr(0, 11), true, true},
        {"a byte-order mark", "\xEF\xBB\xBF" "2026/01/01\r\n", false, true},
        {"a mark before Shift-JIS", "\xEF\xBB\xBF" + sjis_log, false, false},
        {"UTF-8 that is also Shift-JIS", utf8(u8"; WTERM 通信料金記録\r\n"), false, true},
        {"Shift-JIS that is also UTF-8", "\xcf\xb2 \xc3\xbd\r\n", false, false},  // ﾏｲ ﾃｽ: U+03F2 U+00FD
        {"Shift-JIS of the PC-98 rows", "\x85\x4f\x86\x40\n", false, false},
        // By weight: the lines of each reading are counted.
        {"UTF-8 with a stray byte", utf8_log + "\x80 2026/01/02\r\n", false, true},
        {"UTF-8 with an overlong sequence", "\xC0\xAF 2026/01/02\r\n" + utf8_log, false, true},
        {"UTF-8 with a Shift-JIS line added", utf8_log + sjis_log.substr(0, 24) + "\r\n", false, true},
        {"as many Shift-JIS lines as UTF-8", utf8_log + sjis_log, false, false},
        {"mostly Shift-JIS", utf8(u8"日付\r\n") + sjis_log, false, false},
        {"half-width pairs that are UTF-8", "\xce\xbd 1996/07/02\r\n\xce\xbd\xd0\xbd 1996/07/03\r\n", false, false},  // ﾎｽﾐｽ: νн
        {"half-width pairs, a UTF-8 line", "\xce\xbd\r\n\xc3\xbd\r\n" + utf8(u8"ν 日付\r\n"), false, false},
        {"Shift-JIS reading as UTF-8 Japanese", "\xe3\x81\x82 \xe3\x81\x84\r\n" + sjis_log, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sample_is_utf8(c.sample.data(), c.sample.size(), c.cut), c.utf8) << c.name;
}

struct ConvertedLog : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        reset_for_logs();
        fill_all_formats();
    }
    // Needed by tests that leave the log open, at their end or through a failed ASSERT. It also
    // runs after read_log has already closed it.
    void TearDown() override { close_log_file(); }

    using Lines = std::vector<std::pair<int32_t, std::string>>;

    // Reads a log to its end as the driver's line loop does.
    Lines read_log(const std::string& path, bool* converted = nullptr) {
        run.log_file_count = 1;
        set_text(run.log_files[0].path, sizeof run.log_files[0].path, path);
        run.explicit_files = 1;
        Lines lines;
        EXPECT_EQ(open_log_file(0), LOG_OPENED);
        // Each piece is stored with its line number, so a comparison of two logs covers the
        // numbering as well as the text.
        run.line_number = 0;
        while (read_log_line()) lines.emplace_back(run.line_number, std::string(run.line));
        if (converted) *converted = log_file_converted();
        close_log_file();
        return lines;
    }
};

TEST_F(ConvertedLog, GivesThePiecesOfItsCp932Original) {
    std::string sjis = "#  ホスト名                   日付\r\n\r\n";
    sjis += "草の根ネット                1996/07/02     23:10:00  23:55:00\r\n";
    // The first byte of the character is byte 100 of the line and the second is byte 101.
    sjis += std::string(99, 'a') + "あいう\r\n";                 // a character across the 100-byte cut
    // In UTF-8 this line is 98 + 6 = 104 bytes, so a reader that cut by UTF-8 length would split
    // it differently.
    sjis += std::string(98, 'b') + "ｱｲ\r\n";                     // exactly 100 bytes, then its line feed
    sjis += "lone\rCR and ~\\ \x81\x60\r\n";
    std::string kanji;
    // 6 bytes of CP932 and 12 of UTF-8 per round: 18000 and 36000 bytes in one line.
    for (int i = 0; i < 3000; ++i) kanji += "漢字ｶﾅ";              // segments cut inside characters
    sjis += kanji + "\r\n\r\n\r\n";
    sjis += "last line without an end";
    // The literal is split after \x1a because the a and f of "after" are hex digits and would be
    // taken into the escape.
    const std::string with_tail = sjis + "\x1a" "after Ctrl-Z\r\n";
    const std::string cp932_path = dir.write("CP932.TXT", with_tail);
    // Starts as the opposite of the expected answer, so read_log has to set it for the check to
    // pass.
    bool converted = true;
    const Lines expected = read_log(cp932_path, &converted);
    EXPECT_FALSE(converted);
    // Guards against two nearly empty lists comparing equal. The long line alone gives about 180
    // pieces of 100 bytes.
    ASSERT_GT(expected.size(), 100u);

    for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
        const std::string path = dir.write("UTF8.TXT", prefix + cp932_to_utf8(sjis) + "\x1a" "after Ctrl-Z\r\n");
        converted = false;
        EXPECT_TRUE(read_log(path, &converted) == expected) << "byte-order mark: " << !prefix.empty();
        EXPECT_TRUE(converted);
    }
}

TEST_F(ConvertedLog, ALineWithoutACp932FormIsCountedWithAMark) {
    // Hideterm lines: the host in 28 columns of CP932, then the date, start and end.
    const std::string call = "1996/07/02     23:10:00  23:55:00\r\n";
    auto line = [&](const char8_t* host, size_t cp932_width) {
        return utf8(host) + std::string(28 - cp932_width, ' ') + call;
    };
    const std::string log = line(u8"草の根ネット", 12) + line(u8"ネット😀", 8) + line(u8"Road-4", 6);
    run.log_file_count = 1;
    set_text(run.log_files[0].path, sizeof run.log_files[0].path, dir.write("PHONE.TXT", log));
    run.explicit_files = 1;
    ASSERT_EQ(open_log_file(0), LOG_OPENED);
    std::vector<std::pair<std::string, bool>> seen;
    while (read_log_line()) seen.emplace_back(run.line, recognise_record());
    close_log_file();
    ASSERT_EQ(seen.size(), 3u);
    const std::string fields = call.substr(0, call.size() - 2) + "\n";
    EXPECT_EQ(seen[0], std::make_pair("草の根ネット" + std::string(16, ' ') + fields, true));
    EXPECT_EQ(seen[1], std::make_pair("ネット" + MARK + std::string(20, ' ') + fields, true));
    EXPECT_TRUE(seen[2].second);
    EXPECT_EQ(run.log_files[0].encoding, LOG_TEXT_UTF8);
    EXPECT_EQ(run.log_files[0].lines_marked, 1);
    EXPECT_EQ(run.log_files[0].lines_as_is, 0);
}

// A UTF-8 log with lines of its CP932 original left in, before and after the sample, and lines
// that are neither: read line by line, it gives the pieces of the CP932 log.
TEST_F(ConvertedLog, LinesThatAreNoUtf8AreReadAsCp932) {
    const std::string hosts[] = {"草の根ネット", "ニフティサーブ", "ﾎｽﾄ", "Road-4"};
    std::string sjis, mixed;
    int32_t left_in = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string host = hosts[i % 4];
        if (i % 100 == 7) host = "\x80" + host;  // a stray byte: neither encoding
        std::string line = host + std::string(28 - host.size(), ' ') + "1996/07/02     23:10:00  23:55:00\r\n";
        sjis += line;
        const bool as_cp932 = i % 10 == 3 || i % 100 == 7 || i == 1402;
        mixed += as_cp932 ? line : cp932_to_utf8(line);
        left_in += as_cp932 && has_non_ascii(line.data(), line.size());
    }
    ASSERT_GT(mixed.rfind("ﾎｽﾄ"), ENCODING_SAMPLE_BYTES);  // a CP932 line after the sample
    bool converted = true;
    const Lines expected = read_log(dir.write("CP932.TXT", sjis), &converted);
    EXPECT_FALSE(converted);
    EXPECT_EQ(run.log_files[0].encoding, LOG_TEXT_SJIS);
    const Lines lines = read_log(dir.write("MIXED.TXT", mixed), &converted);
    EXPECT_TRUE(converted);
    EXPECT_TRUE(lines == expected);
    EXPECT_EQ(run.log_files[0].encoding, LOG_TEXT_UTF8);
    EXPECT_EQ(run.log_files[0].lines_as_is, left_in);
    EXPECT_EQ(run.log_files[0].lines_marked, 0);
}

// A log whose first bytes are all ASCII: a later line it rejects as it stands that reads as
// Japanese UTF-8 is judged again as its CP932 form, and counts as in the CP932 original; one
// it accepts as it stands (half-width katakana, valid UTF-8 too: ﾎｽ is "ν") is never touched.
TEST_F(ConvertedLog, AnAsciiStartLeavesAcceptedLinesAndRetriesRejectedUtf8) {
    auto read_judged = [&](const std::string& path) {
        run.log_file_count = 1;
        set_text(run.log_files[0].path, sizeof run.log_files[0].path, path);
        run.explicit_files = 1;
        std::vector<std::pair<std::string, bool>> seen;
        EXPECT_EQ(open_log_file(0), LOG_OPENED);
        while (read_log_line()) {
            bool accepted = recognise_record().has_value();
            if (!accepted && convert_rejected_line()) accepted = recognise_record().has_value();
            seen.emplace_back(run.line, accepted);
        }
        close_log_file();
        return seen;
    };
    struct Case {
        const char* later_host;
        bool utf8;          // the later lines are written in UTF-8
        int32_t converted;  // lines the reader converts
    };
    for (const Case& c : {Case{"草の根ネット", true, 200}, Case{"ﾄﾞﾗｺﾞﾝ", true, 200}, Case{"ﾎｽﾎｽ", false, 0}}) {
        std::string sjis, written;
        for (int i = 0; i < 2200; ++i) {
            const std::string host = i < 2000 ? "Road-4" : c.later_host;
            const std::string line = host + std::string(28 - host.size(), ' ') + "1996/07/02     23:10:00  23:55:00\r\n";
            sjis += line;
            written += c.utf8 ? cp932_to_utf8(line) : line;
        }
        ASSERT_GT(written.find(c.utf8 ? cp932_to_utf8(c.later_host) : std::string(c.later_host)), ENCODING_SAMPLE_BYTES);
        const auto expected = read_judged(dir.write("CP932.TXT", sjis));
        const auto seen = read_judged(dir.write("PHONE.TXT", written));
        EXPECT_EQ(run.log_files[0].encoding, LOG_TEXT_ASCII) << c.later_host;
        EXPECT_EQ(run.log_files[0].lines_converted, c.converted) << c.later_host;
        EXPECT_TRUE(seen == expected) << c.later_host;
        EXPECT_TRUE(expected.back().second) << c.later_host;
    }
}

// Half-width katakana in pairs that form UTF-8 with a CP932 form (ﾎｽ is CE BD, "ν"; ﾐｽ D0 BD,
// "н"): the log stays as it is.
TEST_F(ConvertedLog, AShiftJisLogOfHalfWidthPairsIsNotConverted) {
    std::string sjis;
    for (const char* host : {"ﾎｽ", "ﾐｽ", "ﾎｽﾐｽ"})
        sjis += std::string(host) + std::string(28 - std::strlen(host), ' ') + "1996/07/02     23:10:00  23:55:00\r\n";
    bool converted = true;
    const Lines lines = read_log(dir.write("PHONE.TXT", sjis), &converted);
    EXPECT_FALSE(converted);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second.substr(0, 2), "ﾎｽ");
    EXPECT_EQ(lines[2].second.substr(0, 4), "ﾎｽﾐｽ");
}

// A log that cannot be read twice: its sample is read ahead and then read again from there.
TEST_F(ConvertedLog, PipesAreJudgedAndReadWhole) {
    std::string sjis;
    for (int i = 0; i < 300; ++i) sjis += "ﾎｽﾄ" + std::to_string(i % 10) + "                     1996/07/02     23:10:00  23:55:00\r\n";
    const Lines expected = read_log(dir.write("PHONE.TXT", sjis));
    // The second version begins with one more character, which adds two CP932 bytes to the first
    // line. They are taken off again before the comparison.
    for (const std::string& bytes : {sjis, cp932_to_utf8("草" + sjis)}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Nobody reads yet, so the whole text must fit in the pipe or this write would block. It
        // is roughly 20 KB; a Linux pipe holds 64 KB by default. The write end is then closed, or
        // the reader would never see the end of the log.
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
        bool converted = false;
        // The pipe is opened by path like an ordinary log. fds[0] has to stay open until the
        // reading is done, since the path leads through it.
        Lines lines = read_log("/proc/self/fd/" + std::to_string(fds[0]), &converted);
        ::close(fds[0]);
        EXPECT_EQ(converted, bytes != sjis);
        if (converted) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].second.substr(0, 2), "草");
            lines[0].second.erase(0, 2);
        }
        EXPECT_TRUE(lines == expected);
    }
}

// Totals of a Shift-JIS log scanned in one pass from a pipe, and from the file itself.
TEST_F(ConvertedLog, ThePartScannerTakesTheSampleReadAhead) {
    std::string sjis;
    for (int d = 1; d <= 28; ++d)
        sjis += "Host                        1996/06/" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "     23:10:00  23:55:00\r\n";
    // Resets the run state on every call, so the second scan starts from empty totals instead of
    // adding to the first.
    auto totals = [&](const std::string& path) {
        reset_for_logs();
        fill_all_formats();
        run.log_file_count = 1;
        set_text(run.log_files[0].path, sizeof run.log_files[0].path, path);
        run.explicit_files = 1;
        EXPECT_EQ(open_log_file(0), LOG_OPENED);
        EXPECT_TRUE(scan_log_file());
        close_log_file();
        // June 1996 counted from January 1980: 16 * 12 + 5 = 197.
        const MonthTotals& june = run.month_table[197];
        return std::vector<int32_t>{june.window_secs, june.call_secs, run.line_number};
    };
    const std::vector<int32_t> from_file = totals(dir.write("PHONE.TXT", sjis));
    // 28 calls of 45 minutes are 75600 seconds, and they lie wholly inside the window, so both
    // totals are equal. Checking the file against fixed numbers first makes it a sound measure for
    // the pipe.
    EXPECT_EQ(from_file, (std::vector<int32_t>{28 * 45 * 60, 28 * 45 * 60, 28}));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], sjis.data(), sjis.size()), static_cast<ssize_t>(sjis.size()));
    ::close(fds[1]);
    EXPECT_EQ(totals("/proc/self/fd/" + std::to_string(fds[0])), from_file);
    ::close(fds[0]);
}

struct Utf8Output : ::testing::Test {
    void SetUp() override { run.utf8_output = 1; }
    // The flag is shared by the whole process. Left set, it would turn the output of later tests
    // into UTF-8.
    void TearDown() override { run.utf8_output = 0; }
};

TEST_F(Utf8Output, FilesGetUtf8WithLineFeeds) {
    TempDir dir;
    // Static, because the stream holds its buffer inside itself; this keeps it off the stack.
    static TextStream s;
    ASSERT_TRUE(stream_create_file(s, (dir.path + "XUB.OUT").c_str()));
    // Enough double-byte text that the buffer is written out between the two bytes of one.
    std::string sjis = " テレホーダイ損得計算 ｱﾄ 716分\n";
    while (sjis.size() < 3 * sizeof s.buffer) sjis += "x" + std::string("損得計算\n");
    // At least three buffers of text in one call, so stream_puts has to write out several times on
    // the way.
    stream_puts(s, sjis.c_str());
    stream_puts(s, "\\-1790 \x1b[2J\n");
    EXPECT_TRUE(stream_close(s));
    // The last line is spelled out by hand because iconv would not give it: it turns 5C into a
    // backslash, not a yen sign, and passes the escape byte through.
    std::string expected = cp932_to_utf8(sjis) + utf8(u8"¥-1790 ^[[2J\n");
    EXPECT_TRUE(dir.read("XUB.OUT") == expected);
}

TEST_F(Utf8Output, AFailedWriteIsStillReported) {
    static TextStream s;
    // /dev/full can be opened, but each write to it fails for lack of space.
    ASSERT_TRUE(stream_create_file(s, "/dev/full"));
    stream_puts(s, "テレホーダイ\n");
    // The text is short and may still be in the buffer, so closing has to report a failure that
    // first appears when the rest is written out.
    EXPECT_FALSE(stream_close(s));
    EXPECT_TRUE(s.failed);
}

}  // namespace
