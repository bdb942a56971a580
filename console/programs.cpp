// Outside programs: found through PATH as a shell finds a command, run in the foreground
// (in this program's process group, as system() runs them) and waited for.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/console.h"
#include "console/pixel_window.h"
#include "console/terminal_signals.h"
#include "core/text_stream.h"

extern char** environ;

std::string find_program(const char* name) {
    std::string search;
    if (const char* path = std::getenv("PATH")) {
        search = path;
    } else {
        const size_t n = confstr(_CS_PATH, nullptr, 0);
        if (n > 0) {
            search.resize(n);
            confstr(_CS_PATH, search.data(), n);
            search.resize(n - 1);
        }
    }
    size_t start = 0;
    for (;;) {
        const size_t end = search.find(':', start);
        std::string dir = search.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

namespace {

// Whether the child started (its exec closed the report pipe without a word); waits for it
// to end.
bool wait_for_child(pid_t pid, int report_fd) {
    int error = 0;
    ssize_t n;
    while ((n = read(report_fd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    int status = 0;
    if (sdl_window_is_open()) {
        // The window stays served (drawn again when uncovered) while the program runs.
        pid_t r;
        while ((r = waitpid(pid, &status, WNOHANG)) == 0 || (r < 0 && errno == EINTR)) sdl_window_serve_events(50);
    } else {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    terminal_set_child(0);
    return n == 0;
}

}  // namespace

bool run_program(const char* path, const char* name) {
    flush_standard_streams();
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    // No signal is handled until the child has its own actions and its id is known here.
    sigset_t all, old_mask;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_mask);

    // The child reports a failed exec through the pipe; an exec closes it without a word.
    // (fork and exec rather than posix_spawn: glibc's posix_spawn starts the child with two
    // real-time signals ignored.)
    int report[2] = {-1, -1};
    pid_t pid = -1;
    if (pipe2(report, O_CLOEXEC) == 0) {
        char* argv[] = {const_cast<char*>(name), nullptr};
        pid = fork();
        if (pid == 0) {
            struct sigaction by_default {};
            by_default.sa_handler = SIG_DFL;
            sigemptyset(&by_default.sa_mask);
            for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &by_default, nullptr);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(path, argv, environ);
            const int error = errno;
            write_all(report[1], reinterpret_cast<const char*>(&error), sizeof error);
            _exit(127);
        }
        close(report[1]);
    }
    if (pid > 0) terminal_set_child(pid);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);

    const bool started = pid > 0 && wait_for_child(pid, report[0]);
    if (report[0] >= 0) close(report[0]);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return started;
}
