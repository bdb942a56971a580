/*
 * Checks the stream's line-end translation, buffering and error state from outside: text goes in
 * through the stream calls, the stream is closed, and the bytes are read back and compared.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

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
    // Each line feed grows to two bytes whichever call wrote it: one from stream_puts, one from
    // stream_printf and two from stream_fill.
    EXPECT_EQ(read_file(path), "a\r\nb42\r\n\r\n\r\n");
}

TEST(TextStream, LargeOutputKeepsEveryByte) {
    const std::string path = testing::TempDir() + "stream_large.txt";
    static TextStream s;
    ASSERT_TRUE(stream_create_file(s, path.c_str()));
    std::string expected;
    // About 229,000 bytes go through, so a lost or doubled byte anywhere shows in the comparison.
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
    // Opening /dev/full succeeds and writing to it fails for want of space, so the failure shows
    // here first.
    EXPECT_FALSE(stream_flush(s));
    EXPECT_TRUE(s.failed);
    EXPECT_FALSE(stream_close(s));
}

TEST(TextStream, FileThatCannotBeCreated) {
    static TextStream s;
    EXPECT_FALSE(stream_create_file(s, "/nonexistent-dir/x.txt"));
}

}  // namespace
