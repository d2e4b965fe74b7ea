// tiled_refusal — the import's refusals and what their messages quote (tiled_refusal.h).
#include "tiled_refusal.h"

#include "tiled_file.h"

namespace fs = std::filesystem;

void refuse(const std::string& what) { throw Refusal(what); }

std::string in_quotes(const std::string& name) { return "\"" + value_prefix(name) + "\""; }

std::string property_dropped(const std::string& name)
{
    return "the custom property " + in_quotes(name) + " would be lost; the editor keeps none";
}

std::string attribute_dropped(const char* attribute, const std::string& value)
{
    // An attribute the file leaves out reaches here as "" just as an empty one does, so both count
    // as nothing lost.
    if (value.empty()) return std::string();
    return std::string("its ") + attribute + " " + in_quotes(value) + " would be lost; a mob has none";
}

std::string library_words(const std::exception& e) { return value_prefix(e.what(), 200); }

std::string read_whole(const fs::path& path)
{
    std::string text, reason;
    // The refusal carries only the reader's reason; external_tileset puts the tileset's path in
    // front of it. Text is returned only after a successful read, so no caller sees a partial one.
    if (!read_named_file(path.string(), NAMED_LINK::FOLLOW, text, reason)) refuse(reason);
    return text;
}
