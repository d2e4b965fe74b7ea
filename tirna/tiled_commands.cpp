// tiled_commands — the two commands of the round trip with Tiled.
#include "tiled_commands.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "check.h"
#include "command.h"
#include "memory.h"
#include "tiled_export.h"
#include "tiled_import.h"
#include "tiled_level_import.h"
#include "tiled_layout.h"

namespace fs = std::filesystem;

namespace {

// The codes of the checker's findings that name values Tiled cannot hold.
bool tiled_cannot_hold(const FINDING& f) { return f.id == FINDING_CODE::TILE_RANGE || f.id == FINDING_CODE::MOB_TYPE; }

// "0, 3-7, 200": the unlisted maps in a line that stays short for a sparse world.
std::string ranges(const std::vector<int>& ids)
{
    std::string text;
    // ids must be in ascending order without repeats: only a neighbour exactly one higher extends
    // a run. For {0, 3, 4, 5, 6, 7, 200} the passes start at index 0, 1 and 6 and append "0",
    // "3-7" and "200". An empty list gives an empty string.
    for (size_t i = 0; i < ids.size();) {
        // j ends on the last index of the run that starts at i, so j == i means a lone number,
        // written without a dash, and the next run starts at j + 1. A run of two is already
        // written as a range, 3-4.
        size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(ids[i]);
        if (j > i) text += "-" + std::to_string(ids[j]);
        i = j + 1;
    }
    return text;
}

// Findings of a file the editor stops reading part-way: what it did not read would not go
// out, and an import would replace the file without it.
// A map file that ends early was read whole, and its missing maps are empty in the editor
// as in the export: only a stop before the end leaves something unread.
bool read_in_part(const FINDING& f) { return f.id == FINDING_CODE::READ_STOP || f.id == FINDING_CODE::MOB_CUT; }

// Each refusal comes before export_tiled is called, so a world that fails a check here never
// reaches the code that writes. A mistake in the folders or unreadable level files end with
// EXIT_USAGE; unfit values, files read in part and a failed export end with EXIT_FINDINGS.
int run_export(const std::string& data_dir, const std::string& out_dir, bool force)
{
    // A folder without level files goes out as an empty world; no folder at all is a
    // mistyped --data far more often than a world.
    std::error_code ec;
    // The overload taking an error code does not throw: a path whose status cannot be read gives
    // false as well and is refused like a folder that does not exist.
    if (!std::filesystem::is_directory(data_dir, ec)) {
        std::cerr << "tirna export-tiled: " << data_dir << ": no such data folder; nothing was written\n";
        return EXIT_USAGE;
    }
    std::string lands;
    if (export_lands_on_data(data_dir, out_dir, lands)) {
        std::cerr << "tirna export-tiled: " << lands << "\n";
        return EXIT_USAGE;
    }
    // The check and the export share this one object: what export_tiled gets below is the world
    // that was handed to check_world, not a second load of the files.
    auto world = std::make_unique<MEMORY>();
    CHECK_INPUT input;
    input.data_dir = data_dir;
    input.pictures = false;
    const CHECK_RESULT checked = check_world(input, world.get());
    if (!checked.readable) {
        // A missing level file is an empty world, as the editor starts with one; a file
        // that is there but cannot be read would go out empty and come back over the user's.
        bool unreadable = false;
        // Both files are tried even when the first fails, so one run names each unreadable file.
        // If the only trouble is a missing file, unreadable stays false and the export goes on.
        for (const std::string& file : {map_file_path(data_dir), mob_file_path(data_dir)}) {
            std::string text, reason;
            bool missing = false;
            if (read_level_text(file, text, reason, &missing) || missing) continue;
            // The reason may already begin with the file's name, which the line below prints
            // itself. The 2 covers the colon and the space: "level/0: no access" becomes "no
            // access". A reason shorter than the prefix simply compares unequal and stays whole.
            if (reason.compare(0, file.size() + 2, file + ": ") == 0) reason.erase(0, file.size() + 2);
            std::cerr << file << ": error: cannot be read: " << reason << "\n";
            unreadable = true;
        }
        if (unreadable) {
            std::cerr << "tirna export-tiled: the level files of " << data_dir << " cannot be read; nothing was written\n";
            return EXIT_USAGE;
        }
    }
    int unfit = 0;
    std::vector<std::string> partial;  // files read in part, each once
    // Only findings that stop the export are printed and recorded; the others are passed over and
    // do not affect the status. The loop runs to the end before anything is refused, so the user
    // sees every blocking finding at once.
    for (const FINDING& f : checked.findings) {
        const bool in_part = read_in_part(f);
        if (!tiled_cannot_hold(f) && !in_part) continue;
        std::cerr << finding_line(f) << "\n";
        // A stop in reading is not a bad value, so it is kept out of the count and recorded by
        // file name instead. Several such findings in one file add that file once, which keeps the
        // choice between "it" and "them" below right.
        if (!in_part) ++unfit;
        else if (std::find(partial.begin(), partial.end(), f.file) == partial.end()) partial.push_back(f.file);
    }
    // Either cause is enough to refuse, and the line names both when both apply, joined by a
    // semicolon. With two files read in part it reads "A and B read only in part, and an import
    // would replace them without the rest".
    if (unfit > 0 || !partial.empty()) {
        std::string why;
        if (unfit > 0) why = counted(unfit, "value") + " that Tiled cannot hold";
        if (!partial.empty()) {
            std::string files;
            for (const std::string& file : partial) files += (files.empty() ? "" : " and ") + file;
            why += (why.empty() ? "" : "; ") + files + " read only in part, and an import would replace " +
                   (partial.size() == 1 ? "it" : "them") + " without the rest";
        }
        std::cerr << "tirna export-tiled: " << why << "; nothing was written\n";
        return EXIT_FINDINGS;
    }

    TILED_EXPORT result;
    std::string error;
    if (!export_tiled(*world, data_dir, out_dir, result, error, force)) {
        // Notes gathered before the failure are still told, ahead of the error.
        for (const std::string& note : result.notes) std::cerr << "tirna export-tiled: note: " << note << "\n";
        std::cerr << "tirna export-tiled: " << error << "\n";
        return EXIT_FINDINGS;
    }
    for (const std::string& note : result.notes) std::cerr << "tirna export-tiled: note: " << note << "\n";
    std::cout << "wrote " << result.maps << " maps, " << TILED_TILES_TSX << ", " << TILED_MOBS_TSX << " and "
              << TILED_WORLD_FILE << " to " << out_dir;
    std::cout << ": " << result.keyed << " tiles and sprites keyed";
    if (result.backgrounds > 0)
        std::cout << ", " << counted(result.backgrounds, "background") << " stretched to " << MAP_PX_W << " × " << MAP_PX_H;
    std::cout << "\n";
    return EXIT_CLEAN;
}

std::string maps_count(size_t n) { return counted(static_cast<long long>(n), "map"); }

int run_import(const std::string& world_file, const std::string& data_dir, const IMPORT_OPTIONS& options)
{
    TILED_IMPORT result;
    if (!import_tiled(world_file, data_dir, result, options)) {
        for (const TILED_ERROR& e : result.errors) std::cerr << e.file << ": error: " << e.message << "\n";
        // After a failed save this claim could be untrue, so it is left out and the errors above
        // stand alone.
        if (!result.save_failed)
            std::cerr << "tirna import-tiled: nothing was written; the level files of " << data_dir
                      << " are as they were\n";
        // A world file that could not be read counts as a wrong argument; once it was read, what
        // went wrong counts as a finding.
        return result.world_read ? EXIT_FINDINGS : EXIT_USAGE;
    }
    const size_t listed = static_cast<size_t>(result.maps), unlisted = result.unlisted.size();
    // Stays empty when the world lists every map, and both reports below then drop the clause. Map
    // numbers are given only for maps that are emptied: unlisted maps 0, 3 and 4 end a dry run's
    // clause with "would be emptied: 0, 3-4", while maps that are kept are only counted.
    const std::string missing =
        unlisted == 0 ? std::string()
                      : maps_count(unlisted) + " not in the world " +
                            (result.emptied ? (options.dry_run ? "would be emptied: " : "emptied: ") + ranges(result.unlisted)
                                            : std::string(options.dry_run ? "would stay" : "left") + " as they were");
    if (options.dry_run) {
        MAP_CHANGE total;
        for (const MAP_CHANGE& c : result.changes) {
            std::cout << describe_change(c) << "\n";
            total.tiles += c.tiles;
            total.bg = total.bg || c.bg;
            total.added += c.added;
            total.removed += c.removed;
            total.moved += c.moved;
            total.retyped += c.retyped;
        }
        // bg is a yes or no for each map, so backgrounds are counted as the changes that have it
        // set, while tiles and mobs are summed from the numbers in each change.
        const long backgrounds = std::count_if(result.changes.begin(), result.changes.end(), [](const MAP_CHANGE& c) { return c.bg; });
        std::cout << "would change " << maps_count(result.changes.size()) << " of the " << listed
                  << " in " << world_file << ": " << counted(total.tiles, "tile") << ", "
                  << counted(backgrounds, "background") << ", mobs "
                  << total.added << " added, " << total.removed << " removed, " << total.moved << " moved, "
                  << total.retyped << " retyped" << (missing.empty() ? "" : "; " + missing)
                  << "; nothing was written\n";
        return EXIT_CLEAN;
    }
    const size_t changed = result.changes.size();
    std::cout << "imported " << maps_count(listed) << " from " << world_file;
    // An import that changes nothing still succeeds, but the report must not name the level files
    // as written.
    if (result.written)
        std::cout << " into " << map_file_path(data_dir) << " and " << mob_file_path(data_dir) << ": " << changed
                  << " changed";
    else
        std::cout << ": nothing changed, the level files were not written";
    std::cout << (missing.empty() ? "" : "; " + missing) << "\n";
    if (!result.kept.empty()) {
        std::string names;
        for (const std::string& name : result.kept) names += (names.empty() ? "" : " and ") + name;
        std::cout << "the level files as they were before are kept as " << names << "\n";
    }
    if (!result.manifest_note.empty()) std::cout << result.manifest_note << "\n";
    return EXIT_CLEAN;
}

}  // namespace

