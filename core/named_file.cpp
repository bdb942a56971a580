#include "core/named_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "core/text_stream.h"

namespace {

constexpr time_t STALE_SECS = 600;
constexpr size_t MARK_BASE_MAX = 200;  // the marked name stays within a file name's 255 bytes
constexpr int NAME_TRIES = 100;
constexpr char NAME_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A path taken apart: the directory with its slash ("" for the current one) and the name.
struct Place {
    std::string dir, base;
    const char* dir_arg() const { return dir.empty() ? "." : dir.c_str(); }
};

Place split(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The signals that would end or stop the run wait while a marked name exists.
class HeldSignals {
public:
    void hold() {
        if (held_) return;
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP}) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &previous_);
        held_ = true;
    }
    void release() {
        if (!held_) return;
        held_ = false;
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    ~HeldSignals() { release(); }

private:
    sigset_t previous_{};
    bool held_ = false;
};

std::string random_tail() {
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        unsigned long v = static_cast<unsigned long>(ts.tv_nsec) ^ static_cast<unsigned long>(getpid()) << 20 ^ ++counter * 2654435761u;
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v >> 8 | v << 56;
        }
    }
    std::string tail;
    for (const unsigned char b : bytes) tail += NAME_CHARS[b % (sizeof NAME_CHARS - 1)];
    return tail;
}

std::string failure(const std::string& path, const char* what, int err) {
    return path + " " + what + " (" + std::strerror(err) + ")";
}

const char* kind_name(mode_t mode) {
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "デバイス";
    if (S_ISLNK(mode)) return "シンボリックリンク";
    if (S_ISDIR(mode)) return "ディレクトリ";
    if (S_ISSOCK(mode)) return "ソケット";
    return "特殊なファイル";
}

// What is at `path`: 0 nothing, 1 a regular file (`st` filled), -1 something that must not be
// replaced or cannot be looked at (`error` set).
int look(const std::string& path, struct stat& st, std::string& error) {
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return 0;
        error = failure(path, "を作れません", errno);
        return -1;
    }
    if (S_ISREG(st.st_mode)) return 1;
    error = path + " を作れません (" + kind_name(st.st_mode) + "です。置き換えるのは通常のファイルだけです)";
    return -1;
}

// Gives a replacing file the old one's owner, group and mode; 0 or the error.
int keep_attributes(int fd, const struct stat* old) {
    if (!old) return 0;
    mode_t mode = old->st_mode & 07777;
    struct stat now {};
    if (::fstat(fd, &now) != 0) return errno;
    if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Not permitted: the group where the user is in it; set-id bits only with the owner kept.
        if (::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0 || now.st_uid != old->st_uid)
            mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
    }
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// Writes and syncs; 0 or the error.
int write_out(int fd, std::string_view bytes) {
    if (!write_all(fd, bytes.data(), bytes.size())) return errno ? errno : EIO;
    return ::fsync(fd) == 0 ? 0 : errno;
}

