// platform — everything the program asks of the operating system that POSIX and Windows
// do differently, behind one set of calls: opening without following links or waiting on
// a fifo, what stands at a name, writing and syncing a file and a folder, replacing a name
// at once (and exchanging two), advisory locks, processes, the folder listing of pictures
// and the native line end. platform_posix.cpp and platform_windows.cpp each hold one side;
// nothing else in the project names a system header of either.
//
// Files and folders are descriptors (int, NO_FILE when none): on Windows those of the C
// library, whose system handle the Windows side takes where it needs one. A call that
// fails gives the system's error number in `err`; system_words says it in words.
//
// This is the lowest floor: it includes nothing of the project.
//
// Index
//   Words and numbers
//   What stands at a name: KIND, STATUS
//   Opening, reading, writing, syncing
//   Names: replace, link, remove
//   Names inside an open folder
//   Locks
//   Processes and the terminal
//   Listing
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace platform {

//-----------------------------------------------------------------------------
// Words and numbers
//-----------------------------------------------------------------------------

constexpr int NO_FILE = -1;  // the descriptor of a file that could not be had

// The line end of the platform's own text files: what a text file written on it ends its
// lines with ("\n" on POSIX, CR LF on Windows).
#ifdef _WIN32
constexpr char NATIVE_LINE_END[] = "\r\n";
#else
constexpr char NATIVE_LINE_END[] = "\n";
#endif

// The error number of the last failed system call of this thread.
int last_error();
// The system's words for an error number ("No such file or directory").
std::string system_words(int err);
// The error numbers the callers tell apart, as this system numbers them.
bool is_missing(int err);       // nothing stands at the name
bool is_taken(int err);         // something stands at the name already
bool is_link_refused(int err);  // a link stood where none may be followed

// `t` as the local time.
bool local_time(std::time_t t, std::tm& out);

//-----------------------------------------------------------------------------
// What stands at a name
//-----------------------------------------------------------------------------

enum class KIND { NONE, FILE, FOLDER, LINK, FIFO, SOCKET, DEVICE, OTHER };

// What the system says of a file. Device and inode (Windows: volume serial and file
// index) tell a file from another at the same name; the change time moves with every
// write and every change of the times themselves (Windows has none: the write time).
struct STATUS {
    KIND     kind     = KIND::NONE;
    uint64_t dev      = 0;
    uint64_t ino      = 0;
    uint64_t size     = 0;  // bytes
    int64_t  mtime_ns = 0;  // modification time, ns since the epoch
    int64_t  ctime_ns = 0;  // change time, ns since the epoch
    unsigned mode     = 0;  // permission bits (07777); 0 where the system keeps none
    uint32_t uid      = 0;  // owner and group; 0 where the system keeps none
    uint32_t gid      = 0;
};

// The status of what stands at `path`: with `follow`, where its links lead. False, with
// `err`, when nothing can be said (is_missing(err): nothing there).
bool status_of(const std::string& path, bool follow, STATUS& out, int& err);
// The status of an open file or folder.
bool status_of_open(int fd, STATUS& out);
// True when this process may write the file at `path`; false with `err`.
bool can_write(const std::string& path, int& err);

//-----------------------------------------------------------------------------
// Opening, reading, writing, syncing
//-----------------------------------------------------------------------------

// `path` opened for reading, in binary: never waiting on a fifo (the caller refuses what
// is not a file), with `follow` false never through a link at the name itself. NO_FILE
// with `err`.
int open_read(const std::string& path, bool follow, int& err);
// A new file at `path`, for reading and writing, in binary: made exclusively, never
// through a link. `mode` is its permission bits where the system keeps them.
int create_new(const std::string& path, unsigned mode, int& err);
// A folder opened to sync it or to lock it. NO_FILE with `err`.
int open_folder(const std::string& path, int& err);

// Up to `n` bytes: how many, 0 at the end, −1 with `err`.
long read_some(int fd, char* into, size_t n, int& err);
// Up to `n` bytes from `offset`, the position unmoved: how many, −1 with `err`.
long read_at(int fd, char* into, size_t n, uint64_t offset, int& err);
// All of `n` bytes, or false with `err`.
bool write_all(int fd, const char* from, size_t n, int& err);
// Moves the position (SEEK_SET, SEEK_CUR, SEEK_END): the new position, or −1.
long long seek(int fd, long long offset, int whence);
// Every byte of the file on disk.
bool sync(int fd, int& err);
// The entries of a folder on disk (after a rename in it), where the system can; a failed
// sync is no error: the files themselves are synced.
void sync_folder(const std::string& folder);
bool close(int fd);

// The owner, group and permissions of `like` onto the open file. The owner first: a
// change of owner clears the set-id bits, which the mode then restores. Only a privileged
// process may give a file away, so a refused owner leaves the writer's own.
void take_owner_and_mode(int fd, const STATUS& like);
// The permission bits of the file at `path`, where the system keeps them.
void set_mode(const std::string& path, unsigned mode);

//-----------------------------------------------------------------------------
// Names
//-----------------------------------------------------------------------------

// `from` takes the name `to` at once, replacing what stood there; false with `err`.
bool replace(const std::string& from, const std::string& to, int& err);
// The file at `existing` takes the name `name` too, only where nothing stands there
// (never over anything): false with `err` (is_taken(err): the name is in use). Where the
// system links no files, `existing` moves to `name` instead.
bool link_new(const std::string& existing, const std::string& name, int& err);
bool remove_file(const std::string& path);
// A fifo (a named pipe in the file system) made at `path`; false with `err`, where
// is_unsupported(err) says the system makes none (Windows: its pipes have no file name).
bool make_fifo(const std::string& path, unsigned mode, int& err);

//-----------------------------------------------------------------------------
// Names inside an open folder
//-----------------------------------------------------------------------------

// The calls below name an entry `name` of the folder open as `dir` (a plain name, or the
// names of nested entries joined by '/' as in "map/3/0.png"; "." the folder itself) and
// never follow a link at that name: the folder a caller checked is the one it works in,
// whatever is renamed around it. (Windows names no entry through a folder's handle: the
// entry is named by the path the system gives the open folder now, so a folder renamed
// meanwhile is still the one worked in, and a link at the name itself is refused, never
// followed.)

// The set-group bit of STATUS::mode: what is made in such a folder takes its group.
constexpr unsigned SET_GROUP_BIT = 02000;

// The names in the folder but "." and "..", in the system's order.
std::vector<std::string> names_at(int dir);
bool status_at(int dir, const std::string& name, STATUS& out, int& err);
// The folder `name` opened; NO_FILE with `err` (is_not_folder(err): a link or a file
// stands there).
int open_folder_at(int dir, const std::string& name, int& err);
bool is_not_folder(int err);
bool make_folder_at(int dir, const std::string& name, unsigned mode, int& err);
// A file opened for reading, never waiting on a fifo.
int open_read_at(int dir, const std::string& name, int& err);
// A new file for writing, made exclusively.
int create_new_at(int dir, const std::string& name, unsigned mode, int& err);
bool remove_at(int dir, const std::string& name, int& err);         // a file or a link
bool remove_folder_at(int dir, const std::string& name, int& err);  // an empty folder
// `name` of `from` takes the name `to_name` in `to`, replacing a file there.
bool rename_at(int from, const std::string& name, int to, const std::string& to_name, int& err);
// One rename that swaps the entries `a` and `b` of `dir`; false with `err` where the system
// has none (then is_unsupported(err)): the caller makes two renames.
bool exchange_at(int dir, const std::string& a, const std::string& b, int& err);
// `name` of `from` as `name` in `to` too: a hard link, never over anything. Where the file
// system links none, is_unsupported(err).
bool link_at(int from, const std::string& name, int to, int& err);
bool is_unsupported(int err);
// What the link `name` says; empty when it is none.
std::string link_text_at(int dir, const std::string& name);
bool make_link_at(const std::string& text, int dir, const std::string& name, int& err);
// Owner, group and permission bits, where the system keeps them (else all true: nothing
// to keep). `uid` UNCHANGED keeps the owner.
constexpr uint32_t UNCHANGED = 0xFFFFFFFFu;
bool set_owner(int fd, uint32_t uid, uint32_t gid, int& err);
bool set_group_at(int dir, const std::string& name, uint32_t gid);
bool set_mode_of(int fd, unsigned mode, int& err);

//-----------------------------------------------------------------------------
// Locks
//-----------------------------------------------------------------------------

// An advisory lock on an open file or folder, dropped with its descriptor or the process.
enum class LOCKED { TAKEN, BUSY, FAILED };  // BUSY: another holds it
LOCKED lock(int fd, bool exclusive, bool wait, int& err);

// The process that holds a lock on the folder open as `fd`, as the system lists it; 0 when
// none is listed (or the system lists none).
long lock_holder(int fd);

//-----------------------------------------------------------------------------
// Processes and the terminal
//-----------------------------------------------------------------------------

long process_id();
// Sets the environment variable `name` to `value` (unset for null) for this process and
// the programs it starts, as both the C library's getenv and SDL_getenv read it. False
// when the system refused it.
bool set_env(const char* name, const char* value);
// Ends this process at once, as a kill would: nothing of it runs on (a test's stop).
[[noreturn]] void kill_self();
// True when a process of that number runs, ours to signal or not.
bool process_alive(long pid);
// The program of a process as the system names it ("tirna-tools"); empty when unknown.
std::string program_of(long pid);
// The working folder of a process; empty when unknown.
std::string folder_of_process(long pid);
// The path of the running program itself; empty when unknown.
std::string this_program();
// True when the standard error stream is a terminal.
bool error_is_terminal();
// Runs `words` (the program, found on the search path, then its arguments) with nothing
// for its input, and what it writes to its standard output into `out`; its error output
// is the caller's. Its exit status, −1 when it did not end normally, RUN_NOT_FOUND when it
// could not be started at all.
constexpr int RUN_NOT_FOUND = 127;
int run_program(const std::vector<std::string>& words, std::string& out);

// Work done in a copy of this process (POSIX fork), where what it loads (a GL driver, its
// threads) never enters this one. Windows makes no such copies: there, no answer comes.
#ifdef _WIN32
constexpr bool COPIES_PROCESSES = false;
#else
constexpr bool COPIES_PROCESSES = true;
#endif
// `ask` run in a copy, and what it returned; false when no copy could be made or it gave
// no answer within `deadline_ms` (it is then ended). Nothing of this process's (its
// buffers, its exit handlers) runs twice.
bool answer_from_copy(const std::function<std::string()>& ask, int deadline_ms, std::string& answer);
// `work` run in a copy that nobody waits for, with nothing for its input and output, ended
// by the system `deadline_ms` after it began when it has not ended by then.
void run_apart(const std::function<void()>& work, int deadline_ms);

// The standard error stream sent nowhere for as long as this lives (what a driver says
// while it starts for a probe nobody asked to see).
class QUIET_ERRORS {
public:
    QUIET_ERRORS();
    ~QUIET_ERRORS();
    QUIET_ERRORS(const QUIET_ERRORS&) = delete;
    QUIET_ERRORS& operator=(const QUIET_ERRORS&) = delete;

private:
    int saved_ = NO_FILE;
};

//-----------------------------------------------------------------------------
// Listing
//-----------------------------------------------------------------------------

// The names of the pictures in `folder`: every entry whose name ends in ".bmp" (any case)
// that is not a folder (a link to one counts as one), in the order the system lists them.
std::vector<std::string> picture_names(const std::string& folder);

}  // namespace platform
