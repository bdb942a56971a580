// Placeholders until the pop-up window commands land.
#include "viewer/commands.h"

void show_key_help() {}
void show_item_help() {}
void show_portrait() {}
void show_name_marquee() {}
void open_settings_window() {}
