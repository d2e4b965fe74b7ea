/*
 * Keeps three records per watched path, index for index, and compares them to tell another
 * program's changes from the editor's own. Starting a watch sizes and fills all three, and noting
 * a read or a write sets them alike again. changed() refreshes what was last seen, and untold()
 * compares that with what the user was last told, so it must run after the changed() call whose
 * indices it gets.
 */
#include "level_watch.h"

#include <ctime>

std::string local_hh_mm(const FILE_STAT& stat)
{
    if (!stat.present) return "an unknown time";
    const std::time_t t = static_cast<std::time_t>(stat.mtime_ns / 1000000000);
    const std::tm* local = std::localtime(&t);
    char text[16];
    if (!local || std::strftime(text, sizeof text, "%H:%M", local) == 0) return "an unknown time";
    return text;
}

void LEVEL_WATCH::watch(const std::vector<std::string>& files)
{
    paths = files;
    ours.assign(paths.size(), FILE_ID{});
    told.assign(paths.size(), FILE_ID{});
    seen.assign(paths.size(), FILE_ID{});
    note();
}

void LEVEL_WATCH::watch(const std::vector<std::string>& files, const std::vector<FILE_STAT>& before)
{
    paths = files;
    ours.assign(paths.size(), FILE_ID{});
    told.assign(paths.size(), FILE_ID{});
    seen.assign(paths.size(), FILE_ID{});
    note_read(before);
}

FILE_ID LEVEL_WATCH::look(int index)
{
    FILE_ID id;
    // The stat comes before the hash: if the file is replaced in between, the older stat is kept
    // and the next look sees a difference.
    id.stat = stat_file(paths[static_cast<size_t>(index)]);
    if (id.stat.present) id.hash = hasher(paths[static_cast<size_t>(index)]);
    return id;
}

void LEVEL_WATCH::note(int index)
{
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        if (index >= 0 && i != index) continue;
        ours[static_cast<size_t>(i)] = look(i);
        told[static_cast<size_t>(i)] = ours[static_cast<size_t>(i)];
        seen[static_cast<size_t>(i)] = ours[static_cast<size_t>(i)];
    }
}

void LEVEL_WATCH::note_read(const std::vector<FILE_STAT>& before, int index)
{
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        if (index >= 0 && i != index) continue;
        const size_t at = static_cast<size_t>(i);
        FILE_ID id = look(i);
        // The stat again after the hash: a file replaced between the two is not taken for
        // the bytes hashed.
        const bool still = at < before.size() && before[at] == id.stat && stat_file(paths[at]) == id.stat;
        // Keeping the stat from before the read, with hash 0 as no real hash was taken, makes the
        // next changed() see a moved stat and hash the file.
        if (!still) id = FILE_ID{at < before.size() ? before[at] : FILE_STAT{}, 0};
        ours[at] = told[at] = seen[at] = id;
    }
}

void LEVEL_WATCH::note_as(int index, const FILE_ID& id)
{
    if (index < 0 || index >= static_cast<int>(paths.size())) return;
    ours[static_cast<size_t>(index)] = id;
    told[static_cast<size_t>(index)] = id;
    seen[static_cast<size_t>(index)] = id;
}

std::vector<int> LEVEL_WATCH::changed()
{
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        FILE_ID& mine = ours[static_cast<size_t>(i)];
        FILE_ID& now = seen[static_cast<size_t>(i)];
        const FILE_STAT stat = stat_file(paths[static_cast<size_t>(i)]);
        // A file that is gone (or is a folder now) holds nothing that a save could write over.
        if (stat == mine.stat || !stat.present) {
            // Drops the outside version seen earlier; told keeps it, so the same bytes coming back
            // are not news again.
            now = mine;
            continue;
        }
        // An outside version that stays put is hashed at the first look only; later looks find its
        // stat in seen and reuse the hash.
        if (stat != now.stat) {  // not the version the last look hashed
            now.stat = stat;
            now.hash = stat.present ? hasher(paths[static_cast<size_t>(i)]) : 0;
        }
        if (now.same_bytes(mine)) {
            mine.stat = stat;  // touched, or written again with the same bytes
            continue;
        }
        out.push_back(i);
    }
    return out;
}

std::vector<int> LEVEL_WATCH::untold(const std::vector<int>& changed)
{
    std::vector<int> out;
    for (int i : changed) {
        FILE_ID& last = told[static_cast<size_t>(i)];
        const FILE_ID& now = seen[static_cast<size_t>(i)];
        // Only the last version told is remembered: after B and then C, a return to B is news
        // again.
        const bool news = !now.same_bytes(last);
        last = now;
        if (news) out.push_back(i);
    }
    return out;
}
