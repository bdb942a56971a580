// The viewer's sleeping key wait.
#pragma once

#include <cstdint>

// As read_key, but with no key there it waits until a key comes or the time of day passes
// its next whole second. `waited_out` tells that the wait ended without a key (or was cut
// short by a signal such as a resize), so that the caller reads the clock; it stays false
// when no wait took place (scripted keys, the headless presenter).
int16_t read_key_until_second(bool& waited_out);

// As read_key, without waiting when no key is there.
int16_t read_key_no_wait();
