#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "tests/pty_test_support.h"

namespace {

// The terminal presenter on an 80 x 25 pseudo-terminal.
struct ConsoleTerminalTest : pty_test::PtyTerminal {
    struct termios original {};

    void SetUp() override {
        open_pty("xterm-256color", 25, 80);
        if (HasFatalFailure()) return;
        tcgetattr(slave, &original);
        start_console();
        drain();
    }
    // The text without its colour changes (ESC [ ... m, ESC ( B).
    static std::string without_colours(const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size();) {
            if (s.compare(i, 3, "\033(B") == 0) {
                i += 3;
                continue;
            }
            if (s.compare(i, 2, "\033[") == 0) {
                size_t j = i + 2;
                while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
                if (j < s.size() && s[j] == 'm') {
                    i = j + 1;
                    continue;
                }
            }
            out += s[i++];
        }
        return out;
    }
    static void text_at(int row, int col, const char* text) {
        locate(static_cast<int16_t>(row), static_cast<int16_t>(col));
        put_text(text);
    }
};

TEST_F(ConsoleTerminalTest, SendsOnlyWhatChanged) {
    set_colour(37);
    for (int r = 1; r <= 25; ++r) text_at(r, 1, "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz012345");
    console_present();
    const std::string full = drain();
    EXPECT_NE(full.find("0123456789abcdef"), std::string::npos);
    EXPECT_GT(full.size(), 25u * 78);

    console_present();
    EXPECT_EQ(drain(), "");  // nothing changed: nothing sent

    set_colour(31);
    text_at(7, 11, "XYZ");
    console_present();
    const std::string update = drain();
    EXPECT_LT(update.size(), 40u) << update;
    EXPECT_NE(without_colours(update).find("\033[7;11HXYZ"), std::string::npos) << update;
}

TEST_F(ConsoleTerminalTest, AOneRowScrollMovesTheRowsInsteadOfResendingThem) {
    set_colour(37);
    auto draw_from = [](int first) {
        for (int i = 0; i < 12; ++i) {
            char row[96];
            std::snprintf(row, sizeof row, "  %4d/%02d  %6d  %6d  %3d%%  %5d  ---- %d ----", 1990 + (first + i) / 12,
                          (first + i) % 12 + 1, (first + i) * 37, (first + i) * 91, (first + i) % 100, (first + i) * 7,
                          first + i);
            text_at(3 + i, 1, row);
        }
    };
    draw_from(0);
    text_at(20, 1, "summary line stays where it is");
    console_present();
    const size_t full = drain().size();
    draw_from(1);
    console_present();
    const std::string update = drain();
    EXPECT_NE(update.find("\033[3;14r"), std::string::npos) << update;  // scroll region, rows 3-14
    EXPECT_LT(update.size() * 5, full) << update;
    EXPECT_NE(update.find("1991/01"), std::string::npos);  // the new bottom row
    draw_from(0);
    console_present();
    const std::string back = drain();
    EXPECT_NE(back.find("\033M"), std::string::npos);  // reverse index scrolls down
    EXPECT_NE(back.find("1990/01"), std::string::npos);
}

TEST_F(ConsoleTerminalTest, FullWidthCharactersCoverExactlyTwoCells) {
    set_colour(37);
    text_at(1, 1, "あ∥x");  // あ is wide everywhere; ∥ is wide in Shift-JIS but narrow to many terminals
    console_present();
    const std::string got = without_colours(drain());
    EXPECT_NE(got.find("\033[1;1H" "\xE3\x81\x82"), std::string::npos) << got;
    // ∥: the second cell blanked, the character drawn, the next cell placed explicitly.
    EXPECT_NE(got.find("\033[1;4H \033[1;3H\xE2\x88\xA5\033[1;5Hx"), std::string::npos) << got;
}

TEST_F(ConsoleTerminalTest, GraphicsAppearAsBrailleDotsInTheirColour) {
    for (int x = 0; x < 8; ++x) plot(static_cast<int16_t>(x), 0, 12);  // bright green, row 1 col 1
    console_present();
    const std::string got = drain();
    EXPECT_NE(got.find("\033[38;5;46m"), std::string::npos) << got;     // bright green
    EXPECT_NE(got.find("\xE2\xA0\x89"), std::string::npos) << got;      // U+2809: dots 1 and 4
}

