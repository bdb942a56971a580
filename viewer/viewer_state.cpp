/*
 * Holds the viewer's one state record; its reset frees the popup lines before overwriting their
 * pointer.
 */
#include "viewer/viewer_state.h"

#include <cstdlib>
#include <cstring>

ViewerState viewer;

void reset_viewer_state() {
    std::free(viewer.popup.lines);
    viewer = ViewerState{};
    std::memset(viewer.status_text, ' ', SCREEN_COLS);
    viewer.status_text[SCREEN_COLS] = '\0';
}
