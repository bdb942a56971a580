/*
 * Turns the text after an option's switch character into a handler call: the letters at its front
 * are upper-cased in place, the rows are tried from the top, and the first whose key bytes match
 * decides. A kind_leading row is refused once a kind_ordinary one has matched, which
 * parser.ordinary_seen remembers between calls until collect_arguments clears it.
 */
#include <cstring>

#include "cli/options.h"
#include "cli/parser_state.h"

const OptionEntry option_table[18] = {
    {"\x83\xD5", 2, kind_ordinary, handle_addin},          // ψ
    {"\x95\xF3\x93\x87", 4, kind_ordinary, handle_addin},  // the host's second name
    {"LX", 2, kind_ordinary, handle_accepted},
    {"HP", 2, kind_ordinary, handle_accepted},
    {"C", 1, kind_ordinary, handle_columns},
    {"T", 1, kind_ordinary, handle_access_point},
    {"K", 1, kind_leading, handle_class},
    {"S", 1, kind_ordinary, handle_start},
    {"M", 1, kind_ordinary, handle_closing_day},
    {"I", 1, kind_ordinary, handle_listing},
    {"F", 1, kind_ordinary, handle_format},
    {"P", 1, kind_ordinary, handle_pager},
    {"^", 1, kind_ordinary, handle_history},
    {"_", 1, kind_ordinary, handle_trace},
    {"Q", 1, kind_neutral, handle_portrait},
    {"H", 1, kind_neutral, handle_help},
    {"?", 1, kind_neutral, handle_summary},
    {"", 0, kind_end, nullptr},
};

int16_t dispatch_option(char* text) {
    for (char* p = text; (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'); ++p)
        if (*p >= 'a') *p = static_cast<char>(*p - 'a' + 'A');
    for (const OptionEntry* e = option_table; e->kind != kind_end; ++e) {
        // The keys hold no NUL within their length, so a shorter text never matches.
        if (std::strncmp(text, e->key, e->key_length) != 0) continue;
        if (e->kind == kind_leading && parser.ordinary_seen) return 1;
        // Set before the handler runs, so an ordinary option that is refused still bars a later
        // leading one.
        if (e->kind == kind_ordinary) parser.ordinary_seen = 1;
        return e->handler(text + 1);
    }
    return 1;
}