TEST_F(ConsoleTerminalTest, TooSmallATerminalShowsAMessageUntilItGrows) {
    set_colour(37);
    text_at(2, 2, "table");
    console_present();
    drain();
    resize(20, 70);
    console_present();
    const std::string small = drain();
    EXPECT_NE(small.find("80\xC3\x97" "25"), std::string::npos) << small;
    EXPECT_NE(small.find("70\xC3\x97" "20"), std::string::npos) << small;
    EXPECT_EQ(small.find("table"), std::string::npos);
    resize(30, 100);
    console_present();
    EXPECT_NE(drain().find("table"), std::string::npos);  // redrawn whole
}

TEST_F(ConsoleTerminalTest, KeysComeFromTheTerminal) {
    ASSERT_EQ(write(master, "\033[B\033[1;2Aj", 10), 10);
    int16_t keys[3] = {};
    int16_t shifts[3] = {};
    for (int i = 0, polls = 0; i < 3 && polls < 200; ++polls) {
        int16_t k = read_key();
        if (k == 0) continue;
        shifts[i] = shift_state();
        keys[i++] = k;
    }
    EXPECT_EQ(keys[0], 0x150);
    EXPECT_EQ(keys[1], 0x148);
    EXPECT_EQ(shifts[1], 1);
    EXPECT_EQ(keys[2], 'j');
    // A lone ESC is ESC once no sequence follows.
    ASSERT_EQ(write(master, "\033", 1), 1);
    int16_t k = 0;
    for (int polls = 0; k == 0 && polls < 200; ++polls) k = read_key();
    EXPECT_EQ(k, 0x1B);
}

TEST_F(ConsoleTerminalTest, StoppingGivesTheTerminalBackAsItWas) {
    struct termios during {};
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    console_stop();
    const std::string got = drain();
    EXPECT_NE(got.find("\033[?1049l"), std::string::npos);  // the alternate screen left
    EXPECT_NE(got.find("\033[?25h"), std::string::npos);    // the cursor shown again
    struct termios after {};
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, original.c_lflag);
    EXPECT_EQ(after.c_iflag, original.c_iflag);
    EXPECT_FALSE(terminal_is_open());
}

TEST_F(ConsoleTerminalTest, HandingOverLeavesTheScreenAsItIsAndTakingBackSendsItAllAgain) {
    set_colour(37);
    text_at(3, 5, "table row");
    console_present();
    drain();

    console_hand_over();
    const std::string left = drain();
    EXPECT_NE(left.find("\033[?1049l"), std::string::npos) << left;  // the alternate screen left
    EXPECT_NE(left.find("\033[?25h"), std::string::npos) << left;    // the cursor shown
    EXPECT_NE(left.find("\033[m"), std::string::npos) << left;       // attributes reset
    EXPECT_EQ(left.find("\033[2J"), std::string::npos) << left;      // nothing cleared
    struct termios during {};
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag, original.c_lflag);
    EXPECT_EQ(during.c_iflag, original.c_iflag);
    EXPECT_EQ(during.c_oflag, original.c_oflag);
    EXPECT_TRUE(terminal_is_open());
    console_present();
    EXPECT_EQ(drain(), "");  // nothing is drawn over the child's terminal

    console_take_back();
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    console_present();
    const std::string back = drain();
    EXPECT_NE(back.find("\033[?1049h"), std::string::npos) << back;
    EXPECT_NE(back.find("\033[?25l"), std::string::npos) << back;
    // The model did not change, yet the whole screen is sent: the child may have drawn anything.
    EXPECT_NE(without_colours(back).find("\033[3;5Htable"), std::string::npos) << back;

    // The size is asked again: a terminal made smaller meanwhile gets the size message.
    console_hand_over();
    struct winsize ws {};
    ws.ws_row = 20;
    ws.ws_col = 70;
    ioctl(master, TIOCSWINSZ, &ws);
    console_take_back();
    console_present();
    EXPECT_NE(drain().find("70\xC3\x97" "20"), std::string::npos);

    console_stop();
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag, original.c_lflag);
}

int terminal_slave = -1;  // the terminal of run_on_terminal, for its `poke`

