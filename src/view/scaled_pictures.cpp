// scaled_pictures — making and keeping the scaled copies of the bank's pictures.
#include "scaled_pictures.h"

namespace {

// `picture` scaled by the renderer into a new w × h texture of its format; null when the
// renderer cannot draw into one.
SDL_Texture* make_copy(SDL_Renderer* r, SDL_Texture* picture, int w, int h)
{
    Uint32 format = 0;
    if (!r || w < 1 || h < 1 || SDL_QueryTexture(picture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    SDL_Texture* copy = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(picture, &blend);
    Uint8 red = 255, green = 255, blue = 255, alpha = 255;
    SDL_GetTextureColorMod(picture, &red, &green, &blue);
    SDL_GetTextureAlphaMod(picture, &alpha);
    SDL_Texture* target = SDL_GetRenderTarget(r);
    // Unblended and unmodulated, the copy holds the picture's own pixels, alpha included;
    // it blends and is modulated as the picture would be when it is drawn.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(picture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture, 255);
    const bool drawn = SDL_SetRenderTarget(r, copy) == 0 && SDL_RenderCopy(r, picture, nullptr, nullptr) == 0;
    SDL_SetRenderTarget(r, target);
    SDL_SetTextureBlendMode(picture, blend);
    SDL_SetTextureColorMod(picture, red, green, blue);
    SDL_SetTextureAlphaMod(picture, alpha);
    if (!drawn) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, blend);
    SDL_SetTextureColorMod(copy, red, green, blue);
    SDL_SetTextureAlphaMod(copy, alpha);
    return copy;
}

// The copy in `scaled` if it was made from `picture`, else a new one. A picture that
// cannot be copied is kept as its own copy, so that it is not tried again every frame.
SDL_Texture* lookup(SDL_Renderer* r, SDL_Texture*& source, SDL_Texture*& scaled, SDL_Texture* picture, int w, int h)
{
    if (!picture) return nullptr;
    if (source == picture && scaled) return scaled;
    if (scaled && scaled != source) SDL_DestroyTexture(scaled);
    source = picture;
    scaled = make_copy(r, picture, w, h);
    if (!scaled) scaled = picture;
    return scaled;
}

void drop(SDL_Texture*& source, SDL_Texture*& scaled)
{
    if (scaled && scaled != source) SDL_DestroyTexture(scaled);
    source = nullptr;
    scaled = nullptr;
}

}  // namespace

void set_scaled_sizes(SCALEDPICS& p, SDL_Renderer* renderer, int cell_w, int cell_h, int area_w, int area_h)
{
    if (p.renderer == renderer && p.cell_w == cell_w && p.cell_h == cell_h && p.area_w == area_w && p.area_h == area_h)
        return;
    release_scaled(p);
    p.renderer = renderer;
    p.cell_w = cell_w;
    p.cell_h = cell_h;
    p.area_w = area_w;
    p.area_h = area_h;
}

SDL_Texture* scaled_slot(SCALEDPICS& p, int slot, SDL_Texture* picture)
{
    if (slot < 0 || slot >= TEX_SLOTS) return picture;
    return lookup(p.renderer, p.source[slot], p.scaled[slot], picture, p.cell_w, p.cell_h);
}

SDL_Texture* scaled_background(SCALEDPICS& p, int index, SDL_Texture* picture)
{
    if (index < 0) return picture;
    const size_t i = static_cast<size_t>(index);
    if (i >= p.bg_scaled.size()) {
        p.bg_source.resize(i + 1, nullptr);
        p.bg_scaled.resize(i + 1, nullptr);
    }
    return lookup(p.renderer, p.bg_source[i], p.bg_scaled[i], picture, p.area_w, p.area_h);
}

void release_scaled(SCALEDPICS& p)
{
    for (int s = 0; s < TEX_SLOTS; ++s) drop(p.source[s], p.scaled[s]);
    for (size_t i = 0; i < p.bg_scaled.size(); ++i) drop(p.bg_source[i], p.bg_scaled[i]);
    p.bg_source.clear();
    p.bg_scaled.clear();
    p.renderer = nullptr;
}
