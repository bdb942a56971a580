#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "console/key_codes.h"
#include "console/key_decoder.h"
#include "console/key_script.h"
#include "console/key_wait.h"
#include "console/pixel_presenter.h"
#include "console/presenter.h"
#include "console/terminal.h"
#include "console/terminal_input.h"
#include "console/terminal_presenter.h"
#include "core/clock.h"
#include "core/display_text.h"
#include "core/fatal.h"
#include "core/text_stream.h"

namespace {

struct Key {
    int16_t code;
    int16_t shift;
    int wait_ms = 0;       // a scripted wait (code 0): the time that passes before the next key
    int slept_ms = 0;      // of it, the time slept here
    int64_t begun_ms = -1; // when it began (monotonic_ms; -1: not yet)
};

std::deque<Key> scripted;   // console_push_key
std::deque<Key> typed;      // decoded terminal keys not yet taken
std::string fed;            // console_feed_input (tests): bytes as a terminal sends them
int16_t last_shift = 0;
std::deque<uint8_t> wait_bytes;      // bytes wait_key still owes

constexpr int POLL_WAIT_MS = 20;     // a poll without a key waits this long (26 polls: about half a second)
constexpr int PRESENTER_WAIT_MS = 1000;  // wait_key's wait for a presenter's key (the window's) between redraws
constexpr int STDIN_WAIT_MS = 200;    // wait_key's wait for a typed byte between redraws
// The clock's seconds are read with time(), which may lag the precise clock by a kernel tick:
// a wait for the next whole second ends this much after it.
constexpr int SECOND_MARGIN_MS = 15;

// Milliseconds from now until just past the time of day's next whole second.
int ms_to_next_second() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return 1000 - static_cast<int>(ts.tv_nsec / 1000000) + SECOND_MARGIN_MS;
}

bool script_waits() { return !scripted.empty() && scripted.front().wait_ms > 0; }

// A scripted wait at the front of the script: sleeps up to timeout_ms of it (-1: all of it; 0:
// only looks). A wait is over when its time has passed by the clock or has been slept here
// (a clock that stands still, as under a fixed fake time, still lets the script go on). True
// when it slept or a wait still stands; the waits that are over are taken off the script.
bool hold_for_script_wait(int timeout_ms) {
    bool slept = false;
    while (script_waits()) {
        Key& w = scripted.front();
        if (w.begun_ms < 0) w.begun_ms = monotonic_ms();
        const long left = std::min(static_cast<long>(w.wait_ms - w.slept_ms),
                                   static_cast<long>(w.wait_ms - (monotonic_ms() - w.begun_ms)));
        if (left <= 0) {
            scripted.pop_front();
            continue;
        }
        if (timeout_ms == 0 || slept) return true;
        const int slice = static_cast<int>(timeout_ms < 0 ? left : std::min(left, static_cast<long>(timeout_ms)));
        sleep_ms(slice);
        w.slept_ms += slice;
        slept = true;
    }
    return slept;  // a wait that has just ended still comes back without a key: the clock is read
}

// F12 as the terminals send it (xterm, tmux, rxvt, the Linux console).
constexpr char F12_SEQUENCE[] = "\033[24~";
constexpr size_t F12_LENGTH = sizeof F12_SEQUENCE - 1;

bool starts_with_f12(const unsigned char* b, size_t n) {
    return n >= F12_LENGTH && std::memcmp(b, F12_SEQUENCE, F12_LENGTH) == 0;
}

// F12 is taken here: the snapshot is written and its message shown at once.
void snapshot_key() {
    take_snapshot();
    console_present();
}

// A key of the bytes a terminal would send (tests' console_feed_input).
bool next_fed(Key& out) {
    while (!fed.empty()) {
        DecodedKey k;
        const auto* b = reinterpret_cast<const unsigned char*>(fed.data());
        if (starts_with_f12(b, fed.size())) {
            fed.erase(0, F12_LENGTH);
            snapshot_key();
            continue;
        }
        size_t taken = decode_terminal_key(b, fed.size(), true, terminal_is_utf8(), k);
        fed.erase(0, taken);
        if (k.code != 0) {
            out = Key{k.code, k.shift};
            return true;
        }
    }
    return false;
}

