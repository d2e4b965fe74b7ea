#include "world_merge.h"

#include <algorithm>
#include <iterator>
#include <istream>
#include <streambuf>
#include <tuple>

#include "level_read.h"
#include "world_diff.h"
#include "level_records.h"

//-----------------------------------------------------------------------------
// Conflicts
//-----------------------------------------------------------------------------

std::string conflict_line(const MERGE_CONFLICT& c, const MERGE_SIDES& names)
{
    const std::string ours = names.ours, theirs = names.theirs, kept = names.kept;
    auto sides = [&](const std::string& before) {
        return before + std::to_string(c.base) + " in the base, " + std::to_string(c.ours) + " in " + ours + ", " +
               std::to_string(c.theirs) + " in " + theirs + "; " + kept;
    };
    switch (c.kind) {
    case MERGE_CONFLICT::KIND::CELL:
        return readable_map_name(c.map) + ", column " + std::to_string(c.column) + ", row " + std::to_string(c.row) + ": " +
               sides("tile ");
    case MERGE_CONFLICT::KIND::BACKGROUND:
        return readable_map_name(c.map) + ": " + sides("background ");
    case MERGE_CONFLICT::KIND::MOB:
        break;
    case MERGE_CONFLICT::KIND::MOB_CHANGE: {
        auto fate = [&c](bool kept, const MOBDATA& to) {
            if (!kept) return std::string("deleted");
            if (to.id == c.mob.id)
                return "moved to (" + std::to_string(to.x) + ", " + std::to_string(to.y) + ")";
            if (to.x == c.mob.x && to.y == c.mob.y) return "retyped to type " + std::to_string(to.id);
            return "made type " + std::to_string(to.id) + " at (" + std::to_string(to.x) + ", " + std::to_string(to.y) + ")";
        };
        return readable_map_name(c.map) + ": the mob type " + std::to_string(c.mob.id) + " at (" + std::to_string(c.mob.x) +
               ", " + std::to_string(c.mob.y) + ") in the base: " + fate(c.ours, c.ours_mob) + " in " + ours + ", " +
               fate(c.theirs, c.theirs_mob) + " in " + theirs + "; " + kept;
    }
    }
    return readable_map_name(c.map) + ": mob type " + std::to_string(c.mob.id) + " at (" + std::to_string(c.mob.x) + ", " +
           std::to_string(c.mob.y) + "), how many: " + sides("");
}

//-----------------------------------------------------------------------------
// The merge
//-----------------------------------------------------------------------------

