/*
 * Runs the command-line parser on small argument vectors and checks what it leaves behind: the
 * return value (0, or 1 once an argument was refused), the settings and paths in the global run,
 * and the fault list in the global parser. The fixture gives each test default values and an empty
 * temporary directory. Both globals outlive a call of collect, so a test calls fresh_run again
 * where paths or faults of an earlier vector would disturb the next check.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli/parser.h"
#include "cli/parser_state.h"
#include "tests/cli_test_support.h"
#include "core/run_state.h"

namespace {

using cli_test::Args;
using cli_test::collect;
using cli_test::fresh_run;

struct Parser : ::testing::Test {
    std::string dir;  // an existing directory, without a trailing "/"
    void SetUp() override {
        fresh_run();
        // mkdtemp writes the final letters over the six X in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/xub-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string file_path(int i) const { return run.log_files[i].path; }
};

struct OrderCase {
    std::vector<std::string> args;
    int16_t error;
    // The refused arguments in command-line order, joined by commas, with their option letters
    // already in upper case; empty where error is 0.
    const char* bad_args;
};

// A leading option such as -K is refused once an ordinary one (-T, -LX, -HP, -I) has gone before
// it. -H and -? are neutral and do not end the leading group. In {"-I", "-?", "-K3"} it is
// therefore -I that makes -K3 a fault, and -? itself is accepted.
TEST_F(Parser, LeadingOrdinaryAndNeutralOptions) {
    const OrderCase cases[] = {
        {{"/k3"}, 0, ""},
        {{"-K3", "-T0,34,06-123-4567"}, 0, ""},
        {{"-T0,34,06-123-4567", "-K3"}, 1, "-K3"},
        {{"-LX", "-K2"}, 1, "-K2"},
        {{"-hp", "-k2"}, 1, "-K2"},
        {{"-H", "-K3"}, 0, ""},
        {{"-?0", "-K3", "-I"}, 0, ""},
        {{"-I", "-?", "-K3"}, 1, "-K3"},
        {{"-Z", "-Y"}, 1, "-Z,-Y"},
        {{"-"}, 1, "-"},
        {{"-NO"}, 1, "-NO"},
        {{"-t0,34,road-4", "-x9ab"}, 1, "-X9ab"},
        {{"-K3", "-K5"}, 1, "-K5"},  // a leading option may follow another leading one
    };
    for (const auto& c : cases) {
        fresh_run();
        // Args copies the strings because the parser changes them in place; the case keeps its own
        // spelling for the failure message.
        Args a(c.args);
        EXPECT_EQ(a.collect(), c.error) << c.args[0];
        EXPECT_STREQ(parser.bad_args, c.bad_args) << c.args[0];
    }
}

// Upper-casing stops at the first byte that is no letter: in -t0,34,road-4 just the t changes, so
// the text to be matched keeps its lower case.
TEST_F(Parser, OptionTextIsUpperCasedOnlyInItsLeadingLetters) {
    EXPECT_EQ(collect({"-t0,34,road-4"}), 0);
    EXPECT_STREQ(run.access_points[0].text, "road-4");
    EXPECT_EQ(collect({"-psi"}), 0);
    EXPECT_EQ(run.addin_layout, 1);
    EXPECT_EQ(collect({"-hpx"}), 0);  // matches HP, not H
    EXPECT_EQ(parser.help_request, 0);
    EXPECT_EQ(collect({"-Hxyz"}), 0);
    EXPECT_EQ(parser.help_request, 2);
}

// A refused argument does not end the scan. The result is 1 and help_request is still set, so a
// caller has to look at both.
TEST_F(Parser, HelpRequestIsKeptWithFaults) {
    Args a{"-Z", "-H"};
    EXPECT_EQ(a.collect(), 1);
    EXPECT_EQ(parser.help_request, 2);
    EXPECT_STREQ(parser.bad_args, "-Z");
}

// Traced: "-Z" is 2 bytes, and the 41-byte argument does not fit, giving "-Z..." (5). "-A" makes
// it 8. The 31-byte argument would need 8 + 31 + 1 = 40, over 37, and is dropped without a second
// "...". "-B" fits again with 8 + 2 + 1 = 11.
TEST_F(Parser, FaultListIsCutOnce) {
    // Each entry fits while list + argument + 1 <= 37; "..." goes in once where one did not.
    Args a{"-Z", std::string("-") + std::string(40, 'Y'), "-A", "", "-B"};
    // This must come before collect, which puts the program name in front and moves the arguments
    // up by one.
    a.text[3] = "-" + std::string(30, 'W');
    EXPECT_EQ(a.collect(), 1);
    EXPECT_EQ(std::string(parser.bad_args), "-Z...,-A,-B");
    EXPECT_EQ(parser.bad_args_cut, 1);

    fresh_run();
    Args first_too_long{std::string("-") + std::string(60, 'N'), "-Z"};
    first_too_long.collect();
    EXPECT_STREQ(parser.bad_args, "...-Z");  // "..." is no argument: no comma before the first
}

TEST_F(Parser, DirectoriesAndFileNames) {
    const std::string d = dir;
    Args a{d + "/", "MYDATA.TEL", "OLDDATA.TEL"};
    EXPECT_EQ(a.collect(), 0);
    EXPECT_EQ(std::string(run.log_dir), d + "/");
    ASSERT_EQ(run.log_file_count, 2);
    EXPECT_EQ(file_path(0), d + "/MYDATA.TEL");
    EXPECT_EQ(file_path(1), d + "/OLDDATA.TEL");
    EXPECT_EQ(run.explicit_files, 1);

    // A file named before the directory keeps the directory named before it (none here).
    fresh_run();
    Args b{"A.TEL", d, "B.TEL", "sub/MY.TEL"};
    EXPECT_EQ(b.collect(), 0);
    EXPECT_EQ(file_path(0), "A.TEL");
    EXPECT_EQ(file_path(1), d + "/B.TEL");
    EXPECT_EQ(file_path(2), "sub/MY.TEL");  // taken whole, existing or not

    fresh_run();
    EXPECT_EQ(collect({"/"}), 0);  // the root keeps its only "/"
    EXPECT_STREQ(run.log_dir, "/");
    EXPECT_EQ(run.log_file_count, 0);
}

TEST_F(Parser, SlashIsASwitchOnlyForNamesThatDoNotExist) {
    EXPECT_EQ(collect({"/k3", "/p0"}), 0);
    EXPECT_EQ(run.tariff_class, 1);
    EXPECT_EQ(run.output_mode, OUTPUT_TEXT);

    fresh_run();
    // The report keeps the "/" as typed, and the capitals end at the first "-".
    EXPECT_EQ(collect({"/no-such-entry-xub"}), 1);
    EXPECT_STREQ(parser.bad_args, "/NO-such-entry-xub");

    // "/tmp" exists: a directory, not -TMP.
    fresh_run();
    EXPECT_EQ(collect({"/tmp"}), 0);
    EXPECT_STREQ(run.log_dir, "/tmp/");
    EXPECT_EQ(run.access_point_count, 0);
}

// Once ten files are named, a directory is refused as well: log_dir stays empty and the directory
// goes into the fault list like a surplus file name.
TEST_F(Parser, AtMostTenPaths) {
    std::vector<std::string> args;
    for (int i = 0; i < 10; ++i) args.push_back("F" + std::to_string(i) + ".TEL");
    args.push_back(dir);  // an eleventh path, a directory
    args.push_back("LAST.TEL");
    Args a(args);
    EXPECT_EQ(a.collect(), 1);
    EXPECT_EQ(run.log_file_count, 10);
    EXPECT_STREQ(run.log_dir, "");
    EXPECT_EQ(std::string(parser.bad_args), dir + ",LAST.TEL");
}

TEST_F(Parser, PathLengthsAreTheSystemsLimit) {
    const std::string name(PATH_CAPACITY, 'n');
    EXPECT_EQ(collect({name}), 0);
    EXPECT_EQ(std::strlen(run.log_files[0].path), static_cast<size_t>(PATH_CAPACITY));

    fresh_run();
    EXPECT_EQ(collect({name + "n"}), 1);
    EXPECT_EQ(run.log_file_count, 0);
    EXPECT_STREQ(parser.bad_args, "...");

    // With a directory prefix the whole path counts.
    fresh_run();
    // Directory, added "/" and name together make dir.size() + 1 + (PATH_CAPACITY - dir.size() -
    // 1) = PATH_CAPACITY, the longest path taken. The next call is one byte longer.
    EXPECT_EQ(collect({dir, std::string(PATH_CAPACITY - dir.size() - 1, 'n')}), 0);
    EXPECT_EQ(collect({dir, std::string(PATH_CAPACITY - dir.size(), 'n')}), 1);
}

// A 23-byte argument of the right shape sets the host's display choices: the 9th byte gives the
// colour, the 18th the side swap, the 19th the frame style. The digit is not simply added to 30: 2
// gives 31, not 32.
TEST_F(Parser, HostParameterString) {
    struct Case {
        std::string arg;
        uint8_t colour;
        int16_t swap, frame;
    };
    const Case cases[] = {
        {"ABCDEFGH2JKLMNOPQ11TUVW", 31, 1, 1},
        {"ABCDEFGH7JKLMNOPQ00TUVW", 37, 0, 0},
        {"ABCDEFGH0JKLMNOPQ10TUVW", 30, 1, 0},
        {"ABCDEFGH9JKLMNOPQ01TUVW", 36, 0, 1},  // no colour of the eight: the highlight stays
    };
    for (const auto& c : cases) {
        fresh_run();
        ASSERT_EQ(c.arg.size(), 23u);
        EXPECT_EQ(collect({c.arg}), 0) << c.arg;
        EXPECT_EQ(run.host_colour, c.colour) << c.arg;
        EXPECT_EQ(run.host_swap_sides, c.swap) << c.arg;
        EXPECT_EQ(run.host_frame_style, c.frame) << c.arg;
        EXPECT_EQ(run.log_file_count, 0) << "never a file name: " << c.arg;
    }

    // Without a digit as the 9th byte or "0"/"1" as the 18th and 19th it is a file name.
    for (const char* arg : {"ABCDEFGHxJKLMNOPQ01TUVW", "ABCDEFGH2JKLMNOPQ21TUVW", "ABCDEFGH2JKLMNOPQ1.TUVW",
                            "WTERM-backup-1997-06.TE"}) {
        fresh_run();
        EXPECT_EQ(collect({arg}), 0) << arg;
        EXPECT_EQ(run.log_file_count, 1) << arg;
        EXPECT_EQ(run.host_colour, 36) << arg;
    }

    // With a "/" or naming an existing file it is a path.
    fresh_run();
    const std::string existing = dir + "/ABCDEFGH2JKLMNOPQ11TUVW";
    std::ofstream(existing).put('x');
    char here[PATH_CAPACITY + 1];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The existing file has to be found under its bare name, since a "/" in the argument would
    // already make it a path. The second argument has fitting digits in all three places, so its
    // "/" alone decides.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(collect({"ABCDEFGH2JKLMNOPQ11TUVW", "ABCDEFG/2JKLMNOPQ11TUVW"}), 0);
    // The working directory belongs to the whole process; other tests pass relative names and
    // expect them not to exist.
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(run.log_file_count, 2);
    EXPECT_EQ(run.host_colour, 36);
}

TEST_F(Parser, AnyArgumentVectorIsSafe) {
    std::vector<std::string> args = {"", "-", "/", "//", "-\x81", "\x81", "-\xFF\xFE", std::string(100000, 'x'),
                                     "-T0,1," + std::string(5000, 'a'), "-C" + std::string(3000, '9'),
                                     "-S1", "-S", "-S9", "-S95013", "-M" + std::string(500, ' ')};
    // Two of every three are unknown options (-Z1, -Z2, -Z4 and so on), far more than the fault
    // list can hold.
    for (int i = 0; i < 3000; ++i) args.push_back(i % 3 ? "-Z" + std::to_string(i) : "");
    Args a(args);
    EXPECT_EQ(a.collect(), 1);
    EXPECT_LE(std::strlen(parser.bad_args), 39u);
    EXPECT_EQ(run.log_file_count, 10);
}

}  // namespace
