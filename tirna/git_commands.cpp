// git_commands — textconv, merge-driver and git-setup.
#include "git_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "atomic_file.h"
#include "command.h"
#include "copy_base.h"
#include "kept_copy.h"
#include "level_lock.h"
#include "level_read.h"
#include "level_save.h"
#include "memory.h"
#include "platform.h"

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Running git
//-----------------------------------------------------------------------------

bool run_git(const std::string& dir, const std::vector<std::string>& args, std::string& out, int* status)
{
    // The caller's `out` is emptied before the run, so output of an earlier call never mixes with
    // this one's.
    out.clear();
    if (status) *status = -1;
    std::vector<std::string> words = {"git", "-C", dir};
    words.insert(words.end(), args.begin(), args.end());
    const int code = platform::run_program(words, out);
    // The return value only tells success from failure; `status` tells why: -1 when git could not
    // be found, otherwise git's own exit code. run_git_setup picks its message by that sign.
    if (status) *status = code == platform::RUN_NOT_FOUND ? -1 : code;
    return code == 0;
}

//-----------------------------------------------------------------------------
// The readable form
//-----------------------------------------------------------------------------

namespace {

// Tile ids take three places, so the rows stand under the column numbers.
void put_cell(std::string& out, int v)
{
    // Three is the least width, not a limit: 7 becomes two spaces and "7", while 1234 is printed
    // whole and pushes the rest of its row to the right. 16 bytes hold any 32-bit int with its
    // sign.
    char cell[16];
    std::snprintf(cell, sizeof cell, "%3d", v);
    out += cell;
}

// Lines from `line` (from 1) to the end, as they stand.
std::string lines_from(const std::string& text, int line)
{
    size_t at = 0;
    for (int l = 1; l < line && at < text.size(); ++l) {
        const size_t nl = text.find('\n', at);
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    std::string rest = text.substr(at);
    // A last line without a line end gets one, so whatever is printed after it starts on a line of
    // its own.
    if (!rest.empty() && rest.back() != '\n') rest += '\n';
    return rest;
}

// Line `line` (from 1), without its line end.
std::string line_at(const std::string& text, int line)
{
    // What lines_from returns is either empty or ends in a line end, so the cut below finds one,
    // or leaves the empty string as it is.
    std::string l = lines_from(text, line);
    l = l.substr(0, l.find('\n'));
    return l;
}

// Maps read whole become grids; what the reader did not take follows as raw text, so a change in
// that part still shows in a diff. A file that simply ends early has no such text and gets one
// closing sentence instead.
std::string readable_maps(const std::string& path, const std::string& text)
{
    auto world = std::make_unique<MEMORY>();
    LEVEL_READ_REPORT r;
    std::istringstream in(text);
    const bool all = world->read_maps(in, &r);
    std::string out;
    // An estimate that spares regrowing: a map takes its rows and five more lines (header, blank,
    // column numbers, rule, closing blank), and 72 bytes are enough for a row of 20 three-place
    // cells, its 8-character head and the line end.
    out.reserve(static_cast<size_t>(MAP_COUNT) * (MAP_ROWS + 5) * 72);
    // `r.maps` counts the maps read whole, so it is also the number of the first map that is not.
    // A partly read map gets no grid.
    for (int m = 0; m < r.maps; ++m) {
        const MAPDATA& map = world->map[m];
        // Three lines stand between a header and the first row, so that git's three lines
        // of context before a changed tile never reach the header, which then names the map.
        out += readable_map_name(m) + " background " + std::to_string(map.bg) + "\n\ncolumn ";
        for (int x = 0; x < MAP_COLS; ++x) put_cell(out, x);
        out += "\n-------+" + std::string(3 * MAP_COLS, '-') + "\n";
        for (int y = 0; y < MAP_ROWS; ++y) {
            char head[16];
            std::snprintf(head, sizeof head, "row %2d |", y);
            out += head;
            // Tiles are indexed column first, while the text runs row by row, so `y` is the outer
            // loop here.
            for (int x = 0; x < MAP_COLS; ++x) put_cell(out, map.tile[x][y]);
            out += "\n";
        }
        out += "\n";
    }
    // No stop text means the file ran out rather than holding something unreadable. With 12 whole
    // maps and 5 values after them, the sentence names 12 maps and 5 values of map 12, since maps
    // count from 0.
    if (!all && r.stop_text.empty()) {
        out += path + " ends here, after " + std::to_string(r.maps) + " of 256 maps" +
               (r.map_values > 0 ? " and " + counted(r.map_values, "value") + " of map " + std::to_string(r.maps) : "") +
               ": the editor has the rest empty\n";
    } else if (!all || r.trailing_line > 0) {
        // After a stop, the raw text starts where the unfinished map starts, not at the value that
        // stopped the reader: the values before it are in no grid and would otherwise be lost from
        // the output. If the reader recorded no line for that map's start, the stop line serves,
        // raised to at least 1.
        const int from = all ? r.trailing_line
                             : (r.maps * MAP_BLOCK_LINES < static_cast<int>(r.value_line.size())
                                    ? r.value_line[static_cast<size_t>(r.maps * MAP_BLOCK_LINES)]
                                    : std::max(r.stop_line, 1));
        // The whole text is searched, not just the unread part; the result only adds a note to the
        // heading.
        const std::vector<CONFLICT_MARKER> markers = find_conflict_markers(text);
        out += "not read by the editor: " + path + " from line " + std::to_string(from) +
               (all ? ", after the last map" : ", map " + std::to_string(r.maps) + " on") +
               (markers.empty() ? "" : ", with conflict markers") + ", as it stands:\n";
        out += lines_from(text, from);
    }
    return out;
}

// Records are grouped by map in the world's own order, not in file order, so groups of records
// that merely changed places in the file read the same. The mob file numbers maps differently,
// hence both numbers in a header.
std::string readable_mobs(const std::string& path, const std::string& text)
{
    auto world = std::make_unique<MEMORY>();
    LEVEL_READ_REPORT r;
    std::istringstream in(text);
    world->read_mobs(in, &r);
    std::string out;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const std::vector<MOBDATA>& list = world->mobs[m];
        if (list.empty()) continue;
        out += readable_map_name(m) + ", number " + std::to_string(mob_file_map(m)) + " in the mob file\n";
        // Each record names its map too: the first record of a map stands within git's
        // context of the header of the map before.
        const std::string prefix = "map " + std::to_string(m) + ": mob type ";
        for (const MOBDATA& mob : list)
            out += prefix + std::to_string(mob.id) + " at (" + std::to_string(mob.x) + ", " + std::to_string(mob.y) + ")\n";
        out += "\n";
    }
    // Of the dropped records only those with a map number out of range are gathered here; a record
    // at which reading stopped is covered by the tail printed from `stop_line`.
    std::vector<int> lines;  // lines holding what is not a record
    for (const LEVEL_READ_REPORT::STRAY& s : r.stray) lines.push_back(s.line);
    for (const LEVEL_READ_REPORT::DROPPED& d : r.dropped)
        if (d.why == LEVEL_READ_REPORT::DROP::MAP_RANGE) lines.push_back(d.line);
    // Strays and dropped records come as two separate runs, and one line can hold several of them.
    // Sorting restores file order and brings equal numbers together, which unique needs: 9, 4, 9
    // becomes 4, 9.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const bool cut = r.stop_line > 0;
    if (!lines.empty() || cut) {
        const bool markers = !find_conflict_markers(text).empty();
        out += "not read by the editor: lines of " + path + (markers ? ", with conflict markers" : "") +
               ", as they stand:\n";
        for (int l : lines)
            if (!cut || l < r.stop_line) out += line_at(text, l) + "\n";
        if (cut) out += lines_from(text, r.stop_line);
    }
    return out;
}

}  // namespace

