// overlay_help — the list of keys and buttons, and its drawing.
#include "overlay_help.h"

#include <algorithm>

#include "key_table.h"
#include "shell_constants.h"

// A row's `where` holds place bits, so one row can serve several places; rows without a help text
// are left out. Mob mode shows does_mob where a row has one, else the shared does.
std::vector<HELPLINE> help_lines(int mode)
{
    std::vector<HELPLINE> lines;
    Uint8 place = IN_OVERVIEW;
    if (mode == HELP_OVERVIEW) {
        lines.push_back({"World overview", "all 256 maps (any key closes this)"});
    } else {
        place = view_place(mode);
        lines.push_back({mode == MODE_MOB ? "Mob mode" : "Map mode", "what every key and button does (any key closes this)"});
    }
    for (size_t i = 0; i < KEY_TABLE_ROWS; ++i) {
        const KEYROW& r = KEY_TABLE[i];
        if (!(r.where & place) || !r.help) continue;
        lines.push_back({r.help, place == IN_MOB && r.does_mob ? r.does_mob : r.does});
    }
    return lines;
}

// Clearing font and mode along with the textures makes the next help_render with a font build its
// lines again.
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

// Null when either step fails; help_render stores the null too, so that input[i] and action[i]
// stay the same line.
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
    // The second column starts after the widest input; a line without a texture counts as width 0.
    int input_w = 0;
    for (SDL_Texture* t : text.input) {
        int w = 0;
        if (t) SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr);
        input_w = std::max(input_w, w);
    }
    const int step = TTF_FontLineSkip(font);
    const int margin = HELP_MARGIN;
    // Centred, but not above the margin: 18 lines of 20 pixels in 480 start at (480 - 360) / 2 =
    // 60, while 30 lines would give -60 and start at 12.
    int y = std::max(margin, (area_h - step * static_cast<int>(text.input.size())) / 2);
    for (size_t i = 0; i < text.input.size(); ++i, y += step) {
        int x = margin;
        for (SDL_Texture* t : {text.input[i], text.action[i]}) {
            if (t) {
                SDL_Rect at{x, y, 0, 0};
                SDL_QueryTexture(t, nullptr, nullptr, &at.w, &at.h);
                SDL_RenderCopy(r, t, nullptr, &at);
            }
            // Inputs up to 100 pixels wide put the actions at 12 + 100 + 24 = 136.
            x = margin + input_w + 2 * margin;
        }
    }
}
