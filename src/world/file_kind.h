// file_kind — the one wording of what stands at a path that is not a plain file, for the
// refusals of every reader and writer ("it is a fifo, not a file").
#pragma once

#include "platform.h"

inline const char* file_kind(platform::KIND kind)
{
    switch (kind) {
    case platform::KIND::FOLDER: return "a folder";
    case platform::KIND::FIFO: return "a fifo";
    case platform::KIND::SOCKET: return "a socket";
    case platform::KIND::DEVICE: return "a device";
    case platform::KIND::LINK: return "a link";
    default: break;
    }
    return "not a plain file";
}
