// Text for lines printed to a terminal, escaped the one way for every message.
#pragma once

#include <string>
#include <string_view>

// The text with control characters (C0, DEL, C1), bidirectional embeddings,
// overrides and isolates (U+202A to U+202E, U+2066 to U+2069) and bytes that are
// not UTF-8 written as \xHH, byte by byte, so echoed input cannot drive the
// terminal nor turn the line round.
std::string Printable(std::string_view text);


// The text between double quotes, printable, with " and \ as \" and \\: a
// value whose end no character in it can hide.
std::string Quoted(std::string_view text);
