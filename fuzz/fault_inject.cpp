// A preload library that makes one system call of a kind fail, for fault-injection runs:
//   XUB_FAULT_CALL   write, fsync, close, rename, open or link (open also counts openat and
//                    mkstemp, rename renameat2, link linkat)
//   XUB_FAULT_AT     N: the Nth call of that kind fails (counted from 1 across the process)
//   XUB_FAULT_ERRNO  the error number it fails with (default ENOSPC for write, EACCES for
//                    open, EIO otherwise)
//   XUB_FAULT_LOG    a file that gets one line when the failure was made (none: N was never reached)
//   XUB_FAULT_TRACE  a file that gets one line for every call of the five kinds, with its path
//   XUB_FAULT_SLOW   kinds (as "fsync,rename") whose every call first waits XUB_FAULT_SLOW_US
//                    microseconds, so that a kill can land inside what they do
//   XUB_FAULT_NO_TMPFILE  set: every open of an unnamed file (O_TMPFILE) fails with EOPNOTSUPP,
//                    as on a file system that has none (not counted as a call)
// A failed close still closes the descriptor, as close does on Linux; every other failed call
// does nothing. Without XUB_FAULT_CALL the library only traces. Opens are traced with their
// flags' O_TMPFILE as "(unnamed)".
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum Kind { k_write, k_fsync, k_close, k_rename, k_open, k_link, k_none };
const char* const kind_names[] = {"write", "fsync", "close", "rename", "open", "link"};

struct Settings {
    bool read = false;
    Kind kind = k_none;
    long at = 0;
    int error = 0;
    const char* log = nullptr;
    const char* trace = nullptr;
    bool slow[k_none] = {};
    bool no_tmpfile = false;
    useconds_t slow_us = 0;
};

Settings settings;
long counts[k_none];

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using write_fn = ssize_t (*)(int, const void*, size_t);
using open_fn = int (*)(const char*, int, ...);

const Settings& current() {
    if (settings.read) return settings;
    settings.read = true;
    settings.log = getenv("XUB_FAULT_LOG");
    settings.trace = getenv("XUB_FAULT_TRACE");
    const char* call = getenv("XUB_FAULT_CALL");
    for (int k = 0; call && k < k_none; ++k)
        if (strcmp(call, kind_names[k]) == 0) settings.kind = static_cast<Kind>(k);
    const char* at = getenv("XUB_FAULT_AT");
    settings.at = at ? atol(at) : 0;
    const char* error = getenv("XUB_FAULT_ERRNO");
    const char* slow = getenv("XUB_FAULT_SLOW");
    for (int k = 0; slow && k < k_none; ++k) settings.slow[k] = strstr(slow, kind_names[k]) != nullptr;
    const char* slow_us = getenv("XUB_FAULT_SLOW_US");
    settings.slow_us = slow_us ? static_cast<useconds_t>(atol(slow_us)) : 0;
    settings.no_tmpfile = getenv("XUB_FAULT_NO_TMPFILE") != nullptr;
    settings.error = error ? atoi(error) : settings.kind == k_write ? ENOSPC : settings.kind == k_open ? EACCES : EIO;
    return settings;
}

// Appends a line to a file with the real calls, so that the line itself is never counted.
void note(const char* file, const char* format, ...) {
    if (!file) return;
    static open_fn real_open = real<open_fn>("open");
    static write_fn real_write = real<write_fn>("write");
    static int (*real_close)(int) = real<int (*)(int)>("close");
    char text[4200];
    va_list ap;
    va_start(ap, format);
    const int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    const int saved = errno;
    const int fd = real_open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (n > 0) real_write(fd, text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
        real_close(fd);
    }
    errno = saved;
}

const char* fd_path(int fd, char (&buffer)[4096]) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, buffer, sizeof buffer - 1);
    buffer[n > 0 ? n : 0] = '\0';
    return buffer;
}

