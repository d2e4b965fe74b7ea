// user_config — the user's settings folder and its files.
#include "user_config.h"

#include <cstdlib>
#include <filesystem>
#include <istream>

#include "atomic_file.h"
#include "level_read.h"

namespace fs = std::filesystem;

std::string user_folder(USER_FOLDER which)
{
    static const struct {
        const char* variable;
        const char* under_home;
    } folders[] = {{"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"}, {"XDG_DATA_HOME", ".local/share"}};
    const auto& f = folders[static_cast<int>(which)];
    // A relative path is to be ignored: it would put the folder wherever the editor happens
    // to be started.
    const char* set = std::getenv(f.variable);
    fs::path root;
    if (set && *set && fs::path(set).is_absolute()) {
        root = set;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home || !fs::path(home).is_absolute()) return "";
        root = fs::path(home) / f.under_home;
    }
    return (root / "tirna-tools").string();
}

std::string user_config_dir() { return user_folder(USER_FOLDER::CONFIG); }

std::string user_config_path(const std::string& name)
{
    const std::string dir = user_config_dir();
    return dir.empty() ? "" : (fs::path(dir) / name).string();
}

USERFILE read_user_file(const std::string& path, size_t max_bytes, std::string& text, std::string& reason)
{
    text.clear();
    if (path.empty()) return USERFILE::MISSING;
    bool missing = false, too_big = false;
    // Read as a level file is (a plain file only, never waiting), at most one byte past
    // the bound: enough to know it is too big without holding it.
    const bool ok = read_level_stream(
        path,
        [&](std::istream& in) {
            std::string block(64 * 1024, '\0');
            while (in) {
                in.read(&block[0], static_cast<std::streamsize>(block.size()));
                text.append(block, 0, static_cast<size_t>(in.gcount()));
                if (text.size() > max_bytes) {
                    too_big = true;
                    return;
                }
            }
        },
        reason, &missing);
    if (!ok) {
        text.clear();
        return missing ? USERFILE::MISSING : USERFILE::REFUSED;
    }
    if (too_big) {
        text.clear();
        reason = path + ": larger than " + std::to_string(max_bytes) + " bytes";
        return USERFILE::REFUSED;
    }
    return USERFILE::READ;
}

bool write_user_file(const std::string& path, const std::string& text, std::string& reason)
{
    if (path.empty()) {
        reason = "no settings folder: neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return write_file_atomic(path, text, LINKS::FOLLOW, reason);
}