void sync_directory(const Place& p) {
    const int fd = ::open(p.dir_arg(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int open_unnamed(const Place& p) { return ::open(p.dir_arg(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); }

// Gives an unnamed file the name `name`; 0 or the error (EEXIST when the name is taken).
int link_unnamed(int fd, const std::string& name) {
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // No /proc: linking the descriptor itself, which needs a privilege on older kernels.
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Links an unnamed file under a new marked name; 0 or the error.
int link_marked(int fd, const Place& p, std::string& temp) {
    for (int i = 0; i < NAME_TRIES; ++i) {
        temp = p.dir + marked_prefix(p.base) + random_tail();
        const int err = link_unnamed(fd, temp);
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

// Creates a new marked file; its descriptor, or -1 with errno.
int create_marked(const Place& p, std::string& temp) {
    for (int i = 0; i < NAME_TRIES; ++i) {
        temp = p.dir + marked_prefix(p.base) + random_tail();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool is_marked_name(const char* name, const std::string& prefix) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
    const char* tail = name + prefix.size();
    for (int i = 0; i < 6; ++i)
        if (!tail[i] || !std::strchr(NAME_CHARS, tail[i])) return false;
    return tail[6] == '\0';
}

// Removes what ended runs left of `p`: marked names only, and of those only regular files with
// one link, the user's, older than ten minutes (a younger one may be another run's write).
void remove_stale_marked(const Place& p) {
    DIR* d = ::opendir(p.dir_arg());
    if (!d) return;
    const int dfd = ::dirfd(d);
    const std::string prefix = marked_prefix(p.base);
    const time_t now = std::time(nullptr);
    const uid_t user = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        if (!is_marked_name(e->d_name, prefix)) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            st.st_uid == user && now - st.st_mtime > STALE_SECS)
            ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(d);
}

// The named step: the marked file renamed over `path` once `path` is still absent or regular.
bool put_in_place(const std::string& temp, const std::string& path, std::string& error) {
    struct stat st {};
    if (look(path, st, error) < 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (error.empty()) error = failure(path, "を作れません", errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string marked_prefix(const std::string& base) { return "." + base.substr(0, MARK_BASE_MAX) + ".new-"; }

bool write_named_file(const std::string& path, std::string_view bytes, std::string& error) {
    error.clear();
    const Place p = split(path);
    if (p.base.empty() || p.base == "." || p.base == "..") {
        error = failure(path, "を作れません", EISDIR);
        return false;
    }
    remove_stale_marked(p);
    struct stat old {};
    const int there = look(path, old, error);
    if (there < 0) return false;
    const struct stat* keep = there ? &old : nullptr;

    HeldSignals held;
    std::string temp;
    int fd = open_unnamed(p);
    if (fd >= 0) {
        int err = keep_attributes(fd, keep);
        if (!err) err = write_out(fd, bytes);
        if (err) {
            ::close(fd);
            error = failure(path, "を書けません", err);
            return false;
        }
        held.hold();
        err = link_marked(fd, p, temp);
        if (err == 0) {
            if (::close(fd) != 0) {
                error = failure(path, "を書けません", errno);
                ::unlink(temp.c_str());
                return false;
            }
            if (!put_in_place(temp, path, error)) return false;
            sync_directory(p);
            return true;
        }
        // No way to link it here: written again under a marked name.
        ::close(fd);
    }

    held.hold();
    fd = create_marked(p, temp);
    if (fd < 0) {
        error = failure(path, "を作れません", errno);
        return false;
    }
    int err = keep_attributes(fd, keep);
    if (!err) err = write_out(fd, bytes);
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        error = failure(path, "を書けません", err);
        return false;
    }
    if (!put_in_place(temp, path, error)) return false;
    sync_directory(p);
    return true;
}

namespace {

// The bytes in an unnamed file linked under the first free name; nothing when this file
// system makes no unnamed file or cannot link it (a marked file is written instead).
std::optional<NewFileResult> link_new_unnamed(const Place& p, const std::vector<std::string>& names,
                                              std::string_view bytes, size_t& chosen, std::string& error) {
    const int fd = open_unnamed(p);
    if (fd < 0) return std::nullopt;
    int err = write_out(fd, bytes);
    if (err) {
        ::close(fd);
        error = failure(names.front(), "を書けません", err);
        return NewFileResult::failed;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        err = link_unnamed(fd, names[i]);
        if (err == EEXIST) continue;
        if (err) break;
        if (::close(fd) != 0) {
            error = failure(names[i], "を書けません", errno);
            ::unlink(names[i].c_str());
            return NewFileResult::failed;
        }
        sync_directory(p);
        chosen = i;
        return NewFileResult::written;
    }
    ::close(fd);
    if (err == EEXIST) return NewFileResult::none_free;
    return std::nullopt;
}

// The bytes in a marked file, then linked (or renamed) to the first free name.
NewFileResult place_new_marked(const Place& p, const std::vector<std::string>& names, std::string_view bytes,
                               size_t& chosen, std::string& error) {
    HeldSignals held;
    held.hold();
    std::string temp;
    const int fd = create_marked(p, temp);
    if (fd < 0) {
        error = failure(names.front(), "を作れません", errno);
        return NewFileResult::failed;
    }
    int err = write_out(fd, bytes);
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        error = failure(names.front(), "を書けません", err);
        return NewFileResult::failed;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        int done = ::link(temp.c_str(), names[i].c_str());
        if (done == 0) {
            ::unlink(temp.c_str());
        } else if (errno != EEXIST) {
            // No hard links on this file system: a rename that replaces nothing.
            done = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, names[i].c_str(), RENAME_NOREPLACE);
        }
        if (done == 0) {
            sync_directory(p);
            chosen = i;
            return NewFileResult::written;
        }
        if (errno == EEXIST) continue;
        error = failure(names[i], "を作れません", errno);
        ::unlink(temp.c_str());
        return NewFileResult::failed;
    }
    ::unlink(temp.c_str());
    return NewFileResult::none_free;
}

}  // namespace

NewFileResult write_new_named_file(const std::vector<std::string>& names, std::string_view bytes, size_t& chosen,
                                   std::string& error) {
    error.clear();
    if (names.empty()) return NewFileResult::none_free;
    const Place p = split(names.front());
    if (const std::optional<NewFileResult> linked = link_new_unnamed(p, names, bytes, chosen, error)) return *linked;
    return place_new_marked(p, names, bytes, chosen, error);
}
