// data_paths — where the files live: every path the editor and the tools read or write,
// named below one data folder, the default folder itself and the names of the folders
// in it; what makes a folder a world; and, for a world that lacks a picture folder or
// its font, the installed folder they are read from instead, folder by folder.
#pragma once

#include <string>
#include <vector>

// Every file the editor reads or writes lies below one data folder: "data", relative to
// the working directory, for the editor; the tools may name another.
constexpr char DATA_DIR[] = "data";

// The folders below a data folder, by name.
constexpr char LEVEL_DIR[]      = "level";       // the level files
constexpr char BACKGROUND_DIR[] = "background";  // <i>.bmp
constexpr char TILE_DIR[]       = "map";         // <n>/0.bmp
constexpr char SPRITE_DIR[]     = "character";   // <k>/0.bmp
constexpr char ICON_DIR[]       = "ico";         // ico.bmp
constexpr char FONT_DIR[]       = "font";        // 0.ttf
// The picture folders, in the order they are named to the user.
constexpr const char* PICTURE_DIRS[] = {BACKGROUND_DIR, TILE_DIR, SPRITE_DIR};

// Whether the folder `data` holds a world: a level folder or one of the picture folders.
// Any other folder of that name (a "data" of notes) is none.
bool holds_world(const std::string& data);

std::string level_dir_path(const std::string& data = DATA_DIR);           // <data>/level
std::string map_file_path(const std::string& data = DATA_DIR);            // <data>/level/0
std::string mob_file_path(const std::string& data = DATA_DIR);            // <data>/level/0M
std::string corrupt_file_path(const std::string& data = DATA_DIR);        // <data>/level/0.corrupt
std::string unsaved_map_file_path(const std::string& data = DATA_DIR);    // <data>/level/0.unsaved
std::string unsaved_mob_file_path(const std::string& data = DATA_DIR);    // <data>/level/0M.unsaved
std::string background_dir_path(const std::string& data = DATA_DIR);      // <data>/background/
std::string background_path(int i, const std::string& data = DATA_DIR);   // <data>/background/<i>.bmp
std::string tile_path(int n, const std::string& data = DATA_DIR);         // <data>/map/<n>/0.bmp
std::string sprite_path(int k, const std::string& data = DATA_DIR);       // <data>/character/<k>/0.bmp
std::string icon_path(const std::string& data = DATA_DIR);                // <data>/ico/ico.bmp
std::string font_path(const std::string& data = DATA_DIR);                // <data>/font/0.ttf

// Folders served from elsewhere: for the one data folder `data`, the folder `dir` (one of
// the names above, never LEVEL_DIR: level files always stay below `data`) is read from
// `from`/<dir> instead; an empty `from` serves it from `data` again. Serving another data
// folder forgets the first; serve_nothing forgets all.
void serve_folder_from(const std::string& data, const char* dir, const std::string& from);
void serve_nothing();
// Folder by folder: each picture folder and the icon folder that `data` lacks and
// `share` holds, and the font when `data` has no font file and `share` has one, are
// served from `share`. A folder `data` has stays its own, its missing files placeholders.
// Gives the names served, in PICTURE_DIRS order, then ICON_DIR, FONT_DIR.
std::vector<std::string> serve_missing_folders(const std::string& data, const std::string& share);
