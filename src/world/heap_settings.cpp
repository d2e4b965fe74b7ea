// heap_settings — see the header.
#include "heap_settings.h"

#include <cstdlib>  // a C library header first: it says whether this is glibc (__GLIBC__)

#ifdef __GLIBC__
#include <malloc.h>
#endif

// glibc hands the free top of its heap back to the system once it passes the trim
// threshold, and moves both thresholds as it sees large blocks come and go; a frame that
// makes and frees a few large blocks then grows and trims the heap every frame, and so
// does a command that reads a world's files again and again (a check in a watch loop). Fixed
// thresholds end that: blocks of HEAP_MMAP_BYTES and more are mapped on their own and
// returned when freed, and up to HEAP_KEEP_BYTES of free heap top is kept for reuse.
constexpr int HEAP_MMAP_BYTES = 32 << 20;  // glibc's own ceiling for the moving threshold
constexpr int HEAP_KEEP_BYTES = 64 << 20;  // twice that, as glibc pairs them

void fix_heap_thresholds()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, HEAP_MMAP_BYTES);
    mallopt(M_TRIM_THRESHOLD, HEAP_KEEP_BYTES);
#endif
}
