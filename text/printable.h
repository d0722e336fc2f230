// Text for lines printed to a terminal, escaped the one way for every message.
#pragma once

#include <string>
#include <string_view>

// The text with control characters (C0, DEL, C1), bidirectional embeddings,
// overrides and isolates (U+202A to U+202E, U+2066 to U+2069) and bytes that are
// not UTF-8 written as \xHH, byte by byte, so echoed input cannot drive the
// terminal nor turn the line round.
std::string Printable(std::string_view text);

// Whether the text is UTF-8 throughout: shortest forms only, no surrogates,
// nothing past U+10FFFF.
bool Is_Utf8(std::string_view text);

// The length of the UTF-8 character starting at text[at], or 0 if none starts
// there (a byte that is not UTF-8); Code_Point is the character of that length.
size_t Utf8_Length(std::string_view text, size_t at);
char32_t Code_Point(std::string_view text, size_t at, size_t length);

// The text between double quotes, printable, with " and \ as \" and \\: a
// value whose end no character in it can hide.
std::string Quoted(std::string_view text);
