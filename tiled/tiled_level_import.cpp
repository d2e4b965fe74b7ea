// tiled_level_import — see the header.
#include "tiled_level_import.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

#include "kept_copy.h"
#include "level_lock.h"
#include "level_save.h"
#include "memory.h"
#include "prog_support.h"
#include "tiled_export_folder.h"
#include "tiled_layout.h"

namespace {

constexpr char IMPORTER[] = "tirna import-tiled";  // as the lock file names its holder

// A reason without the file's name in front of it, where the line names the file anyway.
std::string without(const std::string& file, std::string reason)
{
    if (reason.compare(0, file.size() + 2, file + ": ") == 0) reason.erase(0, file.size() + 2);
    return reason;
}

void refuse(TILED_IMPORT& result, const std::string& file, const std::string& reason)
{
    result.errors.push_back({file, reason});
}

std::string held_line(const LOCK_HOLDER& holder)
{
    return "the level files are open in " + describe(holder) +
           "; save and close them there first, or --force to import under it";
}

// The level files as the editor reads them, or false with the reason in `result`.
bool read_level(const std::string& data_dir, bool whole, MEMORY& world, TILED_IMPORT& result)
{
    world.data_dir = data_dir;
    world.quiet = true;
    for (const std::string& file : {map_file_path(data_dir), mob_file_path(data_dir)}) {
        std::string reason;
        bool missing = false;
        if (!read_level_stream(file, [](std::istream&) {}, reason, &missing) && !missing) {
            refuse(result, file, "cannot be read: " + without(file, reason));
            return false;
        }
    }
    world.load_maps();
    world.load_mobs();
    if (whole && !world.short_reads.empty()) {
        const MEMORY::SHORT_READ& cut = world.short_reads.front();
        refuse(result, cut.path,
               "is read only up to line " + NTS(cut.line) + ", so the maps the world leaves out cannot be kept as "
               "they are; mend it (tirna check tells what stands there), or --empty-missing to replace it whole");
        return false;
    }
    return true;
}

// What two mobs are paired by: type and place, place, or type (the rest zero).
struct MOB_KEY {
    int id, x, y;
    bool operator<(const MOB_KEY& o) const { return std::tie(id, x, y) < std::tie(o.id, o.x, o.y); }
};

}  // namespace

MAP_CHANGE map_change(int mapid, const MEMORY& before, const MEMORY& after)
{
    MAP_CHANGE c;
    c.mapid = mapid;
    const MAPDATA& a = before.map[mapid];
    const MAPDATA& b = after.map[mapid];
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y)
            if (a.tile[x][y] != b.tile[x][y]) ++c.tiles;
    c.bg = a.bg != b.bg;
    c.bg_from = a.bg;
    c.bg_to = b.bg;

    // Each pass pairs every old mob still unpaired, in order, with the first new one still
    // unpaired that has the same key (pair_in_order): a sort of each side, so that a map of
    // a million mobs costs some twenty million steps per pass, whatever places it holds.
    const std::vector<MOBDATA>& old_mobs = before.mobs[mapid];
    const std::vector<MOBDATA>& new_mobs = after.mobs[mapid];
    std::vector<char> old_paired(old_mobs.size(), 0), new_paired(new_mobs.size(), 0);
    size_t unpaired = std::min(old_mobs.size(), new_mobs.size());  // pairs still possible
    const auto pair_off = [&](auto key) {
        if (unpaired == 0) return 0;  // a map filled or emptied whole: nothing to sort
        const size_t pairs = pair_in_order(old_mobs, old_paired, new_mobs, new_paired, key);
        unpaired -= pairs;
        return static_cast<int>(pairs);
    };
    pair_off([](const MOBDATA& m) { return MOB_KEY{m.id, m.x, m.y}; });
    c.retyped = pair_off([](const MOBDATA& m) { return MOB_KEY{0, m.x, m.y}; });
    c.moved = pair_off([](const MOBDATA& m) { return MOB_KEY{m.id, 0, 0}; });
    c.removed = static_cast<int>(std::count(old_paired.begin(), old_paired.end(), 0));
    c.added = static_cast<int>(std::count(new_paired.begin(), new_paired.end(), 0));
    return c;
}

std::string describe_change(const MAP_CHANGE& c)
{
    std::string parts;
    const auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
    if (c.tiles) add(counted(c.tiles, "tile"));
    if (c.bg) add("background " + NTS(c.bg_from) + " → " + NTS(c.bg_to));
    const auto mobs = [&](int n, const char* what) {
        if (n) add(counted(n, "mob") + " " + what);
    };
    mobs(c.added, "added");
    mobs(c.removed, "removed");
    mobs(c.moved, "moved");
    mobs(c.retyped, "retyped");
    return "map " + NTS(c.mapid) + ": " + (parts.empty() ? "unchanged" : parts);
}

