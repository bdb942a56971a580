// A mapped log read window by window gives its pages back as it goes: once a range of it
// has been read through, none of its pages is left in memory, wherever the range starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "logs/line_source.h"
#include "logs/log_map.h"
#include "tests/logs_test_support.h"

using namespace logs_test;

namespace {

// Pages of [from, to) present in this process's page tables; -1 when that cannot be told.
long present_pages(const unsigned char* from, const unsigned char* to) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    long present = 0;
    for (uintptr_t a = reinterpret_cast<uintptr_t>(from) & ~(page - 1); a < reinterpret_cast<uintptr_t>(to); a += page) {
        uint64_t entry = 0;
        if (::pread(fd, &entry, sizeof entry, static_cast<off_t>(a / page * sizeof entry)) != sizeof entry) {
            present = -1;
            break;
        }
        present += static_cast<long>(entry >> 63);
    }
    ::close(fd);
    return present;
}

struct Reading {
    LineSource source;
    LineHint hint;
    char line[LINE_CAPACITY + 1];
};

TEST(LogMapTest, ARangeReadThroughHoldsNoneOfItsPages) {
    TempDir dir;
    std::string log;
    for (int i = 0; log.size() < 3 * 1024 * 1024 + 777; ++i) {
        char b[64];
        std::snprintf(b, sizeof b, "1996/07/%02d  12:00:00   00:03:00    1  : PC-VAN %07d\r\n", i % 28 + 1, i);
        log += b;
    }
    const std::string path = dir.write("M.TEL", log);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto reading = std::make_unique<Reading>();
    const int64_t size = static_cast<int64_t>(log.size());
    // A part from the file's start, and parts starting inside a page and inside a block of 64
    // bytes, giving pages back after each window or after every second one.
    struct Case {
        int64_t from;
        size_t release_bytes;
    } cases[] = {{0, LINE_SOURCE_CHUNK}, {4096 * 5 + 1000, LINE_SOURCE_CHUNK}, {size / 3 + 7, 2 * LINE_SOURCE_CHUNK},
                 {size / 2 + 4090, LINE_SOURCE_CHUNK + 4096}};
    for (const Case& c : cases) {
        LogMap map;
        ASSERT_TRUE(map_log(fd, size, map));
        LineSource& s = reading->source;
        source_start_mapped(s, fd, map, c.from, size, c.release_bytes, reading->line, &reading->hint);
        size_t got = source_read_piece(s);
        const long at_start = present_pages(map.data + c.from, map.data + c.from + 1);
        if (at_start < 0) {
            unmap_log(map);
            ::close(fd);
            GTEST_SKIP() << "no /proc/self/pagemap";
        }
        EXPECT_EQ(at_start, 1) << "from " << c.from;
        size_t bytes = 0;
        while (got > 0) {
            bytes += got;
            got = source_read_piece(s);
        }
        EXPECT_GT(bytes, static_cast<size_t>(size - c.from) * 9 / 10);
        // Only the page of the range's last bytes may stay: the next part's reading has it.
        const unsigned char* end = map.data + size;
        EXPECT_EQ(present_pages(map.data + c.from, end - 4096), 0) << "from " << c.from;
        unmap_log(map);
    }
    ::close(fd);
}

}  // namespace
