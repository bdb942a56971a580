#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "core/run_state.h"
#include "logs/log_reader.h"
#include "tests/logs_test_support.h"

using namespace logs_test;

namespace {

using Lines = std::vector<std::pair<int32_t, std::string>>;

struct LogReaderTest : ::testing::Test {
    TempDir dir;
    void SetUp() override { reset_for_logs(); }
    void TearDown() override { close_log_file(); }

    void list(std::initializer_list<std::string> paths, bool explicit_files) {
        run.log_file_count = 0;
        for (const std::string& p : paths) set_text(run.log_files[run.log_file_count++].path, sizeof run.log_files[0].path, p);
        run.explicit_files = explicit_files ? 1 : 0;
    }

    // Opens entry i and reads it to its end as the driver does.
    Lines read_entry(int16_t i) {
        Lines lines;
        EXPECT_EQ(open_log_file(i), LOG_OPENED);
        run.line_number = 0;
        while (read_log_line()) lines.emplace_back(run.line_number, std::string(run.line, sizeof run.line - 1).c_str());
        close_log_file();
        return lines;
    }

    Lines read_bytes(const std::string& bytes) {
        list({dir.write("LOG.TEL", bytes)}, true);
        return read_entry(0);
    }
};

TEST_F(LogReaderTest, DosTextConversion) {
    const std::string l100(100, 'a');
    const std::string l150 = std::string(100, 'b') + std::string(50, 'c');
    struct Case {
        const char* name;
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"CR LF ends and lone CRs", "one\r\ntw\ro\r\n\rthree", {{1, "one\n"}, {2, "two\n"}, {3, "three"}}},
        {"blank lines counted, not delivered", "\n\r\n\nlast\n", {{4, "last\n"}}},
        {"150-byte line in two pieces", l150 + "\r\nnext\n",
         {{1, std::string(100, 'b')}, {2, std::string(50, 'c') + "\n"}, {3, "next\n"}}},
        {"100-byte line leaves its line feed as a blank line", l100 + "\nx\n", {{1, l100}, {3, "x\n"}}},
        {"carriage returns do not count toward the 100 bytes", std::string(30, '\r') + l100 + "\r\n",
         {{1, l100}}},
        {"Ctrl-Z ends the file, also mid-line", "a\nbc\x1a" "d\nmore\n", {{1, "a\n"}, {2, "bc"}}},
        {"Ctrl-Z at the start of a line", "a\n\x1amore\n", {{1, "a\n"}}},
        {"only blank lines and CRs", "\r\n\n\r\r\n\r", {}},
        {"empty file", "", {}},
    };
    for (int width : {32, 16, 1}) {
        log_reader_use_vector_width(width);
        for (const Case& c : cases) EXPECT_EQ(read_bytes(c.bytes), c.expected) << c.name << ", width " << width;
    }
    log_reader_use_vector_width(32);
}

TEST_F(LogReaderTest, LinesOfEveryLengthAreCopiedWhole) {
    // Each byte differs from the one at its place in the line before, so a byte kept from
    // there, or one left out, shows.
    std::string bytes;
    Lines expected;
    for (int n = 1; n <= 100; ++n) {
        std::string text;
        for (int k = 0; k < n; ++k) text += static_cast<char>('A' + (n + 3 * k) % 26);
        bytes += text + (n % 2 ? "\n" : "\r\n");
        expected.emplace_back(static_cast<int32_t>(expected.size() + 1), n < 100 ? text + "\n" : text);
        if (n == 100) expected.emplace_back(static_cast<int32_t>(expected.size() + 2), "end\n");
    }
    bytes += "end\n";
    for (int width : {32, 16, 1}) {
        log_reader_use_vector_width(width);
        const Lines lines = read_bytes(bytes);
        ASSERT_EQ(lines.size(), expected.size()) << "width " << width;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "width " << width;
    }
    log_reader_use_vector_width(32);
}

TEST_F(LogReaderTest, NulBytesStayInTheLine) {
    list({dir.write("NUL.TEL", std::string("ab\0cd\n", 6))}, true);
    ASSERT_EQ(open_log_file(0), LOG_OPENED);
    ASSERT_TRUE(read_log_line());
    EXPECT_EQ(std::string(run.line, 6), std::string("ab\0cd\n", 6));
    EXPECT_FALSE(read_log_line());
}

