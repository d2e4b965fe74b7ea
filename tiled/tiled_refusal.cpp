// tiled_refusal — the import's refusals and what their messages quote (tiled_refusal.h).
#include "tiled_refusal.h"

#include <cstdio>

#include "tiled_file.h"

namespace fs = std::filesystem;

void refuse(const std::string& what) { throw Refusal(what); }

// The quotation marks go around the shortened value, so a name cut short still reads as a closed
// quotation in the middle of a longer message.
std::string in_quotes(const std::string& name) { return "\"" + value_prefix(name) + "\""; }

std::string property_dropped(const std::string& name)
{
    return "the custom property " + in_quotes(name) + " would be lost; the editor keeps none";
}

std::string attribute_dropped(const char* attribute, const std::string& value)
{
    // An empty answer lets read_object ask about name, type and class in turn and keep the first
    // that has something to report.
    if (value.empty()) return std::string();
    return std::string("its ") + attribute + " " + in_quotes(value) + " would be lost; a mob has none";
}

std::string number_text(double v)
{
    // Ten significant digits with sign, point and exponent, as in -1.234567891e-308, take 17
    // characters and the closing null, well within 32. Trailing zeros go: 32.0 is written as 32.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

std::string flip_words(uint32_t gid)
{
    // Tiled's bits, from the top: horizontal, vertical, diagonal, the hexagonal 120°.
    const struct {
        uint32_t    bit;
        const char* words;
    } flips[] = {{0x80000000u, "flipped horizontally"},
                 {0x40000000u, "flipped vertically"},
                 {0x20000000u, "rotated (flipped diagonally)"},
                 {0x10000000u, "rotated by 120°"}};
    std::string text;
    // Bits are tested from the top down, so 0xC0000000 gives "flipped horizontally and flipped
    // vertically", and a gid with none of the four gives "".
    for (const auto& f : flips)
        if (gid & f.bit) text += (text.empty() ? "" : " and ") + std::string(f.words);
    return text;
}

std::string kept_nowhere(const std::string& datum) { return datum + " would be lost; the editor has no place for it"; }

std::string library_words(const std::exception& e) { return value_prefix(e.what(), 200); }

std::string read_whole(const fs::path& path, size_t limit)
{
    std::string text, reason;
    // The reason carries no prefix from here; external_tileset, for one, catches the refusal and
    // puts the tileset's path in front.
    if (!read_named_file(path.string(), NAMED_LINK::FOLLOW, text, reason, limit)) refuse(reason);
    return text;
}
