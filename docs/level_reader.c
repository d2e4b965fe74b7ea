/* level_reader.c - a reference reader of Tirna Tools' level files, format version 1
 * (docs/level-format.md): the map file level/0 and the mob file level/0M.
 *
 * Plain C99, one file, the C library alone: copy it into a game and call
 *
 *     tirna_world world;
 *     char why[200];
 *     if (tirna_read_world("data/level/0", "data/level/0M", &world, why, sizeof why) != 0)
 *         fail(why);
 *     ... world.map[16 * column + row].tile[x][y], world.map[m].mobs[i] ...
 *     tirna_free_world(&world);
 *
 * Maps are numbered as in the map file and the editor: 16 * column + row. The mob file's
 * other numbering (16 * row + column) is turned into it here, so a game never sees it.
 *
 * Built with -DTIRNA_LEVEL_READER_MAIN it is a program that prints a world as text:
 *     level_reader MAP_FILE MOB_FILE
 * which the project's tests compare with the world the editor's writers wrote.
 */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ------------------------------------------------------------------------- */
/* The world                                                                  */
/* ------------------------------------------------------------------------- */

#define TIRNA_MAPS 256 /* maps of a world, 16 x 16 */
#define TIRNA_GRID 16  /* maps across and down */
#define TIRNA_COLS 20  /* tile columns of a map */
#define TIRNA_ROWS 15  /* tile rows of a map */

typedef struct {
    int type; /* mob type; 0..10 have a sprite */
    int x, y; /* top-left corner of its 32 x 32 box, map pixels */
} tirna_mob;

typedef struct {
    int        bg;                           /* background index */
    int        tile[TIRNA_COLS][TIRNA_ROWS]; /* tile ids by [column][row]; 0 empty */
    int        mob_count;
    tirna_mob* mobs; /* mob_count mobs in the file's order; malloc'd, or NULL */
} tirna_map;

typedef struct {
    tirna_map map[TIRNA_MAPS]; /* by the map's number 16 * column + row */
} tirna_world;

/* ------------------------------------------------------------------------- */
/* Reading                                                                    */
/* ------------------------------------------------------------------------- */

/* A file's text and where reading stands in it. */
typedef struct {
    const char* text;
    size_t      size, pos;
    long        line; /* of pos, from 1 */
    const char* name;
    char*       why;
    size_t      why_size;
} tirna_cursor;

static int tirna_fail(tirna_cursor* c, const char* what)
{
    if (c->why && c->why_size > 0) snprintf(c->why, c->why_size, "%s:%ld: %s", c->name, c->line, what);
    return -1;
}

/* Blanks, tabs and line ends (LF, or CR LF as git may make on Windows) between values. */
static void tirna_skip_space(tirna_cursor* c)
{
    while (c->pos < c->size) {
        const char ch = c->text[c->pos];
        if (ch == '\n') ++c->line;
        else if (ch != ' ' && ch != '\t' && ch != '\r') return;
        ++c->pos;
    }
}

/* An int as the writers write it: an optional '-' and decimal digits, in 32 bits. */
static int tirna_int(tirna_cursor* c, int* out)
{
    int       negative = 0, digits = 0;
    long long value = 0;
    if (c->pos < c->size && c->text[c->pos] == '-') {
        negative = 1;
        ++c->pos;
    }
    while (c->pos < c->size && c->text[c->pos] >= '0' && c->text[c->pos] <= '9') {
        value = value * 10 + (c->text[c->pos] - '0');
        if (value > (long long)INT_MAX + 1) return tirna_fail(c, "a number beyond 32 bits");
        ++c->pos;
        ++digits;
    }
    if (digits == 0) return tirna_fail(c, "a number expected");
    if (negative) value = -value;
    if (value > INT_MAX) return tirna_fail(c, "a number beyond 32 bits");
    *out = (int)value;
    return 0;
}

/* The exact text `word` next. */
static int tirna_expect(tirna_cursor* c, const char* word)
{
    const size_t n = strlen(word);
    if (c->size - c->pos < n || memcmp(c->text + c->pos, word, n) != 0) {
        char what[40];
        snprintf(what, sizeof what, "\"%s\" expected", word);
        return tirna_fail(c, what);
    }
    c->pos += n;
    return 0;
}

/* A whole file into memory; NULL with the reason. */
static char* tirna_slurp(const char* path, size_t* size, char* why, size_t why_size)
{
    FILE*       f = fopen(path, "rb");
    char*       text = NULL;
    size_t      used = 0, room = 0;
    const char* problem = NULL;
    if (!f) {
        if (why && why_size) snprintf(why, why_size, "%s: %s", path, strerror(errno));
        return NULL;
    }
    for (;;) {
        size_t got;
        if (used == room) {
            const size_t bigger = room ? room * 2 : (size_t)1 << 16;
            char*        more = (char*)realloc(text, bigger);
            if (!more) {
                problem = "out of memory";
                break;
            }
            text = more;
            room = bigger;
        }
        got = fread(text + used, 1, room - used, f);
        used += got;
        if (got == 0) break;
    }
    if (!problem && ferror(f)) problem = "cannot be read";
    fclose(f);
    if (problem) {
        if (why && why_size) snprintf(why, why_size, "%s: %s", path, problem);
        free(text);
        return NULL;
    }
    *size = used;
    return text;
}

