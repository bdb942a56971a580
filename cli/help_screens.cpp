/*
 * Draws or writes the help pages and option summaries, and turns keystrokes into moves between
 * them. show_help and show_error_screen each run prepare_help_screen, then a screen loop, then
 * finish_help_screen, and end the program. The loops, summary_screen and help_pager, alternate
 * render_help with help_key, which changes the page number they pass in. render_help picks the
 * text for each of the 20 slots and output_line sends it to the console, a standard stream or
 * XUB.HLP. help_console and the open help file are shared state that prepare_help_screen resets,
 * so it must run before anything is rendered.
 */
#include "cli/help_screens.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/help_tables.h"
#include "cli/parser_state.h"
#include "cli/pixel_options.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "core/colours.h"
#include "core/cp932.h"
#include "core/display_text.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "report/report_store.h"
#include "viewer/draw.h"
#include "viewer/progress.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

int (*help_key_source)() = prompt_key;

int prompt_key() {
    // Nothing waits in this case, so the flush that otherwise comes with wait_key is done here.
    // ESC reaches the default branch of help_key, which ends the summary, or the pager standing on
    // its index, so neither loop can hang.
    if (!console_is_started() && isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) != 1) {
        flush_standard_streams();
        return KEYCODE_ESC;
    }
    return wait_key();
}

namespace {

constexpr const char* HELP_FILE_NAME = "XUB.HLP";
constexpr int SUMMARY_WIDTH = 79;
constexpr int INDEX_PAGE = 0;
// Table 9 is both the last page of the pager and the option summary; table 10 takes its place in
// the wide layout.
constexpr int SUMMARY_PAGE = 9;
constexpr int WIDE_SUMMARY_TABLE = 10;

// The screens are drawn on the console (add-in layout, -P1) rather than written to a stream.
bool help_console = false;
// Opened at the first F key and kept open until finish_help_screen, so a second F adds its pages
// after the earlier ones.
TextStream help_file;
bool help_file_open = false;

TextStream& help_file_stream() {
    if (!help_file_open) {
        if (!stream_create_file(help_file, HELP_FILE_NAME)) fatal_error(FATAL_OPEN_XUB_HLP);
        help_file.on_failure = fail_output_write;
        help_file_open = true;
    }
    return help_file;
}

// The longest start of text within limit bytes that splits no double-byte character.
size_t cut_length(const char* text, size_t limit) { return sjis_prefix_length(text, std::strlen(text), limit); }

// The text with "%4s" replaced by the version.
void fill_version(const char* text, char* out, size_t capacity) {
    const char* mark = std::strstr(text, "%4s");
    if (!mark) {
        std::snprintf(out, capacity, "%s", text);
        return;
    }
    // The mark is three bytes long, hence mark + 3. VERSION_TEXT is right-aligned in at least four
    // columns, and snprintf cuts the result to capacity.
    std::snprintf(out, capacity, "%.*s%4s%s", static_cast<int>(mark - text), text, VERSION_TEXT, mark + 3);
}

// Draws text at the cursor; "@" is drawn as itself, never taken as a colour marker.
void put_literal(int16_t colour, const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    char run_text[128];
    size_t used = 0;
    auto flush = [&] {
        run_text[used] = '\0';
        if (used) put_coloured(colour, run_text);
        used = 0;
    };
    for (size_t i = 0; p[i] != 0;) {
        if (p[i] == COLOUR_MARKER) {
            flush();
            set_colour(colour);
            put_char(COLOUR_MARKER);
            ++i;
            continue;
        }
        // A double-byte character is copied whole because its second byte may be 0x40, the code of
        // "@", and must not be tested as a marker. A lead byte just before the terminator counts
        // as one byte, so the loop still meets the zero.
        const size_t step = is_sjis_lead(p[i]) && p[i + 1] != 0 ? 2 : 1;
        // One byte stays free for the terminator that flush adds: with 126 bytes used, a
        // double-byte character gives 128 and forces a flush first.
        if (used + step >= sizeof run_text) flush();
        std::memcpy(run_text + used, p + i, step);
        used += step;
        i += step;
    }
    flush();
}

struct LineTarget {
    bool screen;         // drawn on the console
    TextStream* stream;  // otherwise written here
};

void output_line(const LineTarget& target, int16_t slot, const char* text, int indent, bool key_line,
                 bool blank_key_lines, int width) {
    if (target.screen) {
        const int16_t row = static_cast<int16_t>(run.table_row_origin + slot + 1);
        const int16_t col = static_cast<int16_t>(run.table_col_origin + indent);
        // The title bar gets one coloured cell to the left of its text. With a column origin of 0
        // and an indent of 1, the cell is at column 1 and the title starts at column 2; with an
        // indent of 0 there is no column for it.
        if (slot == 0 && col >= 1) {
            locate(row, col);
            put_coloured(COLOUR_BAR, " ");
        }
        locate(row, static_cast<int16_t>(col + 1));
        put_literal(slot == 0 ? COLOUR_BAR : COLOUR_PLAIN, text);
        return;
    }
    TextStream& stream = *target.stream;
    // Nobody is asked for a key here, so the prompts are replaced by blank lines and the page
    // keeps its 20 lines.
    if (key_line && blank_key_lines) {
        if (slot == 19) {
            stream_puts(stream, "\n");
        } else {  // slots 17 and 18 of the index page
            if (indent == 10) stream_fill(stream, ' ', 10);
            stream_fill(stream, ' ', HELP_PAGE_WIDTH);
            stream_puts(stream, "\n");
        }
        return;
    }
    // Key lines go to standard error; what the stream holds must reach the screen first.
    TextStream& out = key_line ? std_err() : stream;
    if (key_line) stream_flush(std_out());
    // The title alone is cut to the width; other lines go out whole even when longer. Shorter ones
    // are padded, so a 42-byte line on a 60-column page gets 18 spaces.
    const size_t length = slot == 0 ? cut_length(text, static_cast<size_t>(width)) : std::strlen(text);
    stream_fill(out, ' ', indent);
    stream_write(out, text, length);
    if (length < static_cast<size_t>(width)) stream_fill(out, ' ', width - static_cast<int>(length));
    stream_puts(out, "\n");
}

}  // namespace

