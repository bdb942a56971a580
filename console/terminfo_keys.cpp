/*
 * Holds a list of key byte strings, filled through the caller's lookup function, and compares
 * input bytes with it. Learning empties the list, then adds plain keys, function keys and modified
 * keys in that order, so the earlier entry wins when two names share a string. Matching scans the
 * whole list, because the longest fit may stand anywhere in it.
 */
#include "console/terminfo_keys.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/key_codes.h"

namespace {

struct KeyCapability {
    const char* name;
    int16_t code;
    int16_t shift;
};

// In order of precedence: a string named twice keeps its first meaning.
const KeyCapability plain_keys[] = {
    {"kcuu1", KEYCODE_UP, 0},        {"kcud1", KEYCODE_DOWN, 0},       {"kcub1", KEYCODE_LEFT, 0},
    {"kcuf1", KEYCODE_RIGHT, 0},     {"khome", KEYCODE_HOME, 0},       {"kend", KEYCODE_HELP, 0},
    {"kich1", KEYCODE_INS, 0},       {"kdch1", KEYCODE_DEL, 0},        {"knp", KEYCODE_ROLL_UP, 0},
    {"kpp", KEYCODE_ROLL_DOWN, 0},   {"kri", KEYCODE_UP, SHIFT_BIT},   {"kind", KEYCODE_DOWN, SHIFT_BIT},
    {"kcbt", KEYCODE_TAB, SHIFT_BIT}, {"kent", KEYCODE_RETURN, 0},
};

// The keys whose modified forms have names of their own: kUP (SHIFT) and kUP3 ... kUP7.
// The standard names of the shifted keys (kLFT, kHOM, kNXT ...) are the same names without
// a digit.
const KeyCapability modified_keys[] = {
    {"UP", KEYCODE_UP, 0},     {"DN", KEYCODE_DOWN, 0},     {"LFT", KEYCODE_LEFT, 0},  {"RIT", KEYCODE_RIGHT, 0},
    {"HOM", KEYCODE_HOME, 0},  {"END", KEYCODE_HELP, 0},    {"IC", KEYCODE_INS, 0},    {"DC", KEYCODE_DEL, 0},
    {"NXT", KEYCODE_ROLL_UP, 0}, {"PRV", KEYCODE_ROLL_DOWN, 0},
};

constexpr size_t MAX_KEY_STRING = 32;

struct LearnedKey {
    std::string bytes;
    DecodedKey key;
};
std::vector<LearnedKey> learned;

void learn(const char* (*lookup)(const char* name), const char* name, DecodedKey key) {
    const char* s = lookup(name);
    if (!s) return;
    const size_t n = std::strlen(s);
    // An empty string must not get in: it would fit every input with length 0, which callers read
    // as "wait for more bytes".
    if (n < 2 || n > MAX_KEY_STRING || static_cast<unsigned char>(s[0]) >= 0x20) return;
    for (const LearnedKey& k : learned)
        if (k.bytes == s) return;
    learned.push_back(LearnedKey{s, key});
}

}  // namespace

void learn_terminfo_keys(const char* (*lookup)(const char* name)) {
    learned.clear();
    for (const KeyCapability& c : plain_keys) learn(lookup, c.name, make_key(c.code, c.shift));
    for (int f = 1; f <= 10; ++f) {
        char name[8];
        std::snprintf(name, sizeof name, "kf%d", f);
        // Needs the codes of F1 to F10 to be consecutive: f = 10 gives KEYCODE_F1 + 9.
        learn(lookup, name, DecodedKey{static_cast<int16_t>(KEYCODE_F1 + f - 1), 0});
    }
    // xterm's modifier numbers: 2 SHIFT (no digit in the name), 3 Alt, 4 SHIFT+Alt, 5 CTRL,
    // 6 SHIFT+CTRL, 7 Alt+CTRL.
    for (int m = 2; m <= 7; ++m) {
        for (const KeyCapability& c : modified_keys) {
            char name[16];
            // For "UP", m = 2 looks up "kUP" and m = 5 looks up "kUP5".
            if (m == 2)
                std::snprintf(name, sizeof name, "k%s", c.name);
            else
                std::snprintf(name, sizeof name, "k%s%d", c.name, m);
            learn(lookup, name, make_key(c.code, modifier_shift(m)));
        }
    }
}

void forget_terminfo_keys() { learned.clear(); }

bool match_terminfo_key(const unsigned char* b, size_t n, bool complete, DecodedKey& key, size_t& taken) {
    const LearnedKey* best = nullptr;
    bool longer = false;
    for (const LearnedKey& k : learned) {
        const size_t len = k.bytes.size();
        if (len <= n) {
            if (std::memcmp(b, k.bytes.data(), len) == 0 && (!best || len > best->bytes.size())) best = &k;
        } else if (std::memcmp(b, k.bytes.data(), n) == 0) {
            longer = true;
        }
    }
    // Waiting goes before a match already found. If strings of 3 and 5 bytes share their first 3,
    // those 3 bytes give length 0 while more may come, and the shorter key once the input is
    // complete. The key is not set when the length is 0.
    if (longer && !complete) {
        taken = 0;
        return true;
    }
    if (!best) return false;
    key = best->key;
    taken = best->bytes.size();
    return true;
}
