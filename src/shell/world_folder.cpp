// world_folder — see the header.
//
// Index
//   Where the folders are
//   Making a world
//   The offer at start
#include "world_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "data_paths.h"
#include "prog.h"
#include "tirna_install_dirs.h"

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Where the folders are
//-----------------------------------------------------------------------------

namespace {

// Whether `dir` holds pictures as a data folder does: any of its picture folders.
bool has_pictures(const fs::path& dir)
{
    std::error_code ec;
    for (const char* sub : {"background", "map", "character"})
        if (fs::is_directory(dir / sub, ec)) return true;
    return false;
}

std::string absolute_text(const fs::path& p)
{
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return (ec ? p : a).lexically_normal().string();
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

std::string data_home_world_dir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "tirna-tools").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return (fs::path(home) / ".local/share/tirna-tools").string();
    return "";
}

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

// The world in data/ opened as it is; what it lacks, the installed share folder gives: a
// missing font quietly, the pictures when it has none of its own, with a box saying so.
void serve_what_is_missing(const std::string& share,
                           const std::function<int(SDL_Window*, const MESSAGE&)>& show_box)
{
    std::error_code ec;
    if (!fs::exists(fs::path(font_path()), ec)) serve_font_from(DATA_DIR, share);
    if (has_pictures(DATA_DIR)) return;
    serve_pictures_from(DATA_DIR, share);
    show_box(nullptr, MESSAGE{SDL_MESSAGEBOX_INFORMATION,
                              "The world folder " + absolute_text(DATA_DIR) +
                                  " has no pictures of its own (no background, map or character folder), "
                                  "so the default pictures installed in " + share +
                                  " are shown.\nThe level is read and saved in " + absolute_text(level_dir_path()) +
                                  " as always.",
                              {}});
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

    if (fs::is_directory(here_data, ec)) {
        serve_what_is_missing(share, show_box);
        return WORLD_FOLDER::READY;
    }

    const fs::path home_world = data_home.empty() ? fs::path() : fs::path(data_home);
    const fs::path home_data = home_world / DATA_DIR;
    const bool home_has_world = !data_home.empty() && fs::is_directory(home_data, ec);
    std::string text = "There is no world in " + absolute_text(fs::current_path(ec)) +
                       ": the editor opens the data folder of the folder it starts in, and there is no " +
                       absolute_text(here_data) + ".\n\n";
    std::vector<BOXBUTTON> buttons;
    if (!data_home.empty()) {
        text += home_has_world ? "Your world in your data folder is " + home_data.string() + ": open it,"
                               : "Make a new, empty world with the default pictures in your data folder, " +
                                     home_data.string() + ", where the editor started from the menu finds it again,";
        text += " or make a new world in " + absolute_text(here_data) + " (here).";
        buttons.push_back({WORLD_IN_DATA_HOME, home_has_world ? "Open it" : "Make it in my data folder",
                           SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT});
    } else {
        text += "Make a new, empty world with the default pictures in " + absolute_text(here_data) + " (here)?";
    }
    buttons.push_back({WORLD_HERE, "Make it here",
                       data_home.empty() ? Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT} : Uint32{0}});
    buttons.push_back({WORLD_QUIT, "Quit", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT});

    const int answer = show_box(nullptr, MESSAGE{SDL_MESSAGEBOX_WARNING, text, buttons});
    if (answer == BOX_FAILED) return WORLD_FOLDER::READY;  // told on stderr; the run as described
    if (answer != WORLD_IN_DATA_HOME && answer != WORLD_HERE) return WORLD_FOLDER::QUIT;

    std::string reason;
    const bool at_home = answer == WORLD_IN_DATA_HOME;
    const bool made = at_home ? (home_has_world || make_world(home_data, share, reason)) && enter(home_world, reason)
                              : make_world(here_data, share, reason);
    if (made) {
        std::fprintf(stderr, "tirna-tools: the world is %s\n", absolute_text(DATA_DIR).c_str());
        serve_what_is_missing(share, show_box);
        return WORLD_FOLDER::READY;
    }
    show_box(nullptr, MESSAGE{SDL_MESSAGEBOX_ERROR, "The world could not be made: " + reason, {}});
    return WORLD_FOLDER::FAILED;
}

bool open_world_folder(PROG& p)
{
    switch (open_world_folder(installed_share_dir(), data_home_world_dir(), p.show_box)) {
    case WORLD_FOLDER::READY: return true;
    case WORLD_FOLDER::QUIT: p.declined = true; return false;
    case WORLD_FOLDER::FAILED: return false;
    }
    return false;
}