void render_help(int16_t first_page, bool to_file, SummaryKind kind) {
    // Building the target already creates XUB.HLP when to_file is set and the file is not yet
    // open.
    const LineTarget target{help_console && !to_file, to_file ? &help_file_stream() : &std_out()};
    const int16_t last_page = to_file && first_page == INDEX_PAGE ? int16_t{9} : first_page;
    // Pages drawn one over another (-H0 on the console) each start from a clear area.
    if (!to_file && (parser.help_interactive || target.screen)) clear_viewer_area();
    const bool summary_kind = kind != help_page;
    const int width = summary_kind ? SUMMARY_WIDTH : HELP_PAGE_WIDTH;

    for (int16_t p = first_page; p <= last_page; ++p) {
        const char* const* lines = help_tables[p];
        int indent = to_file ? 0 : run.addin_layout ? 1 : 10;
        // The wide table starts at the left edge, in the file as well. The pager passes help_page,
        // so its page 9 keeps the ordinary table.
        if (p == SUMMARY_PAGE && !run.addin_layout && summary_kind) {
            lines = help_tables[WIDE_SUMMARY_TABLE];
            indent = 0;
        }
        for (int16_t i = 0; i < HELP_SLOTS; ++i) {
            const bool key_line = i == 19 || (p == INDEX_PAGE && i >= 17);
            const char* text = lines[i] ? lines[i] : "";
            bool is_message = false;
            char message[BAD_ARGS_CAPACITY + 128];
            if (p == SUMMARY_PAGE && i == 0) {
                // The message with the faulty arguments is for the screen; a copy sent to the file
                // keeps the title of the table.
                if ((kind == option_error || kind == missing_file) && !to_file) {
                    std::string shown;  // arguments typed on a UTF-8 terminal, in CP932
                    command_line_text(parser.bad_args, shown);
                    std::snprintf(message, sizeof message,
                                  kind == option_error ? "オプションエラー = %-43s%s" : "ファイルがないよ = %-43s%s",
                                  shown.c_str(), run.addin_layout ? "" : "                 ");
                    // The cut is made at a character boundary, because a long file name could
                    // otherwise leave half a double-byte character at the edge.
                    message[cut_length(message, SUMMARY_WIDTH)] = '\0';
                    text = message;
                    is_message = true;
                } else if (kind == on_request) {
                    text = run.addin_layout ? summary_title_addin : summary_title_wide;
                }
            }
            if (p == SUMMARY_PAGE && i == 19 && (kind == option_error || kind == on_request))
                text = run.addin_layout ? summary_key_addin : summary_key_wide;
            char titled[256];
            // A message skips the version step, since a typed argument may itself contain "%4s"
            // and has to appear as typed.
            if (i == 0 && !is_message) {
                fill_version(text, titled, sizeof titled);
                text = titled;
            }
            output_line(target, i, text, indent, key_line, to_file || !parser.help_interactive, width);
        }
    }
}

