#include "copy_writer.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "atomic_file.h"
#include "level_save.h"

bool write_copy_with_base(MEMORY& snapshot, const COPY_BASE& base, std::string& reason, const LEVELTEXT* was)
{
    // Another editor's copy there is not written over, its base neither: the pair save
    // looks at the three under the folder's save lock, right before it renames them, and
    // each save of the base world's files looks at its own.
    SAVE_FAILURE failed;
    try {
        if (was) {
            if (!save_file(copy_was_map_path(snapshot.data_dir), was->map, nullptr, failed) ||
                !save_file(copy_was_mob_path(snapshot.data_dir), was->mob, nullptr, failed)) {
                reason = failed.error;
                return false;
            }
        }
        const SIDE_FILE first{copy_base_path(snapshot.data_dir), copy_base_text(base)};
        const BUILD_TEXTS texts = [&snapshot](std::string& map, std::string& mob) {
            LEVELTEXT text = snapshot.level_text();
            map.swap(text.map);
            mob.swap(text.mob);
        };
        if (save_pair_built(unsaved_map_file_path(snapshot.data_dir), unsaved_mob_file_path(snapshot.data_dir), texts,
                            nullptr, failed, &first))
            return true;
    } catch (const std::bad_alloc&) {
        failed.error = unsaved_map_file_path(snapshot.data_dir) + ": not enough memory for the save";
    }
    reason = failed.error;
    return false;
}

COPY_WRITER::~COPY_WRITER()
{
    if (thread_.joinable()) thread_.join();
}

void COPY_WRITER::start(const MEMORY& world, const COPY_BASE& base, const WORLD_PRINT& print, const SAVEDTEXT& was)
{
    if (busy()) return;
    // Only the records and the folder: the snapshot has no renderer, no debug log and no
    // notices to leave, so nothing it does reaches what the frame uses. It stays between
    // writes: its lists keep their room, and the next snapshot copies into memory already
    // mapped instead of faulting in tens of megabytes on the frame.
    if (!snapshot_) snapshot_ = std::make_unique<MEMORY>();
    snapshot_->data_dir = world.data_dir;
    snapshot_->quiet = true;
    std::copy(std::begin(world.map), std::end(world.map), std::begin(snapshot_->map));
    for (int m = 0; m < MAP_COUNT; ++m) snapshot_->mobs[m] = world.mobs[m];
    was_writing_ = was_due(was);
    if (was_writing_) {
        was_ = was;  // only after a save or a reread: a tick in between copies none of it
        was_serial_ = was.serial;
        was_known_ = false;  // until the write has ended
    }
    result_ = COPY_WRITTEN{};
    result_.print = print;
    done_ = false;
    thread_ = std::thread([this, base] {
        result_.ok = write_copy_with_base(*snapshot_, base, result_.reason, was_writing_ ? &was_ : nullptr);
        done_ = true;
    });
}

void COPY_WRITER::took(const COPY_WRITTEN& out)
{
    if (!was_writing_) return;
    was_known_ = out.ok;  // written, or not known
    was_writing_ = false;
    was_ = LEVELTEXT{};
}

bool COPY_WRITER::ended(COPY_WRITTEN& out)
{
    if (!thread_.joinable() || !done_) return false;
    thread_.join();
    out = result_;
    took(out);
    return true;
}

bool COPY_WRITER::wait(COPY_WRITTEN& out)
{
    if (!thread_.joinable()) return false;
    thread_.join();
    out = result_;
    took(out);
    return true;
}
