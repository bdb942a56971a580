// Pop-up windows: their line buffer, and the stream form used by the listings.
#pragma once

#include "viewer/popup_window.h"
#include "viewer/settings_window.h"
