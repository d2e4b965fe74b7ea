// tirna-mkdata — draws the editor's default pictures and writes its demo world.
//
//   tirna-mkdata pictures DATA_DIR      draws every missing picture under DATA_DIR
//   tirna-mkdata demo-world DATA_DIR    writes DATA_DIR/level/0 and 0M unless level/0 exists
//   tirna-mkdata sheet DATA_DIR OUT.bmp contact sheet of the pictures, for looking at them
//
// Every picture is procedural pixel art drawn from a fixed seed, so two runs give the same
// bytes. The tool works on SDL surfaces only: it opens no window and needs no display.
// A picture already on disk is never replaced, so a user's own pictures survive a rebuild.
// What the pictures are lives in the tirna_mkdata library; this file reads and writes.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "atomic_file.h"
#include "backgrounds.h"
#include "demo_world.h"
#include "icon.h"
#include "memory.h"
#include "mobs.h"
#include "pictures.h"
#include "tiles.h"

namespace fs = std::filesystem;
using namespace mkdata;

namespace {

//-----------------------------------------------------------------------------
// Files
//-----------------------------------------------------------------------------

// One line on standard error for the one thing that went wrong.
int fail(const std::string& what)
{
    std::fprintf(stderr, "tirna-mkdata: %s\n", what.c_str());
    return 1;
}

// Writes the canvas as a 24-bit BMP, so the key colour stays exact. The file appears
// under its name only once it is whole: a run cut short leaves no half picture that a
// later run would take for the user's own, and a link at the name is replaced.
bool save_bmp(const CANVAS& c, const fs::path& path, std::string& error)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) {
        error = "cannot make a surface for " + path.string() + ": " + SDL_GetError();
        return false;
    }
    Uint8* bytes = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const RGB p = c.px[static_cast<size_t>(y * c.w + x)];
            Uint8* q = bytes + y * s->pitch + x * 3;
            q[0] = p.r, q[1] = p.g, q[2] = p.b;
        }
    ATOMIC_FILE file;
    bool saved = file.open(path.string(), LINKS::REPLACE, error);
    if (saved && SDL_SaveBMP_RW(s, file.rwops(), 0) != 0) {
        // A failed write below says why better than the BMP writer does.
        if (file.finish(error)) error = path.string() + ": the BMP writer failed: " + SDL_GetError();
        saved = false;
    }
    SDL_FreeSurface(s);
    if (saved && file.commit(error)) return true;
    file.abandon();
    return false;
}

// A picture read back from disk; a grey-and-red check marks one that could not be read.
CANVAS load_bmp(const fs::path& path, int w, int h)
{
    CANVAS c(w, h, UNREADABLE);
    SDL_Surface* raw = SDL_LoadBMP(path.string().c_str());
    SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (!s) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (((x / 4) + (y / 4)) % 2) c.put(x, y, UNREADABLE_CHECK);
        return c;
    }
    CANVAS out(s->w, s->h, KEY);
    const Uint8* bytes = static_cast<const Uint8*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* q = bytes + y * s->pitch + x * 3;
            out.put(x, y, RGB{q[0], q[1], q[2]});
        }
    SDL_FreeSurface(s);
    return out;
}

// Missing means nothing at all stands there: a file, a folder or even a broken link of
// the user's keeps its place.
bool missing(const fs::path& path, std::string& error)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (st.type() == fs::file_type::not_found) return true;
    if (ec) error = "cannot look at " + path.string() + ": " + ec.message();
    return false;
}

//-----------------------------------------------------------------------------
// pictures
//-----------------------------------------------------------------------------

int cmd_pictures(const fs::path& data)
{
    int drawn = 0;
    for (const PICTURE& p : all_pictures()) {
        const fs::path path = picture_path(data, p.kind, p.id);
        std::string error;
        if (!missing(path, error)) {
            if (!error.empty()) return fail(error);
            continue;
        }
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return fail("cannot make the folder " + path.parent_path().string() + ": " + ec.message());
        if (!save_bmp(draw_picture(p), path, error)) return fail(error);
        ++drawn;
    }
    if (drawn > 0)
        std::printf("tirna-mkdata: drew %s in %s\n", counted(drawn, "missing picture").c_str(), data.string().c_str());
    return 0;
}

