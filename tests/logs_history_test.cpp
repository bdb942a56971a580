/*
 * Checks read_history and write_history on real files in a temporary directory, where
 * run.history_path names XUB.DAT. The file has a version line and a line with two numbers, the
 * figure frame and a month's window units; reading turns them into run.figure_frame and
 * run.last_run_loss, and writing takes them from the run state. The later tests cover how the file
 * is replaced on disk: failing or interrupted rewrites, old temporary files, permissions, and
 * paths that are not regular files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/time.h>

#include <csignal>
#include <ctime>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "core/run_state.h"
#include "logs/history.h"
#include "tests/logs_test_support.h"

using namespace logs_test;

namespace {

struct HistoryTest : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        reset_for_logs();
        set_text(run.history_path, sizeof run.history_path, dir.path + "XUB.DAT");
    }
};

TEST_F(HistoryTest, Reading) {
    const std::string long_first_line = std::string(80, 'v') + "\r\n0012,0150\r\n";
    struct Case {
        const char* name;
        std::optional<std::string> file;
        // The two fields can fail separately. A frame such as 13 or 21 reads as 0 while the loss
        // is still worked out; another version or an unusable second number gives no loss but
        // keeps the frame. Without a comma neither is taken. 150 units are a loss, 180 are not.
        int16_t frame, loss;
    } cases[] = {
        {"no file", std::nullopt, 0, 0},
        {"loss", "1.11\r\n0012,0150\r\n", 12, 1},
        {"break-even is no loss", "1.11\r\n0012,0180\r\n", 12, 0},
        {"plain line feeds, last line unended", "1.11\n0012,0150", 12, 1},
        {"other version", "1.10\r\n0012,0150\r\n", 12, 0},
        {"version with trailing text", "1.11x\r\n0012,0150\r\n", 12, 0},
        {"no comma", "1.11\r\n12\r\n", 0, 0},
        {"empty second field", "1.11\r\n0012,\r\n", 12, 0},
        {"five digits", "1.11\r\n0012,12345\r\n", 12, 0},
        {"letter in the second field", "1.11\r\n0012,1x\r\n", 12, 0},
        {"only one line", "1.11\r\n", 0, 0},
        {"empty file", "", 0, 0},
        {"Ctrl-Z before the second line", "1.11\r\n\x1a" "0012,0150\r\n", 0, 0},
        {"spaces inside the numbers", "1.11\r\n 0 1 2 , 0 1 5 0\r\n", 12, 1},
        {"frame that is not a frame", "1.11\r\n0013,0150\r\n", 0, 1},
        {"frame past the figure", "1.11\r\n0021,0150\r\n", 0, 1},
        {"frame 18", "1.11\r\n18,0150\r\n", 18, 1},
        {"80-byte first line runs into the second read", long_first_line, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh state, so no result carries over from the case before. The
        // path is set again after the reset, as in SetUp.
        reset_for_logs();
        set_text(run.history_path, sizeof run.history_path, dir.path + "XUB.DAT");
        std::filesystem::remove(dir.path + "XUB.DAT");
        if (c.file) dir.write("XUB.DAT", *c.file);
        read_history();
        EXPECT_EQ(run.figure_frame, c.frame) << c.name;
        EXPECT_EQ(run.last_run_loss, c.loss) << c.name;
    }
}

TEST_F(HistoryTest, ReadingNeedsTheHistoryOption) {
    dir.write("XUB.DAT", "1.11\r\n0012,0150\r\n");
    // The file is valid and would give frame 12, so the zeros below show that the option alone
    // stops the read.
    run.history_enabled = 0;
    read_history();
    EXPECT_EQ(run.figure_frame, 0);
    EXPECT_EQ(run.last_run_loss, 0);
}

TEST_F(HistoryTest, WritingReplacesTheFileWhole) {
    // Longer than the new contents, so writing over it without truncation would leave a visible
    // tail.
    dir.write("XUB.DAT", "old history that is longer than the new one\r\n");
    run.figure_frame = 6;
    // Selects the row whose window_units are written: the 37 in row 198 becomes 0037, after frame
    // 6 as 0006.
    run.report_last_month = 198;
    run.month_table[198].window_units = 37;
    write_history();
    EXPECT_EQ(dir.read("XUB.DAT"), "1.11\r\n0006,0037\r\n");

    // No call accounted; and no temporary file is left behind.
    reset_for_logs();
    set_text(run.history_path, sizeof run.history_path, dir.path + "XUB.DAT");
    run.report_last_month = 198;
    write_history();
    EXPECT_EQ(dir.read("XUB.DAT"), "1.11\r\n0000,0000\r\n");
    int entries = 0;
    // Counts every entry except XUB.DAT, so a leftover temporary file shows up whatever its name.
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) entries += e.path().filename() == "XUB.DAT" ? 0 : 1;
    EXPECT_EQ(entries, 0);

    // What is written reads back.
    run.fee = 1800;
    // Against a fee of 1800, the 0000 units just written read back as a loss.
    read_history();
    EXPECT_EQ(run.figure_frame, 0);
    EXPECT_EQ(run.last_run_loss, 1);
}

TEST_F(HistoryTest, WriteFailuresAreSilent) {
    // A directory where the file should be, and a log directory that does not exist.
    ::mkdir((dir.path + "XUB.DAT").c_str(), 0755);
    write_history();
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "XUB.DAT"));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) entries += e.path().filename() == "XUB.DAT" ? 0 : 1;
    EXPECT_EQ(entries, 0);
    set_text(run.history_path, sizeof run.history_path, dir.path + "missing/XUB.DAT");
    // The missing directory must not be created just to hold the file.
    write_history();
    EXPECT_FALSE(std::filesystem::exists(dir.path + "missing"));
}

TEST_F(HistoryTest, HangUpDuringRewritesLeavesNoTemporaryFile) {
    // A child rewrites the history without end until a hang-up ends it, at varying moments.
    for (int trial = 0; trial < 40; ++trial) {
        // The wait before the signal grows by 97 microseconds a trial, from 2000 to 5783, so that
        // the hang-up lands at different points of a rewrite.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // SIGHUP may be inherited as ignored, for instance under nohup. The child would then
            // never end and waitpid would block.
            std::signal(SIGHUP, SIG_DFL);
            // The child must not leave this loop, or it would go on to run the rest of the test
            // program as a second process.
            for (;;) write_history();
        }
        ::usleep(static_cast<useconds_t>(2000 + 97 * trial));
        ::kill(child, SIGHUP);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The child has been reaped, so the listing no longer changes. An empty directory passes
        // too, in case the child ended before its first rewrite was complete.
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            ASSERT_EQ(e.path().filename(), "XUB.DAT") << "left behind in trial " << trial;
    }
}

TEST_F(HistoryTest, NoRegularFileIsNeitherReadNorReplaced) {
    // A FIFO must not block the run; it stays as it is.
    const std::string fifo = dir.path + "XUB.DAT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A non-zero value, so that finding it unchanged shows read_history left the state alone. A
    // plain blocking open of a FIFO for reading would wait here for a writer.
    run.figure_frame = 6;
    read_history();
    EXPECT_EQ(run.figure_frame, 6);
    EXPECT_EQ(run.last_run_loss, 0);
    write_history();
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) entries += e.path().filename() == "XUB.DAT" ? 0 : 1;
    EXPECT_EQ(entries, 0);
}

TEST_F(HistoryTest, OnlyTheRewritesOwnLeftoversAreRemoved) {
    // lutimes changes a symbolic link's own times, not those of its target.
    auto age = [&](const std::string& name, int minutes) {
        const struct timeval times[2] = {{std::time(nullptr) - minutes * 60, 0}, {std::time(nullptr) - minutes * 60, 0}};
        ::lutimes((dir.path + name).c_str(), times);
    };
    auto aged = [&](const std::string& name, int minutes) {
        dir.write(name, "");
        age(name, minutes);
    };
    // The only file here that may go. The age limit lies somewhere between the 9 and 11 minutes of
    // these two files.
    aged(".XUB.DAT.new-aB3xYz", 11);  // an ended run's leftover
    aged(".XUB.DAT.new-Q1w2E3", 9);   // perhaps another run's rewrite in progress
    // The user's own files beside it, however old: a backup, a dated copy, a name of the old
    // temporary pattern, a hard link, a symbolic link and a directory.
    for (const char* name : {"XUB.DAT.backup", "XUB.DAT.261101", "XUB.DAT.aB3xYz", "XUB.DAT.abcde", "OLD.XUB.DAT.abcdef"})
        aged(name, 60);
    aged("XUB.DAT.hardln", 60);
    ::link((dir.path + "XUB.DAT.hardln").c_str(), (dir.path + "other").c_str());
    // Name and age both fit a leftover, but the second hard link made next must protect it.
    // Linking does not alter the modification time, so the file stays old.
    aged(".XUB.DAT.new-hardln", 60);
    ::link((dir.path + ".XUB.DAT.new-hardln").c_str(), (dir.path + "other2").c_str());
    ::symlink("other", (dir.path + "XUB.DAT.symlnk").c_str());
    age("XUB.DAT.symlnk", 60);
    ::mkdir((dir.path + "XUB.DAT.dirdir").c_str(), 0755);
    age("XUB.DAT.dirdir", 60);
    write_history();
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename().string());
    // Comparing the whole set catches a file wrongly removed as well as a leftover kept or a new
    // temporary file.
    EXPECT_EQ(names, (std::set<std::string>{"XUB.DAT", ".XUB.DAT.new-Q1w2E3", "XUB.DAT.backup", "XUB.DAT.261101",
                                            "XUB.DAT.aB3xYz", "XUB.DAT.abcde", "OLD.XUB.DAT.abcdef", "XUB.DAT.hardln",
                                            "other", ".XUB.DAT.new-hardln", "other2", "XUB.DAT.symlnk",
                                            "XUB.DAT.dirdir"}));
}

TEST_F(HistoryTest, TheRewriteKeepsTheModeAndLeavesALinkAlone) {
    // Fixes the mask so that file modes do not depend on the caller's environment; the old mask is
    // put back at the end.
    const mode_t mask = ::umask(022);
    dir.write("XUB.DAT", "1.11\r\n0012,0150\r\n");
    ::chmod((dir.path + "XUB.DAT").c_str(), 0600);
    write_history();
    struct stat st {};
    ASSERT_EQ(::lstat((dir.path + "XUB.DAT").c_str(), &st), 0);
    // The mask 07777 drops the file type bits and keeps only the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(dir.read("XUB.DAT"), "1.11\r\n0000,0000\r\n");

    // A symbolic link is read through but never replaced, nor is what it points at.
    std::filesystem::remove(dir.path + "XUB.DAT");
    dir.write("elsewhere", "1.11\r\n0012,0150\r\n");
    ::symlink("elsewhere", (dir.path + "XUB.DAT").c_str());
    run.fee = 1800;
    read_history();
    EXPECT_EQ(run.figure_frame, 12);
    // The run now holds frame 12 and no units, so a write through the link would change the target
    // to 0012,0000. The 0150 still found there shows that none took place.
    write_history();
    ASSERT_EQ(::lstat((dir.path + "XUB.DAT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("elsewhere"), "1.11\r\n0012,0150\r\n");
    ::umask(mask);
}

}  // namespace
