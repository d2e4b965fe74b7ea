// The stamp slots' file: written and read back byte for byte, a table of files that are not
// slots refused whole (the slots as they were), and through the editor: kept by Ctrl+digit,
// recalled by the digit after a restart, a bad file told and never written over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor.h"
#include "prog.h"
#include "shell_fixture.h"
#include "stamp_slots.h"
#include "support.h"
#include "tools.h"
#include "user_config.h"

using namespace testsupport;

namespace {

STAMP two_by_one()
{
    // The tiles are given row by row and must number w * h, here 2 * 1. The mob's y is negative so
    // that the written text has to carry a sign.
    STAMP s;
    s.w = 2;
    s.h = 1;
    s.tiles = {7, 0};
    s.hang_x = 1;
    s.mobs = {MOBDATA{10, 33, -4}};
    return s;
}

}  // namespace

TEST(StampSlots, TheTextReadsBackByteForByte)
{
    STAMP slots[STAMP_SLOTS];
    slots[0] = two_by_one();
    // Width and height are swapped on purpose: the stamp is taller than a map has rows, yet holds
    // no more cells than a map.
    slots[8].w = MAP_ROWS;  // a full map turned
    slots[8].h = MAP_COLS;
    // The highest tile id there is, in each cell, so the largest valid values go through the text
    // as well.
    slots[8].tiles.assign(MAP_COLS * MAP_ROWS, TILE_TYPES - 1);
    // The last row of a stamp MAP_COLS high, so the largest hang_y that still lies on it.
    slots[8].hang_y = MAP_COLS - 1;
    const std::string text = stamp_slots_text(slots);
    STAMP back[STAMP_SLOTS];
    std::string why;
    ASSERT_TRUE(read_stamp_slots(text, back, why)) << why;
    EXPECT_EQ(stamp_slots_text(back), text);
    // Comparing the texts alone would miss a field the writer leaves out, as both texts would lack
    // it. These checks look at the slots themselves.
    EXPECT_TRUE(back[4].empty());
    EXPECT_EQ(back[0].mobs.size(), 1u);
    EXPECT_EQ(back[8].hang_y, MAP_COLS - 1);
}

TEST(StampSlots, AFileThatIsNotSlotsIsRefusedWholeAndTheSlotsStay)
{
    const std::string head = "tirna-tools stamps 1\n";
    struct CASE {
        const char* what;
        std::string text;
        const char* why;  // part of the reason
    };
    // Most values sit just past a limit: a hang_x of 2 on a stamp 2 wide, where 1 is the last
    // column, or 20 by 20, where each side passes but 400 cells are more than a map's. The count
    // of twenty nines overflows 64 bits. In "a slot twice" the first slot 2 is good, so the reader
    // has accepted something before it fails.
    const CASE cases[] = {
        {"another header", "tirna-tools stamps 2\n", "line 1"},
        {"empty", "", "line 1"},
        {"slot 0", head + "slot 0 1 1 0 0\n1\nmobs 0\n", "slot 1..9"},
        {"slot 10", head + "slot 10 1 1 0 0\n1\nmobs 0\n", "slot 1..9"},
        {"a slot twice", head + "slot 2 1 1 0 0\n1\nmobs 0\nslot 2 1 1 0 0\n1\nmobs 0\n", "of its own"},
        {"wider than a map", head + "slot 1 21 1 0 0\n", "size"},
        {"more cells than a map", head + "slot 1 20 20 0 0\n", "size"},
        {"hanging off it", head + "slot 1 2 1 2 0\n1 1\nmobs 0\n", "hanging"},
        {"a tile id too big", head + "slot 1 2 1 0 0\n1 61\nmobs 0\n", "tile id"},
        {"ids cut short", head + "slot 1 2 2 0 0\n1 2 3", "tile id"},
        {"a huge count", head + "slot 1 1 1 0 0\n1\nmobs 99999999999999999999\n", "mob count"},
        {"a mob type 11", head + "slot 1 1 1 0 0\n1\nmobs 1\n11 0 0\n", "mob is not"},
        {"a mob far off", head + "slot 1 1 1 0 0\n1\nmobs 1\n1 0 100000\n", "mob is not"},
        {"mobs cut short", head + "slot 1 1 1 0 0\n1\nmobs 2\n1 0 0\n", "mob is not"},
        {"a letter", head + "slot 1 1 x 0 0\n", "size"},
        {"too big", head + std::string(STAMP_SLOTS_FILE_MAX, ' '), "larger"},
    };
    for (const CASE& c : cases) {
        STAMP slots[STAMP_SLOTS];
        // A slot filled beforehand shows whether a refused read cleared or overwrote anything;
        // with empty slots a reader that wiped them first would pass.
        slots[3] = two_by_one();
        const std::string before = stamp_slots_text(slots);
        std::string why;
        EXPECT_FALSE(read_stamp_slots(c.text, slots, why)) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": got \"" << why << "\", wanted \"" << c.why << "\"";
        EXPECT_EQ(stamp_slots_text(slots), before) << c.what;
    }
}