// The next typed key, waiting up to timeout_ms for one.
bool next_typed(Key& out, int timeout_ms) {
    if (!typed.empty()) {
        out = typed.front();
        typed.pop_front();
        return true;
    }
    if (next_fed(out)) return true;
    DecodedKey k;
    if (!current_presenter().poll_key(timeout_ms, k)) return false;
    out = Key{k.code, k.shift};
    return true;
}

bool next_key(Key& out, int timeout_ms, bool& from_script) {
    if (hold_for_script_wait(timeout_ms)) {
        from_script = true;
        return false;
    }
    from_script = !scripted.empty();
    if (from_script) {
        out = scripted.front();
        scripted.pop_front();
        return true;
    }
    return next_typed(out, timeout_ms);
}

// The bytes the console delivers for a key (the redefined keys while the console is started).
void key_bytes(const Key& k, bool started, std::deque<uint8_t>& out) {
    const uint16_t code = static_cast<uint16_t>(k.code);
    if (code == 0) return;
    if (code < 0x100) {
        out.push_back(static_cast<uint8_t>(code));
    } else if (code < 0x200) {
        if (started) {
            out.push_back(0xFF);
            out.push_back(static_cast<uint8_t>(code & 0xFF));
            return;
        }
        // The PC-98's own codes of the cursor keys; the other keys send nothing here.
        switch (code) {
        case KEYCODE_UP: out.push_back(KEYBYTE_UP); break;
        case KEYCODE_DOWN: out.push_back(KEYBYTE_DOWN); break;
        case KEYCODE_LEFT: out.push_back(KEYBYTE_LEFT); break;
        case KEYCODE_RIGHT: out.push_back(KEYBYTE_RIGHT); break;
        default: break;
        }
    } else if (code >= KEYCODE_GRPH_A && code <= KEYCODE_GRPH_Z) {
        out.push_back(grph_letter_bytes[code - KEYCODE_GRPH_A]);
    } else if (code >= 0x8100) {
        out.push_back(static_cast<uint8_t>(code >> 8));
        out.push_back(static_cast<uint8_t>(code & 0xFF));
    }
}

}  // namespace

namespace {

int16_t read_key_waiting(int timeout_ms) {
    console_present();
    // A scripted run for a picture: once its keys are used up the picture is taken and ESC
    // ends whatever waits for keys.
    if (png_batch_set() && scripted.empty()) {
        png_batch_ready();
        last_shift = 0;
        return KEYCODE_ESC;
    }
    Key k;
    bool from_script;
    if (!next_key(k, timeout_ms, from_script)) {
        last_shift = 0;
        return 0;
    }
    last_shift = k.shift;
    // A single byte 81-FE followed at once by another single byte: one double-byte code.
    // (A redefined key that follows is left whole.)
    if (k.code >= 0x81 && k.code <= 0xFE) {
        Key t;
        if (next_key(t, 0, from_script)) {
            if (t.code >= 0x01 && t.code <= 0xFE) return static_cast<int16_t>(k.code << 8 | t.code);
            if (from_script)
                scripted.push_front(t);
            else
                typed.push_front(t);
        }
    }
    return k.code;
}

}  // namespace

int16_t read_key() { return read_key_waiting(POLL_WAIT_MS); }

int16_t read_key_no_wait() { return read_key_waiting(0); }

int16_t read_key_until_second(bool& waited_out) {
    const bool keys_there = !scripted.empty() || !typed.empty() || !fed.empty();
    const bool would_wait = script_waits() || (!keys_there && current_presenter().can_wait());
    const int16_t key = read_key_waiting(would_wait ? ms_to_next_second() : 0);
    waited_out = would_wait && key == 0;
    return key;
}

