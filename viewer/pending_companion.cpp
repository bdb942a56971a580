// Placeholder until the companion start lands.
#include "viewer/commands.h"

void start_companion() {}
