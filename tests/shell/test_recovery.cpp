// No work lost, no failure hidden: the unsaved state over the edits of a session, the
// recovery copy on the tick and on the way out, the offer at the next start (restore,
// discard, later, a copy that cannot be read whole), and the boxes that tell of a save,
// a reload or a copy that failed. The boxes go through PROG::show_box, which these tests
// replace with one that records each box and answers from a list.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

#include "level_save.h"
#include "session_fixture.h"

using namespace sessiontest;

//-----------------------------------------------------------------------------
// The unsaved state
//-----------------------------------------------------------------------------

TEST_F(Session, UnsavedStateFollowsEveryEditAndEveryReadAndWriteOfTheFiles)
{
    // Each step, then whether a save would change the level files afterwards.
    struct Step {
        const char*           what;
        std::function<void()> act;
        bool                  unsaved;
    };
    auto paint = [&](int x, int y, int t) { return [=] { stroke(x, y, t); }; };
    auto keys = [&](SDL_Keycode sym, Uint16 mod = KMOD_NONE) { return [=] { press(sym, mod); }; };
    const Step undo{"Ctrl+z", keys(SDLK_z, KMOD_LCTRL), false};
    const struct { const char* name; std::vector<Step> steps; } sequences[] = {
        {"looking around changes nothing",
         {{"arrows", keys(SDLK_RIGHT), false}, {"tile set", keys(SDLK_t, KMOD_LCTRL), false},
          {"select and pick", keys(SDLK_k), false}, {"back to map 0", keys(SDLK_LEFT), false}}},
        {"paint, then undo back to the state read",
         {{"paint (2, 2)", paint(2, 2, 5), true}, {"paint (3, 2)", paint(3, 2, 6), true},
          {"Ctrl+z", keys(SDLK_z, KMOD_LCTRL), true}, undo}},
        {"a tile painted over with what it held is no change",
         {{"paint 7 over the 7 read", paint(0, 0, 7), false}, {"paint 8", paint(0, 0, 8), true},
          {"paint 7 again", paint(0, 0, 7), false}}},
        {"erase what was read, paint it back",
         {{"erase (0, 0)", [&] { stroke(0, 0, 0, true); }, true}, {"paint 7", paint(0, 0, 7), false}}},
        {"clear: of an empty map nothing, of a painted one all",
         {{"Right", keys(SDLK_RIGHT), false}, {"Ctrl+o on empty map 16", keys(SDLK_o, KMOD_LCTRL), false},
          {"paint on map 16", paint(5, 5, 3), true}, {"Ctrl+o", keys(SDLK_o, KMOD_LCTRL), false},
          {"Left", keys(SDLK_LEFT), false}, {"Ctrl+o on map 0", keys(SDLK_o, KMOD_LCTRL), true}}},
        {"backgrounds",
         {{"three pictures", [&] { mem->bg_count = 3; }, false}, {"i", keys(SDLK_i), true},
          {"u", keys(SDLK_u), false}}},
        {"mob place and delete",
         {{"place", [&] { mob_click(400, 300, false); }, true},
          {"delete it", [&] { mob_click(400, 300, true); }, false},
          {"delete the mob read", [&] { mob_click(100, 100, true); }, true}}},
        {"save, and undo after the save",
         {{"paint", paint(2, 2, 5), true}, {"Ctrl+s", keys(SDLK_s, KMOD_LCTRL), false},
          {"Ctrl+z", keys(SDLK_z, KMOD_LCTRL), true}, {"Ctrl+s", keys(SDLK_s, KMOD_LCTRL), false}}},
        {"Ctrl+r rereads the maps but not the mobs",
         {{"paint", paint(2, 2, 5), true}, {"Ctrl+r", keys(SDLK_r, KMOD_LCTRL), false},
          {"place a mob", [&] { mob_click(400, 300, false); }, true},
          {"Ctrl+r", keys(SDLK_r, KMOD_LCTRL), true}}},
        {"Ctrl+r of a file that ends after map 0 keeps the edits beyond it unsaved",
         {{"Right", keys(SDLK_RIGHT), false}, {"paint on map 16", paint(2, 2, 5), true},
          {"Ctrl+r", keys(SDLK_r, KMOD_LCTRL), true}, {"Ctrl+s", keys(SDLK_s, KMOD_LCTRL), false},
          {"Ctrl+r of the saved file", keys(SDLK_r, KMOD_LCTRL), false}}},
    };
    for (const auto& seq : sequences) {
        SCOPED_TRACE(seq.name);
        write_text("data/level/0", hand_written_maps());
        write_text("data/level/0M", HAND_WRITTEN_MOBS);
        start();
        ASSERT_EQ(mem->map[0].tile[0][0], 7);
        ASSERT_EQ(mem->mobs[0].size(), 1u);
        EXPECT_FALSE(mem->unsaved()) << "right after loading the level files";
        for (const Step& s : seq.steps) {
            s.act();
            EXPECT_EQ(mem->unsaved(), s.unsaved) << "after " << s.what;
        }
        stop();
        // What a Ctrl+r dropped is kept for the next start; this one starts afresh.
        for (const std::string& copy : {MAP_COPY, MOB_COPY, MAP_COPY + ".base"}) fs::remove(copy);
    }
    EXPECT_TRUE(shown.empty());
}

