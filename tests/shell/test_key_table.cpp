// The key table: the README's key tables list its rows, in its order and with the modes they
// act in; each key row's texts name its modifiers and key; no row hides another; keys find
// their rows, the palette and the overview let the shortcuts through; every row stands
// under a help line.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "key_table.h"
#include "overlay_help.h"
#include "shell_constants.h"

namespace {

// One row of a README key table as the test compares it: "input | Map | Mob", where a mode
// column is "acts" or "nothing" (the overview's table has the input alone).
struct LISTED {
    std::string input;
    bool        map = false;
    bool        mob = false;
    std::string line;  // the whole row, its words too

    std::string text(bool modes) const
    {
        if (!modes) return input;
        return input + " | " + (map ? "acts" : "nothing") + " | " + (mob ? "acts" : "nothing");
    }
};

std::string trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line.substr(1));  // after the opening "|"
    while (std::getline(in, cell, '|')) out.push_back(trim(cell));
    return out;
}

// The rows of the first table under the heading `heading` of `readme`, whose header row
// starts with `header`.
std::vector<LISTED> readme_table(const std::string& readme, const std::string& heading, const std::string& header)
{
    std::vector<LISTED> rows;
    std::istringstream in(readme);
    std::string line;
    bool under = false, inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) under = line == heading;
        if (!under) continue;
        if (!inside) {
            if (line.rfind(header, 0) == 0) {
                inside = true;
                std::getline(in, line);  // the |---| line
            }
            continue;
        }
        if (line.empty() || line[0] != '|') break;
        const std::vector<std::string> c = cells(line);
        LISTED r;
        r.input = c.empty() ? "" : c[0];
        r.line = line;
        r.map = c.size() > 1 && c[1] != "nothing";
        r.mob = c.size() > 2 && c[2] != "nothing";
        rows.push_back(r);
    }
    return rows;
}

// The key table's rows at `place` (IN_VIEW or IN_OVERVIEW), joined as the README lists them.
std::vector<LISTED> table_rows(Uint8 place)
{
    std::vector<LISTED> rows;
    for (size_t i = 0; i < KEY_TABLE_ROWS; ++i) {
        const KEYROW& k = KEY_TABLE[i];
        if (!(k.where & place) || k.input == INPUT::LEGEND) continue;
        if (k.readme || rows.empty()) rows.push_back(LISTED{k.readme ? k.readme : "(no README name)", false, false, {}});
        rows.back().map = rows.back().map || (k.where & IN_MAP);
        rows.back().mob = rows.back().mob || (k.where & IN_MOB);
    }
    return rows;
}

std::string read_readme()
{
    std::ifstream in(std::string(TIRNA_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void expect_same(const std::vector<LISTED>& readme, const std::vector<LISTED>& table, bool modes, const char* what)
{
    ASSERT_FALSE(readme.empty()) << what << ": no table found in README.md";
    const size_t n = std::max(readme.size(), table.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string got = i < readme.size() ? readme[i].text(modes) : "(no row)";
        const std::string wanted = i < table.size() ? table[i].text(modes) : "(no row)";
        // The first row where they part; the rows after it would only repeat the shift.
        if (got != wanted) {
            ADD_FAILURE() << what << ", row " << i + 1 << ": README.md has \"" << got << "\", the key table \""
                          << wanted << "\"";
            return;
        }
    }
}

// The words of a README or help text that may name a key: split at spaces, without the
// punctuation around them ("Ctrl+= (Ctrl++), Ctrl+-" names Ctrl+=, Ctrl++ and Ctrl+-).
std::vector<std::string> key_words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        while (!w.empty() && w.front() == '(') w.erase(0, 1);
        while (w.size() > 1 && std::string(",):").find(w.back()) != std::string::npos) w.pop_back();
        if (!w.empty()) words.push_back(w);
    }
    return words;
}

// A key row's keycode as the README and the help name it: SDL's name of the key, a letter
// in lower case, the arrow keys "arrows", Return and the keypad's keys as the keys they
// stand for.
std::string key_word(SDL_Keycode sym)
{
    std::string name = SDL_GetKeyName(sym);
    if (name.size() == 1) return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(name[0]))));
    const struct {
        const char* sdl;
        const char* readme;
    } said[] = {
        {"Up", "arrows"},  {"Down", "arrows"},        {"Left", "arrows"}, {"Right", "arrows"},
        {"Return", "Enter"}, {"Keypad Enter", "Enter"}, {"Keypad +", "+"},  {"Keypad -", "-"},
    };
    for (const auto& s : said)
        if (name == s.sdl) return s.readme;
    return name;
}

