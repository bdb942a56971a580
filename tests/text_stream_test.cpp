/*
 * Runs the stream functions against real files, /dev/full and a FIFO, and compares the bytes read
 * back or the failure reported. The usual path is create, write, optionally flush, then close,
 * with the file read only after the close. The last test checks stream_coding instead; it changes
 * the process locale, two flags in run and the terminal flag of std_err(), so it must put them
 * back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/run_state.h"
#include "core/text_stream.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(TextStream, CreatedFilesGetDosLineEnds) {
    const std::string path = testing::TempDir() + "stream_crlf.txt";
    static TextStream s;
    ASSERT_TRUE(stream_create_file(s, path.c_str()));
    stream_puts(s, "a\nb");
    stream_printf(s, "%d\n", 42);
    // The fill goes through the same line-end conversion as text: two '\n' become four bytes,
    // after the "\r\n" that ends "b42".
    stream_fill(s, '\n', 2);
    EXPECT_TRUE(stream_close(s));
    EXPECT_EQ(read_file(path), "a\r\nb42\r\n\r\n\r\n");
}

TEST(TextStream, LargeOutputKeepsEveryByte) {
    const std::string path = testing::TempDir() + "stream_large.txt";
    static TextStream s;
    ASSERT_TRUE(stream_create_file(s, path.c_str()));
    // The 20000 lines make 228890 bytes (7 fixed bytes a line plus 88890 digits), so a byte lost
    // or doubled anywhere on the way out shows up in the comparison.
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        stream_printf(s, "line %d\n", i);
        expected += "line " + std::to_string(i) + "\r\n";
    }
    EXPECT_TRUE(stream_close(s));
    EXPECT_EQ(read_file(path), expected);
}

TEST(TextStream, AFailedWriteIsReported) {
    static TextStream s;
    ASSERT_TRUE(stream_create_file(s, "/dev/full"));
    // /dev/full can be opened but refuses writes, and the failure is looked for at the flush. The
    // close must still report it afterwards.
    stream_puts(s, "x\n");
    EXPECT_FALSE(stream_flush(s));
    EXPECT_TRUE(s.failed);
    EXPECT_FALSE(stream_close(s));
}

// The failure handler is called once, with the system's reason, and on the close as well
// as on a write; a stream created afresh has none.
TEST(TextStream, TheFailureHandlerIsCalledOnceWithTheError) {
    // Static, because a lambda without captures can reach it only that way.
    static std::vector<int> errors;
    errors.clear();
    static TextStream s;
    // The first pass fails in the flush and then closes, the second fails in the close alone. One
    // call per pass gives two entries; a handler called by both flush and close would leave three.
    for (const bool fail_on_close : {false, true}) {
        ASSERT_TRUE(stream_create_file(s, "/dev/full"));
        EXPECT_EQ(s.on_failure, nullptr);
        s.on_failure = [](int error) { errors.push_back(error); };
        stream_puts(s, "x\n");
        if (!fail_on_close) {
            EXPECT_FALSE(stream_flush(s));
        }
        EXPECT_FALSE(stream_close(s));
        EXPECT_EQ(s.on_failure, nullptr);
    }
    EXPECT_EQ(errors, (std::vector<int>{ENOSPC, ENOSPC}));
}

TEST(TextStream, FileThatCannotBeCreated) {
    static TextStream s;
    EXPECT_FALSE(stream_create_file(s, "/nonexistent-dir/x.txt"));
}

TEST(TextStream, AFifoIsWrittenToAndStaysAFifo) {
    // XUB.OUT pointed at a pipe: the reader gets the text, nothing replaces the FIFO.
    const std::string path = testing::TempDir() + "stream_fifo";
    ::unlink(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO blocks until the other end is opened too, so the reader needs its own thread,
    // started before the create. It sees the end of input only once the stream is closed, hence
    // the join after the close.
    std::thread reader([&] { got = read_file(path); });
    static TextStream s;
    ASSERT_TRUE(stream_create_file(s, path.c_str()));
    stream_puts(s, "a\nb\n");
    EXPECT_TRUE(stream_close(s));
    reader.join();
    EXPECT_EQ(got, "a\r\nb\r\n");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ::unlink(path.c_str());
}

TEST(TextStream, StandardStreamsFollowTheLocale) {
    using C = StreamCoding;
    // The sjis flag wins over a UTF-8 locale, and the utf8 flag over the C locale. With neither
    // set the locale decides, and in the C locale the terminal flag picks between as_is and
    // locale.
    struct Case {
        const char* locale;
        bool sjis, utf8, terminal;
        C coding;
    } cases[] = {
        {"C.UTF-8", false, false, false, C::utf8},    {"C.UTF-8", false, false, true, C::utf8},
        {"C", false, false, false, C::as_is},         {"C", false, false, true, C::locale},
        {"C.UTF-8", true, false, false, C::as_is},    {"C.UTF-8", true, false, true, C::sjis_caret},
        {"C", false, true, false, C::utf8},
    };
    TextStream& err = std_err();
    const bool was_terminal = err.terminal;
    for (const auto& c : cases) {
        ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
        run.sjis_output = c.sjis;
        run.utf8_output = c.utf8;
        err.terminal = c.terminal;
        EXPECT_EQ(stream_coding(err), c.coding) << c.locale << c.sjis << c.utf8 << c.terminal;
    }
    static TextStream file;  // a file the program creates keeps its bytes in any locale
    ASSERT_TRUE(stream_create_file(file, (testing::TempDir() + "stream_locale.txt").c_str()));
    run.utf8_output = 0;
    std::setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_EQ(stream_coding(file), C::as_is);
    EXPECT_TRUE(stream_close(file));
    err.terminal = was_terminal;
    run.sjis_output = 0;
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace
