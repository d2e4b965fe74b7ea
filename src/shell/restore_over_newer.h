// restore_over_newer — Restore of a recovery copy over level files saved after it was
// made: the copy's changes merged onto the newer save against the copy's base
// (restore_merge.h), so that what the newer save added to a map the copy also changed
// stays; what could not be merged is told in a notice.
#pragma once

#include "copy_base.h"

// `world` is the level files' world, `copy` the copy's (its lists may be taken); `plan`
// the restore's account of the maps, used as it was when the base cannot be read again.
void restore_over_newer(MEMORY& world, MEMORY& copy, const RESTORE_PLAN& plan);
