// Clock text formatted by the C library's strftime, in the user's LC_TIME. No Qt.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

// A clock text holds at most this many lines: "%n" and a newline each start one.
constexpr std::size_t Most_Clock_Lines = 3;

// Why format (Windows-1252) cannot be a clock format, in a few words; empty when
// it can. A conversion is "%", GNU flags (_ - 0 ^ #), a width up to 99, E or O,
// and a letter the C library's strftime knows; the text has at most
// Most_Clock_Lines lines.
std::string Clock_Format_Error(std::string_view format);

// The text of a (good) clock format at one broken-down time, in the user's
// LC_TIME and as Windows-1252 ("?" for a character beyond it), its lines apart by
// "\n". A line stops once it is longer than limit, and the text after
// Most_Clock_Lines lines: what follows could not be shown.
std::string Format_Clock_Text(std::string_view format, const std::tm& calendar,
                              std::size_t limit = std::string_view::npos);
