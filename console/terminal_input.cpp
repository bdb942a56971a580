/*
 * Collects raw key bytes from the open terminal or standard input in small buffers, from which the
 * key reader takes them.
 */
#include "console/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

InputSource stdin_source{0};
InputSource tty_source;
InputSource* open_source = nullptr;  // the open terminal's

}  // namespace

InputSource* terminal_input() { return open_source; }

InputSource& standard_input() { return stdin_source; }

bool fill_input(InputSource& source, int timeout_ms) {
    // A full buffer must stop here: a read of zero bytes returns 0 and would be taken for the end
    // of input.
    if (source.fd < 0 || source.at_end || source.used >= sizeof source.bytes) return false;
    struct pollfd p {source.fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r <= 0) return false;  // nothing, or a signal (a resize) came first
    ssize_t n = ::read(source.fd, source.bytes + source.used, sizeof source.bytes - source.used);
    if (n > 0) {
        source.used += static_cast<size_t>(n);
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    source.at_end = true;
    return false;
}

void attach_terminal_input(int in_fd) {
    // Descriptor 0 shares standard input's buffer, so bytes from one descriptor never end up in
    // two places.
    InputSource& src = in_fd == 0 ? stdin_source : tty_source;
    src.fd = in_fd;
    src.used = 0;
    src.at_end = false;
    open_source = &src;
}

void detach_terminal_input(int in_fd) {
    open_source = nullptr;
    tty_source.used = 0;
    if (in_fd == 0) stdin_source.used = 0;
    tty_source.fd = -1;
}
