// tiled_file — see the header.
#include "tiled_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>


#include "file_kind.h"
#include "platform.h"

namespace {

// "489 MB"; a bound below a megabyte (a test's) in bytes.
std::string megabytes(size_t bytes)
{
    return bytes < (1u << 20) ? std::to_string(bytes) + " bytes" : std::to_string(bytes / (1024 * 1024)) + " MB";
}

const std::string MAP_ROOM_WORDS = " (room for " + std::to_string(TILED_MOBS_MAX) + " mobs, the most one map holds)";

// "is more than 1465 MB, the most a map may hold (room for 2000000 mobs, ...)".
std::string past_size_bound(size_t limit)
{
    return "is more than " + megabytes(limit) + ", the most " +
           (limit >= TILED_MAP_MAX ? "a map may hold" + MAP_ROOM_WORDS : std::string("a file of this kind may hold"));
}

}  // namespace

std::string past_tmx_bound(size_t limit)
{
    return "is more than " + megabytes(limit) + ", the most a map in TMX may hold" + MAP_ROOM_WORDS;
}

bool read_named_file(const std::string& path, NAMED_LINK links, std::string& bytes, std::string& reason,
                     size_t limit)
{
    bytes.clear();
    // A fifo opens at once instead of waiting for a writer; the check after the open (on
    // what was opened, not on the name again) refuses it.
    int err = 0;
    const int fd = platform::open_read(path, links != NAMED_LINK::REFUSE, err);
    if (fd == platform::NO_FILE) {
        reason = platform::is_link_refused(err) && links == NAMED_LINK::REFUSE
                     ? std::string("is a link, not a file")
                     : "cannot be opened: " + platform::system_words(err);
        return false;
    }
    platform::STATUS st;
    bool ok = platform::status_of_open(fd, st);
    if (!ok) reason = "cannot be looked at: " + platform::system_words(platform::last_error());
    else if (st.kind != platform::KIND::FILE) {
        reason = std::string("is ") + file_kind(st.kind) + ", not a file";
        ok = false;
    } else if (st.size > limit) {
        reason = past_size_bound(limit);
        ok = false;
    }
    if (ok) {
        // The size may change while it is read: the bound holds on what arrives.
        bytes.resize(static_cast<size_t>(st.size));
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() > limit) break;
                bytes.resize(std::min(limit + 1, bytes.size() + 65536));
            }
            const long n = platform::read_some(fd, bytes.data() + got, bytes.size() - got, err);
            if (n < 0) {
                reason = "cannot be read: " + platform::system_words(err);
                ok = false;
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (ok && got > limit) {
            reason = past_size_bound(limit);
            ok = false;
        }
        bytes.resize(ok ? got : 0);
    }
    platform::close(fd);
    return ok;
}

std::string escaped(const std::string& name) { return value_prefix(name, std::string::npos); }

// `keep` counts bytes of the value before escaping, so the result can be longer. With keep 40 and
// a two-byte character at bytes 39 and 40, the cut moves back to 39.
std::string value_prefix(const std::string& value, size_t keep)
{
    size_t cut = value.size();
    if (cut > keep) {
        // Cut on a character's first byte, so the message stays valid UTF-8.
        cut = keep;
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    }
    // A refusal is one line: a line break or another control character in the value is
    // written as an escape, as a C string would show it.
    std::string out;
    out.reserve(cut + 8);
    for (size_t i = 0; i < cut; ++i) {
        // Unsigned, or bytes of 0x80 and up could compare as negative and be escaped as control
        // characters.
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            // High half first: 0x1b is written as \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (cut < value.size()) out += "… (" + std::to_string(value.size()) + " bytes)";
    return out;
}

namespace {

bool too_deep(const std::string& text, size_t at, int limit, std::string& reason)
{
    const long long line = 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n');
    reason = "nested more than " + std::to_string(limit) + " deep at line " + std::to_string(line) +
             "; Tiled's files nest a few levels";
    return true;
}

}  // namespace

TILED_PARSE_BOUND tiled_parse_bound;

std::string past_parse_bound(const char* what, size_t bound)
{
    return "holds more than " + std::to_string(bound) + " " + what + ", more than a map of " +
           std::to_string(TILED_MOBS_MAX) + " mobs (the most one map holds) is made of; refused unread";
}

// One pass with a counter and no recursion, so deep text can't exhaust the stack here. Brackets
// aren't matched by kind.
bool json_too_deep(const std::string& text, std::string& reason, int limit)
{
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Steps over the escaped character, so \" doesn't end the string and brackets after it
            // stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 100, the 100th open bracket passes and the 101st is refused.
            if (++depth > limit) return too_deep(text, i, limit, reason);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Never below zero: stray closers at the start would otherwise buy extra depth later.
            --depth;
        }
    }
    return false;
}

bool xml_too_deep(const std::string& text, std::string& reason, int limit)
{
    int depth = 0;
    size_t i = 0;
    // Without an end mark it moves to the end of the text, where the next search for '<' finds
    // nothing and the loop ends.
    const auto skip_past = [&](const char* end) {
        const size_t found = text.find(end, i);
        i = found == std::string::npos ? text.size() : found + std::strlen(end);
    };
    while ((i = text.find('<', i)) != std::string::npos) {
        const size_t open = i;
        // Comments and CDATA are tested before the plain "<!", which matches them too and would
        // stop at the first '>' inside them.
        if (text.compare(i, 4, "<!--") == 0) skip_past("-->");
        else if (text.compare(i, 9, "<![CDATA[") == 0) skip_past("]]>");
        else if (text.compare(i, 2, "<?") == 0) skip_past("?>");
        else if (text.compare(i, 2, "<!") == 0) skip_past(">");  // a declaration
        else if (text.compare(i, 2, "</") == 0) {
            if (depth > 0) --depth;
            skip_past(">");
        } else {
            // A start tag: its end is the first '>' outside a quoted attribute value.
            char quote = 0;
            size_t j = i + 1;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // A tag closed by "/>" adds no depth; one cut off by the end of the text counts as
            // open.
            const bool empty = j < text.size() && text[j - 1] == '/';
            if (!empty && ++depth > limit) return too_deep(text, open, limit, reason);
            i = j < text.size() ? j + 1 : text.size();
        }
    }
    return false;
}
