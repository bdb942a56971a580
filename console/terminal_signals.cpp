#include "console/terminal_signals.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "core/text_stream.h"

namespace {

// State the signal handlers use: plain values prepared beforehand.
volatile sig_atomic_t resize_flag = 0;
volatile sig_atomic_t termios_saved = 0;
int termios_fd = -1;
struct termios saved_termios;
volatile sig_atomic_t restore_fd = -1;  // the open terminal's output; -1 while it is closed
RestoreBytes restore;
// The terminal is handed to a child program (cooked modes, normal screen); its process id.
volatile sig_atomic_t handed_over = 0;
volatile sig_atomic_t child_pid = 0;
bool handlers_installed = false;
bool handlers_for_child = false;  // installed only while a child runs (no terminal open)
struct sigaction old_actions[8];
const int handled_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int HANDLED_COUNT = sizeof handled_signals / sizeof handled_signals[0];

void on_signal(int sig);

// Puts the terminal back as it was found (async-signal-safe).
void emergency_restore() {
    if (restore_fd >= 0) {
        if (handed_over)
            write_all(restore_fd, restore.handed_leave, restore.handed_leave_length);
        else if (restore.leave_length)
            write_all(restore_fd, restore.leave, restore.leave_length);
    }
    if (termios_saved) tcsetattr(termios_fd, TCSADRAIN, &saved_termios);
}

// The program is ending while a child has the terminal: the child ends with it, so that
// nothing changes the terminal after it has been put back (waits for it up to a second).
void end_child(int sig) {
    const pid_t pid = child_pid;
    if (pid <= 0) return;
    kill(pid, sig);
    kill(pid, SIGCONT);  // a stopped child acts on the signal
    const struct timespec pause {0, 10 * 1000 * 1000};
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) nanosleep(&pause, nullptr);
    child_pid = 0;
}

// SIGTSTP's own action (the process stops), then this handler again.
void stop_self() {
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
}

void on_signal(int sig) {
    if (sig == SIGWINCH) {
        resize_flag = 1;
        return;
    }
    const int saved_errno = errno;
    if (sig == SIGCONT) {
        // While a child has the terminal it is the child's to set up again.
        if (!handed_over) {
            if (termios_saved) {
                struct termios t = saved_termios;
                make_raw(t);
                tcsetattr(termios_fd, TCSADRAIN, &t);
            }
            if (restore_fd >= 0) write_all(restore_fd, restore.enter, restore.enter_length);
            resize_flag = 1;
        }
        errno = saved_errno;
        return;
    }
    if (sig == SIGTSTP) {
        // Continued: SIGCONT has taken the terminal again (unless a child has it).
        if (!handed_over) emergency_restore();
        stop_self();
        errno = saved_errno;
        return;
    }
    if (child_pid > 0) end_child(sig);
    emergency_restore();
    // End as the signal would have ended the program.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void make_raw(struct termios& t) {
    t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

bool keep_modes(int fd) {
    if (tcgetattr(fd, &saved_termios) != 0) return false;
    termios_fd = fd;
    termios_saved = 1;
    return true;
}

void keep_these_modes(int fd, const struct termios& t) {
    saved_termios = t;
    termios_fd = fd;
    termios_saved = 1;
}

bool modes_kept() { return termios_saved != 0; }

int modes_fd() { return termios_fd; }

void set_raw_modes() {
    if (!termios_saved) return;
    struct termios raw = saved_termios;
    make_raw(raw);
    tcsetattr(termios_fd, TCSADRAIN, &raw);
}

void restore_modes() {
    if (termios_saved) tcsetattr(termios_fd, TCSADRAIN, &saved_termios);
}

void forget_modes() { termios_saved = 0; }

void arm_restore(int out_fd, const RestoreBytes& bytes) {
    restore_fd = -1;
    restore = bytes;
    restore_fd = out_fd;
}

void disarm_restore() { restore_fd = -1; }

void set_handed_over(bool on) { handed_over = on ? 1 : 0; }

bool terminal_handed_over() { return handed_over != 0; }

void terminal_set_child(int pid) {
    // Without an open terminal (the window presenter) the handlers stand only while the
    // child runs: a signal that ends the program ends the child too.
    child_pid = pid;
    if (pid > 0 && !handlers_installed) {
        install_handlers();
        handlers_for_child = true;
    }
    if (pid <= 0 && handlers_for_child) {
        handlers_for_child = false;
        remove_handlers();
    }
}

void forget_child() { child_pid = 0; }

void install_handlers() {
    if (handlers_installed) return;
    handlers_installed = true;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < HANDLED_COUNT; ++i) {
        const int sig = handled_signals[i];
        sigaction(sig, nullptr, &old_actions[i]);
        // A signal the caller ignores (nohup) stays ignored.
        if (old_actions[i].sa_handler == SIG_IGN && sig != SIGWINCH && sig != SIGCONT) continue;
        sigaction(sig, &sa, nullptr);
    }
}

void install_terminal_handlers() {
    if (handlers_for_child) {
        handlers_for_child = false;
        remove_handlers();
    }
    install_handlers();
}

void remove_handlers() {
    if (!handlers_installed) return;
    handlers_installed = false;
    for (int i = 0; i < HANDLED_COUNT; ++i) sigaction(handled_signals[i], &old_actions[i], nullptr);
}

bool resize_pending() { return resize_flag != 0; }

void clear_resize() { resize_flag = 0; }
