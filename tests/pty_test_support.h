// The terminal presenter on a pseudo-terminal: the console draws on the slave side, and what it
// sends is read from the master side.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "core/run_state.h"

namespace pty_test {

struct PtyTerminal : ::testing::Test {
    int master = -1, slave = -1;

    // A fresh run of a terminal of type `term`: no console taken, no keys waiting, the planes
    // blank (earlier tests may have drawn on them), and a pseudo-terminal of the given size.
    void open_pty(const char* term, int rows, int cols) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        setenv("TERM", term, 1);
        reset_run_state();
        console_set_headless(true);
        console_stop();
        console_clear_keys();
        console_reset_state();
        struct winsize ws {};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    // The terminal presenter takes the pseudo-terminal.
    void start_console() {
        console_set_headless(false);
        ASSERT_TRUE(terminal_open_on(slave, slave));
        console_start(false);
    }
    void TearDown() override {
        console_stop();
        console_set_headless(true);
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    // Everything the terminal received since the last call.
    std::string drain() {
        std::string got;
        char buf[4096];
        for (;;) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<size_t>(n));
                continue;
            }
            struct pollfd p {master, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) break;
        }
        return got;
    }
    void resize(int rows, int cols) {
        struct winsize ws {};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(master, TIOCSWINSZ, &ws);
        raise(SIGWINCH);
    }
};

}  // namespace pty_test
