// The log file list and the DOS text line reader.
#pragma once

#include <cstdint>

enum LogOpenStatus : int16_t { LOG_OPENED = 0, LOG_SKIPPED = 1, LOG_MISSING = 2 };
// Opens log_files[i]: LOG_SKIPPED when a default log cannot be opened (or i is no entry),
// LOG_MISSING when a log named on the command line cannot be (the caller shows the
// missing-file screen).
LogOpenStatus open_log_file(int16_t i);
// Why the last open_log_file opened nothing: the errno of its open (ENOENT for a name not
// found, EISDIR for a directory); 0 after an open that succeeded.
extern int log_open_error;
// Reads the next non-blank piece (at most 100 bytes) into run.line; false at the end. A log
// converted to UTF-8 is read as its CP932 equivalent.
bool read_log_line();
// The open log is read as the CP932 equivalent of its UTF-8.
bool log_file_converted();
// The open log is read as it stands and its first bytes held no line of 0x80 and above: a line
// converted to UTF-8 may come later.
bool log_file_ascii_start();
// Of a log with an ASCII start: when the rejected piece in run.line is a whole line that reads
// as Japanese UTF-8, puts its CP932 form there (and counts it) to be judged again.
bool convert_rejected_line();
// Sets the open regular file back to its start, to be read again line by line; false when it
// cannot be.
bool log_file_read_again();
// The piece read_log_line just delivered holds a character without a CP932 form, given as 〓.
extern bool line_unconvertible;
// Closes the open log; its entry in run.log_files keeps the encoding decided and, of a UTF-8
// log, the counts of lines marked and lines read as they stand.
void close_log_file();
// The open log file's descriptor, -1 when none is open.
int log_file_descriptor();
// Tests: scan with 32-byte or 16-byte vectors (where the processor has them) or byte by byte.
void log_reader_use_vector_width(int bytes);
// Appends "/" to a directory text unless it already ends in "/" (or is empty); capacity
// is the size of the buffer, terminator included, and is never passed.
void ensure_trailing_separator(char* dir, int capacity);