namespace {

// The three-way rule of one value: the side that changed it, or ours when both did differently.
struct PICK {
    int  value;
    bool conflict;
};
inline PICK pick(int base, int ours, int theirs)
{
    if (ours == theirs || theirs == base) return {ours, false};
    if (ours == base) return {theirs, false};
    return {ours, true};
}

inline MOB_KEY key(const MOBDATA& m) { return mob_key(m); }

// What one side did to one record of the base: moved or retyped it (`kept`, into `to`),
// or deleted it.
struct FATE {
    MOBDATA from;
    bool    kept;
    MOBDATA to;
    bool operator<(const FATE& o) const
    {
        return std::make_tuple(key(from), kept, key(to)) < std::make_tuple(key(o.from), o.kept, key(o.to));
    }
    bool operator==(const FATE& o) const { return !(*this < o) && !(o < *this); }
};

void erase_one(std::vector<MOBDATA>& list, const MOBDATA& m)
{
    auto it = std::find_if(list.begin(), list.end(), [&m](const MOBDATA& e) { return key(e) == key(m); });
    if (it != list.end()) list.erase(it);
}

// One record of the base that both sides changed, differently (moved or retyped two ways,
// or deleted by one and moved or retyped by the other), is a conflict: theirs' change of
// it is taken out of their removals and additions, so that the count below keeps ours.
// Each side's removed and added records are paired as tirna diff pairs them.
void take_back_changed_apart(int map, std::vector<MOBDATA> (&gone)[2], std::vector<MOBDATA> (&came)[2],
                             std::vector<MERGE_CONFLICT>& conflicts)
{
    std::vector<FATE> fates[2];
    for (int s = 0; s < 2; ++s) {
        std::vector<MOBDATA> removed = gone[s], added = came[s];
        std::vector<MOB_MOVE> moved, retyped;
        pair_mob_changes(removed, added, moved, retyped);
        for (const std::vector<MOB_MOVE>* pairs : {&moved, &retyped})
            for (const MOB_MOVE& p : *pairs) fates[s].push_back({p.from, true, p.to});
        for (const MOBDATA& m : removed) fates[s].push_back({m, false, MOBDATA{}});
        std::sort(fates[s].begin(), fates[s].end());
    }
    // Per record of the base: the fates both sides agree on drop out; the others pair up,
    // one of ours with one of theirs, each pair a conflict.
    size_t i = 0, j = 0;
    while (i < fates[0].size() && j < fates[1].size()) {
        const MOB_KEY k = std::min(key(fates[0][i].from), key(fates[1][j].from));
        std::vector<FATE> o, t;
        for (; i < fates[0].size() && key(fates[0][i].from) == k; ++i) o.push_back(fates[0][i]);
        for (; j < fates[1].size() && key(fates[1][j].from) == k; ++j) t.push_back(fates[1][j]);
        std::vector<FATE> only_o, only_t;
        std::set_difference(o.begin(), o.end(), t.begin(), t.end(), std::back_inserter(only_o));
        std::set_difference(t.begin(), t.end(), o.begin(), o.end(), std::back_inserter(only_t));
        for (size_t n = 0; n < std::min(only_o.size(), only_t.size()); ++n) {
            const FATE &a = only_o[n], &b = only_t[n];
            MERGE_CONFLICT c;
            c.kind = MERGE_CONFLICT::KIND::MOB_CHANGE;
            c.map = map;
            c.mob = a.from;
            c.ours = a.kept, c.theirs = b.kept;
            c.ours_mob = a.to, c.theirs_mob = b.to;
            conflicts.push_back(c);
            erase_one(gone[1], b.from);
            if (b.kept) erase_one(came[1], b.to);
        }
    }
}

// Both sides changed map `map`'s list: the records as multisets, count by count. Only
// the records a side added or removed can change their count; the others stay as the
// base has them.
std::vector<MOBDATA> merge_mob_lists(int map, const std::vector<MOBDATA>& base, const std::vector<MOBDATA>& ours,
                                     const std::vector<MOBDATA>& theirs, std::vector<MERGE_CONFLICT>& conflicts)
{
    std::vector<MOBDATA> gone[2], came[2];  // ours, theirs against the base
    mob_differences(base, ours, gone[0], came[0]);
    mob_differences(base, theirs, gone[1], came[1]);
    take_back_changed_apart(map, gone, came, conflicts);
    struct COUNT {
        MOB_KEY key;
        int     base = 0, side[2] = {0, 0};  // side: change of the count on each side
        int     merged = 0;
    };
    std::vector<COUNT> touched;
    for (int s = 0; s < 2; ++s)
        for (const std::vector<MOBDATA>* list : {&gone[s], &came[s]})
            for (const MOBDATA& m : *list) touched.push_back(COUNT{key(m)});
    std::sort(touched.begin(), touched.end(), [](const COUNT& a, const COUNT& b) { return a.key < b.key; });
    touched.erase(std::unique(touched.begin(), touched.end(), [](const COUNT& a, const COUNT& b) { return a.key == b.key; }),
                  touched.end());
    auto find = [&touched](const MOB_KEY& k) -> COUNT* {
        auto it = std::lower_bound(touched.begin(), touched.end(), k, [](const COUNT& e, const MOB_KEY& v) { return e.key < v; });
        return it != touched.end() && it->key == k ? &*it : nullptr;
    };
    for (int s = 0; s < 2; ++s) {
        for (const MOBDATA& m : gone[s]) --find(key(m))->side[s];
        for (const MOBDATA& m : came[s]) ++find(key(m))->side[s];
    }
    for (const MOBDATA& m : base)
        if (COUNT* c = find(key(m))) ++c->base;
    for (COUNT& c : touched) {
        const PICK p = pick(c.base, c.base + c.side[0], c.base + c.side[1]);
        c.merged = p.value;
        if (p.conflict) {
            MERGE_CONFLICT k;
            k.kind = MERGE_CONFLICT::KIND::MOB;
            k.map = map;
            k.base = c.base, k.ours = c.base + c.side[0], k.theirs = c.base + c.side[1];
            k.mob = MOBDATA{std::get<0>(c.key), std::get<1>(c.key), std::get<2>(c.key)};
            conflicts.push_back(k);
        }
    }
    // The base's records in its order, as many of each as the merge keeps; then the rest
    // of what it keeps by type, x and y.
    std::vector<MOBDATA> out;
    out.reserve(base.size() + came[0].size() + came[1].size());
    for (const MOBDATA& m : base) {
        COUNT* c = find(key(m));
        if (!c) {
            out.push_back(m);
        } else if (c->merged > 0) {
            out.push_back(m);
            --c->merged;
        }
    }
    for (const COUNT& c : touched)
        for (int n = 0; n < c.merged; ++n) out.push_back(MOBDATA{std::get<0>(c.key), std::get<1>(c.key), std::get<2>(c.key)});
    return out;
}

}  // namespace

