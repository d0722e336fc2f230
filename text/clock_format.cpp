// Clock text formatted by the C library's strftime, in the user's LC_TIME.
#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <locale.h>

#include "text/clock_format.h"
#include "text/utf8.h"

namespace {

// The length of the conversion at format[at] (a "%"): flags, width, modifier,
// letter; 0 when the format ends inside it.
std::size_t Conversion_Length(std::string_view format, std::size_t at) {
    std::size_t end = at + 1;
    while (end < format.size() && std::string_view("_-0^#").find(format[end]) != std::string_view::npos) ++end;
    while (end < format.size() && format[end] >= '0' && format[end] <= '9') ++end;
    if (end < format.size() && (format[end] == 'E' || format[end] == 'O')) ++end;
    return end < format.size() ? end + 1 - at : 0;
}

// The C library's text of one conversion (all ASCII), in Unicode.
std::u32string Converted(std::string_view conversion, const std::tm& calendar) {
    std::wstring wide(conversion.begin(), conversion.end());
    wide += L'|';  // so an empty text (%p in many locales) is told from none
    std::array<wchar_t, 512> converted{};
    const std::size_t length = std::wcsftime(converted.data(), converted.size(), wide.c_str(), &calendar);
    std::u32string text;
    for (std::size_t i = 0; i + 1 < length; ++i) text += static_cast<char32_t>(converted[i]);
    return text;
}

// The conversions that write the locale's names: of days, months, and the halves of the day.
bool Names_Something(std::string_view conversion) {
    return std::string_view("aAbBhcpPr").find(conversion.back()) != std::string_view::npos;
}

}  // namespace

std::string Clock_Format_Error(std::string_view format) {
    if (format.empty()) return "an empty format shows nothing";
    static const std::tm any_time = [] {
        std::tm calendar{};
        calendar.tm_mday = 1;
        return calendar;
    }();
    std::size_t lines = 1;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') {
            lines += format[at] == '\n';
            continue;
        }
        const std::size_t length = Conversion_Length(format, at);
        if (length == 0) return "it ends inside a conversion (%% shows a '%')";
        const std::string_view conversion = format.substr(at, length);
        const char letter = conversion.back();
        if (letter <= ' ' || letter >= 0x7F) return "a '%' followed by that character is no conversion";
        std::string quoted(1, '\'');
        quoted.append(conversion).push_back('\'');
        const std::size_t flags = conversion.find_first_not_of("_-0^#", 1);
        const std::size_t digits = conversion.find_first_not_of("0123456789", flags) - flags;
        if (digits > 2) return quoted.append(" pads wider than 99");
        // The C library copies a conversion it does not know as it stands.
        const std::u32string converted = Converted(conversion, any_time);
        if (converted == std::u32string(conversion.begin(), conversion.end()))
            return quoted.append(" is no conversion of strftime");
        lines += static_cast<std::size_t>(std::count(converted.begin(), converted.end(), U'\n'));
        at += length - 1;
    }
    if (lines > Most_Clock_Lines)
        return "it has " + std::to_string(lines) + " lines, more than the sign's " + std::to_string(Most_Clock_Lines) +
               " (%n and a newline each start one)";
    return {};
}

std::u32string Format_Clock_Text(std::string_view format, const std::tm& calendar, std::size_t limit) {
    std::u32string text;
    std::size_t line_start = 0, lines = 1;
    const auto full = [&] { return text.size() - line_start > limit; };
    // A piece goes whole onto a line not yet longer than limit; a newline always starts the next.
    const auto append = [&](std::u32string_view piece) {
        bool room = !full();
        for (const char32_t c : piece) {
            if (c == U'\n') {
                if (++lines > Most_Clock_Lines) return false;
                text += c;
                line_start = text.size();
                room = true;
            } else if (room) {
                text += c;
            }
        }
        return true;
    };
    for (std::size_t at = 0; at < format.size();) {
        const std::size_t length = format[at] == '%' ? Conversion_Length(format, at) : 0;
        if (length == 0) {
            const std::size_t next = std::min(format.find('%', at + 1), format.size());
            if (!append(Utf8_Characters(format.substr(at, next - at)))) break;
            at = next;
            continue;
        }
        const std::string_view conversion = format.substr(at, length);
        at += length;
        // A full line needs no more conversions, but %n still starts the next.
        if (full() && conversion.back() != 'n') continue;
        if (!append(Converted(conversion, calendar))) break;
    }
    return text;
}

bool Clock_Format_Names(std::string_view format) {
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') continue;
        const std::size_t length = Conversion_Length(format, at);
        if (length == 0) return false;
        if (Names_Something(format.substr(at, length))) return true;
        at += length - 1;
    }
    return false;
}

std::string Uninstalled_Time_Locale() {
    // The C library's own order: LC_ALL, then LC_TIME, then LANG.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0') break;
    }
    if (name == nullptr || *name == '\0') return {};
    const locale_t time_locale = newlocale(LC_TIME_MASK, name, nullptr);
    if (time_locale != nullptr) {
        freelocale(time_locale);
        return {};
    }
    return name;
}
