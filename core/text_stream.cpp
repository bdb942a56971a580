/*
 * Collects output in each stream's fixed buffer and passes it to write(2) through drain, which
 * first converts the bytes if stream_coding asks for it. Standard error is drained after every
 * write, while other streams wait until the buffer fills or they are flushed or closed.
 * init_standard_streams has to come first, because drain does nothing while fd is negative.
 */
#include "core/text_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/cp932.h"
#include "core/display_text.h"
#include "core/run_state.h"

namespace {

TextStream out_stream;
TextStream err_stream;

// The callback is cleared before it is called, so output or a close made from inside it cannot
// start it again.
void mark_failed(TextStream& s) {
    s.failed = true;
    if (void (*on_failure)(int) = s.on_failure) {
        s.on_failure = nullptr;
        on_failure(s.error);
    }
}

// Writes the buffer out, keeping a trailing incomplete character of a converted stream.
void drain(TextStream& s, bool final) {
    if (s.used == 0 || s.fd < 0) return;
    // After a failure the buffer is only emptied, so callers may go on writing and the bytes are
    // dropped.
    if (s.failed) {
        s.used = 0;
        return;
    }
    size_t done = s.used;
    bool ok;
    const StreamCoding coding = stream_coding(s);
    if (coding == StreamCoding::as_is) {
        ok = write_all(s.fd, s.buffer, s.used);
    } else {
        std::string shown;
        if (coding == StreamCoding::utf8)
            done = convert_to_utf8(s.buffer, s.used, shown, final);
        else if (coding == StreamCoding::locale)
            done = convert_for_display(s.buffer, s.used, shown, final);
        else
            done = keep_sjis_for_display(s.buffer, s.used, shown, final);
        ok = write_all(s.fd, shown.data(), shown.size());
    }
    if (!ok) s.error = errno;
    // done counts the bytes the conversion consumed. If it took 99 of 100 because the last one
    // begins a character, that byte moves to the front and waits for its other half.
    std::memmove(s.buffer, s.buffer + done, s.used - done);
    s.used -= done;
    if (!ok) {
        s.used = 0;
        mark_failed(s);
    }
}

void put_byte(TextStream& s, char c) {
    // A newline may need two bytes, so the 32768-byte buffer is drained once 32767 are used.
    if (s.used + 2 > sizeof s.buffer) drain(s, false);
    if (c == '\n' && s.crlf) s.buffer[s.used++] = '\r';
    s.buffer[s.used++] = c;
}

void setup(TextStream& s, int fd) {
    s.fd = fd;
    s.crlf = false;
    s.terminal = isatty(fd) == 1;
    s.failed = false;
    s.error = 0;
    s.used = 0;
    s.owns_fd = false;
}

}  // namespace

StreamCoding stream_coding(const TextStream& s) {
    if (run.utf8_output) return StreamCoding::utf8;
    // The standard streams are recognised by address, so any other TextStream counts as a file.
    if (&s != &out_stream && &s != &err_stream) return StreamCoding::as_is;
    if (run.sjis_output) return s.terminal ? StreamCoding::sjis_caret : StreamCoding::as_is;
    if (locale_is_utf8()) return StreamCoding::utf8;
    return s.terminal ? StreamCoding::locale : StreamCoding::as_is;
}

TextStream& std_out() { return out_stream; }
TextStream& std_err() { return err_stream; }

void init_standard_streams() {
    setup(out_stream, 1);
    setup(err_stream, 2);
}

void stream_write(TextStream& s, const char* data, size_t n) {
    // The block copy needs no CR added and enough room; otherwise put_byte drains as the buffer
    // fills.
    if (!s.crlf && s.used + n <= sizeof s.buffer) {
        std::memcpy(s.buffer + s.used, data, n);
        s.used += n;
    } else {
        for (size_t i = 0; i < n; ++i) put_byte(s, data[i]);
    }
    if (&s == &err_stream) drain(s, false);
}

void stream_puts(TextStream& s, const char* text) { stream_write(s, text, std::strlen(text)); }

void stream_printf(TextStream& s, const char* format, ...) {
    char small[256];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        stream_write(s, small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up ap, so it is started again. Texts of up to 255 characters never get
    // here.
    va_start(ap, format);
    std::vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    stream_write(s, big.data(), static_cast<size_t>(n));
}

void stream_fill(TextStream& s, char c, int count) {
    for (int i = 0; i < count; ++i) put_byte(s, c);
    if (&s == &err_stream) drain(s, false);
}

bool stream_flush(TextStream& s) {
    drain(s, true);
    return !s.failed;
}

bool stream_create_file(TextStream& s, const char* path) {
    // Opened in place, never replaced: a FIFO or a device there is written to as it is.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    s.fd = fd;
    s.crlf = run.utf8_output == 0;  // UTF-8 files get the line ends of this system
    s.terminal = false;
    s.failed = false;
    s.on_failure = nullptr;
    s.owns_fd = true;
    s.used = 0;
    return true;
}

bool stream_close(TextStream& s) {
    drain(s, true);
    bool ok = !s.failed;
    if (s.owns_fd && s.fd >= 0) {
        if (::close(s.fd) != 0 && ok) {
            ok = false;
            s.error = errno;
        }
    }
    // The descriptor is forgotten before the callback runs, so a second close from there cannot
    // close it twice.
    s.fd = -1;
    s.owns_fd = false;
    if (void (*on_failure)(int) = s.on_failure; !ok && on_failure) {
        s.on_failure = nullptr;
        on_failure(s.error);
    }
    return ok;
}

bool write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the data: after 60 of 100 bytes, the next call offers the
        // remaining 40.
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

void flush_standard_streams() {
    stream_flush(out_stream);
    stream_flush(err_stream);
}
