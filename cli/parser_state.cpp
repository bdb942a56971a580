/*
 * Defines the one parser state that handlers and help screens share.
 */
#include "cli/parser_state.h"

ParserState parser;