// Anything that is not the map file is read as the mob file; there is no third form.
std::string readable_text(LEVEL_FILE kind, const std::string& path, const std::string& text)
{
    return kind == LEVEL_FILE::MAP ? readable_maps(path, text) : readable_mobs(path, text);
}

//-----------------------------------------------------------------------------
// The commands
//-----------------------------------------------------------------------------

std::string conflict_report_path(const std::string& file) { return file + ".conflicts"; }

COMMAND add_textconv(CLI::App& parent)
{
    // The option writes into this string when the command line is parsed, after this function has
    // returned. The shared pointer held by the action keeps it alive until then; a local string
    // would be gone.
    auto file = std::make_shared<std::string>();
    CLI::App* cmd = parent.add_subcommand(
        "textconv", "Print a level file in a form a person reads, for git diff (git's textconv)");
    cmd->add_option("FILE", *file, "the map file or the mob file")->required();
    return COMMAND{cmd, [file]() {
                       std::string text, reason;
                       if (!read_level_text(*file, text, reason)) {
                           std::cerr << "tirna textconv: " << reason << "\n";
                           return EXIT_USAGE;
                       }
                       std::cout << readable_text(level_file_kind(*file, text), *file, text);
                       // Flushing before the test brings out a write error, such as a full disk,
                       // that would otherwise still sit in the buffer while the command reported
                       // success.
                       std::cout.flush();
                       return std::cout ? EXIT_CLEAN : EXIT_FINDINGS;
                   }};
}