COMMAND add_export_tiled(CLI::App& parent)
{
    struct OPTIONS {
        std::string data_dir = DATA_DIR;
        std::string out_dir;
        bool        force = false;
    };
    // The parser fills these fields through references after this function has returned. The run
    // function's copy of the pointer keeps them alive until the command has run, so locals on the
    // stack would not do here.
    auto options = std::make_shared<OPTIONS>();
    CLI::App* cmd = parent.add_subcommand(
        "export-tiled", "Write the world as a Tiled world: world.world, a TMX map per map, two tilesets");
    cmd->add_option("OUT_DIR", options->out_dir, "folder for the Tiled files (made if missing)")->required();
    add_data_option(cmd, options->data_dir);
    cmd->add_flag("--force", options->force,
                  "write over maps and tilesets changed since the last export, or .tmx files of no export");
    return COMMAND{cmd, [options]() {
        // Whatever fails below is told as a refusal: the export folder's stage goes with
        // its owner as the stack unwinds, and OUT_DIR was never touched before the swap.
        try {
            return run_export(options->data_dir, options->out_dir, options->force);
        } catch (const std::bad_alloc&) {
            // This handler must stay ahead of the one for std::exception, the base class of
            // bad_alloc, or it would never be reached.
            std::cerr << "tirna export-tiled: the world did not fit in this computer's memory; " << options->out_dir
                      << " is as it was\n";
            return EXIT_FINDINGS;
        } catch (const std::exception& e) {
            std::cerr << "tirna export-tiled: " << e.what() << "; " << options->out_dir << " is as it was\n";
            return EXIT_FINDINGS;
        }
    }};
}