// What the texts write before a key for a row's modifiers: none for a rule that takes any
// state or none held, and for one that only refuses the command keys.
std::string mods_word(MODS m)
{
    switch (m) {
    case MODS::SHIFT: return "Shift+";
    case MODS::CTRL:
    case MODS::CTRL_SHIFT_OPT: return "Ctrl+";  // Shift only where the key needs it to be typed
    case MODS::ALT: return "Alt+";
    case MODS::CTRL_SHIFT: return "Ctrl+Shift+";
    case MODS::ANY:
    case MODS::NONE:
    case MODS::NO_COMMAND: return "";
    }
    return "?";
}

// Modifier states a row's rule is tried with.
const Uint16 STATES[] = {
    KMOD_NONE,  KMOD_LSHIFT, KMOD_RSHIFT, KMOD_LCTRL, KMOD_RCTRL, KMOD_LALT, KMOD_RALT,
    KMOD_LCTRL | KMOD_LSHIFT, KMOD_LCTRL | KMOD_LALT, KMOD_LALT | KMOD_LSHIFT, KMOD_LGUI,
    KMOD_LCTRL | KMOD_RCTRL, KMOD_NUM, KMOD_CAPS | KMOD_LCTRL, KMOD_MODE,
};

}  // namespace

TEST(KeyTable, TheReadmesKeyTablesListItsRowsInItsOrder)
{
    const std::string readme = read_readme();
    expect_same(readme_table(readme, "## Keys and mouse", "| input | Map mode | Mob mode |"), table_rows(IN_VIEW), true,
                "Keys and mouse");
    expect_same(readme_table(readme, "## The world overview", "| input | in the overview |"), table_rows(IN_OVERVIEW),
                false, "The world overview");
}

