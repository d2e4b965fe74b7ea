// tiled_refusal — how the import says no: the one exception every reader throws where it
// finds what cannot be brought back, the words a refusal quotes a value with, the data
// the editor has no place for, and the bounded read of every file a world names (whose
// failure is a refusal like any other).
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

// What cannot be brought back. Thrown where the problem is found, caught once per file,
// where the file's name goes in front of it.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& what);

// A name or value as a message quotes it: its start, never the whole of a huge one.
std::string in_quotes(const std::string& name);

// What an import would drop, said once: the export writes no other property, so any other
// is the user's, and the editor has no place to keep it.
std::string property_dropped(const std::string& name);

// An object's name and type or class, which the editor's mobs do not have; "" when
// `value` is empty.
std::string attribute_dropped(const char* attribute, const std::string& value);

// A number from a file as a message writes it: "%.10g".
std::string number_text(double v);

// The flips and rotations the top bits of a gid hold, in words: "flipped horizontally",
// "flipped horizontally and vertically", "rotated (flipped diagonally)"...
std::string flip_words(uint32_t gid);

// A datum of a map, a layer or a tileset that nothing in the editor holds (a class, a
// colour, an animation): "<datum> would be lost; the editor has no place for it".
std::string kept_nowhere(const std::string& datum);

// A library's own words about a file, which may quote from it.
std::string library_words(const std::exception& e);

// Every file a world names, and the world itself, through the bounded reader; a file that
// cannot be read is refused with the reader's reason.
// `limit` is the file kind's (tiled_file.h).
std::string read_whole(const std::filesystem::path& path, size_t limit);
