// finding — the finding record made from its code, and its printed forms.
#include "finding.h"

#include <nlohmann/json.hpp>

// Severity and code text are both taken from the table row of `id`, so the printed fields agree
// with the enumerator programs match on; callers supply only the place and the message.
FINDING make_finding(FINDING_CODE id, const std::string& file, int line, std::string message, int map, int column,
                     int row)
{
    const FINDING_KIND& kind = finding_kind(id);
    return FINDING{file, line, kind.error ? "error" : "warning", kind.name, std::move(message), map, column, row, id};
}

std::string finding_line(const FINDING& f)
{
    std::string out = f.file;
    // Lines count from 1, so -1 leaves just the file name before the message.
    if (f.line > 0) out += ":" + std::to_string(f.line);
    out += ": " + f.severity + ": " + f.message;
    // Map, column and row count from 0, hence >= 0 here; column and row are printed only when a
    // map is given.
    if (f.map >= 0) {
        out += " (map " + std::to_string(f.map);
        if (f.column >= 0) out += ", column " + std::to_string(f.column);
        if (f.row >= 0) out += ", row " + std::to_string(f.row);
        out += ")";
    }
    return out + " [" + f.code + "]";
}

std::string findings_json(const std::vector<FINDING>& findings)
{
    // Starting as an array makes an empty list print as [] and not null; the ordered type keeps
    // the keys as inserted.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const FINDING& f : findings)
        out.push_back({{"file", f.file},
                       {"line", f.line},
                       {"severity", f.severity},
                       {"code", f.code},
                       {"message", f.message},
                       {"map", f.map},
                       {"column", f.column},
                       {"row", f.row}});
    // Quoted file text may hold any byte; JSON must stay valid UTF-8 all the same.
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
