/*
 * Connects the console state to the terminal: show passes the model to terminal_present when
 * something has changed, and poll_key turns input bytes into keys. Both go through
 * read_terminal_key's handling of F12, which calls show itself while a key is awaited.
 */
#include "console/terminal_presenter.h"

#include <cstring>

#include "console/console_state.h"
#include "console/key_decoder.h"
#include "console/pixel_presenter.h"
#include "console/terminal.h"
#include "console/terminal_draw.h"
#include "console/terminal_signals.h"
#include "core/display_text.h"

namespace {

constexpr int ESCAPE_WAIT_MS = 30;  // time for the rest of an escape sequence

void show() {
    if (!terminal_is_open()) return;
    // A snapshot's message stands over the status line for a while; the model stays as it is.
    bool message_changed = false;
    const ConsoleModel& shown = shown_model(message_changed);
    if (!console_state.changed && !message_changed && !resize_pending() &&
        shown_cursor_kind() == console_state.cursor_kind)
        return;
    console_state.changed = false;
    terminal_present(shown, console_state.cursor_kind, console_state.console_row, console_state.console_col);
}

void hand_over() { terminal_hand_over(); }

void take_back() {
    if (!terminal_handed_over()) return;
    terminal_take_back();
    // The child may have drawn over the screen, so show must not skip the next update.
    console_state.changed = true;
}

bool poll_key(int timeout_ms, DecodedKey& key) {
    InputSource* src = terminal_input();
    if (!src) return false;
    // Bytes left from an earlier read come first, without waiting.
    if (read_terminal_key(*src, true, key)) return true;
    if (!fill_input(*src, timeout_ms)) {
        if (!src->at_end) return false;
        key = DecodedKey{KEYCODE_ESC, 0};  // the terminal hung up: ESC ends the full-screen mode
        return true;
    }
    return read_terminal_key(*src, true, key);
}

bool can_wait() { return terminal_input() != nullptr; }

// F12 as the terminals send it (xterm, tmux, rxvt, the Linux console).
constexpr char F12_SEQUENCE[] = "\033[24~";
// Five bytes: sizeof counts the closing zero as well.
constexpr size_t F12_LENGTH = sizeof F12_SEQUENCE - 1;

}  // namespace

const Presenter terminal_presenter{show, hand_over, take_back, poll_key, can_wait, KeyWait::standard_input};

bool read_terminal_key(InputSource& src, bool may_wait, DecodedKey& key) {
    while (src.used > 0) {
        if (src.used >= F12_LENGTH && std::memcmp(src.bytes, F12_SEQUENCE, F12_LENGTH) == 0) {
            std::memmove(src.bytes, src.bytes + F12_LENGTH, src.used - F12_LENGTH);
            src.used -= F12_LENGTH;
            take_snapshot();
            show();
            continue;
        }
        DecodedKey k;
        size_t taken = decode_terminal_key(src.bytes, src.used, src.at_end, terminal_is_utf8(), k);
        if (taken == 0) {
            // When only ESC [ 2 has arrived, nothing is taken yet; once more bytes come, the loop
            // starts over and can still recognise F12.
            if (may_wait && src.fd >= 0 && fill_input(src, ESCAPE_WAIT_MS)) continue;
            // No more came in time, so the bytes are decoded as if the input had ended; this is
            // how a lone ESC becomes a key.
            taken = decode_terminal_key(src.bytes, src.used, true, terminal_is_utf8(), k);
        }
        std::memmove(src.bytes, src.bytes + taken, src.used - taken);
        src.used -= taken;
        // Code 0 means bytes that make no key: they are dropped and the loop goes on.
        if (k.code != 0) {
            key = k;
            return true;
        }
    }
    return false;
}
