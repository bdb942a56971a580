/*
 * Samples the start of a log into the shared `ahead`. A regular file is read with pread, which
 * leaves its position alone; bytes read from anything else are consumed, so ahead.fd records which
 * descriptor they came from.
 */
#include "logs/read_ahead.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/fatal.h"

ReadAhead ahead;

void read_sample(int fd) {
    ahead.fd = -1;
    ahead.len = 0;
    ahead.ended = false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ahead.len < sizeof ahead.data) {
        char* into = ahead.data + ahead.len;
        const size_t room = sizeof ahead.data - ahead.len;
        ssize_t n;
        do {
            n = regular ? ::pread(fd, into, room, static_cast<off_t>(ahead.len)) : ::read(fd, into, room);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            if (!regular) fatal_error(FATAL_LOG_READ);
            break;  // the reader meets the error again
        }
        if (n == 0) {
            ahead.ended = true;
            break;
        }
        ahead.len += static_cast<size_t>(n);
        if (!regular) {
            // A zero timeout asks only whether more is waiting, so after the first bytes a slow
            // pipe or terminal cannot hold up the sample.
            pollfd more{fd, POLLIN, 0};
            if (::poll(&more, 1, 0) != 1) break;
        }
    }
    if (!regular) ahead.fd = fd;
}