namespace {

// `ours` is both an input and the place of the result, as git expects of %A. `path` may be empty
// and is used only to name things, in messages and for the report, never to read or write the
// level file.
struct MERGE_ARGS {
    std::string base, ours, theirs, path;
};

// A report of an earlier merge of `name` tells of conflicts that are gone, or of another merge.
void drop_old_report(const std::string& name)
{
    std::error_code ec;
    const std::string report_file = conflict_report_path(name);
    // symlink_status looks at the name itself, so a link or a folder of that name stays. Errors
    // are swallowed: a report that cannot be removed does not stop the merge.
    if (fs::is_regular_file(fs::symlink_status(report_file, ec))) fs::remove(report_file, ec);
}

// All three versions are read and parsed whole before anything is written to `ours`, so every
// return with status 2 ahead of the write leaves that file as git gave it. Keep the write after
// the last check.
int run_merge_driver(const MERGE_ARGS& a)
{
    const std::string name = a.path.empty() ? a.ours : a.path;  // the file as the user knows it
    // Done before the first step that can fail, so a merge that breaks off leaves no report of an
    // earlier one beside the file.
    drop_old_report(name);
    std::string texts[3], reason;
    const std::string* files[3] = {&a.base, &a.ours, &a.theirs};
    // The sides by their roles: git's temporary files are nothing to the user.
    const char* side[3] = {"the base (the common ancestor)", GIT_SIDES.ours, GIT_SIDES.theirs};
    const std::string role_name[3] = {name + " of the common ancestor", name + " of this branch",
                                      name + " of the branch merged in"};
    for (int i = 0; i < 3; ++i) {
        if (!read_level_text(*files[i], texts[i], reason)) {
            std::cerr << "tirna merge-driver: " << role_name[i] << " cannot be read (" << reason << "); " << name
                      << " is left as ours\n";
            return EXIT_USAGE;
        }
    }
    // One kind is settled for all three sides, from the name the user knows and our text, because
    // git's temporary names say nothing about the file.
    const LEVEL_FILE kind = level_file_kind(name, texts[1]);
    std::unique_ptr<MEMORY> worlds[3];
    for (int i = 0; i < 3; ++i) {
        // Only the base may be empty. An empty `ours` or `theirs` still goes through the full
        // read, since taking it for an empty world would merge as if that side had deleted
        // everything.
        worlds[i] = std::make_unique<MEMORY>();
        // A file both sides added has an empty base: the empty world.
        if (i == 0 && texts[0].empty()) continue;
        if (!read_level_whole_text(kind, role_name[i], texts[i], *worlds[i], reason)) {
            std::cerr << "tirna merge-driver: " << name << ": " << side[i] << " cannot be read whole, so it is not "
                      << "merged (" << reason << "); " << name << " is left as ours\n";
            return EXIT_USAGE;
        }
    }
    // Our world is passed twice, as a side and as the target, so from here on worlds[1] holds the
    // merge, with our value kept wherever there is a conflict.
    const std::vector<MERGE_CONFLICT> conflicts = merge_worlds(*worlds[0], *worlds[1], *worlds[2], *worlds[1]);
    // In ours' line end: a repository of CR LF files keeps them so, every unmerged line too.
    const std::string_view line_end = line_end_of(texts[1]);
    const std::string merged =
        kind == LEVEL_FILE::MAP ? map_text(*worlds[1], line_end) : worlds[1]->mob_file_text(line_end);
    if (!write_file_atomic(a.ours, merged, LINKS::FOLLOW, reason)) {
        std::cerr << "tirna merge-driver: " << reason << "\n";
        return EXIT_USAGE;
    }
    const std::string report_file = conflict_report_path(name);
    // Status 0 lets git take the file as merged. Status 1 below makes git leave the path unmerged,
    // which matters because the written file is a valid level file with no markers to show that
    // something is open.
    if (conflicts.empty()) return EXIT_CLEAN;
    std::string report = name + ": " + counted(static_cast<long long>(conflicts.size()), "conflict") +
                         " merging it, each changed differently on both sides; ours (this branch) is kept for each:\n";
    for (const MERGE_CONFLICT& c : conflicts) report += name + ": " + conflict_line(c) + "\n";
    std::cout << report;
    std::string why;
    // A report that cannot be written does not change the status: the merge is already in place
    // and the same list has gone to standard output.
    if (write_file_atomic(report_file, report, LINKS::REPLACE, why))
        std::cout << name << ": the conflicts are listed in " << report_file << "\n";
    else
        std::cerr << "tirna merge-driver: the report could not be written: " << why << "\n";
    return EXIT_FINDINGS;
}

}  // namespace

