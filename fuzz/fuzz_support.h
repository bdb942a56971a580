// Shared by the fuzz targets: failures, a private directory, the clock, the standard streams.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/clock.h"
#include "core/run_state.h"

// Where failures are told: standard error as it was before any redirection.
inline int& report_fd() {
    static int fd = 2;
    return fd;
}

// A failed check: the message, then an abort, which libFuzzer saves as a crash input.
[[noreturn]] [[gnu::format(printf, 1, 2)]] inline void fuzz_fail(const char* format, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    dprintf(report_fd(), "FUZZ CHECK FAILED: %s\n", text);
    abort();
}

// A directory of the process's own, ending in "/": under /dev/shm where there is one (the history
// is rewritten with fsync, which costs nothing there), else under TMPDIR or /tmp. It is removed
// when the process exits (not when it dies: what it holds may tell why).
inline std::string private_dir(const char* tag) {
    const char* tmp = getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    if (access("/dev/shm", W_OK | X_OK) == 0) base = "/dev/shm";
    static std::string made;
    made = base + "/xub_fuzz_" + tag + "_XXXXXX";
    if (!mkdtemp(made.data())) fuzz_fail("cannot make a directory from %s", made.c_str());
    static const pid_t owner = getpid();
    atexit([] {
        if (getpid() != owner) return;
        nftw(made.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
             FTW_DEPTH | FTW_PHYS);
    });
    return made + "/";
}

inline void write_file(const std::string& path, const void* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fuzz_fail("cannot create %s", path.c_str());
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0) fuzz_fail("cannot write %s", path.c_str());
        p += n;
        size -= static_cast<size_t>(n);
    }
    ::close(fd);
}

inline std::string read_file(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

// The clock the program reads while a target runs (set_clock_source takes a plain function).
inline Timestamp& fixed_now() {
    static Timestamp t{2026, 12, 20, 12, 0, 0};
    return t;
}
inline void read_fixed_now(Timestamp& t) { t = fixed_now(); }

// Puts file descriptors 0, 1 and 2 onto others for a while, and back.
class StandardStreams {
public:
    StandardStreams() {
        for (int i = 0; i < 3; ++i) saved_[i] = ::fcntl(i, F_DUPFD_CLOEXEC, 10);
    }
    ~StandardStreams() {
        for (int i = 0; i < 3; ++i) {
            if (saved_[i] < 0) continue;
            ::dup2(saved_[i], i);
            ::close(saved_[i]);
        }
    }
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;
    void redirect(int target, int fd) {
        if (fd >= 0) ::dup2(fd, target);
    }
    int saved(int i) const { return saved_[i]; }

private:
    int saved_[3];
};
