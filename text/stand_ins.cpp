// What stands in for a character a font lacks.
#include <array>
#include <iterator>

#include "text/code_page.h"
#include "text/stand_ins.h"

namespace {

// The code page's characters 128 to 255 by their bytes: the base letters of a
// letter, a look-alike of a symbol; empty for none.
constexpr std::array<std::u32string_view, 128> Code_Page_Stand_Ins = {
    U"",  U"",  U",",  U"f",  U"\"", U"...", U"+", U"+", U"^", U"%", U"S", U"<", U"OE", U"",  U"Z", U"",    // 80-8F
    U"",  U"'", U"'",  U"\"", U"\"", U".",  U"-", U"-", U"~", U"TM", U"s", U">", U"oe", U"",  U"z", U"Y",  // 90-9F
    U" ", U"!", U"c",  U"",   U"",   U"",    U"|", U"",  U"\"", U"", U"a", U"\"", U"-", U"-",  U"",  U"-",  // A0-AF
    U"o", U"+", U"2",  U"3",  U"'",  U"u",   U"",  U".", U",", U"1", U"o", U"\"", U"",  U"",   U"",  U"",   // B0-BF
    U"A", U"A", U"A",  U"A",  U"A",  U"A",   U"AE", U"C", U"E", U"E", U"E", U"E", U"I", U"I", U"I", U"I",  // C0-CF
    U"D", U"N", U"O",  U"O",  U"O",  U"O",   U"O", U"x", U"O", U"U", U"U", U"U", U"U", U"Y", U"TH", U"ss", // D0-DF
    U"a", U"a", U"a",  U"a",  U"a",  U"a",   U"ae", U"c", U"e", U"e", U"e", U"e", U"i", U"i", U"i", U"i",  // E0-EF
    U"d", U"n", U"o",  U"o",  U"o",  U"o",   U"o", U"/", U"o", U"u", U"u", U"u", U"u", U"y", U"th", U"y",  // F0-FF
};

// Blocks of Latin, Greek, Cyrillic and punctuation from their first character: one
// stand-in for each character, "·" for none, "…" for several characters (below).
// The letters as Unicode decomposes them, the rest by hand.
struct Stand_In_Block {
    char32_t first;
    std::u32string_view characters;
};
// Blocks may have any length, and a code point past the end of one simply fails its range test.
// Stand_In takes the first block that covers a character, so a new block should not overlap an
// earlier one.
constexpr Stand_In_Block Blocks[] = {
    {0x0100, U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi……JjKkkLlLlLlL"
                U"lLlNnNnNn…NnOoOoOo……RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"
                U"bBBbbbOCcDDDd·EӘEF·Gγ…IIKklλMNnΘOo··PpR··Σ·tTtTUu·VYyZzЗ········"
                U"|··!………………………AaIiOoUuUuUuUuUuәAaAaÆæGgGgKkOoOoƷзj………Gg…·NnAaÆæØø"
                U"AaAaEeEeIiIiOoOoRrRrUuUuSsTtЗзHhNd··ZzAaEeOoOoOoOoYylntj……ACcLTs"
                U"z··BUΛEeJjQqRrYy"},
    {0x02B0, U"hhjrrrRwy'\"'''''··<>^·^·'·'`,_··:···········~·················\"·"
                U"················"},
    {0x0370, U"HhTt',Ии··ιccc;J······Α.ΕΗΙ·Ο·ΥΩι·························ΙΥαεηι"
                U"υ·························ιυουωKβθΥϒϒφπκQqΣςFfQqΨψ··············"
                U"κρcjΘε·PpCMmρCCC"},
    {0x0400, U"ЕЕ·Г···І····КИУ··········И·······························и······"
                U"················ее·г···і····киу·WwЪъЄєAaAaЖжЖжΞξΨψΘθVvѴѵ……OoWwWw"
                U"Cc········ЙйЬьPp··ГгГгЖжЗзКкКкКкКкНнНнПпOoСсТтYyYyХхЦцЧчЧчhhЄєЄє"
                U"IЖжКкЛлНнНнЧчМмlАаАа……Ее··ӘәЖжЗзЗзИиИиОоΘoӨөЭэУуУуУуЧчГгЫыГгХхХх"},
    {0x0500, U"DdDdЗзЗзЉљЊњGgТтЄєЛлЛлРрЯяQqWwКкЛлНнПпhhНнЖжЧчЛл"},
    {0x1C80, U"вдостттъѣ"},
    {0x1E00, U"AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"
                U"MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"
                U"WwWwWwWwWwXxXxYyZzZzZzhtwyaſss…δAaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"
                U"EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy······"},
    {0x1F00, U"ααααααααΑΑΑΑΑΑΑΑεεεεεε··ΕΕΕΕΕΕ··ηηηηηηηηΗΗΗΗΗΗΗΗιιιιιιιιΙΙΙΙΙΙΙΙ"
                U"οοοοοο··ΟΟΟΟΟΟ··υυυυυυυυ·Υ·Υ·Υ·ΥωωωωωωωωΩΩΩΩΩΩΩΩααεεηηιιοουυωω··"
                U"ααααααααΑΑΑΑΑΑΑΑηηηηηηηηΗΗΗΗΗΗΗΗωωωωωωωωΩΩΩΩΩΩΩΩααααα·ααΑΑΑΑΑ·ι·"
                U"··ηηη·ηηΕΕΗΗΗ···ιιιι··ιιΙΙΙΙ····υυυυρρυυΥΥΥΥΡ·····ωωω·ωωΟΟΩΩΩ···"},
    {0x2000, U"           ·····---··-|_···'···\"····.…·.······· ··'\"…`\"·^<>·……··"
                U"····/·········*;··%~·*····:··:· ················"},
    {0x2212, U"-"},
    {0xA640, U"ЗзSsSsIiЂђУуWwЪъЫыѢѣЮюЯяѦѧѪѫѨѩНнЦцДдЛлМмОоОоОоО················'"
                U"ДдSsЖжЧчЗзТтТтЦцЦцЧчХхШшОоОоъь··"},
};

// The stand-ins of several characters that the blocks mark "…".
constexpr struct {
    // The key, looked up only after a block has shown "…" at this character's position. A new
    // entry therefore needs that mark in its block as well, or the lookup never gets here.
    char32_t character;
    std::u32string_view characters;
} Several[] = {
    {U'Ĳ', U"IJ"},
    {U'ĳ', U"ij"},
    {U'ŉ', U"'n"},
    {U'Œ', U"OE"},
    {U'œ', U"oe"},
    {U'ƕ', U"hv"},
    {U'Ǆ', U"DZ"},
    {U'ǅ', U"Dz"},
    {U'ǆ', U"dz"},
    {U'Ǉ', U"LJ"},
    {U'ǈ', U"Lj"},
    {U'ǉ', U"lj"},
    {U'Ǌ', U"NJ"},
    {U'ǋ', U"Nj"},
    {U'ǌ', U"nj"},
    {U'Ǳ', U"DZ"},
    {U'ǲ', U"Dz"},
    {U'ǳ', U"dz"},
    {U'Ƕ', U"Hv"},
    {U'ȸ', U"db"},
    {U'ȹ', U"qp"},
    {U'Ѹ', U"Oy"},
    {U'ѹ', U"oy"},
    {U'Ӕ', U"AE"},
    {U'ӕ', U"ae"},
    {U'ẞ', U"SS"},
    {U'‥', U".."},
    {U'‴', U"'''"},
    {U'‼', U"!!"},
    {U'‽', U"?!"},
};

}  // namespace