/* The map file: 256 blocks of a background, 300 tiles column by column, and "-". */
static int tirna_parse_maps(tirna_cursor* c, tirna_world* w)
{
    int m, x, y;
    for (m = 0; m < TIRNA_MAPS; ++m) {
        tirna_skip_space(c);
        if (tirna_int(c, &w->map[m].bg) != 0) return -1;
        for (x = 0; x < TIRNA_COLS; ++x) {
            for (y = 0; y < TIRNA_ROWS; ++y) {
                tirna_skip_space(c);
                if (tirna_int(c, &w->map[m].tile[x][y]) != 0) return -1;
            }
        }
        tirna_skip_space(c);
        if (tirna_expect(c, "-") != 0) return -1;
    }
    tirna_skip_space(c);
    if (c->pos != c->size) return tirna_fail(c, "text after the 256th map");
    return 0;
}

/* tirna_int and tirna_expect after any white space. */
static int tirna_spaced_int(tirna_cursor* c, int* out)
{
    tirna_skip_space(c);
    return tirna_int(c, out);
}
static int tirna_spaced(tirna_cursor* c, const char* word)
{
    tirna_skip_space(c);
    return tirna_expect(c, word);
}

/* The mob file: records "pnj(type,number,x,y);", number = 16 * row + column. */
static int tirna_parse_mobs(tirna_cursor* c, tirna_world* w)
{
    for (;;) {
        tirna_mob mob;
        int       number, m;
        tirna_map* map;
        tirna_skip_space(c);
        if (c->pos == c->size) return 0;
        /* White space may stand around the numbers and the punctuation inside the record,
           as the editor's reader takes it: "pnj( 1, 0 ,2,3 ) ;". */
        if (tirna_expect(c, "pnj(") != 0 || tirna_spaced_int(c, &mob.type) != 0 || tirna_spaced(c, ",") != 0 ||
            tirna_spaced_int(c, &number) != 0 || tirna_spaced(c, ",") != 0 || tirna_spaced_int(c, &mob.x) != 0 ||
            tirna_spaced(c, ",") != 0 || tirna_spaced_int(c, &mob.y) != 0 || tirna_spaced(c, ")") != 0 ||
            tirna_spaced(c, ";") != 0)
            return -1;
        if (number < 0 || number >= TIRNA_MAPS) return tirna_fail(c, "a map number outside 0..255");
        m = (number % TIRNA_GRID) * TIRNA_GRID + number / TIRNA_GRID; /* to 16 * column + row */
        map = &w->map[m];
        /* Room doubles whenever the count reaches a power of two: 1, 2, 4, 8, ... */
        if ((map->mob_count & (map->mob_count - 1)) == 0) {
            const size_t room = map->mob_count ? (size_t)map->mob_count * 2 : 1;
            tirna_mob*   more = (tirna_mob*)realloc(map->mobs, room * sizeof *more);
            if (!more) return tirna_fail(c, "out of memory");
            map->mobs = more;
        }
        map->mobs[map->mob_count++] = mob;
    }
}

void tirna_free_world(tirna_world* w)
{
    int m;
    for (m = 0; m < TIRNA_MAPS; ++m) {
        free(w->map[m].mobs);
        w->map[m].mobs = NULL;
        w->map[m].mob_count = 0;
    }
}

/* Both files into `w`. 0 on success; -1 with "file:line: what" in `why`, and `w` empty. */
int tirna_read_world(const char* map_path, const char* mob_path, tirna_world* w, char* why, size_t why_size)
{
    const char* paths[2];
    int         i;
    memset(w, 0, sizeof *w);
    paths[0] = map_path;
    paths[1] = mob_path;
    for (i = 0; i < 2; ++i) {
        tirna_cursor c;
        size_t       size = 0;
        char*        text = tirna_slurp(paths[i], &size, why, why_size);
        int          status;
        if (!text) {
            tirna_free_world(w);
            return -1;
        }
        c.text = text;
        c.size = size;
        c.pos = 0;
        c.line = 1;
        c.name = paths[i];
        c.why = why;
        c.why_size = why_size;
        status = i == 0 ? tirna_parse_maps(&c, w) : tirna_parse_mobs(&c, w);
        free(text);
        if (status != 0) {
            tirna_free_world(w);
            return -1;
        }
    }
    return 0;
}

/* ------------------------------------------------------------------------- */
/* The test program: the world as text                                        */
/* ------------------------------------------------------------------------- */

#ifdef TIRNA_LEVEL_READER_MAIN
/* For each map, by its number 16 * column + row:
 *     map M column X row Y bg B
 *     tiles T(0,0) T(0,1) ... T(19,14)      (column by column)
 *     mob TYPE X Y                          (one line per mob, in the file's order)
 */
int main(int argc, char** argv)
{
    static tirna_world world;
    char               why[300];
    int                m, x, y, i;
    if (argc != 3) {
        fprintf(stderr, "usage: level_reader MAP_FILE MOB_FILE\n");
        return 2;
    }
    if (tirna_read_world(argv[1], argv[2], &world, why, sizeof why) != 0) {
        fprintf(stderr, "level_reader: %s\n", why);
        return 1;
    }
    for (m = 0; m < TIRNA_MAPS; ++m) {
        const tirna_map* map = &world.map[m];
        printf("map %d column %d row %d bg %d\ntiles", m, m / TIRNA_GRID, m % TIRNA_GRID, map->bg);
        for (x = 0; x < TIRNA_COLS; ++x)
            for (y = 0; y < TIRNA_ROWS; ++y) printf(" %d", map->tile[x][y]);
        printf("\n");
        for (i = 0; i < map->mob_count; ++i) printf("mob %d %d %d\n", map->mobs[i].type, map->mobs[i].x, map->mobs[i].y);
    }
    tirna_free_world(&world);
    return 0;
}
#endif
