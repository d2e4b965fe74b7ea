// heap_settings — how the process's heap is kept, set once by each program at its start.
#pragma once

// Fixed heap thresholds for the whole process (glibc; nothing elsewhere): called once at the
// start of each program, before any large block is made.
void fix_heap_thresholds();
