// Clock text formatted by the C library's strftime, in the user's LC_TIME. No Qt.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

// A clock text holds at most this many lines: "%n" and a newline each start one.
constexpr std::size_t Most_Clock_Lines = 3;

// Why format (UTF-8) cannot be a clock format, in a few words; empty when
// it can. A conversion is "%", GNU flags (_ - 0 ^ #), a width up to 99, E or O,
// and a letter the C library's strftime knows; the text has at most
// Most_Clock_Lines lines.
std::string Clock_Format_Error(std::string_view format);

// The text of a (good) clock format at one broken-down time, in the user's
// LC_TIME, as Unicode characters, its lines apart by "\n". A line stops once it
// is longer than limit characters, and the text after Most_Clock_Lines lines:
// what follows could not be shown.
std::u32string Format_Clock_Text(std::string_view format, const std::tm& calendar,
                                 std::size_t limit = std::string_view::npos);

// Whether a (good) clock format shows names of the locale: days, months, AM and PM.
bool Clock_Format_Names(std::string_view format);

// The locale the environment names for LC_TIME (LC_ALL, LC_TIME, LANG) when the
// machine has no such locale, so the names stay the C locale's English; else empty.
std::string Uninstalled_Time_Locale();
