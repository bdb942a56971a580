// Files written by name. The bytes go into an unnamed file in the target's directory, which is
// linked into place once complete, so that a run that ends midway leaves the old file whole and,
// in the common case, nothing else. Where the file system has no unnamed files, and for the
// moment between linking and renaming, the file has a name marked as the program's own
// (".NAME.new-XXXXXX"); hang-up, interrupt, quit, terminate and stop signals wait while it exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes `bytes` to `path`: a regular file there is replaced and keeps its mode (and its owner
// and group where the process may set them); a new file gets 0666 less the umask. An existing
// path that is no regular file (a FIFO, a device, a directory, a symbolic link) is refused and
// left alone. Marked files of `path` that an ended run left (regular, one link, the user's,
// older than ten minutes) are removed. False with a message naming the file and the reason.
bool write_named_file(const std::string& path, std::string_view bytes, std::string& error);

enum class NewFileResult { written, none_free, failed };

// Writes `bytes` under the first of `names` (all in one directory) that is free, never
// replacing anything: a name taken meanwhile is passed over. `chosen` is the index written.
NewFileResult write_new_named_file(const std::vector<std::string>& names, std::string_view bytes, size_t& chosen,
                                   std::string& error);

// The marked name's prefix for `base` (".BASE.new-"); six letters or digits follow it.
std::string marked_prefix(const std::string& base);
