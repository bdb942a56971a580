#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <initializer_list>

#include "console/cell_view.h"
#include "console/layer_state.h"
#include "console/pixel_presenter.h"
#include "console/terminfo_keys.h"
#include "core/display_text.h"
#include "core/text_stream.h"

// Last: terminfo defines many short macros.
#include <curses.h>
#include <term.h>

namespace {

// What a terminal needs to be sent, from terminfo (ANSI forms when it has no entry).
struct Capabilities {
    const char* cup = "\033[%i%p1%d;%p2%dH";
    const char* sgr0 = "\033[0m";
    const char* setaf = "\033[3%p1%dm";
    const char* setab = "\033[4%p1%dm";
    const char* bold = "\033[1m";
    const char* rev = "\033[7m";
    const char* civis = "\033[?25l";
    const char* cnorm = "\033[?25h";
    const char* cvvis = "";
    const char* smcup = "\033[?1049h";
    const char* rmcup = "\033[?1049l";
    const char* clear = "\033[H\033[2J";
    const char* csr = "\033[%i%p1%d;%p2%dr";
    const char* ind = "\n";
    const char* ri = "\033M";
    const char* smkx = "";  // keypad mode: the keys send the strings the description names
    const char* rmkx = "";
    int colours = 8;
    // No colours sent (NO_COLOR, or a terminal without them): reverse video and bold instead.
    bool mono = false;
    bool last_cell_scrolls = false;  // writing the bottom-right cell scrolls (am without xenl)
};

struct Terminal {
    bool open = false;
    int in_fd = -1;
    int out_fd = -1;
    int tty_fd = -1;          // /dev/tty when the standard streams are not the terminal
    Capabilities caps;
    int rows = 0, cols = 0;
    bool too_small_shown = false;
    bool shadow_valid = false;
    CellGlyph shadow[SCREEN_ROWS * SCREEN_COLS];
    int16_t shown_cursor_kind = -1;
};

Terminal tty;
// The smallest terminal the full-screen modes take: the viewer and the help screens leave
// the model's row 25 empty.
constexpr int MIN_ROWS = SCREEN_ROWS - 1;
InputSource stdin_source{0};
InputSource tty_source;
std::string out;  // the update being built

// State the signal handlers use: plain values prepared beforehand.
volatile sig_atomic_t resize_pending = 0;
volatile sig_atomic_t termios_saved = 0;
int termios_fd = -1;
struct termios saved_termios;
char leave_bytes[128];
size_t leave_length = 0;
char enter_bytes[128];
size_t enter_length = 0;
char handed_leave_bytes[64];  // what still needs undoing while a child has the terminal
size_t handed_leave_length = 0;
// The terminal is handed to a child program (cooked modes, normal screen); its process id.
volatile sig_atomic_t handed_over = 0;
volatile sig_atomic_t child_pid = 0;
bool handlers_installed = false;
bool handlers_for_child = false;  // installed only while a child runs (no terminal open)
struct sigaction old_actions[8];
const int handled_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int HANDLED_COUNT = sizeof handled_signals / sizeof handled_signals[0];

void make_raw(struct termios& t) {
    t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void on_signal(int sig);

// Puts the terminal back as it was found (async-signal-safe).
void emergency_restore() {
    if (tty.open) {
        if (handed_over)
            write_all(tty.out_fd, handed_leave_bytes, handed_leave_length);
        else if (leave_length)
            write_all(tty.out_fd, leave_bytes, leave_length);
    }
    if (termios_saved) tcsetattr(termios_fd, TCSADRAIN, &saved_termios);
}

// The program is ending while a child has the terminal: the child ends with it, so that
// nothing changes the terminal after it has been put back (waits for it up to a second).
void end_child(int sig) {
    const pid_t pid = child_pid;
    if (pid <= 0) return;
    kill(pid, sig);
    kill(pid, SIGCONT);  // a stopped child acts on the signal
    const struct timespec pause {0, 10 * 1000 * 1000};
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) nanosleep(&pause, nullptr);
    child_pid = 0;
}

// SIGTSTP's own action (the process stops), then this handler again.
void stop_self() {
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
}

void on_signal(int sig) {
    if (sig == SIGWINCH) {
        resize_pending = 1;
        return;
    }
    const int saved_errno = errno;
    if (sig == SIGCONT) {
        // While a child has the terminal it is the child's to set up again.
        if (!handed_over) {
            if (termios_saved) {
                struct termios t = saved_termios;
                make_raw(t);
                tcsetattr(termios_fd, TCSADRAIN, &t);
            }
            if (tty.open) write_all(tty.out_fd, enter_bytes, enter_length);
            resize_pending = 1;
        }
        errno = saved_errno;
        return;
    }
    if (sig == SIGTSTP) {
        // Continued: SIGCONT has taken the terminal again (unless a child has it).
        if (!handed_over) emergency_restore();
        stop_self();
        errno = saved_errno;
        return;
    }
    if (child_pid > 0) end_child(sig);
    emergency_restore();
    // End as the signal would have ended the program.
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_handlers() {
    if (handlers_installed) return;
    handlers_installed = true;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < HANDLED_COUNT; ++i) {
        const int sig = handled_signals[i];
        sigaction(sig, nullptr, &old_actions[i]);
        // A signal the caller ignores (nohup) stays ignored.
        if (old_actions[i].sa_handler == SIG_IGN && sig != SIGWINCH && sig != SIGCONT) continue;
        sigaction(sig, &sa, nullptr);
    }
}

void remove_handlers() {
    if (!handlers_installed) return;
    handlers_installed = false;
    for (int i = 0; i < HANDLED_COUNT; ++i) sigaction(handled_signals[i], &old_actions[i], nullptr);
}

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

// tputs sends through this.
int put_out(int c) {
    out += static_cast<char>(c);
    return c;
}

void emit(const char* cap) {
    if (cap && *cap) tputs(cap, 1, put_out);
}

void emit_move(int row, int col) { emit(tiparm(tty.caps.cup, row, col)); }

const char* capability(const char* name, const char* fallback) {
    char* s = tigetstr(name);
    if (s == reinterpret_cast<char*>(-1) || s == nullptr) return fallback;
    return s;
}

// NO_COLOR set and not empty: no colours (no-color.org).
bool no_colour_asked() {
    const char* v = std::getenv("NO_COLOR");
    return v && *v;
}

bool load_capabilities() {
    const char* name = std::getenv("TERM");
    if (!name || !*name || std::strcmp(name, "dumb") == 0) return false;
    // terminfo is read once for each terminal type; its strings stay until TERM changes.
    static int loaded = -1;  // -1 not yet, 0 no entry (ANSI forms), 1 loaded
    static std::string loaded_name;
    if (loaded < 0 || loaded_name != name) {
        TERMINAL* previous = cur_term;
        int err = 0;
        loaded = setupterm(nullptr, tty.out_fd, &err) == OK ? 1 : 0;
        if (previous && cur_term != previous) del_curterm(previous);
        loaded_name = name;
    }
    if (loaded == 0) {
        tty.caps = Capabilities{};
        tty.caps.mono = no_colour_asked();
        forget_terminfo_keys();
        return true;
    }
    Capabilities c;
    c.cup = capability("cup", nullptr);
    if (!c.cup) return false;
    c.sgr0 = capability("sgr0", "");
    c.setaf = capability("setaf", "");
    c.setab = capability("setab", "");
    c.bold = capability("bold", "");
    c.rev = capability("rev", "");
    c.civis = capability("civis", "");
    c.cnorm = capability("cnorm", "");
    c.cvvis = capability("cvvis", "");
    c.smcup = capability("smcup", "");
    c.rmcup = capability("rmcup", "");
    c.clear = capability("clear", "\033[H\033[2J");
    c.csr = capability("csr", "");
    c.ind = capability("ind", "\n");
    c.ri = capability("ri", "");
    c.smkx = capability("smkx", "");
    c.rmkx = capability("rmkx", "");
    c.colours = tigetnum("colors");
    if (c.colours < 0) c.colours = 0;
    c.last_cell_scrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    c.mono = no_colour_asked() || c.colours < 8;
    tty.caps = c;
    learn_terminfo_keys([](const char* key_name) -> const char* { return capability(key_name, nullptr); });
    return true;
}

// The byte string of capability sequences, for the signal handlers.
size_t prepare(char* target, size_t capacity, std::initializer_list<const char*> caps) {
    out.clear();
    for (const char* cap : caps) emit(cap);
    size_t n = out.size() < capacity ? out.size() : capacity;
    std::memcpy(target, out.data(), n);
    out.clear();
    return n;
}

// How the full-screen mode ends: the alternate screen left, or on a terminal without one
// the screen cleared, so that the shell's prompt starts on a fresh line.
const char* leave_screen() { return *tty.caps.smcup ? tty.caps.rmcup : tty.caps.clear; }

void query_size() {
    struct winsize ws {};
    if (ioctl(tty.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        tty.rows = ws.ws_row;
        tty.cols = ws.ws_col;
    } else {
        tty.rows = SCREEN_ROWS;
        tty.cols = SCREEN_COLS;
    }
}

// The PC-98 palette as terminal colours: levels 0-15 of each gun (times 17 for 0-255).
int terminal_colour(uint8_t c) {
    static const uint8_t ansi16[16] = {0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15};
    if (tty.caps.colours >= 256) {
        static const uint8_t levels[16][3] = {{0, 0, 0},    {0, 0, 7},    {7, 0, 0},    {7, 0, 7},
                                              {0, 7, 0},    {0, 7, 7},    {7, 7, 0},    {7, 7, 7},
                                              {4, 4, 4},    {0, 0, 15},   {15, 0, 0},   {15, 0, 15},
                                              {0, 15, 0},   {0, 15, 15},  {15, 15, 0},  {15, 15, 15}};
        const uint8_t* l = levels[c & 15];
        if (l[0] == l[1] && l[1] == l[2]) {
            if (l[0] == 0) return 16;
            if (l[0] == 15) return 231;
            return 232 + (l[0] * 17 - 8) / 10;  // the grey ramp 8, 18, ... 238
        }
        auto cube = [](int level) { int v = level * 17; return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
        return 16 + 36 * cube(l[0]) + 6 * cube(l[1]) + cube(l[2]);
    }
    return ansi16[c & 15];
}

struct Pen {
    int fg = -1, bg = -1;    // -1 = not known
    bool bold = false;
    int marked = -1;         // without colours: reverse (and bold) on; -1 = not known
    int row = -1, col = -1;  // the terminal's cursor; -1 = not known
};
Pen pen;

// Without colours, what colour marks stands out in reverse video and bold: the bars and
// titles (a coloured background) and red text.
bool marked_colour(uint8_t fg, uint8_t bg) { return bg != 0 || (fg & 7) == 2; }

// Sends only the colour that changed.
void set_pen(uint8_t fg, uint8_t bg) {
    if (pen.fg == fg && pen.bg == bg) return;
    if (tty.caps.mono) {
        const int marked = marked_colour(fg, bg) ? 1 : 0;
        if (pen.marked != marked) {
            emit(tty.caps.sgr0);
            if (marked) {
                emit(tty.caps.rev);
                emit(tty.caps.bold);
            }
            pen.marked = marked;
        }
    } else if (tty.caps.colours >= 16) {
        if (pen.fg != fg) emit(tiparm(tty.caps.setaf, terminal_colour(fg)));
        if (pen.bg != bg) emit(tiparm(tty.caps.setab, terminal_colour(bg)));
    } else if (tty.caps.colours >= 8) {
        const int f = terminal_colour(fg), b = terminal_colour(bg);
        const bool bold = f >= 8;
        if (pen.bold && !bold) {
            emit(tty.caps.sgr0);  // the only way to end bold
            pen.fg = pen.bg = -1;
        }
        if (bold && !pen.bold) emit(tty.caps.bold);
        pen.bold = bold;
        if (pen.fg != fg) emit(tiparm(tty.caps.setaf, f & 7));
        if (pen.bg != bg) emit(tiparm(tty.caps.setab, b & 7));
    }
    pen.fg = fg;
    pen.bg = bg;
}

void move_to(int row, int col) {
    if (pen.row == row && pen.col == col) return;
    emit_move(row, col);
    pen.row = row;
    pen.col = col;
}

void advance(int cells) {
    pen.col += cells;
    if (pen.col >= tty.cols) pen.row = pen.col = -1;  // the terminal may hold a pending wrap
}

void append_char(const CellGlyph& g) {
    if (terminal_is_utf8()) {
        append_utf8(out, g.ch);
        return;
    }
    if (g.kind == cell_dots) {
        out += ':';
        return;
    }
    char sjis[2] = {static_cast<char>(g.sjis[0]), static_cast<char>(g.sjis[1])};
    convert_for_display(sjis, g.sjis[1] ? 2 : 1, out, true);
}

int display_width(char32_t c) {
    if (c < 0x80) return 1;
    int w = wcwidth(static_cast<wchar_t>(c));
    return w;
}

// Draws one cell, or a full-width character over two.
void draw_glyph(int row, int col, CellGlyph g) {
    if (g.kind == cell_wide_left) {
        set_pen(g.fg, g.bg);
        if (display_width(g.ch) == 2) {
            move_to(row, col);
            append_char(g);
            advance(2);
            return;
        }
        // A width the terminal may see otherwise: blank the right cell, draw, then place
        // the cursor again ourselves.
        move_to(row, col + 1);
        out += ' ';
        pen.row = pen.col = -1;
        move_to(row, col);
        append_char(g);
        pen.row = pen.col = -1;
        return;
    }
    if (g.kind != cell_dots && display_width(g.ch) != 1) {
        g.ch = U'?';
        g.sjis[0] = '?';
        g.sjis[1] = 0;
    }
    if (g.kind == cell_dots && !terminal_is_utf8()) g.ch = U':';
    if (g.kind == cell_dots && tty.caps.mono) g.fg = 15;  // the dots without colour
    set_pen(g.fg, g.bg);
    move_to(row, col);
    append_char(g);
    advance(1);
}

void flush_out() {
    if (out.empty()) return;
    write_all(tty.out_fd, out.data(), out.size());
    out.clear();
}

void full_clear() {
    emit(tty.caps.sgr0);
    pen = Pen{};
    set_pen(15, 0);
    emit(tty.caps.clear);
    pen.row = pen.col = -1;
    tty.shadow_valid = false;
}

void show_size_message() {
    full_clear();
    char text[160];
    std::snprintf(text, sizeof text, "端末を 80×24 以上に広げてください (いまは %d×%d。80×25 の画面の 1～24 行を表示します)",
                  tty.cols, tty.rows);
    emit_move(0, 0);
    convert_for_display(text, std::strlen(text), out, true);
    pen.row = pen.col = -1;
    tty.too_small_shown = true;
}

}  // namespace

bool terminal_open() {
    if (tty.open) return true;
    const bool std_tty = isatty(0) == 1 && isatty(1) == 1;
    int tty_fd = -1;
    if (!std_tty) {
        tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty_fd < 0) return false;
    }
    const bool ok = terminal_open_on(isatty(0) == 1 ? 0 : tty_fd, isatty(1) == 1 ? 1 : tty_fd);
    if (ok) {
        tty.tty_fd = tty_fd;
    } else if (tty_fd >= 0) {
        ::close(tty_fd);
    }
    return ok;
}

bool terminal_open_on(int in_fd, int out_fd) {
    if (tty.open) return true;
    tty.tty_fd = -1;
    tty.in_fd = in_fd;
    tty.out_fd = out_fd;
    if (!load_capabilities() || tcgetattr(tty.in_fd, &saved_termios) != 0) return false;
    flush_standard_streams();
    termios_fd = tty.in_fd;
    termios_saved = 1;
    struct termios raw = saved_termios;
    make_raw(raw);
    tcsetattr(tty.in_fd, TCSADRAIN, &raw);

    leave_length = prepare(leave_bytes, sizeof leave_bytes, {tty.caps.sgr0, tty.caps.cnorm, tty.caps.rmkx, leave_screen()});
    enter_length = prepare(enter_bytes, sizeof enter_bytes, {tty.caps.smcup, tty.caps.smkx, tty.caps.civis});
    handed_leave_length = prepare(handed_leave_bytes, sizeof handed_leave_bytes, {tty.caps.sgr0, tty.caps.cnorm});
    handed_over = 0;
    tty.open = true;
    if (handlers_for_child) {
        handlers_for_child = false;
        remove_handlers();
    }
    install_handlers();
    locale_hint_due = locale_hint_due || !locale_shows_japanese();
    static bool exit_hook = false;
    if (!exit_hook) {
        exit_hook = true;
        std::atexit(terminal_close);
    }

    InputSource& src = tty.in_fd == 0 ? stdin_source : tty_source;
    src.fd = tty.in_fd;
    src.used = 0;
    src.at_end = false;

    out.clear();
    emit(tty.caps.smcup);
    emit(tty.caps.smkx);
    emit(tty.caps.civis);
    tty.shown_cursor_kind = 0;
    query_size();
    resize_pending = 0;
    tty.too_small_shown = false;
    full_clear();
    flush_out();
    return true;
}

void terminal_close() {
    if (!tty.open) return;
    out.clear();
    emit(tty.caps.sgr0);
    emit(tty.caps.cnorm);
    // A child has it off the alternate screen and out of keypad mode already.
    if (!handed_over) {
        emit(tty.caps.rmkx);
        emit(leave_screen());
    }
    flush_out();
    tty.open = false;
    handed_over = 0;
    if (termios_saved) {
        tcsetattr(termios_fd, TCSADRAIN, &saved_termios);
        termios_saved = 0;
    }
    remove_handlers();
    tty_source.used = 0;
    if (tty.in_fd == 0) stdin_source.used = 0;
    if (tty.tty_fd >= 0) ::close(tty.tty_fd);
    tty.tty_fd = -1;
    tty_source.fd = -1;
    tty.in_fd = tty.out_fd = -1;
    write_locale_hint();
}

bool terminal_is_open() { return tty.open; }

bool terminal_hand_over() {
    if (!tty.open || handed_over) return false;
    flush_standard_streams();
    // As curses' endwin: the cursor to the last row, attributes reset, the cursor shown, keypad
    // mode and the alternate screen left; nothing is cleared.
    out.clear();
    emit_move(tty.rows - 1, 0);
    emit(tty.caps.sgr0);
    emit(tty.caps.cnorm);
    emit(tty.caps.rmkx);
    emit(tty.caps.rmcup);
    flush_out();
    handed_over = 1;
    if (termios_saved) tcsetattr(termios_fd, TCSADRAIN, &saved_termios);
    return true;
}

void terminal_take_back() {
    if (!tty.open || !handed_over) return;
    if (termios_saved) {
        struct termios raw = saved_termios;
        make_raw(raw);
        tcsetattr(termios_fd, TCSADRAIN, &raw);
    }
    out.clear();
    emit(tty.caps.smcup);
    emit(tty.caps.smkx);
    emit(tty.caps.civis);
    flush_out();
    handed_over = 0;
    child_pid = 0;
    tty.shown_cursor_kind = 0;
    // The child may have drawn anything and the terminal may have another size: the next
    // update sends everything.
    pen = Pen{};
    query_size();
    resize_pending = 0;
    tty.too_small_shown = false;
    tty.shadow_valid = false;
}

bool terminal_handed_over() { return handed_over != 0; }

void terminal_set_child(int pid) {
    // Without an open terminal (the window presenter) the handlers stand only while the
    // child runs: a signal that ends the program ends the child too.
    child_pid = pid;
    if (pid > 0 && !handlers_installed) {
        install_handlers();
        handlers_for_child = true;
    }
    if (pid <= 0 && handlers_for_child) {
        handlers_for_child = false;
        remove_handlers();
    }
}

namespace {

CellGlyph frame[SCREEN_ROWS * SCREEN_COLS];

bool rows_equal(int new_row, int old_row) {
    const CellGlyph* a = &frame[new_row * SCREEN_COLS];
    const CellGlyph* b = &tty.shadow[old_row * SCREEN_COLS];
    for (int c = 0; c < SCREEN_COLS; ++c)
        if (!(a[c] == b[c])) return false;
    return true;
}

// A shadow row that matches nothing, so that each of its cells is sent.
void forget_row(int row) {
    for (int c = 0; c < SCREEN_COLS; ++c) {
        CellGlyph& g = tty.shadow[row * SCREEN_COLS + c];
        g = CellGlyph{};
        g.ch = 0xFFFFFFFF;
    }
}

// When a block of rows shows what other rows showed before (the table scrolled), the
// terminal moves them itself: one scroll instead of every cell.
void scroll_moved_rows(int rows) {
    if (!*tty.caps.csr || !*tty.caps.ri) return;
    int best_benefit = 1, best_shift = 0, best_first = 0, best_last = 0;
    for (int shift = -12; shift <= 12; ++shift) {
        if (shift == 0) continue;
        int r = 0;
        while (r < rows) {
            if (r + shift < 0 || r + shift >= rows || !rows_equal(r, r + shift)) {
                ++r;
                continue;
            }
            const int first = r;
            int benefit = 0;
            while (r < rows && r + shift >= 0 && r + shift < rows && rows_equal(r, r + shift)) {
                if (!rows_equal(r, r)) ++benefit;
                ++r;
            }
            if (benefit > best_benefit) {
                best_benefit = benefit;
                best_shift = shift;
                best_first = first;
                best_last = r - 1;
            }
        }
    }
    if (best_shift == 0) return;
    set_pen(15, 0);
    if (best_shift > 0) {
        // Rows first+shift ... last+shift move up to first ... last.
        const int top = best_first, bottom = best_last + best_shift;
        emit(tiparm(tty.caps.csr, top, bottom));
        emit_move(bottom, 0);
        for (int i = 0; i < best_shift; ++i) emit(tty.caps.ind);
        std::memmove(&tty.shadow[top * SCREEN_COLS], &tty.shadow[(top + best_shift) * SCREEN_COLS],
                     sizeof(CellGlyph) * SCREEN_COLS * static_cast<size_t>(best_last - best_first + 1));
        for (int row = best_last + 1; row <= bottom; ++row) forget_row(row);
    } else {
        const int k = -best_shift;
        const int top = best_first - k, bottom = best_last;
        emit(tiparm(tty.caps.csr, top, bottom));
        emit_move(top, 0);
        for (int i = 0; i < k; ++i) emit(tty.caps.ri);
        std::memmove(&tty.shadow[best_first * SCREEN_COLS], &tty.shadow[top * SCREEN_COLS],
                     sizeof(CellGlyph) * SCREEN_COLS * static_cast<size_t>(best_last - best_first + 1));
        for (int row = top; row < best_first; ++row) forget_row(row);
    }
    emit(tiparm(tty.caps.csr, 0, tty.rows - 1));
    pen.row = pen.col = -1;
}

}  // namespace

void terminal_present(const ConsoleModel& model, int16_t cursor_kind, int16_t cursor_row, int16_t cursor_col) {
    if (!tty.open) return;
    out.clear();
    if (resize_pending) {
        resize_pending = 0;
        query_size();
        tty.shadow_valid = false;
        tty.too_small_shown = false;
        tty.shown_cursor_kind = -1;
    }
    if (tty.rows < MIN_ROWS || tty.cols < SCREEN_COLS) {
        if (!tty.too_small_shown) show_size_message();
        flush_out();
        return;
    }
    // On a terminal of 24 rows the model's last row is not shown.
    const int rows = tty.rows < SCREEN_ROWS ? tty.rows : SCREEN_ROWS;
    // The terminal's bottom-right cell, when writing it would scroll the screen.
    const int unsafe_cell = tty.caps.last_cell_scrolls && rows == tty.rows && tty.cols == SCREEN_COLS
                                ? rows * SCREEN_COLS - 1
                                : -1;
    if (tty.too_small_shown || !tty.shadow_valid) {
        full_clear();
        tty.too_small_shown = false;
    }
    const bool all = !tty.shadow_valid;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) frame[r * SCREEN_COLS + c] = cell_glyph(model, r, c);
    if (!all) scroll_moved_rows(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const int i = r * SCREEN_COLS + c;
            const CellGlyph& g = frame[i];
            if (g.kind == cell_wide_left) {
                const CellGlyph& right = frame[i + 1];
                const bool changed = all || !(tty.shadow[i] == g) || !(tty.shadow[i + 1] == right);
                if (changed && i + 1 != unsafe_cell) draw_glyph(r, c, g);
                tty.shadow[i] = g;
                tty.shadow[i + 1] = right;
                ++c;
                continue;
            }
            // A blank cell after a full clear needs nothing sent.
            const bool plain_blank = g.kind == cell_single && g.ch == U' ' && g.bg == 0;
            if ((all ? !plain_blank : !(tty.shadow[i] == g)) && i != unsafe_cell) draw_glyph(r, c, g);
            tty.shadow[i] = g;
        }
    }
    tty.shadow_valid = true;
    if (cursor_kind != tty.shown_cursor_kind) {
        emit(cursor_kind == 0 ? tty.caps.civis : tty.caps.cnorm);
        if (cursor_kind == 1) emit(tty.caps.cvvis);
        tty.shown_cursor_kind = cursor_kind;
    }
    if (cursor_kind != 0 && cursor_row >= 1 && cursor_row <= rows && cursor_col >= 1 &&
        cursor_col <= SCREEN_COLS)
        move_to(cursor_row - 1, cursor_col - 1);
    flush_out();
}

