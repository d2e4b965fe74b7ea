// bench_folder — a fresh folder with data/level in it, the working directory while a
// benchmark runs, removed after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// Construction switches the whole process into a new temporary folder and destruction switches
// back, so relative paths in between land there.
class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tirna-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        // Read before the switch, since the destructor returns here.
        old_ = std::filesystem::current_path();
        if (!path_.empty()) std::filesystem::current_path(path_);
        std::filesystem::create_directories("data/level");
    }
    ~BenchFolder()
    {
        std::error_code ec;
        // Leaves the folder before deleting it; the error codes keep the destructor from throwing.
        std::filesystem::current_path(old_, ec);
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::path old_;
};
