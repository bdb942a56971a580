/*
 * Turns a comma-separated key list into the steps of a scripted run. parse_key_script cuts the
 * text at the commas, reads each item as a wait or as a key with an optional repeat count, and
 * appends the steps in order; the first item it cannot read ends the parse with a message.
 * parse_key builds shifted keys with the decoder's make_key, so that they get the same codes as
 * typed ones.
 */
#include "console/key_script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/key_codes.h"
#include "console/key_decoder.h"

namespace {

constexpr int MAX_REPEAT = 999;
constexpr size_t MAX_STEPS = 100000;  // a list longer than any screen needs is refused, not held
constexpr long MAX_WAIT_MS = 600000;

struct NamedKey {
    const char* name;
    int16_t code;
};

// Names must be in lower case here, because parse_key lowers the item before comparing. "comma" is
// needed since a comma in the list always separates items.
const NamedKey named_keys[] = {
    {"down", KEYCODE_DOWN},     {"up", KEYCODE_UP},         {"left", KEYCODE_LEFT},
    {"right", KEYCODE_RIGHT},   {"pgdn", KEYCODE_ROLL_UP},  {"pgup", KEYCODE_ROLL_DOWN},
    {"home", KEYCODE_HOME},     {"end", KEYCODE_HELP},      {"ins", KEYCODE_INS},
    {"del", KEYCODE_DEL},       {"bs", KEYCODE_BS},         {"tab", 0x09},
    {"esc", KEYCODE_ESC},       {"return", KEYCODE_RETURN}, {"enter", KEYCODE_RETURN},
    {"space", KEYCODE_SPACE},   {"comma", ','},
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// "2s", "500ms": milliseconds, or -1.
long parse_duration(const std::string& text) {
    const char* p = text.c_str();
    // strtod would also accept leading spaces, a sign or "inf"; asking for a digit first rules
    // these out.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    const std::string unit = lower(end);
    double ms;
    if (unit == "s")
        ms = value * 1000;
    else if (unit == "ms")
        ms = value;
    else
        return -1;
    // The range is checked before the cast, as a huge value would not fit a long; the limit also
    // keeps the result within the int of wait_ms.
    if (ms < 0 || ms > MAX_WAIT_MS) return -1;
    return static_cast<long>(ms + 0.5);
}

// One key (no repeat count): true with the step.
bool parse_key(const std::string& item, ScriptStep& step) {
    // Single characters come before the names and keep their case, so "I" and "i" are different
    // keys. A space is refused here and has to be written "space".
    if (item.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(item[0]);
        if (c < 0x21 || c > 0x7E) return false;
        step.code = c;
        return true;
    }
    const std::string name = lower(item);
    for (const NamedKey& k : named_keys) {
        if (name == k.name) {
            step.code = k.code;
            return true;
        }
    }
    if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const int n = std::atoi(name.c_str() + 1);
        // Rebuilding the name refuses what atoi lets through: "f1x" reads as 1 but is not "f1",
        // and "f01" fails the same way.
        if (n >= 1 && n <= 10 && name == "f" + std::to_string(n)) {
            step.code = static_cast<int16_t>(KEYCODE_F1 + n - 1);
            return true;
        }
        return false;
    }
    const size_t plus = name.find('+');
    if (plus == std::string::npos || plus + 1 >= name.size()) return false;
    // The rest is cut from item, not from the lowered name, so the recursive call sees the case as
    // written. Lowering keeps the length, so the position fits both.
    const std::string modifier = name.substr(0, plus), rest = item.substr(plus + 1);
    if (modifier == "shift") {
        ScriptStep base;
        // Codes below 100 hex are characters, so "shift+a" is refused in favour of "A", and
        // "shift+tab" is refused too, its code being 09.
        if (!parse_key(rest, base) || base.code < 0x100) return false;  // SHIFT with a character is the character
        const DecodedKey k = make_key(base.code, SHIFT_BIT);
        step.code = k.code;
        step.shift = k.shift;
        return true;
    }
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    if (rest.size() != 1 || letter < 'a' || letter > 'z') return false;
    if (modifier == "ctrl") {
        step.code = ctrl_key(letter);
        step.shift = CTRL_BIT;
        return true;
    }
    if (modifier == "grph" || modifier == "alt") {
        step.code = static_cast<int16_t>(KEYCODE_GRPH_A + (letter - 'a'));
        step.shift = GRPH_BIT;
        return true;
    }
    return false;
}

}  // namespace

bool parse_key_script(const char* list, std::vector<ScriptStep>& steps, std::string& error) {
    // Steps are added as the items are read, so after a failure the list still holds those before
    // the bad item; use it only when true comes back.
    steps.clear();
    const std::string text = list;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string item = trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // An empty list, a doubled comma and a comma at the end all arrive here.
        if (item.empty()) {
            error = "an empty key name (keys are separated by single commas; a comma key is \"comma\")";
            return false;
        }
        bool ok = false;
        if (lower(item).rfind("wait:", 0) == 0) {
            const long ms = parse_duration(item.substr(5));
            if (ms >= 0) {
                if (steps.size() >= MAX_STEPS) {
                    error = "too many keys (at most " + std::to_string(MAX_STEPS) + ")";
                    return false;
                }
                ScriptStep wait;
                wait.wait_ms = static_cast<int>(ms);
                steps.push_back(wait);
                ok = true;
            }
        } else {
            std::string key = item;
            int repeat = 1;
            const size_t star = item.rfind('*');
            // The star must have text on both sides, so "*" alone stays a key, and "**3" splits at
            // the last star into the key "*" three times.
            if (star != std::string::npos && star > 0 && star + 1 < item.size()) {
                const std::string count = item.substr(star + 1);
                char* end = nullptr;
                const long n = std::strtol(count.c_str(), &end, 10);
                // A count that is not a plain number from 1 to 999 leaves the item whole; "down*0"
                // is then looked up as a name and reported as unknown.
                if (*end == '\0' && n >= 1 && n <= MAX_REPEAT && std::isdigit(static_cast<unsigned char>(count[0]))) {
                    repeat = static_cast<int>(n);
                    key = item.substr(0, star);
                }
            }
            ScriptStep step;
            if (parse_key(key, step)) {
                // Checked before the insert, so a repeat that would pass the limit adds none of
                // its steps.
                if (steps.size() + static_cast<size_t>(repeat) > MAX_STEPS) {
                    error = "too many keys (at most " + std::to_string(MAX_STEPS) + ")";
                    return false;
                }
                steps.insert(steps.end(), static_cast<size_t>(repeat), step);
                ok = true;
            }
        }
        if (!ok) {
            error = "unknown key name '" + item.substr(0, 24) + "' (keys such as down,pgdn,shift+up,I,space,f1,wait:2s)";
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}
