// Writing a whole file by name without ever leaving it half written.
#pragma once

#include <string>
#include <string_view>

// Writes bytes to a temporary beside path and renames it into place. Refuses an existing
// path that is no regular file (a directory, a device, a FIFO), which is never replaced.
// False with the reason in `error` when the file cannot be written.
bool write_named_file(const std::string& path, std::string_view bytes, std::string& error);
