// The record a presenter fills in: how it shows the console model and gives the keys of what it
// shows (presenter.h chooses one).
#pragma once

#include "console/key_codes.h"

// How wait_key waits for a key once no scripted or fed key is left.
enum class KeyWait {
    none,            // no keys will come: the end of input (ESC)
    poll,            // the presenter's poll_key, a second at a time, showing the model between
    standard_input,  // standard input: a terminal's keys decoded, a pipe's bytes as they are
};

struct Presenter {
    // Shows what changed in the model since the last call (console_present).
    void (*show)();
    // Around an outside program (console_hand_over, console_take_back).
    void (*hand_over)();
    void (*take_back)();
    // The viewer's poll: a key within timeout_ms (0: only looks); false when none came.
    bool (*poll_key)(int timeout_ms, DecodedKey& key);
    // poll_key sleeps in the system until a key comes (else a wait would only spin).
    bool (*can_wait)();
    KeyWait wait_keys;
};
