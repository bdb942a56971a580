#include "cli/parser.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "cli/cli.h"
#include "cli/help_screens.h"
#include "cli/long_options.h"
#include "cli/options.h"
#include "cli/parser_state.h"
#include "core/colours.h"
#include "core/run_state.h"
#include "logs/log_reader.h"

namespace {

constexpr size_t HOST_STRING_BYTES = 23;
constexpr size_t BAD_ARGS_LIMIT = 37;  // list length plus the new argument plus one

bool names_existing_entry(const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0;
}

bool is_directory(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// An argument that begins with "/" is an option only when it holds no further "/" and
// names nothing that exists.
bool is_option(const char* arg) {
    if (arg[0] == '-') return true;
    if (arg[0] != '/') return false;
    return std::strchr(arg + 1, '/') == nullptr && !names_existing_entry(arg);
}

}  // namespace

// A host parameter string: 23 bytes, no "/", nothing of that name, a digit as its colour
// byte (the 9th) and "0" or "1" as its two switches (the 18th and 19th).
bool take_host_string(const char* arg) {
    if (std::strlen(arg) != HOST_STRING_BYTES || std::strchr(arg, '/') || names_existing_entry(arg)) return false;
    auto is_switch = [](char c) { return c == '0' || c == '1'; };
    if (arg[8] < '0' || arg[8] > '9' || !is_switch(arg[17]) || !is_switch(arg[18])) return false;
    // The host's colour numbers 0-7 in the order of its palette.
    static const int16_t host_colours[8] = {COLOUR_BLACK, COLOUR_BLUE, COLOUR_RED,    COLOUR_MAGENTA,
                                            COLOUR_GREEN, COLOUR_CYAN, COLOUR_YELLOW, COLOUR_WHITE};
    // Any other colour byte leaves the highlight colour as it is.
    if (arg[8] >= '0' && arg[8] <= '7') run.host_colour = static_cast<uint8_t>(host_colours[arg[8] - '0']);
    if (arg[17] == '1') run.host_swap_sides = 1;
    if (arg[18] == '1') run.host_frame_style = 1;
    return true;
}

int16_t take_path_argument(char* arg) {
    if (run.log_file_count >= MAX_LOG_FILES) return 1;
    size_t length = std::strlen(arg);
    if (length > 1 && arg[length - 1] == '/') arg[--length] = '\0';

    if (is_directory(arg)) {
        const size_t needed = length + (length > 0 && arg[length - 1] == '/' ? 0 : 1);
        if (needed > static_cast<size_t>(PATH_CAPACITY)) return 1;
        std::memcpy(run.log_dir, arg, length + 1);
        ensure_trailing_separator(run.log_dir, static_cast<int>(sizeof run.log_dir));
        return 0;
    }

    // A name holding "/" is taken whole; any other follows the directory named before it.
    const char* dir = std::strchr(arg, '/') ? "" : run.log_dir;
    const size_t dir_length = std::strlen(dir);
    if (dir_length + length > static_cast<size_t>(PATH_CAPACITY)) return 1;
    LogFileEntry& entry = run.log_files[run.log_file_count];
    std::memcpy(entry.path, dir, dir_length);
    std::memcpy(entry.path + dir_length, arg, length + 1);
    entry.found = 0;
    ++run.log_file_count;
    run.explicit_files = 1;
    return 0;
}

void note_bad_argument(const char* arg) {
    char* list = parser.bad_args;
    const size_t used = std::strlen(list);
    const size_t length = std::strlen(arg);
    if (used + length + 1 <= BAD_ARGS_LIMIT) {
        // No comma before the first argument ever listed ("..." is no argument).
        if (used > 0 && std::strcmp(list, "...") != 0) list[used] = ',', list[used + 1] = '\0';
        std::strcat(list, arg);
    } else if (!parser.bad_args_cut) {
        std::strcat(list, "...");
        parser.bad_args_cut = 1;
    }
}

int16_t collect_arguments(int argc, char** argv) {
    parser.bad_args[0] = '\0';
    parser.bad_args_cut = 0;
    parser.ordinary_seen = 0;
    parser.help_request = 0;
    parser.console_help = 0;
    parser.long_request = long_none;
    parser.long_reason[0] = '\0';

    // The long options first, wherever they stand: --as-of sets the today that -S and -M
    // compare with. They are neither options of the table nor names, so -K and the ten
    // names are counted among the other arguments alone.
    const size_t count = argc > 0 ? static_cast<size_t>(argc) : 0;
    const std::unique_ptr<bool[]> taken(new bool[count + 1]());
    take_long_options(argc, argv, taken.get());
    if (parser.long_request == long_fault) return 1;
    if (parser.long_request != long_none) return 0;

    int16_t error = 0;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg || taken[static_cast<size_t>(i)]) continue;
        int16_t result;
        if (is_option(arg))
            result = dispatch_option(arg + 1);
        else if (take_host_string(arg))
            continue;
        else
            result = take_path_argument(arg);
        if (result != 0) {
            note_bad_argument(arg);
            error = 1;
        }
    }
    return error;
}

void parse_command_line(int argc, char** argv) {
    const int16_t error = collect_arguments(argc, argv);
    if (parser.long_request != long_none) finish_long_request();
    if (parser.help_request != 0) show_help();
    if (error) show_error_screen(option_error, "");
}