COMMAND add_merge_driver(CLI::App& parent)
{
    auto a = std::make_shared<MERGE_ARGS>();
    CLI::App* cmd = parent.add_subcommand(
        "merge-driver", "Merge a level file cell by cell and mob by mob (git's merge driver: %O %A %B %P)");
    // The positional order is a contract with the merge.tirna.driver line that run_git_setup
    // writes (%O %A %B %P). Change one and the other must follow, along with repositories already
    // set up.
    cmd->add_option("BASE", a->base, "the common ancestor's version (%O)")->required();
    cmd->add_option("OURS", a->ours, "our version (%A), replaced by the merge")->required();
    cmd->add_option("THEIRS", a->theirs, "their version (%B)")->required();
    cmd->add_option("PATH", a->path, "the file's path in the repository (%P): names the file and its report");
    cmd->footer("Exit status: 0 merged cleanly, 1 merged with conflicts (ours kept for each, listed and written to "
                "PATH.conflicts), 2 a version that cannot be read whole (OURS is left as it was).");
    return COMMAND{cmd, [a]() { return run_merge_driver(*a); }};
}

//-----------------------------------------------------------------------------
// git-setup
//-----------------------------------------------------------------------------

namespace {

// The initial values are the command's defaults, shown in its help through capture_default_str. An
// empty `tirna` means the running program.
struct SETUP_ARGS {
    std::string dir = ".";
    std::string data = DATA_DIR;
    std::string tirna;
    bool        dry_run = false;
};

// Git hands the configured commands to a shell, so the program's path must survive as one word.
// Inside single quotes only the quote itself needs care: it closes the string, adds an escaped
// quote and opens it again, so /opt/it's/tirna becomes '/opt/it'\''s/tirna'.
std::string shell_quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The lines a file must hold; those it lacks are appended, in this order.
struct LINES_FILE {
    std::string              name;   // ".gitattributes"
    // The first entry is a heading and is treated apart from the rest: its absence alone causes no
    // write.
    std::vector<std::string> lines;
};

std::string trimmed(const std::string& s)
{
    // The carriage return counts as space, so lines of a file with CR LF ends compare equal to the
    // ones wanted here.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") + 1 - a);
}

}  // namespace

