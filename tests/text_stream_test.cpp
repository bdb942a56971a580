#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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
    stream_fill(s, '\n', 2);
    EXPECT_TRUE(stream_close(s));
    EXPECT_EQ(read_file(path), "a\r\nb42\r\n\r\n\r\n");
}

TEST(TextStream, LargeOutputKeepsEveryByte) {
    const std::string path = testing::TempDir() + "stream_large.txt";
    static TextStream s;
    ASSERT_TRUE(stream_create_file(s, path.c_str()));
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
    stream_puts(s, "x\n");
    EXPECT_FALSE(stream_flush(s));
    EXPECT_TRUE(s.failed);
    EXPECT_FALSE(stream_close(s));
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

}  // namespace
