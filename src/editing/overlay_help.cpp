// overlay_help — the list of keys and buttons, and its drawing.
#include "overlay_help.h"

#include <algorithm>

#include "shell_constants.h"

std::vector<HELPLINE> help_lines(int mode)
{
    if (mode == HELP_OVERVIEW)
        return {
            {"World overview", "all 256 maps (any key closes this)"},
            {"left button", "open the map under the pointer"},
            {"arrows", "move the frame; it wraps at every edge"},
            {"Enter", "open the framed map"},
            {"Tab, Escape", "back to the map view, the current map unchanged"},
            {"Ctrl or Alt shortcuts", "as in the map view: save, undo, redo, tile set, reread, ..."},
            {"orange square", "the map holds unsaved changes"},
            {"F1", "this help"},
        };
    const bool map = mode == MODE_MAP;
    std::vector<HELPLINE> lines{{map ? "Map mode" : "Mob mode", "what every key and button does (any key closes this)"}};
    if (map) {
        lines.insert(lines.end(), {
            {"left button", "paint the selected tile (held)"},
            {"right button", "erase (held)"},
            {"middle button drag", "fill a rectangle with the selected tile"},
            {"Shift + middle button drag", "erase a rectangle"},
            {"r, then left button drag", "the same without a middle button; Shift+r, or Shift at the press, erases"},
            {"e / Shift+e", "replace the tile under the pointer by the selected one on this map / in the whole world"},
            {"wheel, k / j", "next / previous tile"},
            {"c", "pick the tile under the pointer"},
            {"p", "tile palette: click a tile to select it; p or Escape closes"},
            {"f (held, then let go)", "light the region under the pointer, then fill it with the selected tile"},
            {"g, then left button drag", "copy a rectangle of cells into the stamp"},
            {"v", "paste the stamp: a left click puts it down; v, right button or Escape ends"},
            {"while pasting: x / y / t", "flip the stamp left-right / up-down, turn it a quarter clockwise"},
            {"h / n", "the stamp's empty cells erase or leave what is there / its mobs go down with it or not"},
            {"Ctrl+1 .. Ctrl+9 / 1 .. 9", "keep the stamp in that slot (kept for the next start) / paste the stamp of that slot"},
            {"Shift+g", "copy the whole map (tiles, background and mobs)"},
            {"Shift+v", "paste the copied map's tiles over this map"},
            {"Shift+b", "paste the copied map with its background and mobs"},
            {"i / u", "next / previous background"},
        });
    } else {
        lines.insert(lines.end(), {
            {"left button", "place mode: place a mob; select mode: select a mob"},
            {"right button", "place mode: delete a mob; select mode: move the selected mob here"},
            {"wheel, k / j", "next / previous mob type"},
            {"c", "pick the tile under the pointer"},
            {"p", "mob palette: click a type for the next mob (select mode: retype the selected one); p or Escape closes"},
            {"f (held, then let go)", "light the region under the pointer, then fill it with the selected tile"},
            {"Shift+g", "copy the whole map (tiles, background and mobs)"},
            {"Shift+v", "paste the copied map's tiles over this map"},
            {"Shift+b", "paste the copied map with its background and mobs"},
            {"i", "toggle place/select mode; into place mode drops the selection"},
            {"u", "toggle place/select mode, keeping the selection"},
        });
    }
    const std::vector<HELPLINE> both = {
        {"arrows", "move to the next map; the world wraps at every edge"},
        {"Tab", "the world overview: click or Enter opens a map; Tab or Escape goes back"},
        {"Ctrl+z", "undo the last step: a tile, fill, rectangle, paste or clear (up to 64)"},
        {"Ctrl+y, Ctrl+Shift+z", "redo what Ctrl+z undid"},
        {"Alt+z / Alt+y", "undo / redo the last mob edit: place, delete, move, retype (up to 64)"},
        {"Ctrl+o", "clear the map's tiles"},
        {"Ctrl+t", "switch opaque / colour-keyed tile pictures"},
        {"Ctrl+s", "save the map file and the mob file"},
        {"Ctrl+r", "reread the map file"},
        {"Ctrl+l", "confine the mouse to the window, or free it"},
        {"Ctrl+= / Ctrl+-", "the window one size up / down (kept for the next start)"},
        {"Alt+m", map ? "switch to Mob mode" : "switch to Map mode"},
        {"F1", "this help; any key, click or wheel turn closes it"},
        {"Escape", map ? "close the palette, or end a fill, copy, paste or rectangle under way; else quit"
                       : "close the palette, or end a fill under way; else quit"},
    };
    lines.insert(lines.end(), both.begin(), both.end());
    return lines;
}

void HELPTEXT::free_text()
{
    for (SDL_Texture* t : input)
        if (t) SDL_DestroyTexture(t);
    for (SDL_Texture* t : action)
        if (t) SDL_DestroyTexture(t);
    input.clear();
    action.clear();
    font = nullptr;
    mode = -1;
}

static SDL_Texture* line_texture(SDL_Renderer* r, TTF_Font* font, const char* text, SDL_Color colour)
{
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, colour);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    return t;
}

void help_render(SDL_Renderer* r, TTF_Font* font, int mode, int area_w, int area_h, HELPTEXT& text)
{
    SDL_SetRenderDrawColor(r, 10, 10, 20, 255);
    const SDL_Rect area{0, 0, area_w, area_h};
    SDL_RenderFillRect(r, &area);
    if (!font) return;
    if (text.font != font || text.mode != mode) {
        text.free_text();
        text.font = font;
        text.mode = mode;
        for (const HELPLINE& l : help_lines(mode)) {
            text.input.push_back(line_texture(r, font, l.input, SDL_Color{255, 210, 0, 255}));
            text.action.push_back(line_texture(r, font, l.action, SDL_Color{235, 235, 235, 255}));
        }
    }
    int input_w = 0;
    for (SDL_Texture* t : text.input) {
        int w = 0;
        if (t) SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr);
        input_w = std::max(input_w, w);
    }
    const int step = TTF_FontLineSkip(font);
    const int margin = HELP_MARGIN;
    int y = std::max(margin, (area_h - step * static_cast<int>(text.input.size())) / 2);
    for (size_t i = 0; i < text.input.size(); ++i, y += step) {
        int x = margin;
        for (SDL_Texture* t : {text.input[i], text.action[i]}) {
            if (t) {
                SDL_Rect at{x, y, 0, 0};
                SDL_QueryTexture(t, nullptr, nullptr, &at.w, &at.h);
                SDL_RenderCopy(r, t, nullptr, &at);
            }
            x = margin + input_w + 2 * margin;
        }
    }
}
