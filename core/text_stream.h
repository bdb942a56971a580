// Buffered byte output to standard output, standard error or a created DOS text file.
#pragma once

#include <cstddef>
#include <cstdint>

struct TextStream {
    int fd = -1;
    bool crlf = false;       // "\n" is written as CR LF (files the program creates)
    bool terminal = false;   // the stream is a terminal (see stream_coding)
    bool failed = false;     // a write or flush failed
    int error = 0;           // errno of the failure, when the system gave one
    // Called with the error once a write or the close fails (fail_output_write ends the run).
    void (*on_failure)(int error) = nullptr;
    bool owns_fd = false;
    size_t used = 0;
    char buffer[1 << 15];
};

// What a stream's Shift-JIS bytes become on their way out. Standard output and standard
// error follow the locale: UTF-8 when its codeset is UTF-8, the bytes as they are in any
// other (a terminal gets them converted to its codeset); with run.sjis_output the bytes
// (a terminal still gets control characters in caret notation); with run.utf8_output every
// stream, files included, is UTF-8.
enum class StreamCoding { as_is, utf8, locale, sjis_caret };
StreamCoding stream_coding(const TextStream& s);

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