COMMAND add_import_tiled(CLI::App& parent)
{
    struct OPTIONS {
        std::string    data_dir = DATA_DIR;
        std::string    world_file;
        // The flags below write straight into this struct, which is handed to import_tiled as it
        // stands.
        IMPORT_OPTIONS import;
    };
    auto options = std::make_shared<OPTIONS>();
    CLI::App* cmd = parent.add_subcommand(
        "import-tiled", "Read a Tiled world and its maps back into DIR/level/0 and DIR/level/0M");
    cmd->add_option("WORLD_FILE", options->world_file, "the .world file, as export-tiled writes it")->required();
    add_data_option(cmd, options->data_dir);
    cmd->add_flag("--dry-run", options->import.dry_run, "read and check everything, print what would change, write nothing");
    cmd->add_flag("--empty-missing", options->import.empty_missing,
                  "empty the maps the world leaves out (they are kept as they are otherwise)");
    cmd->add_flag("--force", options->import.force, "write even while an editor has the level files open");
    return COMMAND{cmd, [options]() {
        try {
            return run_import(options->world_file, options->data_dir, options->import);
        } catch (const std::bad_alloc&) {
            // The exception may come from the import or from the report printed after it, when the
            // files may already be replaced. The message therefore speaks of whole files and does
            // not say that nothing was written.
            std::cerr << "tirna import-tiled: the Tiled files did not fit in this computer's memory; the level files "
                         "are written whole or not at all\n";
            return EXIT_FINDINGS;
        } catch (const std::exception& e) {
            std::cerr << "tirna import-tiled: " << e.what() << "; the level files are written whole or not at all\n";
            return EXIT_FINDINGS;
        }
    }};
}
