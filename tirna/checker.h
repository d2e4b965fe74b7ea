// checker — the world checker's state and the parts its units share: where the findings
// go, the read reports, the file's text as a stream and the writer's text compared with it
// as it is written, and the checks of the two level files (check_level.cpp). Only the
// checker's own units include it; others use check.h.
#pragma once

#include <streambuf>
#include <string>

#include "check.h"
#include "memory.h"

//-----------------------------------------------------------------------------
// The checker's state
//-----------------------------------------------------------------------------

struct CHECKER {
    CHECK_RESULT&      result;               // where the findings go
    MEMORY&            mem;                  // the world as the editor loads it
    std::string        map_file;             // as named to the checker
    std::string        mob_file;             // as named to the checker
    LEVEL_READ_REPORT  maps_report;          // what the map reader met; empty when it could not run
    LEVEL_READ_REPORT  mobs_report;          // what the mob reader met; empty when it could not run
    const std::string* maps_text = nullptr;  // the map file's text, once read; not owned
    bool               value_lines = false;  // maps_report holds the line of every value read

    void add(FINDING_CODE code, const std::string& file, int line, std::string message, int map = -1,
             int column = -1, int row = -1)
    {
        (finding_kind(code).error ? result.errors : result.warnings) += 1;
        result.findings.push_back(make_finding(code, file, line, std::move(message), map, column, row));
    }
};

// A file's text read as a stream where it lies, without the copy an istringstream makes.
class TEXTIN : public std::streambuf {
public:
    explicit TEXTIN(const std::string& text)
    {
        char* p = const_cast<char*>(text.data());  // only ever read: no put area is set
        setg(p, p, p + text.size());
    }
};

// A writer's text compared with a file's as it is written, without a copy of either: only
// once they differ is the writer's text kept, the file's bytes before the difference and
// the writer's to the end of the line where it lies, which is all that the layout warning
// looks at. The mob records are put one by one; the map writer writes through the stream.
class AS_WRITTEN : public std::streambuf {
public:
    explicit AS_WRITTEN(const std::string& file) : file_(file) {}

    void put(const char* s, size_t n);

    // The file is byte for byte what was written.
    bool same() const { return !differs_ && at_ == file_.size(); }
    // The line of the first difference is kept whole: nothing written later matters.
    bool complete() const { return kept_line_; }
    // What was written, through the line of the first difference from the file.
    std::string written() const { return differs_ ? kept_ : file_.substr(0, at_); }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int_type        overflow(int_type c) override;

private:
    const std::string& file_;
    size_t             at_        = 0;      // bytes of the file matched so far
    bool               differs_   = false;  // a byte differs, or the file ended first
    bool               kept_line_ = false;  // kept_ holds the line of the difference whole
    std::string        kept_;               // the writer's text kept once it differs
};

// Values of the map file that were read, background and separator included: those
// before the stop.
int read_values(const CHECKER& c);

// The line of value v of the map file (as LEVEL_READ_REPORT::value_line), v < read_values.
int value_line(CHECKER& c, int v);

// Whether any of the box [x, x + 32) × [y, y + 32) lies on the map.
bool box_on_map(const MOBDATA& mob);

//-----------------------------------------------------------------------------
// The checks of the level files
//-----------------------------------------------------------------------------

// Each reads its file's text into c.mem as the editor does, fills its report and adds
// its findings, the layout warning among them.
void check_maps(CHECKER& c, const std::string& text);
void check_mobs(CHECKER& c, const std::string& text);