bool import_tiled(const std::string& world_file, const std::string& data_dir, TILED_IMPORT& result,
                  const IMPORT_OPTIONS& options)
{
    result = TILED_IMPORT{};
    const std::string map_file = map_file_path(data_dir), mob_file = mob_file_path(data_dir);
    LOCK_HOLDER holder;
    const bool check_lock = !options.dry_run && !options.force;
    if (check_lock && lock_held_by_other(data_dir, holder)) {
        result.world_read = true;  // the refusal is of the moment, not of the command line
        refuse(result, lock_file_path(data_dir), held_line(holder));
        return false;
    }

    // The world's files first: what is wrong there is what the user came to hear.
    auto imported = std::make_unique<MEMORY>();
    if (!read_tiled_world(world_file, *imported, result, true)) return false;
    // Maps kept from the level files must be read whole from them.
    const bool keeps = !options.empty_missing && !result.unlisted.empty();
    // The level files as they are read now are what the save may replace: one another
    // program saves meanwhile stops it, with nothing replaced.
    const EXPECT_AS_NOW expect({map_file, mob_file});
    auto before = std::make_unique<MEMORY>();
    if (!read_level(data_dir, keeps, *before, result)) {
        result.world_read = true;
        return false;
    }
    auto after = std::make_unique<MEMORY>();
    after->quiet = true;  // a failed save is told through result.errors
    std::vector<bool> listed(MAP_COUNT, true);
    for (int mapid : result.unlisted) listed[static_cast<size_t>(mapid)] = false;
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        const bool keep = !listed[static_cast<size_t>(mapid)] && !options.empty_missing;
        const MEMORY& from = keep ? *before : *imported;  // an unlisted map of `imported` is empty
        after->map[mapid] = from.map[mapid];
        after->mobs[mapid] = from.mobs[mapid];
    }
    result.emptied = options.empty_missing && !result.unlisted.empty();
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        const MAP_CHANGE c = map_change(mapid, *before, *after);
        if (c.any()) result.changes.push_back(c);
    }
    if (options.dry_run) return true;

    // The level files hold what the world's files say: an export folder's manifest learns
    // them, so that the next export there does not take them for edits still to bring back.
    const auto remember = [&] {
        int updated = 0;
        std::string failed;
        const std::filesystem::path folder = std::filesystem::path(world_file).parent_path();
        if (!note_imported(folder.empty() ? "." : folder, result.read, updated, failed))
            result.manifest_note = "the export's manifest could not learn the imported files (" + failed +
                                   "): the next export-tiled there asks for --force";
        else if (updated > 0)
            result.manifest_note = "the export's " + std::string(TILED_MANIFEST) + " knows " +
                                   counted(updated, "imported file") + " as its own now";
        return true;
    };
    const bool both_there = std::filesystem::exists(map_file) && std::filesystem::exists(mob_file);
    if (result.changes.empty() && both_there && before->short_reads.empty()) return remember();

    // Held while writing, so an editor that starts meanwhile sees the import. A folder
    // where no lock can be made is no reason to refuse: the check above stands.
    LEVEL_LOCK lock;
    std::string why;
    if (!options.force && !lock.acquire(data_dir, IMPORTER, holder, why) && why.empty()) {
        refuse(result, lock_file_path(data_dir), held_line(holder));
        return false;
    }
    for (const std::string& file : {map_file, mob_file}) {
        KEPT kept;
        if (!keep_copy(file, KEPT_IMPORTED, kept, why)) {
            refuse(result, file, "cannot be kept before the import: " + without(file, why));
            return false;
        }
        if (!kept.name.empty()) result.kept.push_back(kept.name);
    }

    // Two files, one world: the editor's save of both writes and syncs them before it
    // renames either, so the pair is either the old one or the new one.
    if (!after->save_level(map_file, mob_file)) {
        // save_error is "<file>: <reason>".
        const std::string& error = after->save_error;
        const std::string& file = error.compare(0, mob_file.size() + 2, mob_file + ": ") == 0 ? mob_file : map_file;
        refuse(result, file, "cannot be written: " + without(file, error) + "; " + after->save_left);
        result.save_failed = true;
        return false;
    }
    result.written = true;
    return remember();
}
