// The mob sprites: every one a figure of its own, drawn on key and outlined.
#include "mobs.h"

#include <cmath>

namespace mkdata {
namespace {

// Both eyes are two pixels wide and h tall, with x0 and x1 their left columns. The white glint
// replaces the top left ink pixel, so it has to come second.
void eyes(CANVAS& c, int x0, int x1, int y, int h)
{
    for (int x : {x0, x1}) {
        rect(c, x, y, 2, h, INK);
        c.put(x, y, WHITE);
    }
}

// The order of steps here holds for the other mobs too. Shapes in a ramp's base colour come first,
// then rim, which recolours only base pixels, then the details that must keep their own colours.
// The outline goes last because it inks the key pixels around whatever is drawn by then; a part
// added later would have no line. The random numbers are ignored, so a mob looks the same whatever
// the seed.
void mob_slime(CANVAS& c, RNG&)
{
    ellipse(c, 16, 23, 13, 11, SLIME.base);
    // The ellipse reaches down to y = 34. Painting rows 30 and 31 back to key cuts it flat at row
    // 29 and leaves row 30 free for the outline.
    rect(c, 0, 30, 32, 2, KEY);
    ellipse(c, 16, 29, 12, 2.5, SLIME.dark);
    // The dark ellipse reaches y = 31.5 and has spilled into row 30, so the cut is made again.
    rect(c, 0, 30, 32, 2, KEY);
    rim(c, SLIME);
    ellipse(c, 10, 18, 3, 2, SLIME.light);
    c.put(9, 17, WHITE), c.put(10, 17, WHITE);
    eyes(c, 12, 19, 20, 4);
    c.put(15, 26, INK), c.put(16, 26, INK), c.put(14, 25, INK), c.put(17, 25, INK);  // smile
    outline(c, SLIME_INK);
}

void mob_skeleton(CANVAS& c, RNG&)
{
    const RGB bone = BONE.base, shade = BONE.dark;
    line(c, 14, 22, 12, 29, bone, 2), line(c, 18, 22, 19, 29, bone, 2);  // legs
    rect(c, 10, 29, 4, 2, bone), rect(c, 18, 29, 4, 2, bone);
    line(c, 10, 14, 7, 22, bone, 2), line(c, 21, 14, 24, 22, bone, 2);  // arms
    disc(c, 7.5, 23.5, 1.6, bone), disc(c, 25, 23.5, 1.6, bone);
    rect(c, 15, 13, 2, 9, shade);  // spine
    // Ribs at rows 14, 16, 18 and 20 cross over the spine, which shows in the gaps between them.
    for (int y = 14; y < 21; y += 2) rect(c, 11, y, 10, 1, bone);  // ribs
    rect(c, 12, 21, 8, 2, bone);  // pelvis
    disc(c, 16, 7.5, 6.5, bone);  // skull
    rect(c, 12, 10, 8, 4, bone);
    // Even columns are bone and odd ones shade, along the bottom row of the jaw.
    for (int x = 12; x < 20; ++x) c.put(x, 13, x % 2 ? shade : bone);  // teeth
    rim(c, BONE);
    // Sockets are 3 × 3, and the glow is the middle pixel of each.
    rect(c, 11, 6, 3, 3, INK), rect(c, 18, 6, 3, 3, INK);
    c.put(12, 7, SKELETON_EYE), c.put(19, 7, SKELETON_EYE);  // glowing eyes
    c.put(15, 10, INK), c.put(16, 10, INK);
    outline(c, SKELETON_INK);
}

void mob_knight(CANVAS& c, RNG&)
{
    const RAMP& steel = KNIGHT_STEEL;
    const RAMP& blue  = KNIGHT_BLUE;
    rect(c, 12, 22, 3, 7, steel.dark), rect(c, 17, 22, 3, 7, steel.dark);  // legs, boots
    rect(c, 11, 28, 4, 3, KNIGHT_BOOT), rect(c, 17, 28, 4, 3, KNIGHT_BOOT);
    rect(c, 10, 13, 12, 10, steel.base);
    rect(c, 12, 13, 8, 10, blue.base);  // tabard with a yellow cross
    rect(c, 15, 14, 2, 7, GOLD.base), rect(c, 13, 16, 6, 2, GOLD.base);
    rect(c, 10, 20, 12, 2, KNIGHT_BELT);
    ellipse(c, 16, 8, 6, 6.5, steel.base);  // helmet
    rect(c, 10, 8, 12, 5, steel.base);
    // Steel is shaded before the visor, plume and sword are added, so those keep their flat
    // colours.
    rim(c, steel);
    rect(c, 12, 8, 8, 2, INK);  // visor slit
    rect(c, 15, 10, 2, 3, steel.dark);
    // The plume's top is at y = -0.7, so a few of its pixels fall in row -1, where the canvas
    // drops them.
    ellipse(c, 17, 1.5, 4.5, 2.2, PLUME);
    c.put(19, 2, PLUME_DARK), c.put(21, 3, PLUME), c.put(22, 4, PLUME);
    rect(c, 26, 6, 2, 17, steel.light);  // sword
    c.put(27, 5, steel.light);
    // The right column of the two-pixel blade is darkened over its whole length, which gives it an
    // edge.
    for (int y = 6; y < 23; ++y) c.put(27, y, steel.dark);
    rect(c, 24, 22, 6, 2, GOLD.base), rect(c, 26, 24, 2, 3, KNIGHT_GRIP);
    rect(c, 3, 13, 9, 10, blue.base);  // shield
    triangle(c, 3, 23, 12, 23, 7.5, 28, blue.base);
    // rim goes by colour over the whole canvas, so this one call shades the tabard as well as the
    // shield.
    rim(c, blue);
    rect(c, 6, 16, 3, 6, GOLD.base), rect(c, 5, 17, 5, 2, GOLD.base);
    outline(c, KNIGHT_INK);
}

void mob_bat(CANVAS& c, RNG&)
{
    const RGB wing = BAT_WING, body = BAT.base;
    triangle(c, 12, 11, 0, 6, 3, 20, wing);  // wings with a scalloped trailing edge
    triangle(c, 12, 11, 3, 20, 12, 20, wing);
    triangle(c, 20, 11, 32, 6, 29, 20, wing);
    triangle(c, 20, 11, 29, 20, 20, 20, wing);
    // Bites are taken out of the wings by drawing discs in key. The right side mirrors the left as
    // 32 - x: 4.5, 8 and 11.5 become 27.5, 24 and 20.5.
    for (int k = 0; k < 3; ++k) disc(c, 4.5 + k * 3.5, 21.5, 2, KEY), disc(c, 27.5 - k * 3.5, 21.5, 2, KEY);
    line(c, 12, 11, 2, 7, BAT.light), line(c, 11, 13, 5, 19, add(wing, 20));  // finger bones
    line(c, 20, 11, 30, 7, BAT.light), line(c, 21, 13, 27, 19, add(wing, 20));
    ellipse(c, 16, 15, 5, 6.5, body);
    triangle(c, 11.5, 11, 13, 5, 15, 10, body), triangle(c, 17, 10, 19, 5, 20.5, 11, body);  // ears
    rim(c, BAT);
    rect(c, 13, 12, 2, 2, RED_EYE), rect(c, 17, 12, 2, 2, RED_EYE);
    c.put(14, 17, WHITE), c.put(17, 17, WHITE);  // fangs
    outline(c, BAT_INK);
}

void mob_ghost(CANVAS& c, RNG&)
{
    const RGB sheet = GHOST.base;
    disc(c, 16, 12, 10, sheet);
    rect(c, 6, 12, 20, 14, sheet);
    for (int x = 6; x < 26; ++x) {  // wavy hem
        // The wave swings between rows 24 and 28: column 6 gives 26, column 8 gives 28 and column
        // 11 gives 24. The rectangle above already fills down to row 25, so the body ends no
        // higher than that.
        const int y = 26 + static_cast<int>(std::lround(2.2 * std::sin((x - 6) * PI / 3.4)));
        for (int j = 24; j <= y; ++j) c.put(x, j, sheet);
    }
    ellipse(c, 4.5, 16, 2.5, 2, sheet), ellipse(c, 27.5, 16, 2.5, 2, sheet);  // arms
    // Shades the right side: solid from column 22 on, and a checker in columns 19 to 21 to soften
    // the border. In row 12, column 19 turns dark (31 is odd) and column 20 stays. Testing for the
    // sheet colour keeps the key pixels around the ghost empty.
    for (int y = 0; y < 32; ++y)
        for (int x = 19; x < 32; ++x)
            if (same(c.at(x, y), sheet) && (x > 21 || (x + y) % 2)) c.put(x, y, GHOST.dark);
    rim(c, GHOST);
    ellipse(c, 12, 11, 1.8, 2.8, INK), ellipse(c, 19, 11, 1.8, 2.8, INK);
    ellipse(c, 15.5, 18, 2, 2.6, GHOST_MOUTH);
    c.put(11, 10, WHITE), c.put(18, 10, WHITE);
    outline(c, GHOST_INK);
}

void mob_mushroom(CANVAS& c, RNG&)
{
    ellipse(c, 16, 15, 14.5, 13, CAP.base);
    // Must come before the stalk, which starts at row 15 and would be erased with the lower half
    // of the ellipse.
    rect(c, 0, 15, 32, 17, KEY);  // only the dome of the cap stays
    rim(c, CAP);
    // Row 14 is the lowest row left of the cap. The key test keeps the dark line from running out
    // past its ends.
    for (int x = 2; x < 30; ++x)
        if (!c.keyed(x, 14)) c.put(x, 14, CAP.dark);
    disc(c, 9, 8, 2.6, WHITE), disc(c, 18, 5, 2.2, WHITE), disc(c, 24, 10, 2, WHITE),
        disc(c, 14, 11, 1.3, WHITE);
    rect(c, 9, 15, 14, 12, CAP_SKIN);
    for (int y = 15; y < 27; ++y) c.put(21, y, CAP_SKIN_DARK), c.put(22, y, CAP_SKIN_DARK);
    for (int x = 9; x < 23; ++x) c.put(x, 15, CAP_SKIN_DARK);  // shadow of the cap
    ellipse(c, 11, 28.5, 4, 2.5, CAP_FOOT), ellipse(c, 21, 28.5, 4, 2.5, CAP_FOOT);
    eyes(c, 12, 18, 18, 3);
    c.put(11, 22, CAP_CHEEK), c.put(21, 22, CAP_CHEEK);  // cheeks
    c.put(15, 23, INK), c.put(16, 23, INK), c.put(14, 22, INK), c.put(17, 22, INK);
    outline(c, CAP_INK);
}

void mob_frog(CANVAS& c, RNG&)
{
    const RGB green = FROG.base;
    ellipse(c, 5, 28, 4.5, 2.5, green), ellipse(c, 27, 28, 4.5, 2.5, green);  // feet
    ellipse(c, 16, 22, 12.5, 8.5, green);
    disc(c, 10, 13, 4.5, green), disc(c, 22, 13, 4.5, green);
    // Feet, body and eye bulges share one green, so they are shaded in a single pass before the
    // belly and eyes cover parts of them.
    rim(c, FROG);
    ellipse(c, 16, 25, 7, 4.5, FROG_BELLY);
    for (int k = 0; k < 3; ++k)
        c.put(8 + k * 7, 19 + (k % 2), FROG.dark), c.put(9 + k * 7, 19 + (k % 2), FROG.dark);
    disc(c, 10, 13, 2.8, WHITE), disc(c, 22, 13, 2.8, WHITE);
    rect(c, 10, 12, 2, 3, INK), rect(c, 22, 12, 2, 3, INK);
    // Columns 9, 10, 22 and 23 are one row higher than the rest, which turns the corners up.
    for (int x = 9; x < 24; ++x) c.put(x, 20 + ((x < 11 || x > 21) ? -1 : 0), INK);  // wide mouth
    outline(c, FROG_INK);
}

void mob_wizard(CANVAS& c, RNG&)
{
    // The robe is a four-sided shape, made of two triangles that share the edge from (10, 15) to
    // (25, 31).
    triangle(c, 10, 15, 22, 15, 25, 31, ROBE.base);  // robe
    triangle(c, 10, 15, 25, 31, 7, 31, ROBE.base);
    rim(c, ROBE);
    rect(c, 9, 22, 15, 2, GOLD.base);
    rect(c, 28, 6, 2, 25, WOOD.base);  // staff with an orb
    for (int y = 6; y < 31; ++y) c.put(29, y, WOOD.dark);
    disc(c, 29, 4, 3, ORB);
    c.put(28, 3, WHITE);
    rect(c, 12, 11, 8, 5, WIZARD_SKIN);
    triangle(c, 10, 14, 22, 14, 16, 27, BEARD);
    for (int y = 16; y < 26; y += 3) c.put(16, y, BEARD_SHADE);
    rect(c, 13, 12, 2, 2, INK), rect(c, 18, 12, 2, 2, INK);
    // Drawn after the face so that the brim lies over the brow: it reaches row 12 and covers the
    // upper row of the eyes.
    triangle(c, 8, 11, 24, 11, 19, -1, ROBE.dark);  // hat, tip bent back
    ellipse(c, 16, 11, 10, 2, ROBE.dark);
    c.put(20, 0, ROBE.dark), c.put(21, 1, ROBE.dark);
    c.put(14, 6, GOLD.light), c.put(18, 8, GOLD.light), c.put(17, 4, GOLD.base);  // stars
    rect(c, 24, 16, 4, 3, WIZARD_SKIN);  // hand on the staff
    outline(c, WIZARD_INK);
}

void mob_spider(CANVAS& c, RNG&)
{
    for (int k = 0; k < 4; ++k) {  // four legs a side: up to the knee, down to the foot
        // For k = 0 the left leg runs from (12, 13) up to the knee (6, 7) and down to the foot (2,
        // 22). Higher k starts lower and bends less. The right side uses 31 - x: 19, 25 and 29.
        const int y = 13 + k * 3;
        line(c, 12, y, 6 - k, y - 6 + k * 2, SPIDER_LEG, 2);
        line(c, 6 - k, y - 6 + k * 2, 2 + k, y + 9 - k, SPIDER_LEG, 2);
        line(c, 19, y, 25 + k, y - 6 + k * 2, SPIDER_LEG, 2);
        line(c, 25 + k, y - 6 + k * 2, 29 - k, y + 9 - k, SPIDER_LEG, 2);
    }
    // Body and head are painted over the legs to hide where they join.
    ellipse(c, 16, 12, 7.5, 7, SPIDER.base);
    disc(c, 16, 21, 4.5, SPIDER.base);
    rim(c, SPIDER);
    triangle(c, 14, 8, 18, 8, 16, 11.5, SPIDER_MARK);  // hourglass mark
    triangle(c, 14, 15, 18, 15, 16, 11.5, SPIDER_MARK);
    c.put(14, 20, RED_EYE), c.put(17, 20, RED_EYE), c.put(15, 21, RED_EYE), c.put(16, 21, RED_EYE);
    c.put(15, 25, WHITE), c.put(16, 25, WHITE);  // fangs
    outline(c, SPIDER_INK);
}

void mob_imp(CANVAS& c, RNG&)
{
    const RGB red = IMP.base;
    triangle(c, 9, 16, 1, 9, 4, 22, IMP_WING);  // wings behind
    triangle(c, 23, 16, 31, 9, 28, 22, IMP_WING);
    line(c, 22, 26, 28, 28, red, 2), line(c, 28, 28, 29, 22, red, 2);  // tail
    triangle(c, 27, 21, 31, 21, 29, 17, red);
    rect(c, 12, 26, 3, 5, red), rect(c, 17, 26, 3, 5, red);
    ellipse(c, 16, 21, 6.5, 6, red);
    disc(c, 16, 11, 7, red);
    // Tail, legs, body and head are all plain red by now and get their shading together; horns and
    // face follow so they stay as drawn.
    rim(c, IMP);
    triangle(c, 9, 8, 12, 5, 7, -0.5, IMP_HORN), triangle(c, 23, 8, 20, 5, 25, -0.5, IMP_HORN);
    rect(c, 11, 9, 3, 3, IMP_EYE), rect(c, 18, 9, 3, 3, IMP_EYE);
    c.put(12, 9, INK), c.put(12, 10, INK), c.put(19, 9, INK), c.put(19, 10, INK);
    // Columns 12 and 20 sit at row 13 and the rest at row 14, so the grin curls up at both ends.
    for (int x = 12; x < 21; ++x) c.put(x, 14 + (x == 12 || x == 20 ? -1 : 0), INK);  // grin
    c.put(13, 15, WHITE), c.put(19, 15, WHITE);
    outline(c, IMP_INK);
}

void mob_bee(CANVAS& c, RNG&)
{
    ellipse(c, 13, 9, 5, 6.5, BEE_WING), ellipse(c, 21, 10, 4.5, 5.5, BEE_WING);
    // The wings get a line of their own colour while they are alone on the canvas. Called after
    // the body is drawn, this would ink the body in the wing colour too.
    outline(c, BEE_WING_INK);
    line(c, 13, 6, 13, 12, BEE_WING_VEIN);
    ellipse(c, 17, 20, 10.5, 7.5, BEE.base);
    triangle(c, 26, 18, 31, 20.5, 26, 23, INK);  // sting
    rim(c, BEE);
    // Stripes go only on pixels in one of the three body colours. rim has already turned some base
    // pixels light or dark, so testing for base alone would leave gaps at the edges, while no test
    // would paint the empty background.
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            if ((x == 15 || x == 16 || x == 20 || x == 21) &&
                (same(c.at(x, y), BEE.base) || same(c.at(x, y), BEE.light) || same(c.at(x, y), BEE.dark)))
                c.put(x, y, BEE_STRIPE);
    disc(c, 7, 19, 5, BEE_STRIPE);
    disc(c, 6, 18, 2, WHITE);
    c.put(6, 18, INK), c.put(5, 17, WHITE);
    line(c, 6, 14, 3, 9, INK), line(c, 9, 14, 9, 9, INK);  // antennae
    c.put(3, 8, INK), c.put(9, 8, INK);
    c.put(14, 28, INK), c.put(19, 28, INK);  // legs
    outline(c, BEE_INK);
}

}  // namespace

// A sprite's place in the table is its mob type: the sheet command loads the pictures in this
// order and picks one by mob.id.
constexpr ART MOBS[] = {
    {M_SLIME, "slime", mob_slime},       {M_SKELETON, "skeleton", mob_skeleton},
    {M_KNIGHT, "knight", mob_knight},    {M_BAT, "bat", mob_bat},
    {M_GHOST, "ghost", mob_ghost},       {M_MUSHROOM, "mushroom", mob_mushroom},
    {M_FROG, "frog", mob_frog},          {M_WIZARD, "wizard", mob_wizard},
    {M_SPIDER, "spider", mob_spider},    {M_IMP, "imp", mob_imp},
    {M_BEE, "bee", mob_bee},
};

// Stops the build when a row is out of place or the count of types changes without a matching
// sprite, rather than letting mobs appear with the wrong picture.
static_assert(in_order(MOBS, 0) && M_END == MOB_TYPES,
              "MOBS must list types 0..10 in order, one sprite each");

}  // namespace mkdata