//-----------------------------------------------------------------------------
// demo-world
//-----------------------------------------------------------------------------

int cmd_demo_world(const fs::path& data)
{
    const std::string folder = data.string();
    const fs::path level = level_dir_path(folder), maps = map_file_path(folder), mobs = mob_file_path(folder);
    std::string error;
    if (!missing(maps, error)) return error.empty() ? 0 : fail(error);
    const bool write_mobs = missing(mobs, error);
    if (!error.empty()) return fail(error);

    std::error_code ec;
    fs::create_directories(level, ec);
    if (ec) return fail("cannot make the folder " + level.string() + ": " + ec.message());
    MEMORY* mem = new MEMORY;  // far too large for the stack
    const bool built = build_demo(*mem, error);
    // The map file goes last: it is what marks the demo world as done, so a run cut short
    // after the mob file still writes the maps next time.
    const bool mobs_ok = !built || !write_mobs || mem->save_mobs(mobs.string());
    const bool maps_ok = built && mobs_ok && mem->save_map(maps.string());
    delete mem;
    if (!built) return fail(error);
    if (!mobs_ok) return fail("the demo world was not written: cannot write " + mobs.string());
    if (!maps_ok) return fail("the demo world was not written: cannot write " + maps.string());
    std::printf("tirna-mkdata: wrote the demo world to %s%s\n", maps.string().c_str(),
                write_mobs ? " and its mobs" : " (the mob file already there was kept)");
    return 0;
}

//-----------------------------------------------------------------------------
// sheet: every picture on one page, plain and keyed over a background, and the demo
// maps as the editor would draw them with the keyed set
//-----------------------------------------------------------------------------

enum class KEYING { PLAIN, KEYED };  // KEYED: key pixels leave what is beneath

// Nearest-neighbour copy of all of `src` into the box `to`.
void blit(CANVAS& dst, const CANVAS& src, BOX to, KEYING keying)
{
    for (int y = 0; y < to.h; ++y)
        for (int x = 0; x < to.w; ++x) {
            const RGB p = src.at(x * src.w / to.w, y * src.h / to.h);
            if (keying == KEYING::KEYED && same(p, KEY)) continue;
            dst.put(to.x + x, to.y + y, p);
        }
}

// The `part` of `src`, blown up `scale` times, with its top left at (dx, dy).
void zoom(CANVAS& dst, int dx, int dy, const CANVAS& src, BOX part, int scale)
{
    for (int y = 0; y < part.h * scale; ++y)
        for (int x = 0; x < part.w * scale; ++x)
            dst.put(dx + x, dy + y, src.at(part.x + x / scale, part.y + y / scale));
}

void number(CANVAS& c, int x, int y, int n, int scale, RGB col)
{
    static const unsigned short font[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                            0x79CF, 0x79EF, 0x7292, 0x7BEF, 0x7BCF};
    const std::string text = std::to_string(n);
    for (char ch : text) {
        const unsigned short g = font[ch - '0'];
        for (int row = 0; row < 5; ++row)
            for (int i = 0; i < 3; ++i)
                if (g & (1u << (14 - row * 3 - i)))
                    rect(c, x + i * scale, y + row * scale, scale, scale, col);
        x += 4 * scale;
    }
}

