// prog_support — the support utilities the world store, the commands and the shell share:
// the debug log, number text and the listing of a folder's pictures. They belong to the
// world library and know nothing of the application shell; prog.h includes this header,
// so every one is reached through it too.
#pragma once

#include <fstream>
#include <string>
#include <vector>

// Decimal text of n in the classic locale: "-7", "0", "2147483647".
std::string NTS(int n);

// Names (without the folder) of the non-directory entries of `folder` whose names end in
// ".bmp", compared ignoring case so that a data folder made on Windows counts the same.
// A missing or unreadable folder gives an empty list. Order is the listing's, unsorted.
std::vector<std::string> get_all_files_names_within_folder(std::string folder);

// The debug log: each call appends one line to "debug.txt" in the working directory,
// opening and closing the file around the write so the line is on disk at once.
class DEBUG {
public:
    std::ofstream file;  // closed except inside debug()

    void debug(std::string line);
};
