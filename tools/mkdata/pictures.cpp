/*
 * Builds one list of pictures from the background, tile and mob tables plus the icon, then paints
 * a listed picture on a new canvas or names the file it belongs in.
 */
#include "pictures.h"

#include <string>

#include "backgrounds.h"
#include "icon.h"
#include "memory.h"
#include "mobs.h"
#include "tiles.h"

namespace mkdata {

namespace fs = std::filesystem;

std::vector<PICTURE> all_pictures()
{
    std::vector<PICTURE> list;
    // Each kind seeds from its own thousand: tile 5 draws from 1005, mob 5 from 2005. Ids must
    // stay below 1000, or two kinds would share seeds.
    for (const ART& b : BACKGROUNDS)
        list.push_back({KIND::BACKGROUND, b.id, b.name, BG_W, BG_H, 3000u + b.id, b.draw});
    for (const ART& t : TILES)
        list.push_back({KIND::TILE, t.id, t.name, TILE_PX, TILE_PX, 1000u + t.id, t.draw});
    for (const ART& m : MOBS)
        list.push_back({KIND::SPRITE, m.id, m.name, MOB_BOX, MOB_BOX, 2000u + m.id, m.draw});
    list.push_back({KIND::ICON, 0, "icon", ICON_SIZE, ICON_SIZE, 4000u, draw_icon});
    return list;
}

CANVAS draw_picture(const PICTURE& p)
{
    CANVAS c(p.w, p.h, KEY);
    RNG r(p.seed);
    p.draw(c, r);
    return c;
}

fs::path picture_path(const fs::path& data, KIND kind, int id)
{
    const std::string folder = data.string();
    switch (kind) {
    case KIND::BACKGROUND: return background_path(id, folder);
    case KIND::TILE: return tile_path(id, folder);
    case KIND::SPRITE: return sprite_path(id, folder);
    case KIND::ICON: break;
    }
    return icon_path(folder);
}

}  // namespace mkdata