namespace {

// Both checks come first, then the two files, then the config. Each step adds only what is
// missing, so a run that broke off halfway can simply be repeated.
int run_git_setup(const SETUP_ARGS& a)
{
    const std::string me = "tirna git-setup: ";
    std::string out;
    int status = 0;
    if (!run_git(a.dir, {"rev-parse", "--git-dir"}, out, &status)) {
        std::cerr << me
                  << (status < 0 ? "git cannot be run: install it first"
                                 : a.dir + " is not in a git repository (git init makes one)")
                  << "; nothing was changed\n";
        return EXIT_USAGE;
    }
    const fs::path data = fs::path(a.data).lexically_normal();
    // The normal form moves any ".." that leaves the folder to the front, so testing the first
    // part is enough: "data/../../x" becomes "../x" and is refused. The test for empty must come
    // before begin() is read.
    if (data.is_absolute() || data.empty() || *data.begin() == "..") {
        std::cerr << me << "--data " << a.data << ": the data folder must lie inside " << a.dir
                  << ", named relative to it; nothing was changed\n";
        return EXIT_USAGE;
    }
    std::string tirna = a.tirna;
    if (tirna.empty()) {
        tirna = platform::this_program();
        // The last resort is the bare name, which the shell then looks up in PATH.
        if (tirna.empty()) tirna = "tirna";
    }
    // Forward slashes on every platform, as git's pattern files require.
    const std::string d = data.generic_string();
    const std::string map = map_file_path(d), mob = mob_file_path(d);
    // The leading slash ties each pattern to the folder of the .gitignore, so files of the same
    // name deeper down are not ignored. The heading starts with # and is a comment to git.
    std::vector<std::string> ignored = {
        "# Tirna Tools: what the editor and tirna keep beside the level files (tirna git-setup)",
        "/" + lock_file_path(d), "/" + unsaved_map_file_path(d), "/" + unsaved_mob_file_path(d),
        "/" + copy_base_path(d), "/" + copy_was_map_path(d), "/" + copy_was_mob_path(d)};
    for (const char* mark : {KEPT_UNREAD, KEPT_THEIRS, KEPT_UNFINISHED, KEPT_IMPORTED})
        for (const std::string& file : {map, mob}) ignored.push_back("/" + kept_copy_path(file, 1, mark) + "*");
    for (const std::string& file : {map, mob}) {
        ignored.push_back("/" + file + TEMP_MARK + "*");
        ignored.push_back("/" + file + OLD_TEMP_MARK);  // the fixed name of the writers before
    }
    ignored.push_back("/" + map + PAIR_MARK + "*");  // a save's journal
    // Built with the same function that names the merge driver's report, so the pattern and the
    // file cannot drift apart.
    for (const std::string& file : {map, mob}) ignored.push_back("/" + conflict_report_path(file));
    ignored.push_back("/" + corrupt_file_path(d));
    ignored.push_back("/debug.txt");  // the editor's log, in the folder it runs in
    // The attributes only name a driver, "tirna"; what it runs is in the config below, and the
    // names must agree. The attributes can be committed, but the config is local, so each clone
    // needs its own git-setup.
    const LINES_FILE files[] = {
        {".gitattributes",
         {"# Tirna Tools: the level files, read and merged by tirna (tirna git-setup)",
          map + " diff=tirna merge=tirna", mob + " diff=tirna merge=tirna"}},
        {".gitignore", ignored},
    };
    const std::pair<std::string, std::string> config[] = {
        {"diff.tirna.textconv", shell_quoted(tirna) + " textconv"},
        {"diff.tirna.xfuncname", READABLE_FUNCNAME},
        {"merge.tirna.name", "Tirna Tools world merge, cell by cell and mob by mob"},
        {"merge.tirna.driver", shell_quoted(tirna) + " merge-driver %O %A %B %P"},
    };

    int changes = 0;
    for (const LINES_FILE& f : files) {
        const std::string path = (fs::path(a.dir) / f.name).string();
        std::string text, reason;
        bool missing = false;
        // A file that does not exist is fine and is created by the write below. One that exists
        // but cannot be read stops the run, as writing it would lose its content.
        if (!read_level_text(path, text, reason, &missing) && !missing) {
            std::cerr << me << reason << "; nothing was changed in it\n";
            return EXIT_FINDINGS;
        }
        std::vector<std::string> have;
        std::istringstream in(text);
        // Whole lines are compared, so a user's own pattern that covers the same files in other
        // words does not count as present.
        for (std::string line; std::getline(in, line);) have.push_back(trimmed(line));
        // The first line is a heading, written with the first of the others that is missing.
        std::vector<std::string> missing_lines;
        for (size_t i = 1; i < f.lines.size(); ++i)
            if (std::find(have.begin(), have.end(), f.lines[i]) == have.end()) missing_lines.push_back(f.lines[i]);
        if (missing_lines.empty()) continue;
        // When the heading is there already, the missing lines go to the end of the file without a
        // second one.
        std::string add = std::find(have.begin(), have.end(), f.lines[0]) == have.end() ? f.lines[0] + "\n" : "";
        for (const std::string& line : missing_lines) {
            add += line + "\n";
            std::cout << (a.dry_run ? "would add to " : "added to ") << path << ": " << line << "\n";
            ++changes;
        }
        if (a.dry_run) continue;
        // Without this the first added line would be glued to the user's last one. The next line
        // adds a blank line, but only before a new heading: "*.o" becomes "*.o", a blank line,
        // then the heading.
        if (!text.empty() && text.back() != '\n') text += '\n';
        if (!text.empty() && add.compare(0, f.lines[0].size(), f.lines[0]) == 0) text += '\n';
        if (!write_file_atomic(path, text + add, LINKS::FOLLOW, reason)) {
            std::cerr << me << reason << "\n";
            return EXIT_FINDINGS;
        }
    }
    for (const auto& [key, value] : config) {
        std::string now;
        // The result is not checked on purpose: a key that is not set makes git fail with no
        // output, and the empty `now` then differs from the value wanted, none of which is empty.
        run_git(a.dir, {"config", "--local", "--get", key}, now);
        if (!now.empty() && now.back() == '\n') now.pop_back();
        if (now == value) continue;
        ++changes;
        std::cout << (a.dry_run ? "would set " : "set ") << "git config " << key << " " << value << "\n";
        if (a.dry_run) continue;
        if (!run_git(a.dir, {"config", "--local", key, value}, out)) {
            std::cerr << me << "git config " << key << " failed\n";
            return EXIT_FINDINGS;
        }
    }
    // Dry runs count their would-be changes too, so this line appears only when nothing is
    // lacking.
    if (changes == 0) std::cout << "tirna git-setup: " << a.dir << " is set up already; nothing to change\n";
    return EXIT_CLEAN;
}

}  // namespace

COMMAND add_git_setup(CLI::App& parent)
{
    auto a = std::make_shared<SETUP_ARGS>();
    CLI::App* cmd = parent.add_subcommand(
        "git-setup", "Set up a git repository for the level files: readable diffs, merges cell by cell");
    cmd->add_option("DIR", a->dir, "the folder the editor runs in, inside the repository (holds the data folder)")
        ->capture_default_str();
    cmd->add_option("--data", a->data, "the data folder, relative to DIR")->type_name("DATA")->capture_default_str();
    cmd->add_option("--tirna", a->tirna, "the tirna program git is to run (default: this one)")->type_name("PATH");
    cmd->add_flag("--dry-run", a->dry_run, "print what would change, change nothing");
    cmd->footer("Adds what is missing to DIR/.gitattributes and DIR/.gitignore and sets the repository's local "
                "config for the diff and merge drivers named tirna; run again, it changes nothing.");
    return COMMAND{cmd, [a]() { return run_git_setup(*a); }};
}
