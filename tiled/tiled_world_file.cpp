// tiled_world_file — the maps a Tiled world file lists (tiled_world_file.h).
#include "tiled_world_file.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>

#include "prog_support.h"
#include "tiled_export_folder.h"
#include "tiled_file.h"
#include "tiled_json_reader.h"
#include "tiled_layout.h"
#include "tiled_refusal.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Longer than any path the system opens.
constexpr size_t PATH_NAME_MAX = 4096;

}  // namespace

std::vector<WORLD_ENTRY> world_entries(const fs::path& world_file, TILED_IMPORT& result)
{
    std::vector<TILED_ERROR>& errors = result.errors;
    const std::string name = escaped(world_file.generic_string());
    std::vector<WORLD_ENTRY> entries;
    json world;
    try {
        const std::string text = read_whole(world_file, TILED_FILE_MAX);
        // Recorded before parsing, so a file that was read but is not JSON still has its hash in
        // `read`.
        result.read[world_file.lexically_normal().generic_string()] = content_hash(text);
        world = parse_json(text);
    } catch (const Refusal& r) {
        errors.push_back({name, r.what()});
        return entries;
    } catch (const json::exception& e) {
        errors.push_back({name, std::string("not a Tiled world: ") + library_words(e)});
        return entries;
    }
    // The tests run in this order because operator[] on a json object adds a missing key and on an
    // array throws, and nothing here would catch that.
    if (!world.is_object() || !world.contains("maps") || !world["maps"].is_array()) {
        errors.push_back({name, "not a Tiled world: no list of maps"});
        return entries;
    }
    // Set once the list of maps is known to exist; the returns above leave it untouched. The two
    // complaints that follow are added to the errors without stopping the reading of the list.
    result.world_read = true;
    if (const auto props = world.find("properties"); props != world.end() && props->is_array() && !props->empty()) {
        const json& first = props->front();
        errors.push_back({name, "the world: " + property_dropped(first.is_object() ? json_text(first, "name") : std::string())});
    }
    if (world.contains("patterns") && world["patterns"].is_array() && !world["patterns"].empty())
        errors.push_back({name, "finds its maps by patterns; list the maps one by one, as an export does"});

    std::map<int, std::string> taken;  // mapid → the file there
    const json& maps = world["maps"];
    for (size_t i = 0; i < maps.size(); ++i) {
        const json& entry = maps[i];
        const std::string label = "map " + std::to_string(i + 1) + " of the list";
        // One try per entry: a refused map adds its error and the loop goes on, so the result may
        // hold some maps alongside errors about others.
        try {
            if (!entry.is_object() || json_text(entry, "fileName").empty()) refuse("has no fileName");
            const std::string file = json_text(entry, "fileName");
            // Checked before the name is put whole into a message or made into a path; in_quotes
            // shortens it here.
            if (file.size() > PATH_NAME_MAX)
                refuse("has a fileName of " + std::to_string(file.size()) + " bytes, " + in_quotes(file) +
                       "; no file has so long a name");
            const long long x = json_integer(entry, "x", 0, escaped(file));
            const long long y = json_integer(entry, "y", 0, escaped(file));
            const std::string at = escaped(file) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            // This must come before the division, which rounds toward zero: x = -1 would otherwise
            // land in column 0. A negative multiple, such as x = -MAP_PX_W, passes here and is
            // refused below as column -1.
            if (x % MAP_PX_W != 0 || y % MAP_PX_H != 0)
                refuse(at + " is off the grid of " + NTS(MAP_PX_W) + " × " + NTS(MAP_PX_H) + " maps");
            const long long column = x / MAP_PX_W, row = y / MAP_PX_H;
            if (column < 0 || column >= GRID_SIDE || row < 0 || row >= GRID_SIDE)
                refuse(at + " lies outside the " + NTS(GRID_SIDE) + " × " + NTS(GRID_SIDE) + " grid of maps");
            // The range check above makes the narrowing to int lossless.
            const int mapid = grid_mapid(static_cast<int>(column), static_cast<int>(row));
            // emplace leaves an occupied place as it was, so the first map listed keeps it. With
            // two entries at (0, 0) the second is refused, and the message names the first one's
            // file.
            const auto [it, fresh] = taken.emplace(mapid, file);
            if (!fresh) refuse(at + " overlaps " + escaped(it->second));
            // The name is kept as written beside its path, which is taken from the world file's
            // folder.
            entries.push_back(WORLD_ENTRY{file, world_file.parent_path() / fs::path(file), mapid});
        } catch (const Refusal& r) {
            errors.push_back({name, label + ": " + r.what()});
        }
    }
    return entries;
}
