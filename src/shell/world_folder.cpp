// world_folder — see the header.
//
// Index
//   Where the folders are
//   Making a world
//   The offer at start
#include "world_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "data_paths.h"
#include "tirna_install_dirs.h"
#include "user_config.h"

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Where the folders are
//-----------------------------------------------------------------------------

namespace {

// Whether `dir` holds pictures as a data folder does: any of its picture folders.
bool has_pictures(const fs::path& dir)
{
    std::error_code ec;
    for (const char* sub : PICTURE_DIRS)
        if (fs::is_directory(dir / sub, ec)) return true;
    return false;
}

std::string absolute_text(const fs::path& p)
{
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return (ec ? p : a).lexically_normal().string();
}

// A path as the user is shown it: absolute, with "~" for the home folder.
std::string shown(const fs::path& p)
{
    const std::string a = absolute_text(p);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return a;
    std::string h = fs::path(home).lexically_normal().string();
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    if (a == h) return "~";
    if (a.size() > h.size() && a.compare(0, h.size(), h) == 0 && a[h.size()] == '/') return "~" + a.substr(h.size());
    return a;
}

// `text` broken into lines of at most `width` characters at blanks (a message box breaks
// only at its line ends); its own line ends kept, a word longer than `width` left whole.
std::string broken_into_lines(const std::string& text, size_t width)
{
    std::string out, line;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        line.clear();
        size_t at = start;
        while (at < end) {
            const size_t blank = std::min(text.find(' ', at), end);
            const std::string word = text.substr(at, blank - at);
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = blank + 1;
        }
        out += line;
        if (end < text.size()) out += "\n";
        start = end + 1;
    }
    return out;
}

// The widest line of a box's text, in characters: about what fits a small screen.
constexpr size_t BOX_LINE_CHARS = 70;

MESSAGE box_of(Uint32 flags, const std::string& text, std::vector<BOXBUTTON> buttons = {})
{
    return MESSAGE{flags, broken_into_lines(text, BOX_LINE_CHARS), std::move(buttons)};
}

}  // namespace

std::string installed_share_dir()
{
    char* base = SDL_GetBasePath();  // the program's folder, with its separator
    if (!base) return "";
    const fs::path share = fs::path(base) / TIRNA_SHARE_FROM_BIN;
    SDL_free(base);
    return has_pictures(share) ? share.lexically_normal().string() : "";
}

std::string data_home_world_dir() { return user_folder(USER_FOLDER::DATA); }

//-----------------------------------------------------------------------------
// Making a world
//-----------------------------------------------------------------------------

