/*
 * Recognises the long options, applies them and carries out --help, --version or a refusal.
 * take_long_options walks the arguments, looks each up with find_long_option and calls the handler
 * of its row, which changes the run settings or returns a reason. A reason goes through refuse
 * into parser.long_reason and stops the walk. Nothing is printed at that point: the caller sees
 * parser.long_request and calls finish_long_request, which writes the text and exits. Usage lines
 * are kept in Shift-JIS and converted to the locale's codeset on output.
 */
#include "cli/long_options.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/chart_option.h"
#include "cli/export_options.h"
#include "cli/parser_state.h"
#include "cli/pixel_options.h"
#include "core/dates.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/text_stream.h"

// Names are compared whole, so the order of the rows does not matter, but the row with the null
// name must stay last because the search stops there. The fourth field marks options that work
// both bare and as --name=VALUE.
const LongOption long_options[] = {
    {"as-of", true, handle_as_of},
    {"utf8", false, handle_utf8},
    {"sjis", false, handle_sjis},
    {"png", true, handle_png},
    {"keys", true, handle_keys},
    {"window", false, handle_window},
    {"chart", true, handle_chart},
    {"csv", false, handle_csv, true},
    {"json", false, handle_json, true},
    {"compare", false, handle_compare},
    {"help", false, handle_long_help},
    {"version", false, handle_long_version},
    {nullptr, false, nullptr},
};

