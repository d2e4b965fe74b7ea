// key_table — the rows, and looking a key up in them.
//
// Index
//   Modifier rules
//   The table
//   Looking up
#include "key_table.h"

#include "shell_constants.h"

//-----------------------------------------------------------------------------
// Modifier rules
//-----------------------------------------------------------------------------

Uint16 held_mods(Uint16 mod) { return static_cast<Uint16>(mod & ~(KMOD_NUM | KMOD_CAPS | KMOD_SCROLL)); }

// The whole state is compared for equality, not tested for a bit, which is how one rule refuses
// both a second modifier and the pair of the same one: left and right Ctrl together give 0x40 |
// 0x80 = 0xC0, equal to neither side. A caller that wants to overlook other modifiers must mask
// them out first.
static bool one_of(Uint16 held, Uint16 left, Uint16 right) { return held == left || held == right; }

// Drops the lock states, then judges what is left by the rule. Most rules compare the whole
// remaining state, so one extra modifier refuses the key; NO_COMMAND looks only for forbidden
// bits, and ANY looks at nothing.
bool mods_match(MODS rule, Uint16 mod)
{
    const Uint16 h = held_mods(mod);
    switch (rule) {
    case MODS::ANY: return true;
    // held_mods leaves KMOD_MODE in, so a state with that bit is not "nothing held" and fails
    // here, while NO_COMMAND lets it pass.
    case MODS::NONE: return h == 0;
    case MODS::SHIFT: return one_of(h, KMOD_LSHIFT, KMOD_RSHIFT);
    case MODS::CTRL: return one_of(h, KMOD_LCTRL, KMOD_RCTRL);
    case MODS::ALT: return one_of(h, KMOD_LALT, KMOD_RALT);
    case MODS::CTRL_SHIFT:
        // The first test refuses whatever is neither Ctrl nor Shift; the masked halves are then
        // each held to one side. Left Ctrl with right Shift is 0x42: nothing is left over, 0x40 is
        // one Ctrl, 0x02 is one Shift, so it passes. With left Alt added, 0x100 is left over and
        // it fails. Without the masks one_of would see both modifiers at once and never match.
        return (h & ~(KMOD_CTRL | KMOD_SHIFT)) == 0 && one_of(h & KMOD_CTRL, KMOD_LCTRL, KMOD_RCTRL) &&
               one_of(h & KMOD_SHIFT, KMOD_LSHIFT, KMOD_RSHIFT);
    // Passing the raw `mod` on is fine, as each inner call strips the locks again. On a layout
    // where + is Shift and =, both Ctrl+= and Ctrl+Shift+= arrive as SDLK_EQUALS, and this rule
    // lets one row take both.
    case MODS::CTRL_SHIFT_OPT: return mods_match(MODS::CTRL, mod) || mods_match(MODS::CTRL_SHIFT, mod);
    // Tests for absent bits instead of an exact state: Shift+Tab still opens the overview, while
    // Alt+Tab and the system key with Tab find no row in the map view.
    case MODS::NO_COMMAND: return (h & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler that checks switches over enums can point out a new rule that has no case yet.
    return false;
}

// Either side counts, as do both together, and Shift beside them changes nothing. The system key
// is not counted here although NO_COMMAND refuses it, so this is not the opposite of that rule.
bool with_command(Uint16 mod) { return (held_mods(mod) & (KMOD_CTRL | KMOD_ALT)) != 0; }

// Any mode other than MODE_MOB counts as the Map view, so the result is exactly one bit and never
// 0, a place at which no row would match.
Uint8 view_place(int mode) { return mode == MODE_MOB ? IN_MOB : IN_MAP; }

//-----------------------------------------------------------------------------
// The table
//-----------------------------------------------------------------------------

namespace {

// Short names keep the rows below narrow; the single RULE row and the single LEGEND row spell
// their kind out.
constexpr INPUT K = INPUT::KEY;
constexpr INPUT B = INPUT::BUTTON;
constexpr INPUT W = INPUT::WHEEL;
// IN_OVERVIEW is left out on purpose: find_key with that place does not return these rows. An open
// overview asks passes_overview, and the row itself is found with a map view place. OVER_PALETTE
// is not needed either, since each of these rows takes Ctrl or Alt, which passes_palette lets
// through by itself.
constexpr Uint8 SHORTCUT = IN_VIEW | THROUGH_OVERVIEW;

}  // namespace

// The order matters for look-up as well as for the help, because the first matching row wins. Rows
// may share a key as long as place or modifiers part them, as g and Shift+g or the two rows of i
// do. An ANY row hides what follows for its key and place: Ctrl+c picks a tile today, so a Ctrl+c
// row of its own would have to stand above the row of c.
const KEYROW KEY_TABLE[] = {
    // The map view
    {B, SDL_BUTTON_LEFT, 0, MODS::ANY, IN_VIEW, KEYACTION::PRIMARY, "left button", "left button",
        "paint the selected tile (held)", "place mode: place a mob; select mode: select a mob"},
    {B, SDL_BUTTON_RIGHT, 0, MODS::ANY, IN_VIEW, KEYACTION::SECONDARY, "right button", "right button",
        "erase (held)", "place mode: delete a mob; select mode: move the selected mob here"},
    {B, SDL_BUTTON_MIDDLE, 0, MODS::ANY, IN_MAP, KEYACTION::RECT_DRAG, "middle button", "middle button drag",
        "fill a rectangle with the selected tile", nullptr},
    {B, SDL_BUTTON_MIDDLE, 0, MODS::SHIFT, IN_MAP, KEYACTION::RECT_ERASE_DRAG, nullptr, "Shift + middle button drag",
        "erase a rectangle", nullptr},
    {K, SDLK_r, 0, MODS::NONE, IN_MAP, KEYACTION::RECT, "r", "r, then left button drag",
        "the same without a middle button; Shift+r, or Shift at the press, erases", nullptr},
    {K, SDLK_r, 0, MODS::SHIFT, IN_MAP, KEYACTION::RECT_ERASE, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_e, 0, MODS::NONE, IN_MAP, KEYACTION::REPLACE, "e", "e / Shift+e",
        "replace the tile under the pointer by the selected one on this map / in the whole world", nullptr},
    {K, SDLK_e, 0, MODS::SHIFT, IN_MAP, KEYACTION::REPLACE_WORLD, "Shift+e", nullptr, nullptr, nullptr},
    {W, 1, 0, MODS::ANY, IN_VIEW, KEYACTION::NEXT_CHOICE, "wheel, k / j", "wheel, k / j",
        "next / previous tile", "next / previous mob type"},
    {W, -1, 0, MODS::ANY, IN_VIEW, KEYACTION::PREV_CHOICE, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_k, 0, MODS::ANY, IN_VIEW, KEYACTION::NEXT_CHOICE, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_j, 0, MODS::ANY, IN_VIEW, KEYACTION::PREV_CHOICE, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_c, 0, MODS::ANY, IN_VIEW, KEYACTION::PICK, "c", "c", "pick the tile under the pointer", nullptr},
    {K, SDLK_p, 0, MODS::NONE, IN_VIEW | OVER_PALETTE, KEYACTION::PALETTE, "p", "p",
        "tile palette: click a tile to select it; p or Escape closes",
        "mob palette: click a type for the next mob (select mode: retype the selected one); p or Escape closes"},
    {K, SDLK_f, 0, MODS::NONE, IN_VIEW, KEYACTION::FILL, "f", "f (held, then let go)",
        "light the region under the pointer, then fill it with the selected tile", nullptr},
    {K, SDLK_g, 0, MODS::NONE, IN_MAP, KEYACTION::GRAB, "g", "g, then left button drag",
        "copy a rectangle of cells into the stamp", nullptr},
    {K, SDLK_v, 0, MODS::NONE, IN_MAP, KEYACTION::PASTE, "v", "v",
        "paste the stamp: a left click puts it down; v, right button or Escape ends", nullptr},
    {K, SDLK_x, 0, MODS::NONE, IN_MAP, KEYACTION::FLIP_X, "x, y, t", "while pasting: x / y / t",
        "flip the stamp left-right / up-down, turn it a quarter clockwise", nullptr},
    {K, SDLK_y, 0, MODS::NONE, IN_MAP, KEYACTION::FLIP_Y, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_t, 0, MODS::NONE, IN_MAP, KEYACTION::TURN, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_h, 0, MODS::NONE, IN_MAP, KEYACTION::EMPTY_ERASES, "h", "h / n",
        "the stamp's empty cells erase or leave what is there / its mobs go down with it or not", nullptr},
    {K, SDLK_n, 0, MODS::NONE, IN_MAP, KEYACTION::CARRY_MOBS, "n", nullptr, nullptr, nullptr},
    {K, SDLK_1, SDLK_9, MODS::CTRL, IN_MAP, KEYACTION::SLOT_KEEP, "Ctrl+1 \u2026 Ctrl+9", "Ctrl+1 .. Ctrl+9 / 1 .. 9",
        "keep the stamp in that slot (kept for the next start) / paste the stamp of that slot", nullptr},
    {K, SDLK_1, SDLK_9, MODS::NONE, IN_MAP, KEYACTION::SLOT_TAKE, "1 \u2026 9", nullptr, nullptr, nullptr},
    {K, SDLK_g, 0, MODS::SHIFT, IN_VIEW, KEYACTION::COPY_MAP, "Shift+g", "Shift+g",
        "copy the whole map (tiles, background and mobs)", nullptr},
    {K, SDLK_v, 0, MODS::SHIFT, IN_VIEW, KEYACTION::PASTE_MAP_TILES, "Shift+v", "Shift+v",
        "paste the copied map's tiles over this map", nullptr},
    {K, SDLK_b, 0, MODS::SHIFT, IN_VIEW, KEYACTION::PASTE_MAP_WHOLE, "Shift+b", "Shift+b",
        "paste the copied map with its background and mobs", nullptr},
    {K, SDLK_i, 0, MODS::ANY, IN_MAP, KEYACTION::NEXT_BG, "i", "i / u", "next / previous background", nullptr},
    {K, SDLK_i, 0, MODS::ANY, IN_MOB, KEYACTION::PLACE_OR_SELECT_DROP, nullptr, "i",
        "toggle place/select mode; into place mode drops the selection", nullptr},
    {K, SDLK_u, 0, MODS::ANY, IN_MAP, KEYACTION::PREV_BG, "u", nullptr, nullptr, nullptr},
    {K, SDLK_u, 0, MODS::ANY, IN_MOB, KEYACTION::PLACE_OR_SELECT_KEEP, nullptr, "u",
        "toggle place/select mode, keeping the selection", nullptr},
    {K, SDLK_UP, 0, MODS::ANY, IN_VIEW, KEYACTION::MOVE_UP, "arrows", "arrows",
        "move to the next map; the world wraps at every edge", nullptr},
    {K, SDLK_LEFT, 0, MODS::ANY, IN_VIEW, KEYACTION::MOVE_LEFT, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_DOWN, 0, MODS::ANY, IN_VIEW, KEYACTION::MOVE_DOWN, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_RIGHT, 0, MODS::ANY, IN_VIEW, KEYACTION::MOVE_RIGHT, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_TAB, 0, MODS::NO_COMMAND, IN_VIEW | OVER_PALETTE, KEYACTION::OVERVIEW, "Tab", "Tab",
        "the world overview: click or Enter opens a map; Tab or Escape goes back", nullptr},
    {K, SDLK_z, 0, MODS::CTRL, SHORTCUT, KEYACTION::UNDO, "Ctrl+z", "Ctrl+z",
        "undo the last step: a tile, fill, rectangle, paste or clear (up to 64)", nullptr},
    {K, SDLK_y, 0, MODS::CTRL, SHORTCUT, KEYACTION::REDO, "Ctrl+y, Ctrl+Shift+z", "Ctrl+y, Ctrl+Shift+z",
        "redo what Ctrl+z undid", nullptr},
    {K, SDLK_z, 0, MODS::CTRL_SHIFT, SHORTCUT, KEYACTION::REDO, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_z, 0, MODS::ALT, SHORTCUT, KEYACTION::MOB_UNDO, "Alt+z", "Alt+z / Alt+y",
        "undo / redo the last mob edit: place, delete, move, retype (up to 64)", nullptr},
    {K, SDLK_y, 0, MODS::ALT, SHORTCUT, KEYACTION::MOB_REDO, "Alt+y", nullptr, nullptr, nullptr},
    {K, SDLK_o, 0, MODS::CTRL, SHORTCUT, KEYACTION::CLEAR, "Ctrl+o", "Ctrl+o", "clear the map's tiles", nullptr},
    {K, SDLK_t, 0, MODS::CTRL, SHORTCUT, KEYACTION::TILESET, "Ctrl+t", "Ctrl+t",
        "switch opaque / colour-keyed tile pictures", nullptr},
    {K, SDLK_s, 0, MODS::CTRL, SHORTCUT, KEYACTION::SAVE, "Ctrl+s", "Ctrl+s", "save the map file and the mob file", nullptr},
    {K, SDLK_r, 0, MODS::CTRL, SHORTCUT, KEYACTION::REREAD, "Ctrl+r", "Ctrl+r", "reread the map file", nullptr},
    {K, SDLK_l, 0, MODS::CTRL, SHORTCUT, KEYACTION::MOUSE_GRAB, "Ctrl+l", "Ctrl+l",
        "confine the mouse to the window, or free it", nullptr},
    {K, SDLK_EQUALS, 0, MODS::CTRL_SHIFT_OPT, SHORTCUT, KEYACTION::SCALE_UP, "Ctrl+= (Ctrl++), Ctrl+-", "Ctrl+= / Ctrl+-",
        "the window one size up / down (kept for the next start)", nullptr},
    {K, SDLK_PLUS, 0, MODS::CTRL_SHIFT_OPT, SHORTCUT, KEYACTION::SCALE_UP, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_KP_PLUS, 0, MODS::CTRL_SHIFT_OPT, SHORTCUT, KEYACTION::SCALE_UP, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_MINUS, 0, MODS::CTRL_SHIFT_OPT, SHORTCUT, KEYACTION::SCALE_DOWN, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_KP_MINUS, 0, MODS::CTRL_SHIFT_OPT, SHORTCUT, KEYACTION::SCALE_DOWN, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_m, 0, MODS::ALT, SHORTCUT, KEYACTION::MODE, "Alt+m", "Alt+m", "switch to Mob mode", "switch to Map mode"},
    {K, SDLK_F1, 0, MODS::ANY, IN_VIEW | OVER_PALETTE, KEYACTION::HELP, "F1", "F1",
        "this help; any key, click or wheel turn closes it", nullptr},
    {K, SDLK_ESCAPE, 0, MODS::ANY, IN_VIEW | OVER_PALETTE, KEYACTION::ESCAPE, "Escape", "Escape",
        "close the palette, or end a fill, copy, paste or rectangle under way; else quit",
        "close the palette, or end a fill under way; else quit"},

    // The world overview
    {B, SDL_BUTTON_LEFT, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::OPEN_AT, "left button", "left button",
        "open the map under the pointer", nullptr},
    {K, SDLK_UP, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::FRAME_UP, "arrows", "arrows",
        "move the frame; it wraps at every edge", nullptr},
    {K, SDLK_LEFT, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::FRAME_LEFT, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_DOWN, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::FRAME_DOWN, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_RIGHT, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::FRAME_RIGHT, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_RETURN, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::OPEN_FRAMED, "Enter", "Enter", "open the framed map", nullptr},
    {K, SDLK_KP_ENTER, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::OPEN_FRAMED, nullptr, nullptr, nullptr, nullptr},
    {K, SDLK_TAB, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::BACK, "Tab, Escape", "Tab, Escape",
        "back to the map view, the current map unchanged", nullptr},
    {K, SDLK_ESCAPE, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::BACK, nullptr, nullptr, nullptr, nullptr},
    {INPUT::RULE, 0, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::SHORTCUTS, "shortcuts with Ctrl or Alt", "Ctrl or Alt shortcuts",
        "as in the map view: save, undo, redo, tile set, reread, ...", nullptr},
    {INPUT::LEGEND, 0, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::UNSAVED_MARK, nullptr, "orange square",
        "the map holds unsaved changes", nullptr},
    {K, SDLK_F1, 0, MODS::ANY, IN_OVERVIEW, KEYACTION::OVERVIEW_HELP, "F1", "F1", "this help", nullptr},
};
// Counted here because the header declares the array without a size, so sizeof works only where
// the rows are. The loops rely on this count; there is no end marker row.
const size_t KEY_TABLE_ROWS = sizeof KEY_TABLE / sizeof KEY_TABLE[0];

//-----------------------------------------------------------------------------
// Looking up
//-----------------------------------------------------------------------------

static bool binds(const KEYROW& r, SDL_Keycode sym)
{
    // Codes of other kinds are not keycodes and must not be compared with one. The RULE and LEGEND
    // rows hold 0, which is also SDLK_UNKNOWN, so without this test an unrecognised key would
    // match them in the overview.
    if (r.input != INPUT::KEY) return false;
    // A run includes both its ends: SDLK_1 to SDLK_9 is 49 to 57, so 5 (53) matches and 0 (48)
    // does not. Keypad digits have keycodes far above the run and do not match.
    return r.code_last ? sym >= r.code && sym <= r.code_last : sym == r.code;
}

// Walks the table from the top and returns the first row that passes all three tests. Ctrl+r in
// Map mode skips the rows of r and Shift+r on their modifiers and ends at REREAD. The pointer is
// into the static table, so it stays valid and is not to be freed. For a run the row does not tell
// which key was pressed; that has to come from `sym`.
const KEYROW* find_key(SDL_Keycode sym, Uint16 mod, Uint8 place)
{
    for (size_t i = 0; i < KEY_TABLE_ROWS; ++i) {
        const KEYROW& r = KEY_TABLE[i];
        // One shared bit is enough, so `place` should be a single view: with IN_VIEW, i would give
        // its Map mode row even in Mob mode.
        if ((r.where & place) && binds(r, sym) && mods_match(r.mods, mod)) return &r;
    }
    return nullptr;
}

// The rows' modifier rules are not looked at; both wheel rows take ANY, and a narrower rule on a
// wheel row would have no effect here. No wheel row acts in the overview, so IN_OVERVIEW gives
// null.
const KEYROW* find_wheel(int sign, Uint8 place)
{
    for (size_t i = 0; i < KEY_TABLE_ROWS; ++i) {
        const KEYROW& r = KEY_TABLE[i];
        // The code must be equal, so the caller has to reduce the turn to its sign first: a turn
        // of 3 steps passed as 3 finds nothing.
        if ((r.where & place) && r.input == INPUT::WHEEL && r.code == sign) return &r;
    }
    return nullptr;
}

bool passes_overview(SDL_Keycode sym, Uint16 mod)
{
    // Needed because the loop looks at the key alone: r, t and y also have plain uses in the map
    // view, and without this test a bare r would get through on the strength of Ctrl+r.
    if (!with_command(mod)) return false;
    // The row's own modifier rule is not checked, so this may let through a key that then finds no
    // row: Ctrl+m passes because Alt+m is bound, and find_key gives null for it. Ctrl+g is stopped
    // here, as no THROUGH_OVERVIEW row binds g.
    for (size_t i = 0; i < KEY_TABLE_ROWS; ++i)
        if ((KEY_TABLE[i].where & THROUGH_OVERVIEW) && binds(KEY_TABLE[i], sym)) return true;
    return false;
}

// `row` may be null, as find_key returns it for an unbound key, so it is tested before its bits
// are read; such a key still passes with Ctrl or Alt held. Plain p, Tab, F1 and Escape pass by
// their rows, plain f does not, and Ctrl+j passes by its modifier.
bool passes_palette(const KEYROW* row, Uint16 mod) { return (row && (row->where & OVER_PALETTE)) || with_command(mod); }