// Whether this call is the one to fail; every call is traced, and waits first when it is slow.
bool fails(Kind kind, const char* what) {
    const Settings& s = current();
    const long n = __atomic_add_fetch(&counts[kind], 1, __ATOMIC_SEQ_CST);
    note(s.trace, "%s %s\n", kind_names[kind], what);
    if (s.slow[kind] && s.slow_us) usleep(s.slow_us);
    if (kind != s.kind || n != s.at) return false;
    note(s.log, "%s #%ld failed (%s)\n", kind_names[kind], n, what);
    return true;
}

bool fails_on_fd(Kind kind, int fd) {
    char path[4096];
    char what[4200];
    snprintf(what, sizeof what, "%d %s", fd, fd_path(fd, path));
    return fails(kind, what);
}

int fail_with_error() {
    errno = current().error;
    return -1;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
    static write_fn real_write = real<write_fn>("write");
    if (fails_on_fd(k_write, fd)) return fail_with_error();
    return real_write(fd, data, n);
}

int fsync(int fd) {
    static int (*real_fsync)(int) = real<int (*)(int)>("fsync");
    if (fails_on_fd(k_fsync, fd)) return fail_with_error();
    return real_fsync(fd);
}

int close(int fd) {
    static int (*real_close)(int) = real<int (*)(int)>("close");
    const bool fail = fails_on_fd(k_close, fd);
    const int r = real_close(fd);
    return fail ? fail_with_error() : r;
}

int rename(const char* from, const char* to) {
    static int (*real_rename)(const char*, const char*) = real<int (*)(const char*, const char*)>("rename");
    char what[8200];
    snprintf(what, sizeof what, "%s %s", from, to);
    if (fails(k_rename, what)) return fail_with_error();
    return real_rename(from, to);
}

// Whether an open of an unnamed file is to fail as unsupported.
bool unnamed_refused(int flags) {
    if ((flags & O_TMPFILE) != O_TMPFILE || !current().no_tmpfile) return false;
    errno = EOPNOTSUPP;
    return true;
}

// The opened path as traced: an unnamed file's directory is marked.
const char* traced_open(const char* path, int flags, char (&buffer)[4200]) {
    if ((flags & O_TMPFILE) != O_TMPFILE) return path;
    snprintf(buffer, sizeof buffer, "%s (unnamed)", path);
    return buffer;
}

static int open_with(const char* name, const char* path, int flags, mode_t mode) {
    if (unnamed_refused(flags)) return -1;
    char traced[4200];
    if (fails(k_open, traced_open(path, flags, traced))) return fail_with_error();
    const open_fn real_open = real<open_fn>(name);
    return real_open(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
    return open_with("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
    return open_with("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
    if (unnamed_refused(flags)) return -1;
    char traced[4200];
    if (fails(k_open, traced_open(path, flags, traced))) return fail_with_error();
    static int (*real_openat)(int, const char*, int, ...) = real<int (*)(int, const char*, int, ...)>("openat");
    return real_openat(dir, path, flags, mode);
}

int mkstemp(char* pattern) {
    if (fails(k_open, pattern)) return fail_with_error();
    static int (*real_mkstemp)(char*) = real<int (*)(char*)>("mkstemp");
    return real_mkstemp(pattern);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
    static int (*real_renameat2)(int, const char*, int, const char*, unsigned int) =
        real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    char what[8200];
    snprintf(what, sizeof what, "%s %s", from, to);
    if (fails(k_rename, what)) return fail_with_error();
    return real_renameat2(from_dir, from, to_dir, to, flags);
}

int link(const char* from, const char* to) {
    static int (*real_link)(const char*, const char*) = real<int (*)(const char*, const char*)>("link");
    char what[8200];
    snprintf(what, sizeof what, "%s %s", from, to);
    if (fails(k_link, what)) return fail_with_error();
    return real_link(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    static int (*real_linkat)(int, const char*, int, const char*, int) =
        real<int (*)(int, const char*, int, const char*, int)>("linkat");
    char what[8200];
    snprintf(what, sizeof what, "%s %s", from, to);
    if (fails(k_link, what)) return fail_with_error();
    return real_linkat(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