TEST_F(LogReaderTest, LargeFileAcrossReadBuffersAndPastLine32767) {
    std::string bytes;
    const int count = 70000;  // about 1 MB: many read buffers, lines split at their edges
    for (int i = 1; i <= count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    const Lines lines = read_bytes(bytes);
    ASSERT_EQ(lines.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(lines[static_cast<size_t>(i)].first, i + 1);
        ASSERT_EQ(lines[static_cast<size_t>(i)].second, "line " + std::to_string(i + 1) + "\n");
    }
}

TEST_F(LogReaderTest, MultiMegabyteFileWithLinesAcrossEveryKindOfEdge) {
    // Edges at every power-of-two offset from 64 KiB to 4 MiB: a CR LF split between its
    // two bytes, and a line split inside its text; a Ctrl-Z near the end of the file.
    std::string bytes;
    Lines expected;
    auto add = [&](const std::string& text, const std::string& line) {
        bytes += text;
        expected.emplace_back(static_cast<int32_t>(expected.size() + 1), line);
    };
    // Adds whole lines up to shortly before `at`; returns the run of 'g' that reaches it.
    auto fill_to = [&](size_t at) {
        while (at - bytes.size() > 90) add(std::string(50, 'f') + "\n", std::string(50, 'f') + "\n");
        return std::string(at - bytes.size(), 'g');
    };
    for (size_t edge = 64 * 1024; edge <= 4 * 1024 * 1024; edge *= 2) {
        std::string g = fill_to(edge - 1);
        add(g + "\r\n", g + "\n");
        g = fill_to(edge + edge / 2 - 3);
        add(g + "abcdef\r\n", g + "abcdef\n");
    }
    fill_to(7 * 1024 * 1024);
    add("last\r\n", "last\n");
    bytes += "\x1a" "ignored\r\n";
    EXPECT_TRUE(read_bytes(bytes) == expected);
}

TEST_F(LogReaderTest, FileAfterCtrlZIsStillRead) {
    list({dir.write("A.TEL", "a\n\x1a" "b\n"), dir.write("B.TEL", "c\n")}, true);
    EXPECT_EQ(read_entry(0), (Lines{{1, "a\n"}}));
    EXPECT_EQ(read_entry(1), (Lines{{1, "c\n"}}));
    EXPECT_EQ(run.log_files[0].found, 1);
    EXPECT_EQ(run.log_files[1].found, 1);
}

TEST_F(LogReaderTest, DefaultNamesAreFoundLetterCaseAside) {
    dir.write("wterm.tel", "lower\n");
    dir.write("Wterm.TEL", "mixed\n");
    dir.write("KT.TEL", "exact\n");
    dir.write("kt.tel", "other\n");
    ::mkdir((dir.path + "TFTEL.TEL").c_str(), 0755);
    list({dir.path + "WTERM.TEL", dir.path + "KT.TEL", dir.path + "TFTEL.TEL", dir.path + "PHONE.TXT"}, false);

    EXPECT_EQ(read_entry(0), (Lines{{1, "mixed\n"}}));  // lexically first of the two
    EXPECT_EQ(std::string(run.log_files[0].path), dir.path + "Wterm.TEL");
    EXPECT_STREQ(run.current_log_path, run.log_files[0].path);
    EXPECT_EQ(read_entry(1), (Lines{{1, "exact\n"}}));
    EXPECT_EQ(std::string(run.log_files[1].path), dir.path + "KT.TEL");

    // A directory and a missing name are skipped.
    EXPECT_NE(open_log_file(2), LOG_OPENED);
    EXPECT_NE(open_log_file(3), LOG_OPENED);
    EXPECT_EQ(run.log_files[2].found, 0);
    EXPECT_EQ(run.log_files[3].found, 0);
    EXPECT_EQ(std::string(run.log_files[3].path), dir.path + "PHONE.TXT");
}

// A named file that cannot be opened is missing: the missing-file screen the driver then shows
// ends the program; with no keys to read it ends at once.
void open_without_keys(int16_t i) {
    const int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, 0);
    if (open_log_file(i) == LOG_MISSING) show_error_screen(missing_file, run.log_files[i].path);
}

TEST_F(LogReaderTest, NamedFilesAreTakenExactly) {
    dir.write("my.tel", "x\n");
    list({dir.path + "MY.TEL"}, true);
    EXPECT_EXIT(open_without_keys(0), ::testing::ExitedWithCode(1), "");
    list({dir.path}, true);  // a directory
    EXPECT_EXIT(open_without_keys(0), ::testing::ExitedWithCode(1), "");
}

TEST_F(LogReaderTest, ReadErrorIsFatal) {
    // A path that opens but cannot be read: /proc/self/mem reads fail at offset 0.
    list({"/proc/self/mem"}, true);
    if (open_log_file(0) != LOG_OPENED) GTEST_SKIP() << "no /proc";
    EXPECT_EXIT(read_log_line(), ::testing::ExitedWithCode(1), "");
}

TEST(EnsureTrailingSeparator, AppendsOnlyWhenMissingAndRoomLeft) {
    struct Case {
        const char* in;
        int capacity;
        const char* out;
    } cases[] = {
        {"logs", 16, "logs/"}, {"logs/", 16, "logs/"}, {"/", 16, "/"}, {"", 16, ""},
        {"abcd", 6, "abcd/"},  {"abcde", 6, "abcde"}, {"a\\", 16, "a\\/"},
    };
    for (const Case& c : cases) {
        char buf[16] = {};
        std::strcpy(buf, c.in);
        ensure_trailing_separator(buf, c.capacity);
        EXPECT_STREQ(buf, c.out) << c.in << " " << c.capacity;
    }
}

}  // namespace
