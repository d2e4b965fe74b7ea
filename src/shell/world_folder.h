// world_folder — which world an editor opens when it was started where there is none, as
// a menu starts it (from the home folder): it says where it looked and offers to make a
// world there or in the user's data home, from the installed default pictures, or to
// quit; on a later start, to open the world it made before. A data/ is a world only when
// it holds a level or picture folder (holds_world); each picture folder a world lacks,
// the installed one serves, said in one box. An editor started from a world with all its
// picture folders opens it as ever; so does one that does not run from an install (no
// share folder beside its bin/).
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "message_box.h"

// The installed default pictures and font: share/tirna-tools beside the bin/ folder the
// program runs from, "" when there is none there (a program run from its build folder).
std::string installed_share_dir();

// The world folder of the user's data home: $XDG_DATA_HOME/tirna-tools when that is an
// absolute path, else ~/.local/share/tirna-tools; "" when neither can be named. Its world
// is its data/ folder, as the editor reads a working folder's.
std::string data_home_world_dir();

enum class WORLD_FOLDER {
    READY,   // the working folder is the one to open (it may have been changed to another)
    QUIT,    // the user chose to quit
    FAILED,  // the world could not be made; the user was told why
};

// The buttons of the offer, as show_box answers them.
constexpr int WORLD_IN_DATA_HOME = 1;  // make (or open) the world in the data home
constexpr int WORLD_HERE         = 2;  // make a world in the working folder
constexpr int WORLD_QUIT         = 3;

// Looks at the working folder before the window opens; may make a world from `share`
// and change the working folder to the one that holds it. `share` empty: nothing is
// offered and no picture served (the described run). A box that cannot be shown (no
// display) leaves the working folder as it is, after its line on standard error.
WORLD_FOLDER open_world_folder(const std::string& share, const std::string& data_home,
                               const std::function<int(SDL_Window*, const MESSAGE&)>& show_box);

// The call at the start of PROG::Init: the installed share folder, the data home and
// the editor's own boxes (`show_box`); false when the editor must not go on (`declined`
// set when the user chose to quit).
bool open_world_folder(const std::function<int(SDL_Window*, const MESSAGE&)>& show_box, bool& declined);