void terminal_console_output(const char* text) {
    if (tty.open || layer.headless) return;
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

InputSource* terminal_input() {
    if (!tty.open) return nullptr;
    return tty.in_fd == 0 ? &stdin_source : &tty_source;
}

InputSource& standard_input() { return stdin_source; }

bool fill_input(InputSource& source, int timeout_ms) {
    if (source.fd < 0 || source.at_end || source.used >= sizeof source.bytes) return false;
    struct pollfd p {source.fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r <= 0) return false;  // nothing, or a signal (a resize) came first
    ssize_t n = ::read(source.fd, source.bytes + source.used, sizeof source.bytes - source.used);
    if (n > 0) {
        source.used += static_cast<size_t>(n);
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    source.at_end = true;
    return false;
}

namespace {
bool stdin_raw_set = false;
struct termios stdin_saved;
}  // namespace

bool raw_stdin_begin() {
    if (isatty(0) != 1) return false;
    if (tty.open && tty.in_fd == 0) return true;
    if (tcgetattr(0, &stdin_saved) != 0) return false;
    if (!termios_saved) {
        saved_termios = stdin_saved;
        termios_fd = 0;
        termios_saved = 1;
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
    if (!tty.open && termios_fd == 0) {
        termios_saved = 0;
        remove_handlers();
    }
}


void console_present() {
    if (window_presenter_on()) {
        window_presenter_show();
        return;
    }
    if (layer.headless || !tty.open) return;
    // A snapshot's message stands over the status line for a while; the model stays as it is.
    bool message_changed = false;
    const ConsoleModel& shown = shown_model(message_changed);
    if (!layer.changed && !message_changed && !resize_pending && tty.shown_cursor_kind == layer.cursor_kind) return;
    layer.changed = false;
    terminal_present(shown, layer.cursor_kind, layer.console_row, layer.console_col);
}

void console_hand_over() {
    if (!layer.headless) terminal_hand_over();
}

void console_take_back() {
    if (layer.headless || !terminal_handed_over()) return;
    terminal_take_back();
    layer.changed = true;
}

void console_set_headless(bool on) {
    if (on) terminal_close();
    layer.headless = on;
}

