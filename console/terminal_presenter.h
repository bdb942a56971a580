// The terminal presenter: the console model shown on the user's terminal, keys read from it.
#pragma once

#include "console/presenter_record.h"
#include "console/terminal_input.h"

extern const Presenter terminal_presenter;

// Decodes one key from the source's bytes; false when no whole key is there. Waits for the
// rest of a sequence that has begun when `may_wait` is set. F12 is taken here: the snapshot is
// written and its message shown at once.
bool read_terminal_key(InputSource& src, bool may_wait, DecodedKey& key);