// The README and the help name each key row's modifiers and key as the table has them: a
// key or modifier changed in a row, and not in its texts, is found. A row with a text of
// its own is named there; one without is part of the row above it with a text, and is
// named in that row's input or its words ("r": "Shift+r, or Shift held at the press,
// erases"). Another key for the same action and modifiers as the row before it (the
// keypad's, + beside =) need not be on the help line.
TEST(KeyTable, EveryKeyRowsTextsNameItsModifiersAndKey)
{
    const auto named = [](const std::string& text, const std::string& word) {
        const std::vector<std::string> words = key_words(text);
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    const std::string readme = read_readme();
    std::vector<LISTED> listed = readme_table(readme, "## Keys and mouse", "| input | Map mode | Mob mode |");
    const std::vector<LISTED> overview = readme_table(readme, "## The world overview", "| input | in the overview |");
    listed.insert(listed.end(), overview.begin(), overview.end());
    // The README's row of the input `input`, whole.
    const auto readme_line = [&](const std::string& input) {
        for (const LISTED& r : listed)
            if (r.input == input) return r.line;
        return std::string();
    };
    const struct {
        Uint8       place;
        const char* what;
        bool        readme;  // the README's table, else the help line
    } texts[] = {
        {IN_VIEW, "README, map view", true}, {IN_OVERVIEW, "README, overview", true},
        {IN_MAP, "help, Map mode", false},   {IN_MOB, "help, Mob mode", false},
        {IN_OVERVIEW, "help, overview", false},
    };
    for (const auto& t : texts) {
        std::string text, words;  // the input as the row above with a text names it; with its words
        const KEYROW* before = nullptr;
        for (size_t i = 0; i < KEY_TABLE_ROWS; ++i) {
            const KEYROW& k = KEY_TABLE[i];
            if (!(k.where & t.place) || (t.readme && k.input == INPUT::LEGEND)) continue;
            const char* own = t.readme ? k.readme : k.help;
            if (own) {
                text = own;
                words = t.readme ? readme_line(text)
                                 : text + " " + k.does + " " + (k.does_mob ? k.does_mob : "");
            }
            const bool other_key = !own && before && before->input == INPUT::KEY && before->action == k.action &&
                                   before->mods == k.mods;
            before = &k;
            if (k.input != INPUT::KEY || (!t.readme && other_key)) continue;
            std::vector<SDL_Keycode> codes = {k.code};
            if (k.code_last) codes.push_back(k.code_last);
            for (SDL_Keycode code : codes) {
                const std::string word = mods_word(k.mods) + key_word(code);
                EXPECT_TRUE(named(own ? text : words, word))
                    << t.what << ", row " << i << ": \"" << (own ? text : words) << "\" does not name " << word;
            }
        }
    }
}

// A key row hidden by an earlier one would never act: every row is the one found for its
// key, wherever it acts, with every modifier state its rule takes.
TEST(KeyTable, EveryKeyRowIsFoundWhereItActsWithEveryStateItsRuleTakes)
{
    const Uint8 places[] = {IN_MAP, IN_MOB, IN_OVERVIEW};
    for (size_t i = 0; i < KEY_TABLE_ROWS; ++i) {
        const KEYROW& k = KEY_TABLE[i];
        if (k.input != INPUT::KEY) continue;
        for (int sym = k.code; sym <= (k.code_last ? k.code_last : k.code); ++sym)
            for (Uint8 place : places) {
                if (!(k.where & place)) continue;
                for (Uint16 mod : STATES) {
                    if (!mods_match(k.mods, mod)) continue;
                    const KEYROW* found = find_key(sym, mod, place);
                    EXPECT_EQ(found, &k) << "row " << i << " (" << SDL_GetKeyName(sym) << ", mod 0x" << std::hex
                                         << mod << std::dec << ", place " << int(place) << "): found row "
                                         << (found ? static_cast<long>(found - KEY_TABLE) : -1L);
                }
            }
    }
}

// The cases that hold the dispatch's rules: which row a key finds, and what an open palette
// or overview lets through.
TEST(KeyTable, KeysFindTheirRowsAndThePaletteAndOverviewLetShortcutsThrough)
{
    const struct {
        const char* name;
        SDL_Keycode sym;
        Uint16      mod;
        Uint8       place;
        KEYACTION   wanted;  // NONE: no row
        bool        palette, overview;  // let through an open palette, an open overview
    } cases[] = {
        {"Ctrl+s", SDLK_s, KMOD_LCTRL, IN_MAP, KEYACTION::SAVE, true, true},
        {"Ctrl+s, Caps Lock on", SDLK_s, KMOD_RCTRL | KMOD_CAPS, IN_MOB, KEYACTION::SAVE, true, true},
        {"Ctrl+Shift+s: no row, yet a shortcut's key", SDLK_s, KMOD_LCTRL | KMOD_LSHIFT, IN_MAP, KEYACTION::NONE, true, true},
        {"s alone", SDLK_s, KMOD_NONE, IN_MAP, KEYACTION::NONE, false, false},
        {"Ctrl+Shift+z redoes", SDLK_z, KMOD_LCTRL | KMOD_RSHIFT, IN_MAP, KEYACTION::REDO, true, true},
        {"Alt+z in Mob mode", SDLK_z, KMOD_RALT, IN_MOB, KEYACTION::MOB_UNDO, true, true},
        {"Ctrl++ with Shift", SDLK_PLUS, KMOD_LCTRL | KMOD_LSHIFT, IN_MAP, KEYACTION::SCALE_UP, true, true},
        {"Ctrl+Alt+-", SDLK_MINUS, KMOD_LCTRL | KMOD_LALT, IN_MAP, KEYACTION::NONE, true, true},
        {"Ctrl+5 keeps, not through the overview", SDLK_5, KMOD_LCTRL, IN_MAP, KEYACTION::SLOT_KEEP, true, false},
        {"5 takes", SDLK_5, KMOD_NONE, IN_MAP, KEYACTION::SLOT_TAKE, false, false},
        {"5 in Mob mode", SDLK_5, KMOD_NONE, IN_MOB, KEYACTION::NONE, false, false},
        {"0 is no slot", SDLK_0, KMOD_NONE, IN_MAP, KEYACTION::NONE, false, false},
        {"Ctrl+j steps as j", SDLK_j, KMOD_LCTRL, IN_MAP, KEYACTION::PREV_CHOICE, true, false},
        {"i in Map mode", SDLK_i, KMOD_NONE, IN_MAP, KEYACTION::NEXT_BG, false, false},
        {"i in Mob mode", SDLK_i, KMOD_NONE, IN_MOB, KEYACTION::PLACE_OR_SELECT_DROP, false, false},
        {"u in Mob mode", SDLK_u, KMOD_LSHIFT, IN_MOB, KEYACTION::PLACE_OR_SELECT_KEEP, false, false},
        {"t while pasting", SDLK_t, KMOD_NONE, IN_MAP, KEYACTION::TURN, false, false},
        {"Ctrl+t", SDLK_t, KMOD_LCTRL, IN_MOB, KEYACTION::TILESET, true, true},
        {"p", SDLK_p, KMOD_NONE, IN_MOB, KEYACTION::PALETTE, true, false},
        {"Shift+p", SDLK_p, KMOD_LSHIFT, IN_MAP, KEYACTION::NONE, false, false},
        {"Shift+Tab opens the overview", SDLK_TAB, KMOD_LSHIFT, IN_MAP, KEYACTION::OVERVIEW, true, false},
        {"Ctrl+Tab does not", SDLK_TAB, KMOD_LCTRL, IN_MAP, KEYACTION::NONE, true, false},
        {"Ctrl+F1 still helps", SDLK_F1, KMOD_LCTRL, IN_MAP, KEYACTION::HELP, true, false},
        {"Escape, any state", SDLK_ESCAPE, KMOD_LALT | KMOD_LSHIFT, IN_MOB, KEYACTION::ESCAPE, true, false},
        {"Alt+m", SDLK_m, KMOD_LALT, IN_MAP, KEYACTION::MODE, true, true},
        {"overview: Escape goes back", SDLK_ESCAPE, KMOD_NONE, IN_OVERVIEW, KEYACTION::BACK, false, false},
        {"overview: keypad Enter", SDLK_KP_ENTER, KMOD_NONE, IN_OVERVIEW, KEYACTION::OPEN_FRAMED, false, false},
        {"overview: Shift+Right", SDLK_RIGHT, KMOD_RSHIFT, IN_OVERVIEW, KEYACTION::FRAME_RIGHT, false, false},
        {"overview: c is no row of it", SDLK_c, KMOD_NONE, IN_OVERVIEW, KEYACTION::NONE, false, false},
    };
    for (const auto& c : cases) {
        const KEYROW* row = find_key(c.sym, c.mod, c.place);
        EXPECT_EQ(row ? row->action : KEYACTION::NONE, c.wanted) << c.name << ": the row found";
        if (c.place != IN_OVERVIEW) {
            EXPECT_EQ(passes_palette(row, c.mod), c.palette) << c.name << ": through the palette";
            EXPECT_EQ(passes_overview(c.sym, c.mod), c.overview) << c.name << ": through the overview";
        }
    }
}

// The help draws each line's words: a row with a line of its own says what it does, and
// every row of a place stands under some line (the first of each place has one).
TEST(KeyTable, EveryRowStandsUnderAHelpLineWithWords)
{
    const Uint8 places[] = {IN_MAP, IN_MOB, IN_OVERVIEW};
    for (Uint8 place : places) {
        bool first = true;
        for (size_t i = 0; i < KEY_TABLE_ROWS; ++i) {
            const KEYROW& k = KEY_TABLE[i];
            if (!(k.where & place)) continue;
            if (first) {
                EXPECT_NE(k.help, nullptr) << "row " << i << ", the first of place " << int(place);
            }
            first = false;
            if (k.help) {
                EXPECT_TRUE(k.does && *k.does) << "row " << i << " (" << k.help << ") says nothing";
            }
        }
    }
    EXPECT_EQ(help_lines(MODE_MAP)[0].input, std::string("Map mode"));
    EXPECT_EQ(help_lines(MODE_MOB)[0].input, std::string("Mob mode"));
}
