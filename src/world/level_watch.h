// level_watch — whether the level files are still what the editor last read or wrote.
//
// Another program (`tirna import-tiled`, a second editor, a text editor, a sync tool) may
// replace a level file while the editor has it open. The editor notes what each file is
// when it reads or writes it (device, inode, size, modification and change times and a
// hash of its bytes) and looks again before it saves and now and then while it runs. A
// look is a stat; the bytes are read and hashed only when the stat differs, so a file
// touched or rewritten with the same bytes is not a change. The change time moves with
// every write and every change of the times themselves, so a rewrite in place that keeps
// the size and puts the modification time back is seen too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "file_identity.h"

// The modification time of a stat as local "HH:MM"; "an unknown time" when absent.
std::string local_hh_mm(const FILE_STAT& stat);

// The watch over a set of files (the map file and the mob file).
class LEVEL_WATCH {
public:
    std::vector<std::string> paths;  // the files watched, in a fixed order
    std::vector<FILE_ID>     ours;   // each as the editor last read or wrote it
    std::vector<FILE_ID>     told;   // each as the user was last told of it
    std::vector<FILE_ID>     seen;   // each as the last look found it
    // Hashes a file; tests count the calls through it.
    std::function<uint64_t(const std::string&)> hasher = hash_file;

    // Starts watching `files`, noting each as it is now.
    void watch(const std::vector<std::string>& files);
    // Starts watching `files` that were just read, with `before` their stats taken before
    // the read (stat_files): as note_read.
    void watch(const std::vector<std::string>& files, const std::vector<FILE_STAT>& before);
    // The file at `index` (or every file, index −1) is ours as it is now: read or written.
    void note(int index = -1);
    // The file at `index` (or every file) was just read, and `before` holds the stats of
    // every watched file taken before that read began. A file still as `before` found it
    // is ours as it is now; one that moved while it was read (another program saved
    // meanwhile) is ours as it was before, so the next look finds it changed and no save
    // writes over it unasked.
    void note_read(const std::vector<FILE_STAT>& before, int index = -1);
    // The file at `index` is ours as `id` says: what a save just wrote, known without
    // reading it back.
    void note_as(int index, const FILE_ID& id);
    // The files that are no longer ours, by index: a stat for each, the hash when the stat
    // differs. A file whose stat moved but whose bytes are the same stays ours, with the
    // new stat, so the next look is a stat again. A file that is gone, or is no regular
    // file now, is no change: it holds nothing a save could write over.
    std::vector<int> changed();
    // Of what `changed` returned, those the user has not been told of in the form the look
    // found; they count as told from here on. The same outside version is told once.
    std::vector<int> untold(const std::vector<int>& changed);

private:
    FILE_ID look(int index);
};
