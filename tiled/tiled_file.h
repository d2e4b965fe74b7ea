// tiled_file — reading what someone else wrote: a map a world lists, a tileset a map
// refers to, a file an earlier export left. Such a path may lead to a folder, a fifo that
// never ends or a device that never stops giving, so it is opened only when it is a plain
// file, without waiting, and read up to a bound. Its text may nest without end, which a
// reader or a message that walks it by recursion would not survive, so its depth is
// measured before it is parsed. Whatever is wrong, the caller gets one line saying so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The most a file of each kind may hold. A map of ours may hold as many mobs as the
// largest world the formats hold puts on one map, each as Tiled writes a tile object at
// its longest, in the form the map comes in: in Tiled's JSON pretty-printed with its type
// property, 18 indented lines and positions of 11 digits, about 550 bytes; in TMX (ours or
// Tiled's) about 190. A map is read within the larger bound, as its form is known by its
// text; a TMX past its own is refused before it is parsed. A world file, a tileset or a
// manifest of ours is a few kilobytes. Larger is refused unread.
constexpr size_t TILED_MOBS_MAX         = 2'000'000;  // mobs on one map
constexpr size_t TILED_JSON_OBJECT_ROOM = 768;        // bytes of one mob object in JSON, with room to spare
constexpr size_t TILED_TMX_OBJECT_ROOM  = 256;        // bytes of one mob object in TMX, with room to spare
constexpr size_t TILED_MAP_ROOM         = 1u << 20;   // bytes of a map without its mobs: header, tilesets, layers
constexpr size_t TILED_MAP_MAX          = TILED_MAP_ROOM + TILED_MOBS_MAX * TILED_JSON_OBJECT_ROOM;  // either form
constexpr size_t TILED_TMX_MAP_MAX      = TILED_MAP_ROOM + TILED_MOBS_MAX * TILED_TMX_OBJECT_ROOM;
constexpr size_t TILED_FILE_MAX         = 16u << 20;  // every other file: a world, a tileset, a manifest
static_assert(TILED_TMX_MAP_MAX <= TILED_MAP_MAX, "a map is read within the larger of its forms' bounds");

// The refusal's words for a TMX map past `limit` bytes: "is more than 489 MB, the most a
// map in TMX may hold (room for 2000000 mobs, the most one map holds)".
std::string past_tmx_bound(size_t limit);

// What a file's text may make once parsed, besides its bytes: a few bytes of text can
// make a parser keep a hundred (`{},` is an object of its own). A map holds per mob one
// object and its property: in JSON two objects, a list and 27 keys and values as Tiled
// writes them (30 values); in TMX three elements (object, properties, property) and 9
// attributes (12). The rest of a map fits in the room. Counted before it is parsed (JSON:
// objects, lists, keys and values; XML: elements by their start tags, attributes by their
// '='), refused with the count beyond; a TMX map is held to its bytes there too.
constexpr size_t TILED_OBJECTS_PER_MOB    = 4;        // JSON objects or XML elements of one mob, with room
constexpr size_t TILED_JSON_NODES_PER_MOB = 32;       // JSON values and keys of one mob, with room
constexpr size_t TILED_XML_NODES_PER_MOB  = 16;       // XML elements and attributes of one mob, with room
constexpr size_t TILED_PARSE_ROOM         = 1u << 20; // of each, for a map without its mobs
struct TILED_PARSE_BOUND {
    size_t objects    = TILED_PARSE_ROOM + TILED_MOBS_MAX * TILED_OBJECTS_PER_MOB;
    size_t json_nodes = TILED_PARSE_ROOM + TILED_MOBS_MAX * TILED_JSON_NODES_PER_MOB;
    size_t xml_nodes  = TILED_PARSE_ROOM + TILED_MOBS_MAX * TILED_XML_NODES_PER_MOB;
    size_t tmx_bytes  = TILED_TMX_MAP_MAX;
};
// The bound every JSON and XML text is parsed within; tests lower it to stay fast.
extern TILED_PARSE_BOUND tiled_parse_bound;
// The refusal's words for a text past the bound: what it holds more of than what.
std::string past_parse_bound(const char* what, size_t bound);

// Whether a link at the name may be followed. The files a world names may be links (a
// map shared between projects); the files of an export folder are looked at themselves.
enum class NAMED_LINK { FOLLOW, REFUSE };

// The bytes of `path`, or false with `reason` set: "is a folder, not a file", "is more
// than 16 MB", "cannot be opened: <the system's words>". The reason does not repeat
// the path.
bool read_named_file(const std::string& path, NAMED_LINK links, std::string& bytes, std::string& reason,
                     size_t limit = TILED_FILE_MAX);

// At most `keep` characters of a value for a message, marked when cut, with line breaks and
// other control characters as escapes ("\n", "\x01"): a refusal is one line that quotes a
// value so the user can find it, not to print a hundred megabytes.
std::string value_prefix(const std::string& value, size_t keep = 40);

// All of a name for a message (a path a world lists, a file found in a folder), with line
// breaks and other control characters as escapes, as value_prefix writes them: a name from
// a file never splits a line or reaches the terminal as a control sequence.
std::string escaped(const std::string& name);

// How deep Tiled's files nest: a map, a group layer within a group layer, an object, its
// properties, a class property's members. Far below what a recursive walk can stand.
constexpr int TILED_DEPTH_MAX = 100;

// True with `reason` ("nested more than 100 deep at line 3") when JSON or XML text nests
// deeper than `limit`. Only the nesting is looked at: the text may be malformed
// otherwise, which its parser tells.
bool json_too_deep(const std::string& text, std::string& reason, int limit = TILED_DEPTH_MAX);
bool xml_too_deep(const std::string& text, std::string& reason, int limit = TILED_DEPTH_MAX);
