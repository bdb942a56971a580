// RETURN: the companion program DAZERA, with the terminal handed to it while it runs.
#include <string>

#include "console/console.h"
#include "console/key_wait.h"
#include "core/colours.h"
#include "core/run_state.h"
#include "viewer/commands.h"
#include "viewer/draw.h"

Reaction start_companion() {
    const std::string path = find_program("DAZERA");
    bool ran = false;
    if (!path.empty()) {
        console_hand_over();
        ran = run_program(path.c_str(), "DAZERA");
        console_take_back();
    }
    if (!ran) {
        put_at(14, 3, COLOUR_RED, " DAZERA が見つかりません (HIT ANY KEY) ");
        // The wait sleeps until a key comes; the key is taken, not dispatched.
        bool waited_out = false;
        while (read_key_until_second(waited_out) == 0) {
        }
    }
    return REACT_ALL;
}