namespace {

constexpr size_t SHOWN_VALUE_BYTES = 40;

// Saved before the first handler runs, so that --as-of=last can undo a date set by an earlier
// --as-of.
DateYMD clock_date;  // today's date by the clock, before any --as-of

void use_clock_date() {
    run.as_of_date = DateYMD{};
    run.today.year = clock_date.year;
    run.today.month = clock_date.month;
    run.today.day = clock_date.day;
    run.days_in_current_month = days_in_month(clock_date.year, clock_date.month);
    // Computed from run.today, so the three fields above must be set first.
    run.current_month = billing_month_index(run.today);
}

// The value as it may be shown anywhere: printable ASCII as it is, any other byte as \xNN,
// at most SHOWN_VALUE_BYTES bytes of it.
std::string shown_value(const char* value) {
    std::string out;
    size_t i = 0;
    // The limit counts bytes of the value, not of the result: 40 bytes that all need escaping
    // become 160 characters.
    for (; value[i] != '\0' && i < SHOWN_VALUE_BYTES; ++i) {
        // Without the unsigned type a byte such as 0x83 could be negative and print as \xFFFFFF83,
        // which does not fit hex.
        const unsigned char b = static_cast<unsigned char>(value[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    // The loop stopped before the end of the value, so a 41-byte value shows 40 bytes and "...".
    if (value[i] != '\0') out += "...";
    return out;
}

void refuse(const LongOption& option, const char* value, bool with_value, const char* reason) {
    // The value is shown with "=" even if it was typed as a separate argument. --utf8=1 gives
    // "--utf8=1: takes no value", and a bare --as-of at the end gives "--as-of: needs a value".
    const std::string shown = with_value ? "=" + shown_value(value) : std::string();
    std::snprintf(parser.long_reason, sizeof parser.long_reason, "--%s%s: %s", option.name, shown.c_str(), reason);
    parser.long_request = long_fault;
}

// One line converted from the program's Shift-JIS to the locale's codeset; false when the
// codeset cannot hold it.
bool to_locale_codeset(const char* text, std::string& out) {
    if (run.sjis_output) {
        out = text;
        return true;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    bool ascii = true;
    // Pure ASCII lines skip the converter, so most of the usage still appears when iconv does not
    // know the codeset.
    for (size_t i = 0; p[i] != 0; ++i) ascii = ascii && p[i] < 0x80;
    if (ascii) {
        out = text;
        return true;
    }
    iconv_t cd = ::iconv_open(nl_langinfo(CODESET), "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv wants a writable source pointer, hence the copy.
    std::string in = text;
    char* src = in.data();
    size_t left = in.size();
    // Four output bytes for each input byte, and 16 more for shift sequences.
    out.assign(left * 4 + 16, '\0');
    char* dst = out.data();
    size_t room = out.size();
    // All input must be consumed, then the call without input writes the sequence that returns a
    // stateful codeset to its initial state. It has to come second and before the converter is
    // closed.
    const bool ok = ::iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0 &&
                    ::iconv(cd, nullptr, nullptr, &dst, &room) != static_cast<size_t>(-1);
    ::iconv_close(cd);
    // room is what iconv left unused, so the difference is the length written. After a failure out
    // may hold part of the line, and the caller must replace it.
    out.resize(out.size() - room);
    return ok;
}

// Bytes for standard output as they are (the text is already in the locale's codeset).
void write_out(const std::string& text) {
    TextStream& out = std_out();
    // The write below bypasses the stream's buffer, so buffered text goes first to keep the order.
    // If that flush fails, nothing more is written.
    stream_flush(out);
    if (!out.failed && !write_all(out.fd, text.data(), text.size())) out.failed = true;
}

struct UsageLine {
    const char* text;      // Shift-JIS
    const char* fallback;  // for a codeset without Japanese
};

// A line with Japanese text needs a fallback, or it becomes an empty line where the conversion
// fails. ASCII lines are never converted and can leave it null.
const UsageLine usage_lines[] = {
    {"Usage: xub [-Kn] [DIRECTORY | LOG-FILE]... [OPTION]...", nullptr},
    {"テレホーダイ損得計算: would NTT's night flat rate (23:00-08:00) have paid off, month by month?",
     "Telehodai calculator: would NTT's night flat rate (23:00-08:00) have paid off, month by month?"},
    {"", nullptr},
    {"  -Kn            class: 1 = 1800, 2 = 2400, 3 = 3600, 4 = 4800 yen (before the other options)", nullptr},
    {"  -Mday          billing closing day 1-31 (31: month end)", nullptr},
    {"  -Syymmdd       count calls from this date on", nullptr},
    {"  -Tn,c,s        access point: text s at column c; n = 0 the class's rate, 1 the local rate", nullptr},
    {"  -Cn1,n2,n3,n4  a log format by columns      -Fn  built-in log format n (-F: all)", nullptr},
    {"  -P0 text report on standard output   -P1 viewer   -P2 add-in layout   -P3 both", nullptr},
    {"  -I listings   -_ each month as it is read   -H help pages   -? option summary", nullptr},
    {"  -Q the author's portrait", nullptr},
    {"  --as-of=DATE   the report as of DATE (YYYY-MM-DD or YYMMDD) instead of today", nullptr},
    {"  --as-of=last   the report as of the last call counted in the logs", nullptr},
    {"  --utf8         UTF-8 text in XUB.OUT and XUB.HLP too, whatever the locale", nullptr},
    {"  --sjis         Shift-JIS bytes on standard output and error, whatever the locale", nullptr},
    {"  --png=FILE     the viewer without a terminal, the screen written as a PNG picture", nullptr},
    {"  --keys=LIST    with --png: keys fed to it first (down,pgdn,shift+up,I,space,wait:2s ...)", nullptr},
    {"  --window       the viewer in a window of its own (SDL2) in the PC-98's pixels", nullptr},
    {"  --chart=FILE   also a PNG chart of every month and of the calls by hour of the day", nullptr},
    {"  --csv[=FILE]   the months and the summary as CSV (UTF-8): on standard output in place", nullptr},
    {"                 of the report, or into FILE besides it   --json[=FILE]  the same as JSON", nullptr},
    {"  --compare      the totals under each of the four classes, the cheapest marked", nullptr},
    {"  --help         this usage        --version  the version", nullptr},
    {"", nullptr},
    {"With no names, the default logs of the known terminal programs are read from the current", nullptr},
    {"directory. The exit status is 0 after a run or help, 1 after an error.", nullptr},
};

}  // namespace

const LongOption* find_long_option(const char* arg) {
    // The second byte is read only when the first is "-", so an empty argument is not read past
    // its end.
    if (arg[0] != '-' || arg[1] != '-') return nullptr;
    const char* name = arg + 2;
    const char* eq = std::strchr(name, '=');
    // For "--png=a.png" the length is 3. A bare "--" or "--=x" has length 0 and matches nothing,
    // and neither does a shortened name such as "--js". The parser then treats such arguments as
    // ordinary ones.
    const size_t length = eq ? static_cast<size_t>(eq - name) : std::strlen(name);
    for (const LongOption* o = long_options; o->name; ++o)
        if (length > 0 && std::strlen(o->name) == length && std::memcmp(o->name, name, length) == 0) return o;
    return nullptr;
}

void take_long_options(int argc, char** argv, bool* taken) {
    // Must precede the handlers, since --as-of may change run.today. parser.long_request must be
    // long_none on entry, or the walk would end after the first option.
    clock_date = DateYMD{run.today.year, run.today.month, run.today.day};
    pixel_request = PixelRequest{};
    reset_chart_option();
    export_request = ExportRequest{};
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        const LongOption* option = find_long_option(argv[i]);
        if (!option) continue;
        taken[i] = true;
        const char* eq = std::strchr(argv[i], '=');
        // Three cases are kept apart: "--csv=a" gives "a", "--csv=" gives an empty string and a
        // bare "--csv" gives null. Other bare options get an empty string.
        const char* value = eq ? eq + 1 : option->optional_value ? nullptr : "";
        if (!eq && option->takes_value) {
            if (i + 1 >= argc || !argv[i + 1]) {
                refuse(*option, "", false, "needs a value");
                return;
            }
            // The next argument is taken whatever it looks like, so "--png --utf8" names a file
            // "--utf8". Marking it as taken keeps the parser from reading it as an option or a
            // path.
            value = argv[++i];
            taken[i] = true;
        }
        const bool value_refused = eq && !option->takes_value && !option->optional_value;
        // The handler is not called when a value is given to an option that takes none, so the
        // setting stays as it was. This includes an empty value, as in "--utf8=".
        const char* reason = value_refused ? "takes no value" : option->handler(value);
        if (reason) {
            refuse(*option, value ? value : "", eq || option->takes_value, reason);
            return;
        }
        // --help and --version end the walk here, so later arguments and the conflict checks below
        // cannot turn them into an error.
        if (parser.long_request != long_none) return;
    }
    // Conflicts are checked after the whole walk because the options may stand in any order. The
    // pixel options come first, and the check that finds a conflict also sets name.
    const char* name = nullptr;
    const char* reason = pixel_options_conflict(name);
    if (!reason) reason = export_options_conflict(name);
    if (reason) {
        std::snprintf(parser.long_reason, sizeof parser.long_reason, "--%s: %s", name, reason);
        parser.long_request = long_fault;
    }
}

const char* handle_as_of(const char* value) {
    if (value[0] == '\0') return "no date given (YYYY-MM-DD, YYMMDD or last)";
    if (std::strcmp(value, "last") == 0) {
        // The logs tell the date once they are read; until then today is the clock's.
        run.as_of = AS_OF_LAST;
        use_clock_date();
        return nullptr;
    }
    DateYMD date;
    switch (parse_as_of_date(value, date)) {
    case AS_OF_PARSED:
        run.as_of = AS_OF_DATE;
        // Reached for a valid date alone; the refused cases leave the run's date untouched.
        apply_as_of(date);
        return nullptr;
    case AS_OF_NO_SUCH_DAY:
        return "no such day";
    case AS_OF_OUT_OF_RANGE:
        return "outside 1980-01-01 to 2079-12-31";
    default:
        return "not a date (YYYY-MM-DD, YYMMDD or last)";
    }
}

const char* handle_utf8(const char*) {
    // Whichever of --utf8 and --sjis stands second is refused; repeating the same one is accepted.
    if (run.sjis_output) return "cannot be used with --sjis";
    run.utf8_output = 1;
    return nullptr;
}

const char* handle_sjis(const char*) {
    if (run.utf8_output) return "cannot be used with --utf8";
    run.sjis_output = 1;
    return nullptr;
}

const char* handle_long_help(const char*) {
    // Just notes the request; the text is written by finish_long_request once the parser has seen
    // it.
    parser.long_request = long_help;
    return nullptr;
}

const char* handle_long_version(const char*) {
    parser.long_request = long_version;
    return nullptr;
}

void write_usage() {
    std::string text;
    for (const UsageLine& line : usage_lines) {
        std::string converted;
        // Also discards whatever a failed conversion left in converted.
        if (!to_locale_codeset(line.text, converted)) converted = line.fallback ? line.fallback : "";
        text += converted;
        text += '\n';
    }
    write_out(text);
}

void write_version() {
    // The literal text here is ASCII and goes out without conversion; Japanese text would have to
    // pass through to_locale_codeset first.
    write_out(std::string("xub ") + VERSION_TEXT +
              "\nA Telehodai calculator: reads the call-charge logs of 1990s Japanese terminal programs and\n"
              "tells, billing month by billing month, whether NTT's night flat rate would have paid off.\n"
              "Copyright (c) 2026 the xub authors.\n"
              "MIT License: free to use, change and share, with no warranty; the terms are in LICENSE.\n");
}

void finish_long_request() {
    // The cases have no break and rely on exit_program not returning. The default serves
    // long_fault, and the parser does not call this function for long_none.
    switch (parser.long_request) {
    case long_help:
        write_usage();
        exit_program(0);
    case long_version:
        write_version();
        exit_program(0);
    default:
        stream_printf(std_err(), "xub: %s\nTry 'xub --help' for the options.\n", parser.long_reason);
        exit_program(1);
    }
}
