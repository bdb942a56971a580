/*
 * Presses RETURN (0x0D) through handle_key and checks whether a program named DAZERA is run from
 * PATH. The scripts leave a file "ran" beside themselves as evidence, and the keys left in the
 * console queue show what the viewer consumed. SetUp draws the table and then clears the screen
 * model, so text found later comes from the redraw after the command.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/console.h"
#include "core/run_state.h"
#include "tests/viewer_test_support.h"
#include "viewer/keys.h"
#include "viewer/viewer.h"

namespace {

using viewer_test::make_report;
using viewer_test::screen_text;

// RETURN with PATH set to a directory of the test's own; the viewer shows months 17-28.
struct ViewerCompanion : ::testing::Test {
    std::string dir, old_path;
    void SetUp() override {
        char templ[] = "/tmp/xub-dazera-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* p = std::getenv("PATH")) old_path = p;
        setenv("PATH", dir.c_str(), 1);
        make_report(30);
        console_clear_keys();
        redraw_all(17);
        viewer_test::clear_model();
    }
    void TearDown() override {
        setenv("PATH", old_path.c_str(), 1);
        console_clear_keys();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    void write_file(const std::string& name, const std::string& text, mode_t mode) {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before its mode is set and it is run.
        std::ofstream(dir + "/" + name) << text;
        chmod((dir + "/" + name).c_str(), mode);
    }
};

TEST_F(ViewerCompanion, RunsDazeraAndRedrawsAtTheSameMonth) {
    write_file("DAZERA", "#!/bin/sh\necho \"$#\" > \"${0%/*}/ran\"\n", 0755);
    console_push_key('j');
    handle_key(0x0D, 0);
    std::ifstream ran(dir + "/ran");
    std::string args;
    ASSERT_TRUE(std::getline(ran, args)) << "DAZERA did not run";
    EXPECT_EQ(args, "0");
    EXPECT_EQ(viewer.top_month, 17);
    EXPECT_EQ(screen_text(2, 2, 4), "M17");
    EXPECT_EQ(screen_text(14, 1, 2), "S0");
    EXPECT_EQ(read_key(), 'j');  // no key was waited for
}

TEST_F(ViewerCompanion, WithoutARunnableDazeraAKeyIsTakenAndNotDispatched) {
    write_file("dazera", "#!/bin/sh\n: > \"${0%/*}/ran\"\n", 0755);
    // The executable file has the wrong case and the file with the right name is not executable,
    // so neither may run.
    write_file("DAZERA", "#!/bin/sh\n: > \"${0%/*}/ran\"\n", 0644);
    console_push_key(0);    // no key yet
    console_push_key('j');  // would scroll down
    // The 0 is passed over, 'j' is swallowed by the message and 'k' stays queued. Had 'j' been
    // dispatched, the top month would be 18.
    console_push_key('k');
    handle_key(0x0D, 0);
    EXPECT_NE(access((dir + "/ran").c_str(), F_OK), 0);
    EXPECT_EQ(viewer.top_month, 17);
    EXPECT_EQ(screen_text(2, 2, 4), "M17");
    // The red message at column 3, drawn over by the redraw as far as the summary row reaches.
    EXPECT_EQ(screen_text(14, 1, 10), "S0 summary");
    EXPECT_EQ(screen_text(14, 11, 41), "が見つかりません (HIT ANY KEY) ");
    EXPECT_EQ(viewer_test::cell_colour(14, 11), 31);
    EXPECT_EQ(read_key(), 'k');
}

}  // namespace
