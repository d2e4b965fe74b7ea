#include "check.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>

#include "command.h"
#include "memory.h"

//-----------------------------------------------------------------------------
// Findings
//-----------------------------------------------------------------------------

std::string finding_line(const FINDING& f)
{
    std::string out = f.file;
    if (f.line > 0) out += ":" + std::to_string(f.line);
    out += ": " + f.severity + ": " + f.message;
    if (f.map >= 0) {
        out += " (map " + std::to_string(f.map);
        if (f.column >= 0) out += ", column " + std::to_string(f.column);
        if (f.row >= 0) out += ", row " + std::to_string(f.row);
        out += ")";
    }
    return out + " [" + f.code + "]";
}

std::string findings_json(const std::vector<FINDING>& findings)
{
    nlohmann::json out = nlohmann::json::array();
    for (const FINDING& f : findings)
        out.push_back({{"file", f.file},
                       {"line", f.line},
                       {"severity", f.severity},
                       {"code", f.code},
                       {"message", f.message},
                       {"map", f.map},
                       {"column", f.column},
                       {"row", f.row}});
    return out.dump(2);
}

int CHECK_RESULT::status(bool strict) const
{
    if (!readable) return EXIT_USAGE;
    return errors > 0 || (strict && warnings > 0) ? EXIT_FINDINGS : EXIT_CLEAN;
}

std::string summary_line(const CHECK_RESULT& r)
{
    auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    return count(r.maps, "map", "maps") + ", " + count(r.tiles, "non-empty tile", "non-empty tiles") + ", " +
           count(r.mobs, "mob", "mobs") + ": " + count(r.errors, "error", "errors") + ", " +
           count(r.warnings, "warning", "warnings");
}

//-----------------------------------------------------------------------------
// Checking a world (first cut: ranges only)
//-----------------------------------------------------------------------------

CHECK_RESULT check_world(const CHECK_INPUT& input, MEMORY* world)
{
    CHECK_RESULT r;
    MEMORY own;
    MEMORY& mem = world ? *world : own;
    const std::string map_file = input.map_file.empty() ? input.data_dir + "/level/0" : input.map_file;
    const std::string mob_file = input.mob_file.empty() ? input.data_dir + "/level/0M" : input.mob_file;
    r.readable = true;
    auto add = [&](FINDING f) {
        (f.severity == "error" ? r.errors : r.warnings) += 1;
        r.findings.push_back(std::move(f));
    };
    std::ifstream maps(map_file, std::ios::binary);
    if (!maps) {
        add({map_file, -1, "error", "file-missing", "cannot open the map file", -1, -1, -1});
        r.readable = false;
    } else {
        mem.read_maps(maps);
        r.maps = MAP_COUNT;
        for (int m = 0; m < MAP_COUNT; ++m)
            for (int x = 0; x < MAP_COLS; ++x)
                for (int y = 0; y < MAP_ROWS; ++y) {
                    const int t = mem.map[m].tile[x][y];
                    if (t != 0) ++r.tiles;
                    if (t < 0 || t >= TILE_TYPES)
                        add({map_file, map_file_line(m, x, y), "error", "tile-range",
                             "tile id " + std::to_string(t) + " outside 0..60", m, x, y});
                }
    }
    std::ifstream mobs(mob_file, std::ios::binary);
    if (!mobs) {
        add({mob_file, -1, "error", "file-missing", "cannot open the mob file", -1, -1, -1});
        r.readable = false;
    } else {
        mem.read_mobs(mobs);
        for (int m = 0; m < MAP_COUNT; ++m)
            for (const MOBDATA& mob : mem.mobs[m]) {
                ++r.mobs;
                if (mob.id < 0 || mob.id >= MOB_TYPES)
                    add({mob_file, -1, "error", "mob-type", "mob type " + std::to_string(mob.id) + " outside 0..10",
                         m, -1, -1});
            }
    }
    return r;
}

//-----------------------------------------------------------------------------
// The command
//-----------------------------------------------------------------------------

COMMAND add_check(CLI::App& parent)
{
    struct OPTIONS {
        CHECK_INPUT input;
        std::string format = "text";
        bool        strict = false;
    };
    auto options = std::make_shared<OPTIONS>();
    CLI::App* cmd = parent.add_subcommand("check", "Check a world: is it what the editor loads, and can the game show it?");
    add_data_option(cmd, options->input.data_dir);
    cmd->add_option("--map-file", options->input.map_file, "map file to check instead of DIR/level/0")->type_name("PATH");
    cmd->add_option("--mob-file", options->input.mob_file, "mob file to check instead of DIR/level/0M")->type_name("PATH");
    cmd->add_option("--format", options->format, "text: one line per finding; json: a JSON array")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    cmd->add_flag("--strict", options->strict, "count warnings as errors");
    return COMMAND{cmd, [options]() {
                       const CHECK_RESULT r = check_world(options->input);
                       if (options->format == "json") {
                           std::cout << findings_json(r.findings) << "\n";
                       } else {
                           for (const FINDING& f : r.findings) std::cout << finding_line(f) << "\n";
                           std::cout << summary_line(r) << "\n";
                       }
                       return r.status(options->strict);
                   }};
}