// Makes one step only: the code page first, then the blocks, then Several for a marked character.
// The result views string literals, so it stays valid for the whole run and needs no copy.
std::u32string_view Stand_In(char32_t character) {
    // The test leaves out both -1 (not in the code page) and ASCII, so the index stays within 0 to
    // 127. Ä is byte 0xC4, index 68, giving "A". An empty entry is returned as it is, without
    // trying the blocks. As "·" and "…" are themselves code page characters, they are answered
    // here and never confused with the marks below.
    if (const int byte = Windows_1252_Byte(character); byte >= 0x80) return Code_Page_Stand_Ins[byte - 0x80];
    for (const auto& block : Blocks) {
        // The end is exclusive: the block at 0x2212 holds one character, so U+2212 passes with
        // offset 0 and U+2213, offset 1, does not.
        if (character < block.first || character - block.first >= block.characters.size()) continue;
        // For Ą (U+0104) the offset in the block at 0x0100 is 4, which gives "A".
        const std::u32string_view stand_in = block.characters.substr(character - block.first, 1);
        if (stand_in == U"·") return {};
        if (stand_in != U"…") return stand_in;
        // Ĳ (U+0132) has offset 50 in the first block, finds "…" there and gets "IJ" from this
        // table.
        for (const auto& several : Several)
            if (several.character == character) return several.characters;
    }
    // Plain ASCII ends here too, since it lies below every block.
    return {};
}
