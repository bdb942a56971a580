#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "console/console_state.h"
#include "console/terminal_caps.h"
#include "console/terminal_draw.h"
#include "console/terminal_input.h"
#include "console/terminal_signals.h"
#include "core/display_text.h"
#include "core/text_stream.h"

namespace {

struct Session {
    bool open = false;
    int in_fd = -1;
    int out_fd = -1;
    int tty_fd = -1;  // /dev/tty when the standard streams are not the terminal
};
Session session;

// The locale's codeset has a form for Japanese text (UTF-8, EUC-JP, Shift-JIS ...); in C,
// POSIX and the like every Japanese cell shows as "?".
bool locale_shows_japanese() {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(bytes, L'\u3042', &state) != static_cast<size_t>(-1);
}

bool locale_hint_due = false;
bool locale_hint_written = false;

// Once a run, after the terminal is given back: why the screens showed "?" and what to do.
void write_locale_hint() {
    if (!locale_hint_due || locale_hint_written) return;
    locale_hint_written = true;
    flush_standard_streams();
    char line[256];
    const int n = std::snprintf(line, sizeof line,
                                "xub: this locale (%.40s) cannot show Japanese; run xub in a UTF-8 locale, "
                                "e.g. LC_ALL=C.UTF-8 xub\n",
                                nl_langinfo(CODESET));
    if (n > 0) write_all(STDERR_FILENO, line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// The byte strings the signal handlers write to give the terminal back and take it again.
RestoreBytes restore_bytes() {
    const Capabilities& c = terminal_caps();
    RestoreBytes r;
    r.leave_length = prepare_bytes(r.leave, sizeof r.leave, {c.sgr0, c.cnorm, c.rmkx, leave_screen()});
    r.enter_length = prepare_bytes(r.enter, sizeof r.enter, {c.smcup, c.smkx, c.civis});
    r.handed_leave_length = prepare_bytes(r.handed_leave, sizeof r.handed_leave, {c.sgr0, c.cnorm});
    return r;
}

// The full-screen modes: the alternate screen, keypad mode, the cursor hidden.
void enter_full_screen() {
    const Capabilities& c = terminal_caps();
    emit(c.smcup);
    emit(c.smkx);
    emit(c.civis);
}

}  // namespace

bool terminal_open() {
    if (session.open) return true;
    const bool std_tty = isatty(0) == 1 && isatty(1) == 1;
    int tty_fd = -1;
    if (!std_tty) {
        tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty_fd < 0) return false;
    }
    const bool ok = terminal_open_on(isatty(0) == 1 ? 0 : tty_fd, isatty(1) == 1 ? 1 : tty_fd);
    if (ok) {
        session.tty_fd = tty_fd;
    } else if (tty_fd >= 0) {
        ::close(tty_fd);
    }
    return ok;
}

bool terminal_open_on(int in_fd, int out_fd) {
    if (session.open) return true;
    session.tty_fd = -1;
    session.in_fd = in_fd;
    session.out_fd = out_fd;
    if (!load_capabilities(out_fd) || !keep_modes(in_fd)) return false;
    flush_standard_streams();
    set_raw_modes();

    arm_restore(out_fd, restore_bytes());
    set_handed_over(false);
    session.open = true;
    install_terminal_handlers();
    locale_hint_due = locale_hint_due || !locale_shows_japanese();
    static bool exit_hook = false;
    if (!exit_hook) {
        exit_hook = true;
        std::atexit(terminal_close);
    }
    attach_terminal_input(in_fd);

    attach_drawing(out_fd);
    begin_update();
    enter_full_screen();
    set_shown_cursor_kind(0);
    forget_shown();
    full_clear();
    flush_update();
    return true;
}

void terminal_close() {
    if (!session.open) return;
    const Capabilities& c = terminal_caps();
    begin_update();
    emit(c.sgr0);
    emit(c.cnorm);
    // A child has it off the alternate screen and out of keypad mode already.
    if (!terminal_handed_over()) {
        emit(c.rmkx);
        emit(leave_screen());
    }
    flush_update();
    session.open = false;
    disarm_restore();
    set_handed_over(false);
    restore_modes();
    forget_modes();
    remove_handlers();
    detach_terminal_input(session.in_fd);
    if (session.tty_fd >= 0) ::close(session.tty_fd);
    session.tty_fd = -1;
    detach_drawing();
    session.in_fd = session.out_fd = -1;
    write_locale_hint();
}

bool terminal_is_open() { return session.open; }

bool terminal_hand_over() {
    if (!session.open || terminal_handed_over()) return false;
    flush_standard_streams();
    // As curses' endwin: the cursor to the last row, attributes reset, the cursor shown, keypad
    // mode and the alternate screen left; nothing is cleared.
    const Capabilities& c = terminal_caps();
    begin_update();
    emit_move(terminal_rows() - 1, 0);
    emit(c.sgr0);
    emit(c.cnorm);
    emit(c.rmkx);
    emit(c.rmcup);
    flush_update();
    set_handed_over(true);
    restore_modes();
    return true;
}

void terminal_take_back() {
    if (!session.open || !terminal_handed_over()) return;
    set_raw_modes();
    begin_update();
    enter_full_screen();
    flush_update();
    set_handed_over(false);
    forget_child();
    set_shown_cursor_kind(0);
    // The child may have drawn anything and the terminal may have another size: the next
    // update sends everything.
    forget_shown();
}

void terminal_console_output(const char* text) {
    if (session.open || console_state.headless) return;
    // Only the sequences an ANSI terminal knows; the PC-98 function-key line has no match.
    std::string bytes;
    for (const char* p = text; *p;) {
        if (*p == '\033') {
            const char* q = p + 1;
            if (*q == '[') {
                ++q;
                while (*q && !(*q >= 0x40 && *q <= 0x7E)) ++q;
                if (!*q) break;
                std::string seq(p, static_cast<size_t>(q - p + 1));
                if (seq == "\033[2J")
                    bytes += "\033[H\033[2J";
                else if (seq.find('>') == std::string::npos && !(seq.back() == 'm' && no_colour_asked()))
                    bytes += seq;
                p = q + 1;
            } else {
                p = *q ? q + 1 : q;
            }
            continue;
        }
        const char* start = p;
        while (*p && *p != '\033') ++p;
        std::string shown;
        convert_for_display(start, static_cast<size_t>(p - start), shown, true);
        bytes += shown;
    }
    if (bytes.empty()) return;
    static int fd = -2;
    if (fd == -2) fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    flush_standard_streams();
    write_all(fd, bytes.data(), bytes.size());
}

namespace {
bool stdin_raw_set = false;
struct termios stdin_saved;
}  // namespace

bool raw_stdin_begin() {
    if (isatty(0) != 1) return false;
    if (session.open && session.in_fd == 0) return true;
    if (tcgetattr(0, &stdin_saved) != 0) return false;
    if (!modes_kept()) {
        keep_these_modes(0, stdin_saved);
        install_handlers();
    }
    struct termios raw = stdin_saved;
    make_raw(raw);
    tcsetattr(0, TCSADRAIN, &raw);
    stdin_raw_set = true;
    return true;
}

void raw_stdin_end() {
    if (!stdin_raw_set) return;
    stdin_raw_set = false;
    tcsetattr(0, TCSADRAIN, &stdin_saved);
    if (!session.open && modes_fd() == 0) {
        forget_modes();
        remove_handlers();
    }
}