// Against a model: the world (tiles, backgrounds, mobs) as of the last load or save,
// compared field by field, over random edits, saves and reloads.
TEST_F(Session, UnsavedStateMatchesAModelOverRandomEdits)
{
    start();
    struct Snapshot {
        std::vector<MAPDATA>              maps;
        std::vector<std::vector<MOBDATA>> mobs;
    };
    auto snapshot = [&] {
        Snapshot s{std::vector<MAPDATA>(mem->map, mem->map + MAP_COUNT), {}};
        for (const auto& l : mem->mobs) s.mobs.push_back(l);
        return s;
    };
    auto same_maps = [&](const Snapshot& s) {
        for (int m = 0; m < MAP_COUNT; ++m) {
            if (mem->map[m].bg != s.maps[m].bg) return false;
            for (int x = 0; x < MAP_COLS; ++x)
                for (int y = 0; y < MAP_ROWS; ++y)
                    if (mem->map[m].tile[x][y] != s.maps[m].tile[x][y]) return false;
        }
        return true;
    };
    auto same_mobs = [&](const Snapshot& s) {
        for (int m = 0; m < MAP_COUNT; ++m) {
            if (mem->mobs[m].size() != s.mobs[m].size()) return false;
            for (size_t i = 0; i < mem->mobs[m].size(); ++i) {
                const MOBDATA &a = mem->mobs[m][i], &b = s.mobs[m][i];
                if (a.id != b.id || a.x != b.x || a.y != b.y) return false;
            }
        }
        return true;
    };
    Snapshot files = snapshot();  // what the level files hold
    std::mt19937 rng(12);
    std::string trail;
    for (int step = 0; step < 300; ++step) {
        const int m = static_cast<int>(rng() % 3);  // few maps and cells, so edits meet and undo back
        const int x = static_cast<int>(rng() % 2), y = static_cast<int>(rng() % 2);
        switch (rng() % 9) {
        case 0:
        case 1: {
            ACTION a;
            a.set(x, y, m, mem->map[m].tile[x][y]);
            mem->actions->stackup(a);
            mem->map[m].tile[x][y] = static_cast<int>(rng() % 3);
            trail += "paint ";
            break;
        }
        case 2:
        case 3: press(SDLK_z, KMOD_LCTRL); trail += "undo "; break;
        case 4: mem->map[m].bg = static_cast<int>(rng() % 2); trail += "bg "; break;
        case 5:
            if (rng() % 2) mem->mobs[m].push_back({static_cast<int>(rng() % 2), 10, 10});
            else if (!mem->mobs[m].empty()) mem->mobs[m].pop_back();
            trail += "mob ";
            break;
        case 6:
            if (rng() % 4 == 0) {
                press(SDLK_s, KMOD_LCTRL);
                files = snapshot();
                trail += "save ";
            }
            break;
        default:
            press(SDLK_r, KMOD_LCTRL);  // a file of map 0 only leaves edits on maps 1 and 2
            trail += "reload ";
            break;
        }
        const bool model = !same_maps(files) || !same_mobs(files);
        ASSERT_EQ(mem->unsaved(), model) << "after " << trail;
    }
}

//-----------------------------------------------------------------------------
// The copy while editing and on the way out
//-----------------------------------------------------------------------------

TEST_F(Session, TheTickKeepsTheCopyInStepWithTheUnsavedChanges)
{
    start();
    tick();
    EXPECT_FALSE(copy_there()) << "nothing changed: nothing written";

    const std::string level_before = read_text("data/level/0");
    mem->map[3].tile[1][2] = 11;
    mark_cell(*mem, 3, 1, 2);
    mark_mob(*mem, 3, mem->mobs[3].emplace_back(MOBDATA{4, 5, 6}));
    tick();
    ASSERT_TRUE(fs::exists(MAP_COPY));
    const LEVELTEXT now = mem->level_text();
    EXPECT_TRUE(read_text(MAP_COPY) == now.map) << "the copy is in the level formats, as a save writes them";
    EXPECT_EQ(read_text(MOB_COPY), now.mob);
    EXPECT_EQ(read_text("data/level/0"), level_before) << "the level files are left alone";
    EXPECT_FALSE(fs::exists(MAP_COPY + ".tmp"));

    const ino_t written = inode(MAP_COPY);
    tick();
    EXPECT_EQ(inode(MAP_COPY), written) << "no change since the last copy: nothing written";

    mem->map[3].tile[1][3] = 12;
    mark_cell(*mem, 3, 1, 3);
    tick();
    EXPECT_EQ(copy_world()->map[3].tile[1][3], 12) << "a new change: a new copy";

    mem->map[3].tile[1][2] = 0;
    mark_cell(*mem, 3, 1, 2);
    mem->map[3].tile[1][3] = 0;
    mark_cell(*mem, 3, 1, 3);
    mem->mobs[3].clear();
    mark_map(*mem, 3);
    tick();
    EXPECT_FALSE(copy_there()) << "back to the saved state: no copy";

    mem->map[3].tile[1][2] = 11;
    mark_cell(*mem, 3, 1, 2);
    tick();
    ASSERT_TRUE(copy_there());
    press(SDLK_s, KMOD_LCTRL);
    EXPECT_FALSE(copy_there()) << "a good save removes the copy";
    EXPECT_TRUE(shown.empty());
}

TEST_F(Session, TheCopyIsWrittenFromASnapshotWithTheBaseItWasMadeFrom)
{
    start();
    const WORLD_PRINT loaded = print_world(*mem);
    mem->map[0].tile[4][4] = 9;
    mark_cell(*mem, 0, 4, 4);
    prog->KeepRecoveryCopy();  // the write starts from what the world is now
    mem->map[0].tile[4][5] = 9;
    mark_cell(*mem, 0, 4, 5);
    prog->FinishCopy();
    EXPECT_EQ(copy_world()->map[0].tile[4][4], 9);
    EXPECT_EQ(copy_world()->map[0].tile[4][5], 0) << "an edit made while the copy was written is not in it";
    tick();
    EXPECT_EQ(copy_world()->map[0].tile[4][5], 9) << "but in the next";

    COPY_BASE base;
    ASSERT_TRUE(parse_copy_base(read_text(MAP_COPY + ".base"), base));
    EXPECT_TRUE(base.present[0] && base.present[1]);
    EXPECT_EQ(base.hash[0], hash_file("data/level/0")) << "the level files it was made over";
    EXPECT_EQ(base.hash[1], hash_file("data/level/0M"));
    EXPECT_TRUE(base.print == loaded) << "and the world they held";

    // A save while a write is under way: the write ends first, then the copy goes.
    mem->map[0].tile[4][6] = 9;
    mark_cell(*mem, 0, 4, 6);
    prog->KeepRecoveryCopy();
    press(SDLK_s, KMOD_LCTRL);
    EXPECT_FALSE(copy_there());
    EXPECT_FALSE(fs::exists(MAP_COPY + ".base"));
    EXPECT_TRUE(shown.empty());
}

