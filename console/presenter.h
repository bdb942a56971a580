// The presenter: what shows the console model and gives the keys of what it shows. One is
// chosen at the start: the terminal presenter (the default), the headless one (tests, and the
// --png picture, which is taken from the model), or the window presenter (window_presenter.h).
// A new presenter fills in this record and is put in place with use_presenter.
#pragma once

#include "console/presenter_record.h"

// The presenter in use.
const Presenter& current_presenter();
// Puts `p` in place; nullptr: the terminal presenter, or the headless one after
// console_set_headless(true).
void use_presenter(const Presenter* p);
