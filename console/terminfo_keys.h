// The key strings a terminal's description (terminfo) names, learned when the terminal is
// taken and tried before the decoder's fixed table of common sequences.
#pragma once

#include <cstddef>

#include "console/key_codes.h"

// Learns the strings of the known key capabilities (cursor and editing keys, F1-F10, their
// shifted and modified forms under the extended names such as kUP5); `lookup` gives the
// string of one capability, nullptr when the terminal has none. Only strings of two or more
// bytes that begin with a control byte are taken: single bytes (kbs=^H) keep their own
// meaning. Replaces what was learned before.
void learn_terminfo_keys(const char* (*lookup)(const char* name));
void forget_terminfo_keys();

// A learned key at the start of the bytes: true with the key and its length, or with length
// 0 when the bytes begin a longer learned string and more may follow (not `complete`);
// false when no learned string fits.
bool match_terminfo_key(const unsigned char* bytes, size_t n, bool complete, DecodedKey& key, size_t& taken);
