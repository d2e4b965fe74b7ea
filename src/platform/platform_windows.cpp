// platform_windows — the Windows side of platform.h.
//
// Names are UTF-8 in the program and wide for the system; the picture listing alone goes
// through the system's own ANSI search (FindFirstFileA), as the pictures' names always
// have. Descriptors are the C library's, over the system's handles; the system's errors
// are given as the C library's error numbers, so one wording serves both sides.
//
// Where Windows differs:
//   - A link is a reparse point: "never through a link" opens the point itself
//     (FILE_FLAG_OPEN_REPARSE_POINT) and refuses it.
//   - A replace is MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH:
//     the rename is on disk when it returns, so a folder needs no sync of its own (there
//     is none).
//   - Locks are LockFileEx on the whole file. A folder cannot be locked itself: its lock
//     is taken on a file of the temporary folder named for the folder's volume and file
//     index ("tirna-lock-<volume>-<index>"), never inside the user's folder, held for as
//     long as the folder's descriptor is open. Such a file stays there, a few bytes, after
//     its lock goes. The system lists no lock holders.
//   - Files keep no owners or permission bits: the read-only attribute stands for a file
//     that cannot be written.
//   - The working folder of another process is not known.
//
// Index
//   Words and numbers
//   What stands at a name
//   Opening, reading, writing, syncing
//   Names
//   Names inside an open folder
//   Locks
//   Processes and the terminal
//   Listing
#include "platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winioctl.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>

namespace platform {

namespace {

std::wstring wide(const std::string& text)
{
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string narrow(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// The system's error as the C library's number.
int from_system(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_LOCK_VIOLATION: return EWOULDBLOCK;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return ENOTSUP;
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_CANT_ACCESS_FILE: return ELOOP;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: break;
    }
    return EIO;
}

int system_error() { return from_system(GetLastError()); }

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A descriptor over `h`, which it owns from here on; NO_FILE (and `h` closed) when none.
int descriptor_of(HANDLE h, int flags, int& err)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
    if (fd < 0) {
        err = EMFILE;
        CloseHandle(h);
        return NO_FILE;
    }
    return fd;
}

// 100 ns steps since 1601 as ns since 1970.
int64_t ns_since_epoch(LARGE_INTEGER t)
{
    constexpr int64_t EPOCH_STEPS = 116444736000000000LL;
    return (t.QuadPart - EPOCH_STEPS) * 100;
}
int64_t ns_since_epoch(FILETIME t)
{
    LARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = static_cast<LONG>(t.dwHighDateTime);
    return ns_since_epoch(v);
}

bool is_name_link(DWORD attributes, DWORD tag)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

// What an open handle is; `as_link` when it was opened on the reparse point itself.
bool status_of_handle(HANDLE h, bool as_link, STATUS& out)
{
    out = STATUS{};
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) {
        switch (GetFileType(h)) {
        case FILE_TYPE_PIPE: out.kind = KIND::FIFO; return true;
        case FILE_TYPE_CHAR: out.kind = KIND::DEVICE; return true;
        default: return false;
        }
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag);
    if (as_link && is_name_link(info.dwFileAttributes, tag.ReparseTag)) out.kind = KIND::LINK;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) out.kind = KIND::FOLDER;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) out.kind = KIND::DEVICE;
    else out.kind = KIND::FILE;
    out.dev = info.dwVolumeSerialNumber;
    out.ino = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    out.mtime_ns = ns_since_epoch(info.ftLastWriteTime);
    FILE_BASIC_INFO basic{};
    out.ctime_ns = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ? ns_since_epoch(basic.ChangeTime)
                                                                                       : out.mtime_ns;
    out.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    return true;
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

//-----------------------------------------------------------------------------
// Words and numbers
//-----------------------------------------------------------------------------

int last_error() { return errno; }
std::string system_words(int err) { return std::strerror(err); }
bool is_missing(int err) { return err == ENOENT; }
bool is_taken(int err) { return err == EEXIST; }
bool is_link_refused(int err) { return err == ELOOP; }

bool local_time(std::time_t t, std::tm& out) { return localtime_s(&out, &t) == 0; }

//-----------------------------------------------------------------------------
// What stands at a name
//-----------------------------------------------------------------------------

bool status_of(const std::string& path, bool follow, STATUS& out, int& err)
{
    out = STATUS{};
    // No access asked: the status of a file another program holds open can still be had.
    const HANDLE h = CreateFileW(wide(path).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = system_error();
        return false;
    }
    const bool got = status_of_handle(h, !follow, out);
    if (!got) err = system_error();
    CloseHandle(h);
    return got;
}