std::vector<MERGE_CONFLICT> merge_worlds(const MEMORY& base, const MEMORY& ours, const MEMORY& theirs, MEMORY& out)
{
    std::vector<MERGE_CONFLICT> conflicts;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const MAPDATA &b = base.map[m], &o = ours.map[m], &t = theirs.map[m];
        MAPDATA merged;
        for (int x = 0; x < MAP_COLS; ++x) {
            for (int y = 0; y < MAP_ROWS; ++y) {
                const PICK p = pick(b.tile[x][y], o.tile[x][y], t.tile[x][y]);
                merged.tile[x][y] = p.value;
                if (p.conflict) {
                    MERGE_CONFLICT c;
                    c.map = m, c.column = x, c.row = y;
                    c.base = b.tile[x][y], c.ours = o.tile[x][y], c.theirs = t.tile[x][y];
                    conflicts.push_back(c);
                }
            }
        }
        const PICK bg = pick(b.bg, o.bg, t.bg);
        merged.bg = bg.value;
        if (bg.conflict) {
            MERGE_CONFLICT c;
            c.kind = MERGE_CONFLICT::KIND::BACKGROUND;
            c.map = m;
            c.base = b.bg, c.ours = o.bg, c.theirs = t.bg;
            conflicts.push_back(c);
        }

        const std::vector<MOBDATA>&bm = base.mobs[m], &om = ours.mobs[m], &tm = theirs.mobs[m];
        std::vector<MOBDATA> mobs;
        if (same_mob_list(om, tm) || same_mob_list(tm, bm)) mobs = om;
        else if (same_mob_list(om, bm)) mobs = tm;
        else mobs = merge_mob_lists(m, bm, om, tm, conflicts);

        out.map[m] = merged;  // after the reads: `out` may be a side
        out.mobs[m] = std::move(mobs);
    }
    return conflicts;
}

//-----------------------------------------------------------------------------
// Reading a side whole
//-----------------------------------------------------------------------------

