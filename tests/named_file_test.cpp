/*
 * Runs write_named_file() and write_new_named_file() on real files in a fresh temporary directory
 * and checks contents, modes, owners and the names left behind. The first function creates or
 * replaces a regular file, refuses other kinds, and clears old leftovers of its own temporary
 * names. The second takes a list of candidate names and uses the first free one. Comparing the
 * whole directory listing shows both that nothing extra stays and that nothing else disappears.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/named_file.h"

namespace {

struct NamedFileTest : ::testing::Test {
    std::string dir;
    mode_t saved_mask = 0;
    void SetUp() override {
        char pattern[] = "/tmp/xub_named_XXXXXX";
        dir = std::string(::mkdtemp(pattern)) + "/";
        // The umask belongs to the whole process and decides the mode of new files, so it is fixed
        // here and put back in TearDown().
        saved_mask = ::umask(022);
    }
    void TearDown() override {
        ::umask(saved_mask);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string put(const std::string& name, const std::string& bytes, int age_minutes = 0) const {
        std::ofstream(dir + name, std::ios::binary) << bytes;
        // The age is set after the write, which would otherwise renew the file's time.
        if (age_minutes) age(name, age_minutes);
        return dir + name;
    }
    // Sets access and modification time back. lutimes() changes a symbolic link itself and not its
    // target, which the leftover test needs for its aged link.
    void age(const std::string& name, int minutes) const {
        const time_t when = std::time(nullptr) - minutes * 60;
        const struct timeval times[2] = {{when, 0}, {when, 0}};
        ::lutimes((dir + name).c_str(), times);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir)) found.insert(e.path().filename().string());
        return found;
    }
    // lstat() describes a link and not what it points to; a missing path gives 0. The result holds
    // the file type as well as the permissions, so callers that want only the latter mask it with
    // 07777.
    static mode_t mode_of(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }
};

TEST_F(NamedFileTest, WritesNewAndReplacesRegularFilesKeepingTheirMode) {
    std::string error;
    // The explicit length keeps the NUL and the b; without it the string would end after the a.
    ASSERT_TRUE(write_named_file(dir + "new.bin", std::string("a\0b", 3), error)) << error;
    EXPECT_EQ(read("new.bin"), std::string("a\0b", 3));
    EXPECT_EQ(mode_of(dir + "new.bin") & 07777, 0644u);  // 0666 less the umask

    const std::string old = put("old.bin", "an older and longer content");
    ::chmod(old.c_str(), 0600);
    ASSERT_TRUE(write_named_file(old, "new", error)) << error;
    EXPECT_EQ(read("old.bin"), "new");
    EXPECT_EQ(mode_of(old) & 07777, 0600u);
    ::chmod(old.c_str(), 0751);
    ASSERT_TRUE(write_named_file(old, "again", error)) << error;
    EXPECT_EQ(mode_of(old) & 07777, 0751u);
    EXPECT_EQ(names(), (std::set<std::string>{"new.bin", "old.bin"}));  // nothing else left

    // The owner and group where the process may set them (root may).
    if (::geteuid() == 0) {
        // Two different numbers show that owner and group are not mixed up.
        ASSERT_EQ(::chown(old.c_str(), 1234, 4321), 0);
        ASSERT_TRUE(write_named_file(old, "owned", error)) << error;
        struct stat st {};
        ::stat(old.c_str(), &st);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
}

TEST_F(NamedFileTest, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    put("target", "kept");
    ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("target", (dir + "link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir + "dangling").c_str()), 0);
    ASSERT_EQ(::mkdir((dir + "subdir").c_str(), 0755), 0);
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {
        {dir + "fifo", "FIFO"},
        {dir + "link", "シンボリックリンク"},
        {dir + "dangling", "シンボリックリンク"},
        {dir + "subdir", "ディレクトリ"},
        {"/dev/null", "デバイス"},
    };
    for (const auto& c : cases) {
        // Type and permissions are compared together, so a FIFO or link replaced by a regular file
        // would be noticed.
        const mode_t before = mode_of(c.path);
        std::string error;
        EXPECT_FALSE(write_named_file(c.path, "bytes", error)) << c.path;
        EXPECT_NE(error.find(c.path + " を作れません (" + c.kind), std::string::npos) << error;
        EXPECT_EQ(mode_of(c.path), before) << c.path;
    }
    EXPECT_EQ(read("target"), "kept");
    EXPECT_EQ(names(), (std::set<std::string>{"target", "fifo", "link", "dangling", "subdir"}));

    std::string error;
    EXPECT_FALSE(write_named_file(dir + "missing/x", "bytes", error));
    // Only the text up to the bracket is compared, as the reason after it comes from the failed
    // call.
    EXPECT_NE(error.find(dir + "missing/x を作れません ("), std::string::npos) << error;
}

TEST_F(NamedFileTest, OnlyTheProgramsOwnStaleLeftoversAreRemoved) {
    const std::string mark = ".out.txt.new-";
    // Eleven and nine minutes lie on either side of the age limit. Only the first of these files
    // meets every condition for removal: the name pattern, the age, a regular file, a single link
    // and the right owner.
    put(mark + "aB3xYz", "", 11);  // an ended run's leftover: goes
    put(mark + "Q1w2E3", "", 9);   // perhaps another run's write in progress
    put(mark + "lnk123", "", 11);  // a second name of a hard link
    ASSERT_EQ(::link((dir + mark + "lnk123").c_str(), (dir + "mine").c_str()), 0);
    ASSERT_EQ(::symlink("mine", (dir + mark + "sym123").c_str()), 0);
    age(mark + "sym123", 11);
    ASSERT_EQ(::mkdir((dir + mark + "dir123").c_str(), 0755), 0);
    age(mark + "dir123", 11);
    // Giving a file to another user takes root, so this case is left out of other runs.
    if (::geteuid() == 0) {
        put(mark + "other1", "", 0);
        ASSERT_EQ(::chown((dir + mark + "other1").c_str(), 1234, 1234), 0);
        age(mark + "other1", 11);
    }
    // The user's own files, whatever their names look like.
    for (const char* name : {"out.txt.backup", "out.txt.261101", "out.txt.aB3xYz", ".out.txt.new-abcde", "x.out.txt.new-abcdef"})
        put(name, "", 60);
    // The listing is taken before the write, so the expected result is exactly one name less and
    // out.txt more.
    std::set<std::string> want = names();
    want.erase(mark + "aB3xYz");
    want.insert("out.txt");
    std::string error;
    ASSERT_TRUE(write_named_file(dir + "out.txt", "x", error)) << error;
    EXPECT_EQ(names(), want);
}

TEST_F(NamedFileTest, NewFilesTakeTheFirstFreeNameAndReplaceNothing) {
    put("a.png", "first");
    // A dangling link counts as a taken name although its target does not exist; following it
    // would create a file called nowhere.
    ASSERT_EQ(::symlink("nowhere", (dir + "b.png").c_str()), 0);
    const std::vector<std::string> list = {dir + "a.png", dir + "b.png", dir + "c.png", dir + "d.png"};
    // 99 is no index of the list, so the 2 expected below must come from the call.
    size_t chosen = 99;
    std::string error;
    ASSERT_EQ(write_new_named_file(list, "picture", chosen, error), NewFileResult::written) << error;
    EXPECT_EQ(chosen, 2u);
    EXPECT_EQ(read("c.png"), "picture");
    EXPECT_EQ(read("a.png"), "first");
    EXPECT_EQ(mode_of(dir + "c.png") & 07777, 0644u);

    EXPECT_EQ(write_new_named_file({dir + "a.png", dir + "b.png", dir + "c.png"}, "more", chosen, error),
              NewFileResult::none_free);
    EXPECT_EQ(read("c.png"), "picture");
    EXPECT_EQ(names(), (std::set<std::string>{"a.png", "b.png", "c.png"}));

    // A missing directory is an error, not a taken name, so the result is failed and the message
    // names the path.
    EXPECT_EQ(write_new_named_file({dir + "no/x.png"}, "more", chosen, error), NewFileResult::failed);
    EXPECT_NE(error.find(dir + "no/x.png を"), std::string::npos) << error;
}

}  // namespace