bool status_of_open(int fd, STATUS& out)
{
    const HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    if (status_of_handle(h, false, out)) return true;
    errno = system_error();
    return false;
}

bool can_write(const std::string& path, int& err)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        err = system_error();
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
    err = EACCES;
    return false;
}

//-----------------------------------------------------------------------------
// Opening, reading, writing, syncing
//-----------------------------------------------------------------------------

namespace {

// A descriptor for reading over the handle just opened; with `follow` false a link there
// (opened as itself) is refused.
int reading_descriptor(HANDLE h, bool follow, int& err)
{
    if (h == INVALID_HANDLE_VALUE) {
        err = system_error();
        return NO_FILE;
    }
    STATUS st;
    if (!follow && status_of_handle(h, true, st) && st.kind == KIND::LINK) {
        CloseHandle(h);
        err = ELOOP;
        return NO_FILE;
    }
    return descriptor_of(h, _O_RDONLY, err);
}

// A descriptor over the handle just opened, when it is a folder's.
int folder_descriptor(HANDLE h, int& err)
{
    if (h == INVALID_HANDLE_VALUE) {
        err = system_error();
        return NO_FILE;
    }
    STATUS st;
    if (!status_of_handle(h, true, st) || st.kind != KIND::FOLDER) {
        err = st.kind == KIND::LINK ? ELOOP : ENOTDIR;
        CloseHandle(h);
        return NO_FILE;
    }
    return descriptor_of(h, _O_RDONLY, err);
}

}  // namespace

