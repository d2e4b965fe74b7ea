// user_config — the user's own folder of this program's settings and kept things
// ($XDG_CONFIG_HOME/tirna-tools/, else ~/.config/tirna-tools/): where a file of it is,
// its bounded read, and its write through the checked writer.
#pragma once

#include <cstddef>
#include <string>

// The user's base folders a program keeps its own things in.
enum class USER_FOLDER { CONFIG, CACHE, DATA };
// This program's folder in one of them: $XDG_CONFIG_HOME, $XDG_CACHE_HOME or $XDG_DATA_HOME
// with tirna-tools in it when that is an absolute path, else ~/.config, ~/.cache or
// ~/.local/share with it under an absolute $HOME; empty when there is none.
std::string user_folder(USER_FOLDER which);

// The settings folder, user_folder(USER_FOLDER::CONFIG).
std::string user_config_dir();
// `name` inside it; empty when there is no folder.
std::string user_config_path(const std::string& name);

// What reading a file of the folder came to.
enum class USERFILE { READ, MISSING, REFUSED };

// The file read whole, when it is a plain file of at most `max_bytes`; REFUSED, with the
// reason, for one that cannot be read or is larger (a fifo is never waited on).
USERFILE read_user_file(const std::string& path, size_t max_bytes, std::string& text, std::string& reason);
// The folder made when missing, then `text` written over `path` whole, or nothing changes
// and `reason` says why.
bool write_user_file(const std::string& path, const std::string& text, std::string& reason);