namespace {

// The editor with its settings folder in the scratch folder, never the user's.
class Slots : public ShellTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever it starts already finds the scratch folder.
        env.set("XDG_CONFIG_HOME", (dir.path() / "config").string().c_str());
        ShellTest::SetUp();
    }
    // Points at the middle of a cell 40 pixels wide: cell 4 gives 4 * 40 + 20 = 180.
    void at_cell(int x, int y) { pointer(x * 40 + 20, y * 40 + 20); }
    void copy(int x0, int y0, int x1, int y1)
    {
        // g arms the copy and the left drag then takes the area. The frames between the moves make
        // the drag begin at (x0, y0), the cell the stamp later hangs from, and end at (x1, y1).
        // Equal corners give a stamp of one cell.
        push_key(SDLK_g);
        at_cell(x0, y0);
        frame();
        push_button(SDL_BUTTON_LEFT, true);
        frame();
        at_cell(x1, y1);
        frame();
        push_button(SDL_BUTTON_LEFT, false);
        frame();
    }
    EnvScope env;  // put back as the fixture ends
};

}  // namespace

TEST_F(Slots, AStampKeptUnderADigitComesBackAfterARestart)
{
    tile(0, 4, 4) = 6;
    tile(0, 5, 4) = 8;
    copy(4, 4, 5, 4);
    push_key(SDLK_3, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tools_note_text(*prog), "stamp kept in slot 3");
    const std::string path = user_config_path("stamps");
    ASSERT_NE(path.find("config"), std::string::npos);
    const std::string kept = read_text(path);
    EXPECT_FALSE(kept.empty());

    // The restart drops what the editor held in memory, so the stamp can only come from the file.
    restart();
    push_key(SDLK_4);
    frame();
    EXPECT_NE(tools_note_text(*prog).find("slot 4 is empty"), std::string::npos) << tools_note_text(*prog);
    push_key(SDLK_3);
    // The drag began on the left cell, (4, 4), so the 6 lands under the pointer and the 8 one cell
    // to its right, at (11, 10).
    at_cell(10, 10);
    frame();
    EXPECT_TRUE(prog->tools->pasting) << "a recalled stamp is pasted at once";
    push_button(SDL_BUTTON_LEFT, true);
    push_button(SDL_BUTTON_LEFT, false);
    frame();
    EXPECT_EQ(tile(0, 10, 10), 6) << "hanging from the cell where its drag began";
    EXPECT_EQ(tile(0, 11, 10), 8);
    EXPECT_EQ(read_text(path), kept) << "recalling writes nothing";
}

TEST_F(Slots, ABadFileIsToldAndNeverWrittenOver)
{
    const std::string path = user_config_path("stamps");
    // The header is good and only the size is wrong. The editor is already running, so this relies
    // on the slots being read when a digit first needs them.
    write_text(path, "tirna-tools stamps 1\nslot 1 300 300 0 0\n");
    tile(0, 1, 1) = 2;
    copy(1, 1, 1, 1);
    push_key(SDLK_1);
    frame();
    EXPECT_NE(tools_note_text(*prog).find("stamp slots not read"), std::string::npos) << tools_note_text(*prog);
    // The area just copied is still at hand, but a failed recall must not start pasting that
    // instead.
    EXPECT_FALSE(prog->tools->pasting);
    push_key(SDLK_2, KMOD_RCTRL);
    frame();
    EXPECT_NE(tools_note_text(*prog).find("for this run"), std::string::npos) << tools_note_text(*prog);
    EXPECT_EQ(read_text(path), "tirna-tools stamps 1\nslot 1 300 300 0 0\n");
    push_key(SDLK_2);
    frame();
    EXPECT_TRUE(prog->tools->pasting) << "kept for this run all the same";
    // A folder at the file's name: refused, no wait, no crash.
    std::filesystem::remove(path);
    // The file has to be removed first, as no folder can be made where a regular file stands.
    std::filesystem::create_directories(path);
    restart();
    push_key(SDLK_1);
    frame();
    EXPECT_NE(tools_note_text(*prog).find("stamp slots not read"), std::string::npos) << tools_note_text(*prog);
}
