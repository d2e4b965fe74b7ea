// The editor's command line: --help and --version print and end with status 0, starting
// no SDL subsystem and writing nothing. With another argument beside them, the scrambler
// runs, as for any other command line (Entry.AnyArgumentRunsTheScramblerInsteadOfTheEditor).
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "main.h"
#include "support.h"
#include "tirna_version.h"

using namespace testsupport;

namespace {

// Every path below the working folder, with its size: what a run may have written.
std::set<std::string> listing()
{
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(fs::current_path())) {
        const std::string size = e.is_regular_file() ? " " + std::to_string(e.file_size()) : "/";
        out.insert(fs::relative(e.path(), fs::current_path()).string() + size);
    }
    return out;
}

int run(std::vector<std::string> args)
{
    args.insert(args.begin(), "tirna-tools");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return SDL_main(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST(Entry, HelpAndVersionPrintAndWriteNothing)
{
    const struct { std::vector<std::string> args; const char* says; } cases[] = {
        {{"--help"}, "Usage: tirna-tools"},
        {{"--version"}, "tirna-tools " TIRNA_TOOLS_VERSION "\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        fs::create_directories("data/level");  // where the scrambler would write
        write_text("data/level/0", "0\n");
        const std::set<std::string> before = listing();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = run(c.args);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string& name = c.args[0];
        EXPECT_EQ(status, 0) << name;
        EXPECT_NE(out.find(c.says), std::string::npos) << name << ": got\n" << out << "wanted a text with " << c.says;
        EXPECT_EQ(err, "") << name;
        EXPECT_EQ(listing(), before) << name << " wrote into the working folder";
        EXPECT_FALSE(SDL_WasInit(0)) << name << " started SDL";
    }
}