int open_read(const std::string& path, bool follow, int& err)
{
    // Backup semantics: a folder opens too, and is then refused by its status, as on POSIX.
    // A named pipe opens at once or not at all: nothing here waits for a writer.
    return reading_descriptor(CreateFileW(wide(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                                          nullptr),
                              follow, err);
}

int create_new(const std::string& path, unsigned mode, int& err)
{
    // CREATE_NEW never opens what stands at the name, a link (even one that leads nowhere)
    // included; the reparse flag keeps a link at the name from ever leading the create.
    // Others may read it, and the name may be replaced while it is open.
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW,
                                 ((mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY) |
                                     FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = system_error();
        return NO_FILE;
    }
    err = 0;
    return descriptor_of(h, _O_RDWR, err);
}

int open_folder(const std::string& path, int& err)
{
    return folder_descriptor(CreateFileW(wide(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                             err);
}

long read_some(int fd, char* into, size_t n, int& err)
{
    const int got = _read(fd, into, static_cast<unsigned>(std::min<size_t>(n, 1u << 30)));
    if (got < 0) err = errno;
    return got;
}

long read_at(int fd, char* into, size_t n, uint64_t offset, int& err)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (ReadFile(handle_of(fd), into, static_cast<DWORD>(std::min<size_t>(n, 1u << 30)), &got, &at)) return got;
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    err = system_error();
    return -1;
}

bool write_all(int fd, const char* p, size_t n, int& err)
{
    while (n > 0) {
        const int put = _write(fd, p, static_cast<unsigned>(std::min<size_t>(n, 1u << 30)));
        if (put <= 0) {
            err = put < 0 ? errno : ENOSPC;
            return false;
        }
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

long long seek(int fd, long long offset, int whence) { return _lseeki64(fd, offset, whence); }

bool sync(int fd, int& err)
{
    if (FlushFileBuffers(handle_of(fd))) return true;
    err = system_error();
    return false;
}

void sync_folder(const std::string&)
{
    // Nothing to do: every rename here is made with MOVEFILE_WRITE_THROUGH.
}

namespace {

// The lock files of the folders locked through their descriptors.
struct FOLDER_LOCKS {
    std::mutex          mutex;
    std::map<int, HANDLE> held;  // folder descriptor → its lock file's handle
};

FOLDER_LOCKS& folder_locks()
{
    static FOLDER_LOCKS locks;
    return locks;
}

void drop_folder_lock(int fd)
{
    std::lock_guard<std::mutex> hold(folder_locks().mutex);
    const auto it = folder_locks().held.find(fd);
    if (it == folder_locks().held.end()) return;
    CloseHandle(it->second);  // the lock goes with its handle
    folder_locks().held.erase(it);
}

}  // namespace

bool close(int fd)
{
    drop_folder_lock(fd);
    return _close(fd) == 0;
}

void take_owner_and_mode(int fd, const STATUS& like)
{
    // No owners; a read-only file is refused before it is replaced (can_write).
    (void)fd;
    (void)like;
}

void set_mode(const std::string& path, unsigned mode)
{
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    const DWORD want = (mode & 0222) ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                     : attributes | FILE_ATTRIBUTE_READONLY;
    if (want != attributes) SetFileAttributesW(name.c_str(), want);
}

//-----------------------------------------------------------------------------
// Names
//-----------------------------------------------------------------------------

bool replace(const std::string& from, const std::string& to, int& err)
{
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    err = system_error();
    return false;
}

bool link_new(const std::string& existing, const std::string& name, int& err)
{
    if (CreateHardLinkW(wide(name).c_str(), wide(existing).c_str(), nullptr)) return true;
    err = system_error();
    if (err == EEXIST) return false;
    // A file system without hard links (FAT): the file moves to the name, still never
    // over anything (no MOVEFILE_REPLACE_EXISTING).
    if (MoveFileExW(wide(existing).c_str(), wide(name).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    err = system_error();
    return false;
}

bool remove_file(const std::string& path) { return DeleteFileW(wide(path).c_str()) != 0; }

//-----------------------------------------------------------------------------
// Names inside an open folder
//-----------------------------------------------------------------------------

namespace {

// The path the system gives the folder open as `dir` ("\\?\C:\..."); empty when none.
std::wstring folder_path(int dir)
{
    const HANDLE h = handle_of(dir);
    if (h == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring path(MAX_PATH, L'\0');
    for (int tries = 0; tries < 2; ++tries) {
        const DWORD n = GetFinalPathNameByHandleW(h, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.assign(n + 1, L'\0');
    }
    return std::wstring();
}

// `folder` and `rest` joined by one '\\'. A drive's root (\\?\D:\) already ends in one,
// and behind \\?\ the system collapses no doubled separator.
std::wstring join_folder(const std::wstring& folder, const std::wstring& rest)
{
    if (!folder.empty() && folder.back() == L'\\') return folder + rest;
    return folder + L"\\" + rest;
}

// The entry `name` of the folder open as `dir`; empty when the folder's path is unknown.
// The folder's path is a "\\?\" one, where the system takes every character as it
// stands, so a name of nested entries ("map/3") has its '/' turned into '\\' here.
std::wstring path_at(int dir, const std::string& name)
{
    const std::wstring folder = folder_path(dir);
    if (folder.empty() || name == ".") return folder;
    std::wstring entry = wide(name);
    std::replace(entry.begin(), entry.end(), L'/', L'\\');
    return join_folder(folder, entry);
}

HANDLE open_entry(const std::wstring& path, DWORD access)
{
    return CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The reparse data of a symbolic link or junction, as the system keeps it.
struct LINK_DATA {
    ULONG  tag;
    USHORT length;
    USHORT reserved;
    USHORT substitute_offset, substitute_length, print_offset, print_length;
    // a symbolic link has a ULONG of flags here; a junction has none
};

}  // namespace

std::vector<std::string> names_at(int dir)
{
    std::vector<std::string> names;
    const std::wstring folder = folder_path(dir);
    if (folder.empty()) return names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(join_folder(folder, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool status_at(int dir, const std::string& name, STATUS& out, int& err)
{
    out = STATUS{};
    const HANDLE h = open_entry(path_at(dir, name), 0);
    if (h == INVALID_HANDLE_VALUE) {
        err = system_error();
        return false;
    }
    const bool got = status_of_handle(h, true, out);
    if (!got) err = system_error();
    CloseHandle(h);
    return got;
}

int open_folder_at(int dir, const std::string& name, int& err)
{
    return folder_descriptor(open_entry(path_at(dir, name), GENERIC_READ), err);
}

bool is_not_folder(int err) { return err == ELOOP || err == ENOTDIR; }

bool make_folder_at(int dir, const std::string& name, unsigned, int& err)
{
    if (CreateDirectoryW(path_at(dir, name).c_str(), nullptr)) return true;
    err = system_error();
    return false;
}

int open_read_at(int dir, const std::string& name, int& err)
{
    return reading_descriptor(open_entry(path_at(dir, name), GENERIC_READ), false, err);
}

int create_new_at(int dir, const std::string& name, unsigned mode, int& err)
{
    const HANDLE h = CreateFileW(path_at(dir, name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW,
                                 ((mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY) |
                                     FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = system_error();
        return NO_FILE;
    }
    return descriptor_of(h, _O_WRONLY, err);
}

bool remove_at(int dir, const std::string& name, int& err)
{
    const std::wstring path = path_at(dir, name);
    if (DeleteFileW(path.c_str())) return true;
    err = system_error();
    // A link to a folder is removed as a folder is, and only the link goes.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) && RemoveDirectoryW(path.c_str()))
        return true;
    return false;
}

bool remove_folder_at(int dir, const std::string& name, int& err)
{
    const std::wstring path = path_at(dir, name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        err = ENOTDIR;  // a link is no folder, whatever it leads to
        return false;
    }
    if (RemoveDirectoryW(path.c_str())) return true;
    err = system_error();
    return false;
}

bool rename_at(int from, const std::string& name, int to, const std::string& to_name, int& err)
{
    if (MoveFileExW(path_at(from, name).c_str(), path_at(to, to_name).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    err = system_error();
    return false;
}

bool exchange_at(int, const std::string&, const std::string&, int& err)
{
    // No rename swaps two folders: the caller makes two renames, between which the name
    // stands empty for a moment (never a mix of two exports).
    err = ENOSYS;
    return false;
}

bool link_at(int from, const std::string& name, int to, int& err)
{
    if (CreateHardLinkW(path_at(to, name).c_str(), path_at(from, name).c_str(), nullptr)) return true;
    err = system_error();
    return false;
}

bool is_unsupported(int err) { return err == ENOTSUP || err == EXDEV || err == ENOSYS; }

bool make_fifo(const std::string&, unsigned, int& err)
{
    err = ENOSYS;
    return false;
}

std::string link_text_at(int dir, const std::string& name)
{
    const HANDLE h = open_entry(path_at(dir, name), 0);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    const bool read = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                      static_cast<DWORD>(data.size()), &got, nullptr);
    CloseHandle(h);
    if (!read || got < sizeof(LINK_DATA)) return std::string();
    LINK_DATA head;
    std::memcpy(&head, data.data(), sizeof head);
    size_t names_at_byte = sizeof head;
    if (head.tag == IO_REPARSE_TAG_SYMLINK) names_at_byte += sizeof(ULONG);
    else if (head.tag != IO_REPARSE_TAG_MOUNT_POINT) return std::string();
    const size_t from = names_at_byte + head.print_offset;
    if (from + head.print_length > got) return std::string();
    std::wstring text(head.print_length / sizeof(wchar_t), L'\0');
    std::memcpy(&text[0], data.data() + from, text.size() * sizeof(wchar_t));
    return narrow(text);
}

bool make_link_at(const std::string& text, int dir, const std::string& name, int& err)
{
    // A link to a folder is made as one (the system keeps the two apart).
    const std::wstring target = wide(text);
    const std::wstring folder = folder_path(dir);
    const bool absolute = target.size() > 1 && (target[1] == L':' || target[0] == L'\\' || target[0] == L'/');
    const DWORD attributes = GetFileAttributesW((absolute ? target : join_folder(folder, target)).c_str());
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (CreateSymbolicLinkW(path_at(dir, name).c_str(), target.c_str(), flags)) return true;
    err = system_error();
    return false;
}

bool set_owner(int, uint32_t, uint32_t, int&) { return true; }  // no owners or groups to keep
bool set_group_at(int, const std::string&, uint32_t) { return true; }
bool set_mode_of(int, unsigned, int&) { return true; }  // a folder's read-only flag means nothing here

//-----------------------------------------------------------------------------
// Locks
//-----------------------------------------------------------------------------

namespace {

LOCKED lock_handle(HANDLE h, bool exclusive, bool wait, int& err)
{
    OVERLAPPED whole{};
    const DWORD how = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (LockFileEx(h, how, 0, MAXDWORD, MAXDWORD, &whole)) return LOCKED::TAKEN;
    err = system_error();
    return GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING ? LOCKED::BUSY : LOCKED::FAILED;
}

}  // namespace

LOCKED lock(int fd, bool exclusive, bool wait, int& err)
{
    const HANDLE h = handle_of(fd);
    STATUS st;
    if (h == INVALID_HANDLE_VALUE || !status_of_handle(h, false, st)) {
        err = EBADF;
        return LOCKED::FAILED;
    }
    if (st.kind != KIND::FOLDER) return lock_handle(h, exclusive, wait, err);
    // A folder: the lock file that stands for it, whatever path leads to it.
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) {
        err = system_error();
        return LOCKED::FAILED;
    }
    wchar_t name[64];
    swprintf(name, sizeof name / sizeof name[0], L"tirna-lock-%llx-%llx", static_cast<unsigned long long>(st.dev),
             static_cast<unsigned long long>(st.ino));
    const std::wstring path = std::wstring(temp, n) + name;
    drop_folder_lock(fd);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        err = system_error();
        return LOCKED::FAILED;
    }
    const LOCKED got = lock_handle(file, exclusive, wait, err);
    if (got != LOCKED::TAKEN) {
        CloseHandle(file);
        return got;
    }
    std::lock_guard<std::mutex> hold(folder_locks().mutex);
    folder_locks().held[fd] = file;
    return got;
}

long lock_holder(int) { return 0; }

//-----------------------------------------------------------------------------
// Processes and the terminal
//-----------------------------------------------------------------------------

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

bool set_env(const char* name, const char* value)
{
    // The C library keeps its own copy of the environment, which getenv reads; SDL_getenv
    // and a started program read the system's: both are set. (The C library takes an
    // empty value as an unset.)
    const bool c_side = _putenv_s(name, value ? value : "") == 0;
    const bool system_side = SetEnvironmentVariableA(name, value) != 0;
    return c_side && system_side;
}

void kill_self()
{
    TerminateProcess(GetCurrentProcess(), 128 + 9);  // as a kill's status reads on POSIX
    std::abort();                                     // never reached
}

bool process_alive(long pid)
{
    if (pid <= 0) return false;
    const HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!p) return GetLastError() == ERROR_ACCESS_DENIED;  // there, only not ours to ask
    DWORD code = 0;
    const bool running = GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
    CloseHandle(p);
    return running;
}

std::string program_of(long pid)
{
    const HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!p) return "";
    wchar_t path[MAX_PATH * 4];
    DWORD n = static_cast<DWORD>(sizeof path / sizeof path[0]);
    const bool got = QueryFullProcessImageNameW(p, 0, path, &n);
    CloseHandle(p);
    if (!got) return "";
    std::string name = narrow(std::wstring(path, n));
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0) name.resize(name.size() - 4);
    return name;
}

std::string folder_of_process(long) { return ""; }

std::string this_program()
{
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(sizeof path / sizeof path[0]));
    return n == 0 ? std::string() : narrow(std::wstring(path, n));
}

bool error_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

namespace {

// One word of a command line as the C library's start-up code splits it again.
std::wstring quoted(const std::wstring& word)
{
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

int run_program(const std::vector<std::string>& words, std::string& out)
{
    out.clear();
    if (words.empty()) return RUN_NOT_FOUND;
    std::wstring line;
    for (const std::string& w : words) line += (line.empty() ? L"" : L" ") + quoted(wide(w));
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return RUN_NOT_FOUND;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    const HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, SHARE_ALL, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = null_in;
    start.hStdOutput = write_end;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    const BOOL started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &start, &child);
    CloseHandle(write_end);
    if (null_in != INVALID_HANDLE_VALUE) CloseHandle(null_in);
    if (!started) {
        CloseHandle(read_end);
        return RUN_NOT_FOUND;
    }
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(read_end, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(read_end);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return ended ? static_cast<int>(code) : -1;
}

// No copies of a running process: the caller does without the answer.
bool answer_from_copy(const std::function<std::string()>&, int, std::string& answer)
{
    answer.clear();
    return false;
}
void run_apart(const std::function<void()>&, int) {}

QUIET_ERRORS::QUIET_ERRORS()
{
    saved_ = _dup(_fileno(stderr));
    const int quiet = _open("NUL", _O_WRONLY);
    if (saved_ >= 0 && quiet >= 0) _dup2(quiet, _fileno(stderr));
    if (quiet >= 0) _close(quiet);
}

QUIET_ERRORS::~QUIET_ERRORS()
{
    if (saved_ < 0) return;
    _dup2(saved_, _fileno(stderr));
    _close(saved_);
}

//-----------------------------------------------------------------------------
// Listing
//-----------------------------------------------------------------------------

namespace {

bool ends_in_bmp(const char* name)
{
    const size_t n = std::strlen(name);
    return n >= 4 && _stricmp(name + n - 4, ".bmp") == 0;
}

}  // namespace

std::vector<std::string> picture_names(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*.bmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // "*.bmp" also matches a long name whose short 8.3 name ends in .BMP ("a.bmpx"):
        // only a name that itself ends in .bmp is a picture, as on every system.
        if (ends_in_bmp(found.cFileName)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

}  // namespace platform
