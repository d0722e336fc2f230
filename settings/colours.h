// Colours as people write them: the names Qt's colour parser knows (SVG's), and hex digits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct Colour_Name {
    std::string_view Name;  // lower case, no spaces
    uint32_t Rgb;           // 0xRRGGBB
};

// Every colour name, sorted.
std::span<const Colour_Name> Colour_Names();

// The colour (as Bgr gives it) of a name in any case, spaces within it left out
// ("Light Blue"), or of #rgb, #rrggbb, #rrrgggbbb, #rrrrggggbbbb (the high bits of
// each part count), or of rrggbb without '#', which a shell's command line keeps;
// nothing for anything else.
std::optional<int32_t> Colour_Of_Text(std::string_view text);
