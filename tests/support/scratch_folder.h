// scratch_folder — a fresh, empty folder of the test run's own under the system's
// temporary folder, made with the standard library alone so every test program and the
// tests' entry can have one on any system.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace testsupport {

// A new folder "<temp>/<prefix>XXXXXX" (six random letters and digits), made by this call
// alone (never one that stood there before); empty when none could be made.
inline std::filesystem::path make_scratch_folder(const std::string& prefix = "tirna-test-")
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<size_t> letter(0, sizeof LETTERS - 2);
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += LETTERS[letter(pick)];
        const std::filesystem::path folder = temp / name;
        if (std::filesystem::create_directory(folder, ec)) return folder;  // false: it stood there
        if (ec) return {};
    }
    return {};
}

}  // namespace testsupport
