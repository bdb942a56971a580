#include "core/named_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/text_stream.h"

namespace {

bool fail(std::string& error, const std::string& path, const char* what, int err) {
    error = path + ": " + what + " (" + std::strerror(err) + ")";
    return false;
}

}  // namespace

bool write_named_file(const std::string& path, std::string_view bytes, std::string& error) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file, left as it is";
        return false;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(error, path, "cannot be created", errno);
    // mkstemp's file is private: a replaced file keeps its mode, a new one gets the usual.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int err = 0;
    if (::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && (!write_all(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return fail(error, path, "cannot be written", err);
    }
    return true;
}