// The session's first copy still being written when a good save comes: the save waits for
// it and removes it, or a kill after the save would leave a copy that claims lost changes.
TEST_F(Session, AGoodSaveRemovesAFirstCopyStillBeingWritten)
{
    start();
    mem->map[0].tile[4][4] = 9;
    mark_cell(*mem, 0, 4, 4);
    prog->KeepRecoveryCopy();  // written in the background; no tick has taken it yet
    press(SDLK_s, KMOD_LCTRL);
    EXPECT_FALSE(copy_there());
    EXPECT_FALSE(fs::exists(MAP_COPY + ".base"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(Session, ARestoreOverANewerSaveSaysSoAndTakesOnlyTheMapsTheCopyChanged)
{
    const struct {
        const char* name;
        bool        newer;   // the level files were saved after the copy was made
        const char* answer;
    } cases[] = {
        {"files as the copy left them: Restore is Enter", false, "Restore"},
        {"a newer save, Restore", true, "Restore"},
        {"a newer save, Later", true, "Later"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("data/level/0", hand_written_maps());
        write_text("data/level/0M", HAND_WRITTEN_MOBS);
        start();
        mem->map[0].tile[4][4] = 9;  // this copy's own map
        mark_cell(*mem, 0, 4, 4);
        mem->map[2].tile[1][1] = 3;  // a map the newer save changes too
        mark_cell(*mem, 2, 1, 1);
        leave_with();
        if (c.newer)
            others_write([](MEMORY& w) {
                w.map[1].tile[2][2] = 5;
                w.map[2].tile[1][1] = 4;
            });
        const std::string level_map = read_text("data/level/0");
        const std::string copy_map = read_text(MAP_COPY);

        answers = {c.answer};
        start();
        ASSERT_EQ(shown.size(), 1u);
        const std::string& text = shown[0].text;
        EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Restore", "Discard", "Later"}));
        EXPECT_EQ(shown[0].enter, c.newer ? "Later" : "Restore");
        const std::string saved_at = "The level files were saved at " + local_hh_mm(stat_file("data/level/0")) +
                                     " after these changes were made;\nrestoring puts the older world back over "
                                     "that save.";
        EXPECT_EQ(text.find(saved_at) != std::string::npos, c.newer) << text;
        if (c.newer) {
            EXPECT_NE(text.find("Taken from the copy: map 0."), std::string::npos) << text;
            EXPECT_NE(text.find("Kept from the newer save: map 1."), std::string::npos) << text;
            EXPECT_NE(text.find("Changed in both, differently: map 2."), std::string::npos) << text;
        }
        const bool restored = std::string(c.answer) == "Restore";
        EXPECT_EQ(mem->map[0].tile[4][4], restored ? 9 : 0);
        EXPECT_EQ(mem->map[1].tile[2][2], c.newer ? 5 : 0) << "the newer save's own map stays";
        EXPECT_EQ(mem->map[2].tile[1][1], restored ? 3 : c.newer ? 4 : 0) << "a conflict takes the copy's";
        EXPECT_TRUE(read_text("data/level/0") == level_map) << "the level files stay until Ctrl+s";
        EXPECT_EQ(mem->unsaved(), restored);
        if (!restored) {
            EXPECT_TRUE(read_text(MAP_COPY) == copy_map) << "Later keeps the copy as it was";
        }
        stop();
        fs::remove(MAP_COPY);
        fs::remove(MOB_COPY);
        fs::remove(MAP_COPY + ".base");
        shown.clear();
    }
}

TEST_F(Session, EveryWayOutKeepsWhatIsUnsavedAndOnlyThat)
{
    const struct {
        const char*           name;
        std::function<void()> before;   // edits, ticks, saves of the session
        SDL_Keycode           way_out;  // SDLK_UNKNOWN: the quit event (window closed, SIGTERM, SIGINT)
        int                   copy_tile;  // tile (4, 4) of map 0 in the copy; -1 for no copy
    } cases[] = {
        {"nothing changed, Escape", [] {}, SDLK_ESCAPE, -1},
        {"nothing changed, quit event", [] {}, SDLK_UNKNOWN, -1},
        {"painted, Escape", [&] { mem->map[0].tile[4][4] = 9; }, SDLK_ESCAPE, 9},
        {"painted, quit event", [&] { mem->map[0].tile[4][4] = 9; }, SDLK_UNKNOWN, 9},
        {"painted after the last tick",
         [&] {
             mem->map[0].tile[4][4] = 9;
             mark_cell(*mem, 0, 4, 4);
             tick();
             mem->map[0].tile[4][4] = 10;
             mark_cell(*mem, 0, 4, 4);
         },
         SDLK_ESCAPE, 10},
        {"painted and saved", [&] { mem->map[0].tile[4][4] = 9; press(SDLK_s, KMOD_RCTRL); }, SDLK_ESCAPE, -1},
        {"copied, then undone by hand",
         [&] {
             mem->map[0].tile[4][4] = 9;
             mark_cell(*mem, 0, 4, 4);
             tick();
             mem->map[0].tile[4][4] = 0;
             mark_cell(*mem, 0, 4, 4);
         },
         SDLK_UNKNOWN, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(MAP_COPY);
        fs::remove(MOB_COPY);
        write_text("data/level/0", hand_written_maps());
        start();
        c.before();
        leave_with(c.way_out);
        EXPECT_EQ(copy_there(), c.copy_tile >= 0);
        if (c.copy_tile >= 0) {
            EXPECT_EQ(copy_world()->map[0].tile[4][4], c.copy_tile);
            EXPECT_EQ(copy_world()->mobs[0].size(), 1u) << "the mobs go in the copy too";
        }
    }
    EXPECT_TRUE(shown.empty());
}

//-----------------------------------------------------------------------------
// The offer at the next start
//-----------------------------------------------------------------------------

TEST_F(Session, TheNextStartOffersTheCopyWithItsTimeAndRestoreLoadsItAsUnsaved)
{
    earlier_session_left_a_copy();
    // The copy dates from a known local time.
    std::tm when{};
    when.tm_year = 2021 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 5;
    when.tm_min = 6;
    when.tm_isdst = -1;
    const std::time_t t = std::mktime(&when);
    const utimbuf times{t, t};
    utime(MAP_COPY.c_str(), &times);
    utime(MOB_COPY.c_str(), &times);
    const std::string level_before = read_text("data/level/0");
    const std::string copy_before = read_text(MAP_COPY);

    answers = {"Restore"};
    start();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("2021-03-04 at 05:06"), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Restore", "Discard", "Later"}));
    EXPECT_EQ(mem->map[0].tile[4][4], 9) << "the unsaved tile is back";
    EXPECT_EQ(mem->map[0].tile[0][0], 7) << "over the rest of the world";
    EXPECT_TRUE(mem->unsaved()) << "restored changes are unsaved changes";
    EXPECT_EQ(read_text("data/level/0"), level_before) << "the level files wait for Ctrl+s";

    leave_with();
    EXPECT_EQ(read_text(MAP_COPY), copy_before) << "left again unsaved: the copy stays";
    EXPECT_EQ(shown.size(), 1u);

    answers = {"Restore"};
    start();
    press(SDLK_s, KMOD_LCTRL);
    EXPECT_FALSE(copy_there()) << "saved at last: the copy has done its work";
    stop();
    answers = {};
    start();
    EXPECT_EQ(mem->map[0].tile[4][4], 9) << "the save holds the restored tile";
    EXPECT_EQ(shown.size(), 2u) << "and no box at a start without a copy";
}

TEST_F(Session, DiscardRemovesTheCopyAndLaterKeepsItForTheNextStart)
{
    // Enter, Escape, a closed box and a box that could not be shown: each answer's effect.
    const struct { const char* answer; bool kept; } cases[] = {
        {"Discard", false}, {"Later", true}, {"", true}, {"(failed)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        fs::remove(MAP_COPY);
        fs::remove(MOB_COPY);
        shown.clear();
        earlier_session_left_a_copy();
        const std::string copy_before = read_text(MAP_COPY);
        answers = {c.answer};
        start();
        EXPECT_EQ(mem->map[0].tile[4][4], 0) << "the editor starts from the level files";
        EXPECT_FALSE(mem->unsaved());
        EXPECT_EQ(copy_there(), c.kept);
        tick();
        leave_with();
        EXPECT_EQ(copy_there(), c.kept) << "a session with nothing unsaved leaves a kept copy alone";
        if (c.kept) {
            EXPECT_EQ(read_text(MAP_COPY), copy_before);
        }
    }

    // Put off, the copy outlives this session's own unsaved changes, which are told
    // once that they have no copy; Escape asks, a signal ends the editor without a box.
    const std::string kept = read_text(MAP_COPY);
    for (const SDL_Keycode way_out : {SDLK_ESCAPE, SDLK_UNKNOWN}) {
        SCOPED_TRACE(way_out == SDLK_ESCAPE ? "Escape" : "SIGTERM");
        shown.clear();
        answers = {"Later", "OK"};
        start();
        mem->map[0].tile[5][5] = 3;
        mark_cell(*mem, 0, 5, 5);
        tick();
        tick();
        ASSERT_EQ(shown.size(), 2u) << "the tick says so once";
        EXPECT_NE(shown[1].text.find("kept for the next start"), std::string::npos) << shown[1].text;
        if (way_out == SDLK_ESCAPE) answers = {"Quit"};
        leave_with(way_out);
        EXPECT_EQ(shown.size(), way_out == SDLK_ESCAPE ? 3u : 2u);
        EXPECT_EQ(read_text(MAP_COPY), kept) << "the copy put off is never written over";
    }
}

// A copy is whole in its own line end: one a build of the other line end wrote (CR LF on
// Windows) is offered and restored like this build's, file by file; a file whose lines
// mix both ends is not one the writers write, and is refused as before.
TEST_F(Session, ACopyInTheOtherLineEndIsRestoredAndAMixedOneIsNot)
{
    earlier_session_left_a_copy();
    const std::string map_copy = read_text(MAP_COPY), mob_copy = read_text(MOB_COPY);
    std::string mixed = map_copy;
    mixed.insert(mixed.find('\n'), "\r");
    const auto crlf = [](const std::string& lf) {
        std::string out;
        for (const char ch : lf) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        return out;
    };
    const struct {
        const char* name;
        std::string map, mob;
        bool        whole;
    } cases[] = {
        {"both files CR LF", crlf(map_copy), crlf(mob_copy), true},
        {"the map file CR LF, the mob file LF", crlf(map_copy), mob_copy, true},
        {"the map file's first line CR LF, the others LF", mixed, mob_copy, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(MAP_COPY, c.map);
        write_text(MOB_COPY, c.mob);
        shown.clear();
        answers = {c.whole ? "Restore" : "OK"};
        start();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.find("cannot be read whole") == std::string::npos, c.whole) << shown[0].text;
        EXPECT_EQ(mem->map[0].tile[4][4], c.whole ? 9 : 0);
        stop();
        EXPECT_EQ(read_text(MAP_COPY), c.map) << "the copy stays as it was until a save";
    }
}

TEST_F(Session, ACopyThatCannotBeReadWholeIsNeitherLoadedNorTouched)
{
    earlier_session_left_a_copy();
    const std::string map_copy = read_text(MAP_COPY), mob_copy = read_text(MOB_COPY);
    ASSERT_GT(map_copy.size(), 1000u);
    ASSERT_EQ(mob_copy, "pnj(3,0,64,64);\n");
    const size_t last_map = map_copy.size() - 302 * 2;  // about where map 255 begins
    const struct {
        const char* name;
        const char* missing;  // the copy's file that is not there, or null
        std::string map, mob;
    } cases[] = {
        {"map copy cut in a number", nullptr, map_copy.substr(0, map_copy.find("9\n")), mob_copy},
        {"map copy cut after a line", nullptr, map_copy.substr(0, last_map), mob_copy},
        {"map copy cut after its last tile", nullptr, map_copy.substr(0, map_copy.size() - 2), mob_copy},
        {"map copy empty", nullptr, "", mob_copy},
        {"map copy with text after the world", nullptr, map_copy + "x\n", mob_copy},
        {"mob copy cut in a record", nullptr, map_copy, "pnj(3,0,6"},
        {"mob copy changed by hand", nullptr, map_copy, "pnj(3, 0, 64, 64);\n"},
        {"map copy missing", "data/level/0.unsaved", "", mob_copy},
        {"mob copy missing", "data/level/0M.unsaved", map_copy, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(MAP_COPY, c.map);
        write_text(MOB_COPY, c.mob);
        if (c.missing) fs::remove(c.missing);
        write_text("debug.txt", "");
        shown.clear();
        answers = {"OK"};
        start();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, Uint32(SDL_MESSAGEBOX_WARNING));
        EXPECT_NE(shown[0].text.find("cannot be read whole"), std::string::npos) << shown[0].text;
        const std::string named = c.missing ? c.missing : c.mob == mob_copy ? MAP_COPY : MOB_COPY;
        EXPECT_NE(shown[0].text.find(named), std::string::npos) << shown[0].text;
        EXPECT_EQ(mem->map[0].tile[4][4], 0) << "not loaded, not even in part";
        const std::vector<std::string> log = [] {
            std::vector<std::string> lines;
            std::istringstream in(read_text("debug.txt"));
            for (std::string l; std::getline(in, l);)
                if (l.rfind("recovery copy not loaded: ", 0) == 0) lines.push_back(l);
            return lines;
        }();
        ASSERT_EQ(log.size(), 1u) << read_text("debug.txt");
        EXPECT_NE(log[0].find(named), std::string::npos) << log[0];

        // A session with changes of its own writes no copy over it; leaving, it asks.
        mem->map[0].tile[6][6] = 2;
        mark_cell(*mem, 0, 6, 6);
        tick();
        EXPECT_EQ(shown.size(), 1u) << "the start's box said so already";
        answers = {"Back to the editor", "Quit"};
        EXPECT_FALSE(leave_asked());
        EXPECT_FALSE(prog->quit) << "back in the frame loop";
        EXPECT_TRUE(leave_asked());
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_NE(shown[1].text.find("cannot be kept"), std::string::npos) << shown[1].text;
        stop();
        EXPECT_EQ(fs::exists(MAP_COPY), !c.missing || named != MAP_COPY);
        EXPECT_EQ(fs::exists(MOB_COPY), !c.missing || named != MOB_COPY);
        if (fs::exists(MAP_COPY)) {
            EXPECT_TRUE(read_text(MAP_COPY) == c.map) << "the copy was changed";
        }
        if (fs::exists(MOB_COPY)) {
            EXPECT_EQ(read_text(MOB_COPY), c.mob) << "the copy was changed";
        }
    }

    // Moved away by the user, the damaged copy no longer stands in the way.
    answers = {"OK"};
    start();
    fs::remove(MAP_COPY);
    fs::remove(MOB_COPY);
    mem->map[0].tile[6][6] = 2;
    mark_cell(*mem, 0, 6, 6);
    tick();
    EXPECT_EQ(copy_world()->map[0].tile[6][6], 2);
}

//-----------------------------------------------------------------------------
// Failures shown
//-----------------------------------------------------------------------------

TEST_F(Session, AFailedSaveNamesTheFileAndTheReasonAndChangesNothing)
{
    const struct {
        const char* name;
        const char* named;  // the file the box names
        const char* words;  // the reason it gives
        bool        capped; // every file written is cut at 16 KB, as on a full disk
    } cases[] = {
        {"the map file does not fit", "data/level/0", "File too large", true},
        {"a folder where the mob file should be", "data/level/0M", "folder", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("data/level/0", hand_written_maps());
        write_text("data/level/0M", HAND_WRITTEN_MOBS);
        start();
        mem->map[0].tile[4][4] = 9;
        mark_cell(*mem, 0, 4, 4);
        tick();
        ASSERT_TRUE(copy_there());
        if (!c.capped) {
            fs::remove(c.named);
            fs::create_directories(std::string(c.named) + "/inside");
        }
        auto contents = [](const char* path) { return fs::is_regular_file(path) ? read_text(path) : "(folder)"; };
        const std::string map_before = contents("data/level/0"), mob_before = contents("data/level/0M");

        answers = {"OK"};
        testing::internal::CaptureStderr();
        {
            std::unique_ptr<FileSizeCap> cap(c.capped ? new FileSizeCap(16 * 1024) : nullptr);
            press(SDLK_s, KMOD_LCTRL);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, Uint32(SDL_MESSAGEBOX_ERROR));
        EXPECT_NE(shown[0].text.find(std::string(c.named) + ": "), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find(c.words), std::string::npos) << shown[0].text;
        EXPECT_NE(err.find(c.named), std::string::npos) << "still on standard error: " << err;
        EXPECT_EQ(mem->map[0].tile[4][4], 9) << "the world stays as it is";
        EXPECT_TRUE(mem->unsaved());
        EXPECT_TRUE(copy_there()) << "the copy stays while the changes are unsaved";
        EXPECT_TRUE(contents("data/level/0") == map_before) << "the map file was changed";
        EXPECT_EQ(contents("data/level/0M"), mob_before);
        press(SDLK_k);
        EXPECT_EQ(editor->select, 2) << "and the editor goes on";
        stop();
        fs::remove_all(c.named);
        fs::remove(MAP_COPY);
        fs::remove(MOB_COPY);
        shown.clear();
    }
}

TEST_F(Session, AReloadThatCannotReadTheMapFileSaysSoAndKeepsTheEdits)
{
    // Every failed reload is told the same three ways: a box, a line on standard error
    // and one in the debug log; a missing file too, which at start only means no level yet.
    const struct {
        const char*           name;
        std::function<void()> spoil;
        const char*           words;
    } cases[] = {
        {"missing", [] { fs::remove("data/level/0"); }, "No such file"},
        {"a folder", [] {
             fs::remove("data/level/0");
             fs::create_directories("data/level/0/inside");
         },
         "not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("data/level/0", hand_written_maps());
        start();
        stroke(4, 4, 9);
        ASSERT_EQ(mem->map[0].tile[4][4], 9);
        c.spoil();
        fs::remove("debug.txt");
        answers = {"OK"};
        testing::internal::CaptureStderr();
        press(SDLK_r, KMOD_LCTRL);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, Uint32(SDL_MESSAGEBOX_ERROR));
        EXPECT_NE(shown[0].text.find("data/level/0: "), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find(c.words), std::string::npos) << shown[0].text;
        for (const std::string& told : {err, read_text("debug.txt")}) {
            EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
            EXPECT_NE(told.find("cannot read data/level/0: "), std::string::npos) << told;
            EXPECT_NE(told.find(c.words), std::string::npos) << told;
        }
        EXPECT_EQ(mem->map[0].tile[4][4], 9);
        EXPECT_TRUE(mem->unsaved());
        press(SDLK_z, KMOD_LCTRL);
        EXPECT_EQ(mem->map[0].tile[4][4], 0) << "the edits keep their history too";
        stop();
        fs::remove_all("data/level/0");
        shown.clear();
    }
}

// A tick that wrote the copy's base and then failed to write the copy leaves the base
// alone: the next good save removes it.
// A tick that cannot write the copy writes no base either; a base alone that an earlier
// run left (a tick whose copy failed after its base was renamed) goes at the next good save.
TEST_F(Session, AFailedTicksBaseGoesAtTheNextGoodSave)
{
    write_text(MAP_COPY + ".base", copy_base_text(COPY_BASE{}));
    start();
    fs::create_directories(MOB_COPY + "/inside");  // the copy cannot be written
    stroke(4, 4, 9);
    answers = {"OK"};
    const std::string orphan = read_text(MAP_COPY + ".base");
    tick();
    ASSERT_EQ(shown.size(), 1u) << "the failed tick is told";
    EXPECT_EQ(read_text(MAP_COPY + ".base"), orphan) << "the failed tick wrote a base";
    EXPECT_TRUE(fs::exists(MAP_COPY + ".was")) << "the base world goes before the copy";
    ASSERT_FALSE(fs::exists(MAP_COPY));
    fs::remove_all(MOB_COPY);
    press(SDLK_s, KMOD_LCTRL);
    EXPECT_FALSE(mem->unsaved());
    EXPECT_FALSE(fs::exists(MAP_COPY + ".base")) << "an orphan base left behind";
    EXPECT_FALSE(fs::exists(MAP_COPY + ".was") || fs::exists(MOB_COPY + ".was")) << "an orphan base world left behind";
}

// Two editors on one data folder share the copy's names: what another wrote there is
// neither written over by this one's tick nor removed by its save.
TEST_F(Session, AnotherEditorsCopyIsNeitherWrittenOverNorRemoved)
{
    start();
    stroke(4, 4, 9);
    tick();
    ASSERT_EQ(copy_world()->map[0].tile[4][4], 9);
    const std::string their_map = "2\n" + read_text(MAP_COPY).substr(2), their_mob = "pnj(1,0,5,5);\n";
    write_text(MAP_COPY, their_map);
    write_text(MOB_COPY, their_mob);

    stroke(5, 5, 8);
    answers = {"OK"};
    tick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(MAP_COPY + ": was changed by another program"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(read_text(MAP_COPY) == their_map) << "their copy written over";
    EXPECT_EQ(read_text(MOB_COPY), their_mob);

    press(SDLK_s, KMOD_LCTRL);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(mem->unsaved());
    EXPECT_TRUE(read_text(MAP_COPY) == their_map) << "their copy removed by this editor's save";
    EXPECT_EQ(read_text(MOB_COPY), their_mob);
}

// A huge file (6 GB, sparse) at each name the editor reads whole: refused by name with its
// size, never an abort, never read, and never written over or removed.
TEST_F(Session, AHugeFileAtEveryNameTheEditorReadsIsRefusedByNameAndKept)
{
    constexpr uintmax_t HUGE_SIZE = uintmax_t{6} << 30;
    const struct {
        const char*              name;
        std::string              path;
        bool                     copy_first;  // an earlier session left a copy
        std::vector<std::string> answers;     // the boxes of the start
        const char*              start_box;   // what the first box of the start says; "" for none
        bool                     save;        // an edit and Ctrl+s, which must refuse
    } cases[] = {
        {"the map file", "data/level/0", false, {"Open anyway"}, "Cannot read data/level/0: it is 6.0 GB", true},
        {"the mob file", "data/level/0M", false, {"Open anyway"}, "Cannot read data/level/0M: it is 6.0 GB", true},
        {"the copy's map file", MAP_COPY, false, {"OK"}, "data/level/0.unsaved: it is 6.0 GB", false},
        {"the copy's base", MAP_COPY + ".base", true, {"Later"}, "Unsaved changes from", false},
        {"a journal", "data/level/0.pair-1-1", false, {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir case_dir;
        SetUp();
        if (c.copy_first) earlier_session_left_a_copy();
        if (c.path == MAP_COPY) write_text(MOB_COPY, "");
        write_text(c.path, "");
        fs::resize_file(c.path, HUGE_SIZE);
        answers.assign(c.answers.begin(), c.answers.end());
        testing::internal::CaptureStderr();
        start();
        const std::string err = testing::internal::GetCapturedStderr();
        if (*c.start_box) {
            ASSERT_GE(shown.size(), 1u) << err;
            EXPECT_NE(shown[0].text.find(c.start_box), std::string::npos) << shown[0].text;
        } else {
            EXPECT_TRUE(shown.empty()) << shown[0].text;
            EXPECT_NE(err.find(c.path), std::string::npos) << err;
            EXPECT_NE(err.find("it is 6.0 GB"), std::string::npos) << err;
        }
        if (c.save) {
            shown.clear();
            stroke(4, 4, 9);
            answers = {"OK"};
            press(SDLK_s, KMOD_LCTRL);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].text.find(c.path), std::string::npos) << shown[0].text;
            EXPECT_NE(shown[0].text.find("6.0 GB"), std::string::npos) << shown[0].text;
        }
        EXPECT_EQ(fs::file_size(c.path), HUGE_SIZE) << "kept as it is";
        stop();
        shown.clear();
        answers.clear();
    }
}

// Ctrl+r rereads the map file and drops the unsaved tile edits of the maps it holds; they
// are kept in the recovery copy first (offered at the next start), and the window title
// says where. A second Ctrl+r adds its own to that copy; another version of a map the copy
// holds already is kept beside it. Where nothing can be kept, a box asks first.
TEST_F(Session, CtrlRKeepsTheTileEditsItDropsInTheRecoveryCopy)
{
    start();
    press(SDLK_r, KMOD_LCTRL);
    EXPECT_FALSE(copy_there()) << "nothing unsaved: nothing to keep";

    stroke(4, 4, 9);
    press(SDLK_r, KMOD_LCTRL);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(mem->map[0].tile[4][4], 0) << "read again";
    ASSERT_TRUE(copy_there());
    EXPECT_EQ(copy_world()->map[0].tile[4][4], 9) << "the dropped edit is in the copy";
    const std::string title = SDL_GetWindowTitle(prog->window);
    EXPECT_NE(title.find("kept in " + MAP_COPY), std::string::npos) << title;

    stroke(5, 5, 8);  // map 0 again, another version
    press(SDLK_r, KMOD_LCTRL);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(copy_world()->map[0].tile[5][5], 8) << "the newer dropped version in the copy";
    ASSERT_TRUE(fs::exists(MAP_COPY + ".dropped"));
    std::istringstream older(read_text(MAP_COPY + ".dropped"));
    MEMORY kept;
    kept.read_maps(older);
    EXPECT_EQ(kept.map[0].tile[4][4], 9) << "the older one beside it";
    stop();

    // A copy this session did not make (put off at start) is not written over: a box asks.
    shown.clear();
    answers = {"Later"};
    start();
    stroke(6, 6, 7);
    answers = {"Cancel"};
    press(SDLK_r, KMOD_LCTRL);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].text.find("cannot be kept"), std::string::npos) << shown[1].text;
    EXPECT_EQ(shown[1].enter, "Cancel");
    EXPECT_EQ(mem->map[0].tile[6][6], 7) << "Cancel: nothing read";
    answers = {"Read again"};
    press(SDLK_r, KMOD_LCTRL);
    EXPECT_EQ(mem->map[0].tile[6][6], 0);
}

// Another editor writes its copy, or only its base, while this one's tick writes its own:
// the look under the save lock, right before the renames, finds it and nothing of theirs
// is written over.
TEST_F(Session, AnotherEditorsBaseOrCopyWrittenDuringATickIsNotWrittenOver)
{
    const struct {
        const char* name;
        bool        copy;  // the copy's files too, not only the base
    } cases[] = {{"only the base", false}, {"the copy and its base", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir case_dir;
        SetUp();
        shown.clear();
        start();
        stroke(4, 4, 9);
        tick();
        ASSERT_TRUE(fs::exists(copy_base_path()));
        const std::string their_base = "their base\n", their_mob = "pnj(1,0,5,5);\n";
        bool wrote = false;
        before_last_look = [&] {
            if (wrote) return;
            wrote = true;
            write_text(copy_base_path() + ".new", their_base);
            fs::rename(copy_base_path() + ".new", copy_base_path());
            if (c.copy) write_text(MOB_COPY, their_mob);
        };
        stroke(5, 5, 8);
        answers = {"OK"};
        tick();
        before_last_look = nullptr;
        ASSERT_EQ(shown.size(), 1u);
        const std::string changed = c.copy ? MOB_COPY : copy_base_path();
        EXPECT_NE(shown[0].text.find(changed + ": was changed by another program"), std::string::npos)
            << shown[0].text;
        EXPECT_EQ(read_text(copy_base_path()), their_base) << "their base written over";
        if (c.copy) {
            EXPECT_EQ(read_text(MOB_COPY), their_mob) << "their copy written over";
        }
        stop();
    }
}

TEST_F(Session, ACopyThatCannotBeWrittenIsToldOnceAndLeavingAsksFirst)
{
    start();
    fs::create_directories(MAP_COPY + "/inside");  // the copy cannot be put in place
    mem->map[0].tile[4][4] = 9;
    mark_cell(*mem, 0, 4, 4);
    answers = {"OK"};
    tick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(MAP_COPY + ": "), std::string::npos) << shown[0].text;
    mem->map[0].tile[4][5] = 9;
    mark_cell(*mem, 0, 4, 5);
    tick();
    EXPECT_EQ(shown.size(), 1u) << "told once, not at every tick";

    // Leaving: back to the editor (the default, and a closed box), or quit and lose them.
    answers = {"Back to the editor", "", "(failed)"};
    EXPECT_FALSE(leave_asked());
    EXPECT_FALSE(leave_asked());
    EXPECT_TRUE(leave_asked()) << "with no box to ask, the editor still quits";
    ASSERT_EQ(shown.size(), 4u);
    prog->quit_asked = false;
    EXPECT_TRUE(prog->Leave()) << "a signal's quit asks nobody: it would wait for an answer that never comes";
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].buttons, (std::vector<std::string>{"Back to the editor", "Quit"}));

    fs::remove_all(MAP_COPY);
    tick();
    EXPECT_EQ(copy_world()->map[0].tile[4][5], 9) << "the next tick that can write, does";
    fs::remove(MAP_COPY);
    fs::create_directories(MAP_COPY + "/inside");
    mem->map[0].tile[4][6] = 9;
    mark_cell(*mem, 0, 4, 6);
    answers = {"OK"};
    tick();
    EXPECT_EQ(shown.size(), 5u) << "a new failure after a good write is told again";
    fs::remove_all(MAP_COPY);
}

TEST_F(Session, TheWorldStoresNoticesAreShownAfterTheFramesInputAndOnlyOnce)
{
    start();
    mem->notices.push_back("first notice");
    mem->notices.push_back("second notice");
    answers = {"OK", "OK"};
    frame();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "first notice");
    EXPECT_EQ(shown[1].text, "second notice");
    EXPECT_TRUE(mem->notices.empty());
    frame();
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(Session, WithoutADisplayABoxFailsAtOnceAndItsTextGoesToStandardError)
{
    start();  // the offscreen driver: no message box can be shown
    MESSAGE m{SDL_MESSAGEBOX_ERROR, "first line\nsecond line", {}};
    testing::internal::CaptureStderr();
    const int answer = show_message_box(prog->window, m);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, BOX_FAILED);
    EXPECT_EQ(err.rfind("tirna-tools: first line second line", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(Session, TheTickIntervalComesFromTheEnvironmentOnlyWhenItIsANumber)
{
    const struct { const char* value; Uint64 tick_ms; } cases[] = {
        {nullptr, 30000}, {"250", 250}, {"0", 30000}, {"soon", 30000}, {"", 30000},
    };
    for (const auto& c : cases) {
        if (c.value) setenv(RECOVERY_TICK_ENV, c.value, 1);
        else unsetenv(RECOVERY_TICK_ENV);
        start();
        const Uint64 now = SDL_GetTicks64();
        EXPECT_EQ(prog->recovery.tick_ms, c.tick_ms) << (c.value ? c.value : "(unset)");
        EXPECT_LE(prog->recovery.next_tick, now + c.tick_ms) << "the first tick is one interval after start";
        EXPECT_GT(prog->recovery.next_tick + 1000, now + c.tick_ms);
        stop();
    }
    unsetenv(RECOVERY_TICK_ENV);
}

// A mob file that could not be read at all (too large) leaves the session with no mobs: the
// copy made then holds none, and restoring it once the mob file is readable again must not
// take that for mobs deleted. The mobs the file holds stay, and the copy's tiles come back.
TEST_F(Session, ACopyMadeWithoutTheMobFileKeepsItsMobsOnRestore)
{
    const std::string mobs = read_text("data/level/0M");
    write_text("data/level/0M", "");
    fs::resize_file("data/level/0M", uintmax_t{6} << 30);
    answers = {"Open anyway"};
    start();
    stroke(4, 4, 9);
    answers = {"OK", "OK", "OK"};  // whatever the way out tells
    leave_with();
    ASSERT_TRUE(copy_there());

    write_text("data/level/0M", mobs);  // the real file back, as the user mends it
    answers = {"Restore", "OK", "OK", "OK"};
    start();
    EXPECT_EQ(mem->map[0].tile[4][4], 9) << "the copy's tile";
    EXPECT_EQ(mem->mobs[0].size(), 1u) << "the mob file's mob, not taken for deleted";
    answers = {"OK", "OK", "OK"};
    press(SDLK_s, KMOD_LCTRL);
    EXPECT_NE(read_text("data/level/0M").find("pnj(3,0,64,64);"), std::string::npos) << read_text("data/level/0M");
}

// The copy keeps the world it was made from beside it, so that a restore over a newer save
// merges against that world itself: every change of either side is kept, however many
// cells, and a mob the copy removed goes while one the save added stays. A copy without
// those files (made before they were kept) is merged against its hashes as before.
TEST_F(Session, ARestoreOverANewerSaveMergesAgainstTheWorldTheCopyWasMadeFrom)
{
    const std::string WAS_MAP = MAP_COPY + ".was", WAS_MOB = MOB_COPY + ".was";
    const struct {
        const char* name;
        bool        was_kept;  // the base world's files are there at the next start
    } cases[] = {{"with the base world beside the copy", true}, {"a copy without it, as made before", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("data/level/0", hand_written_maps());
        write_text("data/level/0M", HAND_WRITTEN_MOBS);
        start();
        for (int i = 0; i < 10; ++i) mem->map[0].tile[i][1] = 7;  // ten cells of the copy's
        mem->mobs[0].clear();                                      // and the mob file's one mob removed
        mark_map(*mem, 0);
        leave_with();
        ASSERT_TRUE(fs::exists(WAS_MAP) && fs::exists(WAS_MOB)) << "written with the copy";
        EXPECT_EQ(read_text(WAS_MOB), "pnj(3,0,64,64);\n") << "the world as read, in the writers' form";
        others_write([](MEMORY& w) {
            for (int i = 0; i < 5; ++i) w.map[0].tile[i][9] = 8;  // five other cells of the save's
            w.mobs[0].push_back({4, 320, 160});                    // and a mob
        });
        if (!c.was_kept) {
            fs::remove(WAS_MAP);
            fs::remove(WAS_MOB);
        }

        answers = {"Restore", "OK", "OK"};
        start();
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown[0].text.find("Changed in both, differently: map 0."), std::string::npos) << shown[0].text;
        EXPECT_EQ(shown[0].text.find("against the world the copy was made from") != std::string::npos, c.was_kept)
            << shown[0].text;
        int copy_cells = 0, save_cells = 0;
        for (int i = 0; i < 10; ++i) copy_cells += mem->map[0].tile[i][1] == 7;
        for (int i = 0; i < 5; ++i) save_cells += mem->map[0].tile[i][9] == 8;
        EXPECT_EQ(copy_cells, 10) << "the copy's cells";
        if (c.was_kept) {
            EXPECT_EQ(save_cells, 5) << "the newer save's cells";
            ASSERT_EQ(mem->mobs[0].size(), 1u) << "the copy's removal and the save's mob";
            EXPECT_EQ(mem->mobs[0][0].id, 4);
        } else {
            EXPECT_EQ(save_cells, 0) << "past telling apart by the hashes: the copy's tiles, as before";
        }
        EXPECT_TRUE(mem->unsaved());

        // The next tick writes the copy over the newer save, with that save as its base
        // world; a good save takes the copy and its base world away.
        tick();
        EXPECT_TRUE(fs::exists(WAS_MAP));
        EXPECT_EQ(read_text(WAS_MOB), "pnj(3,0,64,64);\npnj(4,0,320,160);\n");
        answers = {"OK", "OK", "OK"};
        press(SDLK_s, KMOD_LCTRL);
        EXPECT_FALSE(copy_there());
        EXPECT_FALSE(fs::exists(WAS_MAP) || fs::exists(WAS_MOB) || fs::exists(MAP_COPY + ".base"))
            << "gone with the copy";
        stop();
        shown.clear();
    }
}

TEST_F(Session, TheBaseWorldIsWrittenOnlyWhenItChangedAndGoesWithTheCopy)
{
    const std::string WAS_MAP = MAP_COPY + ".was";
    start();
    mem->map[0].tile[4][4] = 9;
    mark_cell(*mem, 0, 4, 4);
    tick();
    ASSERT_TRUE(fs::exists(WAS_MAP));
    fs::remove(WAS_MAP);  // a tick with the same base world does not write it again
    mem->map[0].tile[5][5] = 9;
    mark_cell(*mem, 0, 5, 5);
    tick();
    EXPECT_FALSE(fs::exists(WAS_MAP));
    press(SDLK_s, KMOD_LCTRL);  // a save: a new base world
    mem->map[0].tile[6][6] = 9;
    mark_cell(*mem, 0, 6, 6);
    tick();
    ASSERT_TRUE(fs::exists(WAS_MAP));
    EXPECT_EQ(read_text(WAS_MAP), mem->saved.map);
    leave_with();

    // Discard takes the copy and the base world away.
    answers = {"Discard"};
    start();
    EXPECT_FALSE(copy_there());
    EXPECT_FALSE(fs::exists(WAS_MAP) || fs::exists(MOB_COPY + ".was"));
}
