// GNU-style long options (--name, --name=VALUE, --name VALUE): their table and handlers.
#pragma once

#include <cstdint>

// A handler gets the value (empty for an option without one); nullptr when accepted,
// otherwise why the value is refused.
using LongHandler = const char* (*)(const char* value);

struct LongOption {
    const char* name;  // as typed after "--"; nullptr ends the table
    bool takes_value;
    LongHandler handler;
    bool optional_value = false;  // only as --name=VALUE; the handler gets nullptr without it
};

extern const LongOption long_options[];

// The table row whose name is the text after "--" up to "=" or its end; nullptr for none.
const LongOption* find_long_option(const char* arg);

// Applies every long option of the arguments, in order, and marks the arguments they used
// in taken (argc entries). Ends at the first refused one, and at --help or --version,
// leaving the request in parser.long_request.
void take_long_options(int argc, char** argv, bool* taken);

// The usage of --help, in the locale's codeset; --version's two lines.
void write_usage();
void write_version();
// Acts on parser.long_request: usage or version (status 0), or the refusal on standard
// error (status 1).
[[noreturn]] void finish_long_request();

const char* handle_as_of(const char* value);
const char* handle_utf8(const char* value);
const char* handle_sjis(const char* value);
const char* handle_long_help(const char* value);
const char* handle_long_version(const char* value);
