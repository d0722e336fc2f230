// What stands in for a character a font lacks: its base letters, a look-alike. No Qt.
#pragma once

#include <string_view>

// The characters that draw character where it has no glyph of its own, in Latin,
// Greek and Cyrillic and the code page's symbols: the base letters of a letter as
// Unicode decomposes it (A for Ä, AE for Æ, Α for Ά, И for Й), a look-alike where
// Unicode gives none (L for Ł, O for Ø, i for ı, ... for …); empty when nothing
// stands in. What stands in may itself want a stand-in (Ǣ Æ AE, Ѐ Е).
std::u32string_view Stand_In(char32_t character);
