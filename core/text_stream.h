// Buffered byte output to standard output, standard error or a created DOS text file.
#pragma once

#include <cstddef>
#include <cstdint>

struct TextStream {
    int fd = -1;
    bool crlf = false;       // "\n" is written as CR LF (files the program creates)
    bool terminal = false;   // bytes are converted for display on a terminal
                             // (with run.utf8_output every stream is converted to UTF-8)
    bool failed = false;     // a write or flush failed
    bool fatal_on_failure = false;  // a failure ends the run with FATAL_OUTPUT_WRITE
    bool owns_fd = false;
    size_t used = 0;
    char buffer[1 << 15];
};

TextStream& std_out();
TextStream& std_err();

// Sets up std_out and std_err for the file descriptors 1 and 2 (terminal detection included).
void init_standard_streams();

void stream_write(TextStream& s, const char* data, size_t n);
void stream_puts(TextStream& s, const char* text);
[[gnu::format(printf, 2, 3)]] void stream_printf(TextStream& s, const char* format, ...);
// Writes `count` copies of byte c.
void stream_fill(TextStream& s, char c, int count);
// False when the stream has failed.
bool stream_flush(TextStream& s);
// Creates or truncates a DOS text file (CR LF line ends; LF with run.utf8_output). False
// when it cannot be created.
bool stream_create_file(TextStream& s, const char* path);
// Flushes and closes a file stream; false when anything failed.
bool stream_close(TextStream& s);

void flush_standard_streams();

// write(2) until every byte is out (EINTR retried); false on failure.
bool write_all(int fd, const char* data, size_t n);
