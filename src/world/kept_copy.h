// kept_copy — copies of a level file kept beside it before something replaces it: the
// file as it was when its reading stopped short (".orig"), another program's version that
// a save is about to write over (".theirs"), the pair an import replaces
// (".before-import").
//
// A copy is made under the first free name, <file>.<mark>, then <file>.<mark>.2, .3, ...,
// and appears whole or not at all; a name in use is never written. The same bytes are
// never kept twice: when an existing copy of that mark already holds them, it is named
// instead. Only when every name up to KEPT_COPY_MAX is taken does keeping fail, and the
// reason then names the folder and the oldest copies to remove.
#pragma once

#include <string>

constexpr int KEPT_COPY_MAX = 1000;  // copies of one mark beside one file, at most

// The marks in use.
constexpr char KEPT_UNREAD[]  = "orig";           // the part a short read never looked at
constexpr char KEPT_THEIRS[]  = "theirs";         // what another program wrote
constexpr char KEPT_IMPORTED[] = "before-import"; // what an import replaced
constexpr char KEPT_UNFINISHED[] = "unfinished";  // what a save stopped part-way had written
constexpr char KEPT_DROPPED[]  = "dropped";       // a recovery copy's older edits of maps a Ctrl+r dropped again

constexpr const char* KEPT_MARKS[] = {KEPT_UNREAD, KEPT_THEIRS, KEPT_IMPORTED, KEPT_UNFINISHED, KEPT_DROPPED};

// The name a copy of `file` is written under before it takes its own: <file>.<mark>.new.
std::string kept_copy_temp_target(const std::string& file, const std::string& mark);
// <file>.<mark> for n = 1, <file>.<mark>.<n> after.
std::string kept_copy_path(const std::string& file, int n, const std::string& mark = KEPT_UNREAD);

// What keep_copy did.
struct KEPT {
    std::string name;           // the copy that holds the bytes; empty when there was no file
    bool        again = false;  // an earlier copy already held the same bytes: nothing new written
};

// Keeps the file at `path` as it stands (its own permissions, its owner where the process
// may). A file that is not there gives an empty name and true: there is nothing to lose.
// A file that is not a plain one, or cannot be read, is refused with the reason.
bool keep_copy(const std::string& path, const std::string& mark, KEPT& kept, std::string& reason);
// The same, with the bytes of the file at `from` kept as copies of `path`: what another
// name held for it (a save's temporary file) is kept beside the file it was meant for.
bool keep_copy_of(const std::string& from, const std::string& path, const std::string& mark, KEPT& kept,
                  std::string& reason);
