// file_kind — the one wording of what stands at a path that is not a plain file, for the
// refusals of every reader and writer ("it is a fifo, not a file").
#pragma once

#ifndef _WIN32
#include <sys/stat.h>

inline const char* file_kind(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a fifo";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a link";
    return "not a plain file";
}
#endif