HelpKey help_key(int16_t& state, int16_t count) {
    int b;  // wait_key flushes the streams and presents the screen before it waits
    // Bytes 0x00 and 0xFF are dropped and the next one is read, so they never fall into the
    // default branch and close a screen.
    do b = help_key_source();
    while (b == 0x00 || b == 0xFF);
    switch (b) {
    case KEYBYTE_DOWN: case KEYBYTE_RIGHT: case KEYCODE_RETURN: case 'M': case 'P': {
        // The summary passes -1 as its state, so a forward key there opens the pager. In the
        // pager, with a count of 10, page 9 steps on to (9 + 1) % 10 = 0.
        const bool entering = state == -1;
        state = static_cast<int16_t>((state + 1) % count);
        return entering ? key_pager : key_show;
    }
    case KEYBYTE_LEFT: case KEYBYTE_UP: case 'H': case 'K':
        // Adding count first keeps the remainder from going negative: from page 0 of 10 this gives
        // 9.
        state = static_cast<int16_t>((state + count - 1) % count);
        return key_show;
    case 'F': case 'f':
        return key_file;
    default:
        if (b >= '1' && b <= '9') {
            state = static_cast<int16_t>(b - '0');
            return key_show;
        }
        // Any other key goes back to the index first and ends the pager when pressed there.
        const bool on_index = state == 0;
        state = 0;
        return on_index ? key_end : key_show;
    }
}

void summary_screen(SummaryKind kind) {
    int16_t state = -1;
    render_help(SUMMARY_PAGE, false, kind);
    if (!parser.help_interactive) return;
    for (;;) {
        // A forward key leads to the pager and F writes the file and waits again; every other key
        // closes the summary. Leaving the pager does not bring the summary back.
        const HelpKey key = help_key(state, 1);
        if (key == key_file) {
            render_help(SUMMARY_PAGE, true, kind);
            continue;
        }
        if (key == key_pager) help_pager();
        return;
    }
}

void help_pager() {
    int16_t page = 0;
    bool to_file = false;
    int16_t shown = -1;
    for (;;) {
        // After F the page number is unchanged, so to_file alone triggers the rendering. The page
        // on the screen still stands and is not drawn again.
        if (page != shown || to_file) {
            render_help(page, to_file, help_page);
            shown = page;
        }
        if (parser.help_interactive) {
            const HelpKey key = help_key(page, 10);
            if (key == key_end) return;
            // Assigned after every key, so one F writes once and the next key returns to the
            // screen.
            to_file = key == key_file;
        } else if (++page >= 10) {
            return;
        }
    }
}

void prepare_help_screen() {
    // Done before the console may be stopped or restarted below.
    if (viewer.progress_box_drawn) show_progress_box(0);
    // With --png the screen is the picture's, whatever the layout.
    const bool png = start_png_screens();
    help_console = run.addin_layout || parser.console_help || png;
    help_file_open = false;
    if (help_console) {
        if (!console_start(run.addin_layout != 0)) exit_program(1);
    } else if (viewer.started || console_is_started()) {
        // Written text must be seen: the terminal is given back to the stream first.
        leave_viewer();
        console_stop();
    }
}

void finish_help_screen() {
    // The file is closed before the program ends, and the flag is cleared with it so that a later
    // request would open it anew.
    if (help_file_open) {
        stream_close(help_file);
        help_file_open = false;
    }
    flush_standard_streams();
    if (console_is_started()) console_stop();
}

void show_help() {
    prepare_help_screen();
    if (parser.help_request == 1)
        summary_screen(on_request);
    else
        help_pager();
    finish_help_screen();
    exit_program(0);
}

void show_error_screen(SummaryKind kind, const char* name) {
    // For a missing file its name replaces the argument list, which the title line reads; for an
    // option error the list stays as the parser collected it.
    if (kind == missing_file) std::snprintf(parser.bad_args, sizeof parser.bad_args, "%s", name ? name : "");
    // Error screens wait for a key whatever the options said.
    parser.help_interactive = 1;
    prepare_help_screen();
    summary_screen(kind);
    finish_help_screen();
    fatal_exit();
}