int cmd_sheet(const fs::path& data, const fs::path& out)
{
    std::vector<CANVAS> bgs;
    for (const ART& b : BACKGROUNDS)
        bgs.push_back(load_bmp(picture_path(data, KIND::BACKGROUND, b.id), BG_W, BG_H));
    std::vector<CANVAS> tiles, mobs;
    for (const ART& t : TILES)
        tiles.push_back(load_bmp(picture_path(data, KIND::TILE, t.id), TILE_PX, TILE_PX));
    for (const ART& m : MOBS)
        mobs.push_back(load_bmp(picture_path(data, KIND::SPRITE, m.id), MOB_BOX, MOB_BOX));
    const CANVAS icon = load_bmp(picture_path(data, KIND::ICON, 0), ICON_SIZE, ICON_SIZE);

    const int W = 1310, tiles_y = 150, mobs_y = tiles_y + 12 * 112 + 10, maps_y = mobs_y + 2 * 150 + 10;
    CANVAS sheet(W, maps_y + 3 * 490 + 10, SHEET_PAPER);

    for (int i = 0; i < BG_COUNT; ++i) {
        blit(sheet, bgs[static_cast<size_t>(i)], {10 + i * 170, 22, 160, 120}, KEYING::PLAIN);
        number(sheet, 10 + i * 170, 10, i, 2, SHEET_LABEL);
    }
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        const int x = 10 + (i % 5) * 212, y = tiles_y + (i / 5) * 112;
        number(sheet, x, y, i + 1, 2, SHEET_LABEL);
        blit(sheet, tiles[static_cast<size_t>(i)], {x, y + 12, 96, 96}, KEYING::PLAIN);
        const CANVAS& bg = bgs[static_cast<size_t>((i / 5) % BG_COUNT)];
        zoom(sheet, x + 100, y + 12, bg, {(i % 5) * 128 + 40, 300, 32, 32}, 3);
        blit(sheet, tiles[static_cast<size_t>(i)], {x + 100, y + 12, 96, 96}, KEYING::KEYED);
    }
    for (int k = 0; k <= static_cast<int>(mobs.size()); ++k) {  // the last cell is the icon
        const int x = 10 + (k % 6) * 176, y = mobs_y + (k / 6) * 150;
        const CANVAS& pic = k < static_cast<int>(mobs.size()) ? mobs[static_cast<size_t>(k)] : icon;
        if (k < static_cast<int>(mobs.size())) number(sheet, x, y, k, 2, SHEET_LABEL);
        zoom(sheet, x, y + 12, bgs[static_cast<size_t>(k % BG_COUNT)], {300, 380, 32, 32}, 4);
        blit(sheet, pic, {x, y + 12, 128, 128}, KEYING::KEYED);
        blit(sheet, pic, {x + 134, y + 12, 32, 32}, KEYING::PLAIN);
    }
    MEMORY* mem = new MEMORY;
    std::string error;
    const bool built = build_demo(*mem, error);
    const std::vector<int> maps = demo_maps();
    for (int i = 0; built && i < static_cast<int>(maps.size()); ++i) {
        const int mapid = maps[static_cast<size_t>(i)];
        const MAPDATA& m = mem->map[mapid];
        CANVAS view(BG_W, BG_H, KEY);
        blit(view, bgs[static_cast<size_t>(m.bg)], {0, 0, BG_W, BG_H}, KEYING::PLAIN);
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) {
                const int t = m.tile[x][y];
                const BOX cell{x * TILE_PX, y * TILE_PX, TILE_PX, TILE_PX};
                if (t > 0) blit(view, tiles[static_cast<size_t>(t - 1)], cell, KEYING::KEYED);
            }
        for (const MOBDATA& mob : mem->mobs[mapid])
            blit(view, mobs[static_cast<size_t>(mob.id)], {mob.x, mob.y, MOB_BOX, MOB_BOX}, KEYING::KEYED);
        blit(sheet, view, {10 + (i % 2) * 650, maps_y + (i / 2) * 490, BG_W, BG_H}, KEYING::PLAIN);
    }
    delete mem;
    if (!built) return fail(error);
    if (!save_bmp(sheet, out, error)) return fail(error);
    return 0;
}

//-----------------------------------------------------------------------------
// Command line
//-----------------------------------------------------------------------------

int usage()
{
    std::fprintf(stderr,
                 "usage: tirna-mkdata pictures DATA_DIR\n"
                 "       tirna-mkdata demo-world DATA_DIR\n"
                 "       tirna-mkdata sheet DATA_DIR OUT.bmp\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    if (cmd == "pictures" && argc == 3) return cmd_pictures(argv[2]);
    if (cmd == "demo-world" && argc == 3) return cmd_demo_world(argv[2]);
    if (cmd == "sheet" && argc == 4) return cmd_sheet(argv[2], argv[3]);
    return usage();
}