int16_t shift_state() { return last_shift; }

namespace {

// wait_key's keys from the presenter's poll (the window); it draws again while it waits, so
// that a snapshot's message goes.
void wait_presenter_key(bool started) {
    Key k;
    if (next_typed(k, PRESENTER_WAIT_MS))
        key_bytes(k, started, wait_bytes);
    else
        console_present();
}

// wait_key's keys typed on the standard input's terminal, decoded like the viewer's; false
// when its input ended.
bool wait_terminal_key(InputSource& in, bool started) {
    raw_stdin_begin();
    DecodedKey k;
    bool got = false;
    while (!got) {
        if (read_terminal_key(in, true, k)) {
            got = true;
            break;
        }
        if (in.at_end) break;
        if (!fill_input(in, STDIN_WAIT_MS)) console_present();  // a resize redraws while waiting
    }
    raw_stdin_end();
    if (got) key_bytes(Key{k.code, k.shift}, started, wait_bytes);
    return got;
}

// wait_key's byte from a pipe or file on standard input, as it is; ESC at its end.
int read_stdin_byte(InputSource& in) {
    if (in.used > 0) {
        uint8_t b = in.bytes[0];
        std::memmove(in.bytes, in.bytes + 1, --in.used);
        return b;
    }
    unsigned char b;
    for (;;) {
        ssize_t r = ::read(in.fd, &b, 1);
        if (r == 1) return b;
        if (r < 0 && errno == EINTR) continue;
        return KEYCODE_ESC;
    }
}

// The bytes of the next scripted, typed or fed key into wait_bytes; false when none is there.
bool queue_waiting_key(bool started) {
    if (hold_for_script_wait(-1)) return true;
    Key k;
    if (!scripted.empty()) {
        k = scripted.front();
        scripted.pop_front();
        key_bytes(k, started, wait_bytes);
        return true;
    }
    if (!typed.empty() || !fed.empty()) {
        if (next_typed(k, 0)) key_bytes(k, started, wait_bytes);
        return true;
    }
    return false;
}

}  // namespace

int wait_key() {
    flush_standard_streams();
    console_present();
    const bool started = console_state.started;
    while (wait_bytes.empty()) {
        if (queue_waiting_key(started)) continue;
        switch (current_presenter().wait_keys) {
        case KeyWait::poll:
            wait_presenter_key(started);
            continue;
        case KeyWait::none:  // no script left: the end of input
            png_batch_ready();
            return KEYCODE_ESC;
        case KeyWait::standard_input:
            break;
        }
        InputSource& in = standard_input();
        if (isatty(in.fd) != 1) return read_stdin_byte(in);
        if (!wait_terminal_key(in, started)) return KEYCODE_ESC;
    }
    uint8_t b = wait_bytes.front();
    wait_bytes.pop_front();
    return b;
}

bool console_start(bool keep_screen) {
    if (console_state.started) return true;
    console_state.started = true;
    set_exit_cleanup(console_stop);
    if (!screen_start(keep_screen)) return false;
    console_present();
    return true;
}

void console_stop() {
    if (!console_state.started) return;
    png_batch_ready();  // a script that ended the viewer: the screen as it was left
    console_state.started = false;
    set_exit_cleanup(nullptr);
    screen_stop();
}

bool console_is_started() { return console_state.started; }

void console_push_key(int16_t code, int16_t shift) { scripted.push_back(Key{code, shift}); }

void console_push_script(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& s : steps) {
        Key k{s.code, s.shift};
        k.wait_ms = s.wait_ms;
        scripted.push_back(k);
    }
}

void console_feed_input(const char* bytes, unsigned long n) { fed.append(bytes, n); }

void console_clear_keys() {
    scripted.clear();
    typed.clear();
    fed.clear();
    wait_bytes.clear();
    last_shift = 0;
}