namespace {

// A new world at `data`: the installed pictures and font copied in (nothing that stands
// there is replaced) and an empty level folder, which the editor opens as an empty world.
// False with the reason; what was copied stays.
bool make_world(const fs::path& data, const std::string& share, std::string& reason)
{
    std::error_code ec;
    fs::create_directories(data, ec);
    if (!ec) fs::copy(share, data, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    if (!ec) fs::create_directories(fs::path(level_dir_path(data.string())), ec);
    if (ec) reason = absolute_text(data) + ": " + ec.message();
    return !ec;
}

// The working folder is now `dir`, so that the editor's data/ is the world there.
bool enter(const fs::path& dir, std::string& reason)
{
    std::error_code ec;
    fs::current_path(dir, ec);
    if (ec) reason = absolute_text(dir) + ": " + ec.message();
    return !ec;
}

// The world in data/ opened as it is; each folder it lacks, the installed share folder
// gives (serve_missing_folders): the icon and the font quietly, the picture folders with
// one box naming them.
void serve_what_is_missing(const std::string& share,
                           const std::function<int(SDL_Window*, const MESSAGE&)>& show_box)
{
    std::string names;
    for (const std::string& dir : serve_missing_folders(DATA_DIR, share)) {
        if (dir == ICON_DIR || dir == FONT_DIR) continue;
        names += (names.empty() ? "" : ", ") + dir + "/";
    }
    if (names.empty()) return;
    show_box(nullptr, box_of(SDL_MESSAGEBOX_INFORMATION,
                             "The world " + shown(DATA_DIR) + " has no " + names +
                                 " of its own, so the default pictures installed in " + shown(share) +
                                 " are shown in their place. Its own pictures are shown as ever.\n\n"
                                 "The level is read and saved in " + shown(level_dir_path()) + " as always."));
}

}  // namespace

//-----------------------------------------------------------------------------
// The offer at start
//-----------------------------------------------------------------------------

WORLD_FOLDER open_world_folder(const std::string& share, const std::string& data_home,
                               const std::function<int(SDL_Window*, const MESSAGE&)>& show_box)
{
    if (share.empty()) return WORLD_FOLDER::READY;
    std::error_code ec;
    const fs::path here_data = fs::path(DATA_DIR);

    if (holds_world(DATA_DIR)) {
        serve_what_is_missing(share, show_box);
        return WORLD_FOLDER::READY;
    }

    // A data/ that holds no world (notes of another kind) is not made one: only the data
    // home is offered then.
    const bool other_data = fs::exists(here_data, ec);
    const fs::path home_world = data_home.empty() ? fs::path() : fs::path(data_home);
    const fs::path home_data = home_world / DATA_DIR;
    const bool home_has_world = !data_home.empty() && holds_world(home_data.string());
    const std::string here = shown(fs::current_path(ec));
    const std::string looked = other_data ? shown(here_data) + " holds no " + LEVEL_DIR + "/, " + BACKGROUND_DIR +
                                                "/, " + TILE_DIR + "/ or " + SPRITE_DIR + "/ folder, so it is no world"
                                          : "there is no " + shown(here_data);
    std::string text;
    std::vector<BOXBUTTON> buttons;
    if (home_has_world) {
        text = "The editor opens the world it made before, in " + shown(home_data) + ".\n\nIt started in " + here +
               ", and " + looked + ".";
        if (!other_data) text += " Make a new one here makes a new, empty world in " + shown(here_data) + " instead.";
        buttons.push_back({WORLD_IN_DATA_HOME, "Open it", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT});
    } else {
        text = "The editor opens the world in data/ of the folder it starts in. It started in " + here + ", and " +
               looked + ".\n\n";
        if (!data_home.empty()) {
            text += "Make a new, empty world with the default pictures in " + shown(home_data) +
                    ", where the editor finds it again when it starts without a world (Make it there)";
            text += other_data ? "?" : ", or in " + shown(here_data) + " (Make it here)?";
            buttons.push_back({WORLD_IN_DATA_HOME, "Make it there", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT});
        } else if (!other_data) {
            text += "Make a new, empty world with the default pictures in " + shown(here_data) + "?";
        } else {
            text += "There is no folder to make a world in: HOME is not set.";
        }
    }
    if (!other_data)
        buttons.push_back({WORLD_HERE, home_has_world ? "Make a new one here" : "Make it here",
                           buttons.empty() ? Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT} : Uint32{0}});
    buttons.push_back({WORLD_QUIT, "Quit", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT});

    const int answer = show_box(nullptr, box_of(SDL_MESSAGEBOX_WARNING, text, buttons));
    if (answer == BOX_FAILED) return WORLD_FOLDER::READY;  // told on stderr; the run as described
    if (answer != WORLD_IN_DATA_HOME && (answer != WORLD_HERE || other_data)) return WORLD_FOLDER::QUIT;

    std::string reason;
    const bool at_home = answer == WORLD_IN_DATA_HOME;
    const bool made = at_home ? (home_has_world || make_world(home_data, share, reason)) && enter(home_world, reason)
                              : make_world(here_data, share, reason);
    if (made) {
        std::fprintf(stderr, "tirna-tools: the world is %s\n", absolute_text(DATA_DIR).c_str());
        serve_what_is_missing(share, show_box);
        return WORLD_FOLDER::READY;
    }
    show_box(nullptr, box_of(SDL_MESSAGEBOX_ERROR, "The world could not be made: " + reason));
    return WORLD_FOLDER::FAILED;
}

bool open_world_folder(const std::function<int(SDL_Window*, const MESSAGE&)>& show_box, bool& declined)
{
    switch (open_world_folder(installed_share_dir(), data_home_world_dir(), show_box)) {
    case WORLD_FOLDER::READY: return true;
    case WORLD_FOLDER::QUIT: declined = true; return false;
    case WORLD_FOLDER::FAILED: return false;
    }
    return false;
}