// Runs `body` in a child process on a fresh pseudo-terminal of 80 x 25 (as its standard output
// too); `poke` is called with the child's pid once `ready` has appeared. Returns everything the
// terminal received and the wait status; `lflag` gets the terminal's local modes at the end.
std::string run_on_terminal(void (*body)(), const char* ready, void (*poke)(pid_t), int& status, tcflag_t& lflag,
                            tcflag_t& original_lflag) {
    int master, slave;
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return "";
    terminal_slave = slave;
    struct termios t {};
    tcgetattr(slave, &t);
    original_lflag = t.c_lflag;
    pid_t child = fork();
    if (child == 0) {
        // A group of its own, whose parent is in another group of the session: never orphaned, so
        // stop signals stop it even when the tests run without job control (setsid, CI).
        setpgid(0, 0);
        close(master);
        dup2(slave, 1);
        dup2(slave, 2);
        std::setlocale(LC_CTYPE, "C.UTF-8");
        setenv("TERM", "xterm-256color", 1);
        init_standard_streams();
        reset_run_state();
        console_set_headless(false);
        if (!terminal_open_on(slave, slave)) _exit(3);
        console_start(false);
        locate(1, 1);
        set_colour(37);
        put_text("running");
        console_present();
        body();
        _exit(4);
    }
    std::string got;
    char buf[4096];
    bool poked = false;
    for (int i = 0; i < 300; ++i) {
        struct pollfd p {master, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        if (!poked && got.find(ready) != std::string::npos) {
            if (poke) poke(child);
            poked = true;
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            break;
        }
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    for (;;) {  // what is left in the terminal
        struct pollfd p {master, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    tcgetattr(slave, &t);
    lflag = t.c_lflag;
    close(slave);
    close(master);
    return got;
}

TEST(ConsoleTerminalExit, TermAndHangupGiveTheTerminalBack) {
    static int sig;
    for (int s : {SIGTERM, SIGHUP}) {
        sig = s;
        int status = 0;
        tcflag_t lflag = 0, original = 0;
        const std::string got = run_on_terminal([] { for (;;) read_key(); }, "running",
                                                [](pid_t child) { kill(child, sig); }, status, lflag, original);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
        EXPECT_NE(got.find("\033[?1049l"), std::string::npos) << sig;
        EXPECT_EQ(lflag, original) << sig;
    }
}

TEST(ConsoleTerminalExit, AFatalErrorLineStaysVisibleAfterTheScreenIsGivenBack) {
    int status = 0;
    tcflag_t lflag = 0, original = 0;
    const std::string got = run_on_terminal([] { fatal_error(FatalCause{3, 7}); }, "running", nullptr, status, lflag, original);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    const size_t back = got.find("\033[?1049l");
    const size_t line = got.find("\xE3\x80\x90XUB\xE3\x80\x91");  // 【XUB】 in UTF-8
    ASSERT_NE(back, std::string::npos);
    ASSERT_NE(line, std::string::npos) << got;
    EXPECT_LT(back, line);
    EXPECT_EQ(lflag, original);
}

// The terminal handed to a program that runs `script` (written to a temporary file as
// DAZERA); the child prints "handed" first.
std::string companion_script;
void run_companion() {
    console_hand_over();
    run_program(companion_script.c_str(), "DAZERA");
    console_take_back();
    _exit(0);
}

TEST(ConsoleTerminalExit, StoppedAndContinuedWhileAChildHasTheTerminalLeavesItToTheChild) {
    char dir[] = "/tmp/xub-companion-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    companion_script = std::string(dir) + "/DAZERA";
    const std::string pid_file = std::string(dir) + "/pid";
    {
        std::FILE* f = std::fopen(companion_script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "#!/bin/sh\necho $$ > %s\nstty raw -echo <&1\necho handed\nexec sleep 20\n", pid_file.c_str());
        std::fclose(f);
        chmod(companion_script.c_str(), 0755);
    }
    static bool stopped;
    static tcflag_t stopped_lflag;
    int status = 0;
    tcflag_t lflag = 0, original = 0;
    const std::string got = run_on_terminal(
        run_companion, "handed",
        [](pid_t child) {
            // SIGTSTP stops the program, which sends nothing and leaves the child's modes.
            kill(child, SIGTSTP);
            int st = 0;
            stopped = waitpid(child, &st, WUNTRACED) == child && WIFSTOPPED(st);
            struct termios t {};
            tcgetattr(terminal_slave, &t);
            stopped_lflag = t.c_lflag;
            kill(child, SIGCONT);
            usleep(100 * 1000);
            // SIGTERM ends the child and then the program, with the terminal as found.
            kill(child, SIGTERM);
        },
        status, lflag, original);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(stopped_lflag & ICANON, 0u);  // still the child's raw modes
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(lflag, original);
    const std::string after = got.substr(got.find("handed"));
    EXPECT_EQ(after.find("\033[?1049h"), std::string::npos) << after;  // not taken back on SIGCONT
    std::FILE* f = std::fopen(pid_file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    int pid = 0;
    EXPECT_EQ(std::fscanf(f, "%d", &pid), 1);
    std::fclose(f);
    EXPECT_NE(kill(pid, 0), 0) << "the child outlived the program";
    unlink(pid_file.c_str());
    unlink(companion_script.c_str());
    rmdir(dir);
}

}  // namespace
