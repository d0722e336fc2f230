// Text for lines printed to a terminal, escaped the one way for every message.
#pragma once

#include <string>
#include <string_view>

// The text with control bytes (C0, DEL, C1 as UTF-8) and bytes that are not
// UTF-8 written as \xHH, so echoed input cannot drive the terminal.
std::string Printable(std::string_view text);

// Whether the text is UTF-8 throughout.
bool Is_Utf8(std::string_view text);

// The text between double quotes, printable, with " and \ as \" and \\: a
// value whose end no character in it can hide.
std::string Quoted(std::string_view text);