namespace {

// A text read as a stream where it lies.
class TEXT_STREAM : public std::streambuf {
public:
    explicit TEXT_STREAM(const std::string& text)
    {
        char* p = const_cast<char*>(text.data());  // only ever read: no put area is set
        setg(p, p, p + text.size());
    }
};

// "<path>:<line>: " with a word on a conflict marker standing on that line.
std::string at_line(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

std::string marker_word(const std::vector<CONFLICT_MARKER>& markers)
{
    if (markers.empty()) return "";
    return " (the file holds conflict markers from a merge left unresolved, the first at line " +
           std::to_string(markers.front().line) + ": " + quoted(markers.front().text) + ")";
}

std::string base_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ends_with(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

LEVEL_FILE level_file_kind(const std::string& path, const std::string& text)
{
    const std::string name = base_name(path);
    if (name == "0M" || ends_with(name, "_0M")) return LEVEL_FILE::MOB;
    if (name == "0" || ends_with(name, "_0")) return LEVEL_FILE::MAP;
    if (text.find("pnj(") != std::string::npos) return LEVEL_FILE::MOB;
    return text.find_first_not_of(" \t\r\n") == std::string::npos ? LEVEL_FILE::MOB : LEVEL_FILE::MAP;
}

bool read_level_whole_text(LEVEL_FILE kind, const std::string& path, const std::string& text, MEMORY& world,
                           std::string& reason)
{
    // A file as the writers write it (the usual case, a side git kept), in either line end,
    // is whole: the plain read, then one compare with the writer's text, settle it without
    // a report.
    {
        TEXT_STREAM plain_buf(text);
        std::istream plain(&plain_buf);
        const std::string_view line_end = line_end_of(text);
        if (kind == LEVEL_FILE::MAP) {
            if (world.read_maps(plain) && map_text(world, line_end) == text) return true;
        } else {
            for (auto& list : world.mobs) list.clear();
            if (world.read_mobs(plain) == 0 && mob_text(world, line_end) == text) return true;
        }
    }
    TEXT_STREAM buf(text);
    std::istream in(&buf);
    LEVEL_READ_REPORT r;
    if (kind == LEVEL_FILE::MAP) {
        r.stop_only = true;
        const bool all = world.read_maps(in, &r);
        if (all && r.trailing_line == 0) return true;
        // A file that ends early lacks maps: the editor has them empty, but a merge taking
        // that side would empty them in the result.
        if (!all && r.stop_text.empty()) {
            reason = at_line(path, std::max(r.lines, 1)) + "the file ends after " + std::to_string(r.maps) +
                     " of 256 maps: maps " + std::to_string(r.maps) + "..255 were not read" +
                     marker_word(find_conflict_markers(text));
            return false;
        }
        const std::vector<CONFLICT_MARKER> found = find_conflict_markers(text);
        const bool on_marker = !all && !found.empty() && found.front().line == r.stop_line;
        const std::string markers = on_marker ? "" : marker_word(found);
        if (all)
            reason = at_line(path, r.trailing_line) + "text after the last map" + markers;
        else
            reason = at_line(path, r.stop_line) +
                     (on_marker ? "the conflict marker " + quoted(found.front().text) + " of a merge left unresolved"
                                : quoted(r.stop_text)) +
                     " where a number belongs: maps " + std::to_string(r.maps) + "..255 were not read" + markers;
        return false;
    }
    for (auto& list : world.mobs) list.clear();
    world.read_mobs(in, &r);
    int line = 0;
    std::string what;
    if (!r.dropped.empty()) {
        line = r.dropped.front().line;
        what = r.dropped.front().why == LEVEL_READ_REPORT::DROP::CUT
                   ? "a mob record cut short, and " + counted(r.unread_records, "record") + " after it, not read"
                   : "a mob record for map number " + std::to_string(r.dropped.front().number) + ", outside 0..255";
    }
    if (!r.stray.empty() && (line == 0 || r.stray.front().line < line)) {
        line = r.stray.front().line;
        what = quoted(r.stray.front().text) + " between the records is not a record";
    }
    if (line == 0) return true;
    reason = at_line(path, line) + what + marker_word(find_conflict_markers(text));
    return false;
}

bool read_level_whole(LEVEL_FILE kind, const std::string& path, MEMORY& world, std::string& reason, std::string* text)
{
    std::string bytes;
    if (!read_level_text(path, bytes, reason)) return false;
    const bool whole = read_level_whole_text(kind, path, bytes, world, reason);
    if (text) *text = std::move(bytes);
    return whole;
}

bool read_world_whole(const std::string& map_file, const std::string& mob_file, MEMORY& world, std::string& reason)
{
    return read_level_whole(LEVEL_FILE::MAP, map_file, world, reason) &&
           read_level_whole(LEVEL_FILE::MOB, mob_file, world, reason);
}

//-----------------------------------------------------------------------------
// Conflict markers in a file's text
//-----------------------------------------------------------------------------

std::string quoted(const std::string& text)
{
    std::string out;
    for (char c : text.substr(0, 40)) out += static_cast<unsigned char>(c) < ' ' || c == 127 ? '?' : c;
    return "'" + out + "'";
}

std::vector<CONFLICT_MARKER> find_conflict_markers(const std::string& text)
{
    constexpr size_t SIZE = 7;  // git's marker size
    std::vector<CONFLICT_MARKER> out;
    int line = 1;
    for (size_t at = 0; at < text.size(); ++line) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const char c = text[at];
        if ((c == '<' || c == '|' || c == '=' || c == '>') && end - at >= SIZE &&
            text.compare(at, SIZE, std::string(SIZE, c)) == 0) {
            const char after = at + SIZE < end ? text[at + SIZE] : '\n';
            if (after == '\n' || after == '\r' || after == ' ') {
                std::string shown = text.substr(at, std::min<size_t>(end - at, 40));
                if (!shown.empty() && shown.back() == '\r') shown.pop_back();
                out.push_back({line, shown});
            }
        }
        at = end + 1;
    }
    return out;
}
