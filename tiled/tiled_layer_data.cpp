// tiled_layer_data — Tiled's numbers and the decoding of a layer's data (tiled_layer_data.h).
#include "tiled_layer_data.h"

#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tiled_file.h"
#include "tiled_refusal.h"

bool parse_integer(const std::string& text, long long& value)
{
    // The longest value that fits, -9223372036854775808, has 20 characters, so longer text is
    // turned away before it is converted.
    if (text.empty() || text.size() > 20) return false;
    // strtoll reports overflow only through errno and leaves it alone on success, so an old error
    // would otherwise be taken for this call's.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Comparing `end` with the real end of the string refuses trailing characters such as the "x"
    // in "12x". `value` is written only after this, so a failed call leaves the caller's number as
    // it was.
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    value = v;
    return true;
}

bool parse_real(const std::string& text, double& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan" and returns infinity on overflow; the finite test turns
    // all of these away.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parse_gid(const std::string& text, uint32_t& gid)
{
    long long v = 0;
    if (!parse_integer(text, v) || v < 0 || v > 0xFFFFFFFFll) return false;
    gid = static_cast<uint32_t>(v);
    return true;
}

std::vector<uint32_t> csv_gids(const std::string& text)
{
    std::vector<uint32_t> gids;
    // Blank data has to be caught here, because in the loop its one empty token would be refused
    // as an empty value.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return gids;
    size_t pos = 0;
    for (;;) {
        size_t comma = text.find(',', pos);
        const bool last = comma == std::string::npos;
        if (last) comma = text.size();
        std::string token = text.substr(pos, comma - pos);
        const size_t a = token.find_first_not_of(" \t\r\n");
        const size_t b = token.find_last_not_of(" \t\r\n");
        token = a == std::string::npos ? std::string() : token.substr(a, b - a + 1);
        if (token.empty()) {
            // "1,2," ends with an empty token after two values and is accepted. "1,,2" is refused
            // after value 1, since that empty token is not the last, and "," alone is refused
            // after value 0.
            if (last && !gids.empty()) break;  // a separator after the last value
            refuse("CSV data with an empty value after value " + std::to_string(gids.size()));
        }
        uint32_t gid = 0;
        if (!parse_gid(token, gid))
            refuse("CSV value " + std::to_string(gids.size() + 1) + " \"" + value_prefix(token, 20) + "\" is not a gid");
        gids.push_back(gid);
        if (last || gids.size() > LAYER_CELLS) break;  // too many: the size check says so
        pos = comma + 1;
    }
    return gids;
}

namespace {

// Collects six bits per character and puts out a byte whenever eight are there. For "AQAAAA==", A
// and Q give 12 bits, the first byte is 16 >> 4 = 1 and 4 bits remain; the six letters make the
// bytes 1, 0, 0, 0 and the last 4 bits are dropped. Bits already used shift out of the top of the
// unsigned buffer.
std::string base64_bytes(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    bool padded = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const size_t v = alphabet.find(c);
        // Once a "=" has been seen, only more "=" or white space may follow; a letter after it is
        // refused like a foreign character.
        if (v == std::string::npos || padded) refuse("base64 data holds the character '" + std::string(1, c) + "'");
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// Inflates to at most `limit` bytes: a layer's data is small, and a file that claims more
// must not make us allocate what it claims.
std::string inflated(const std::string& packed, int window_bits, size_t limit, const std::string& what)
{
    z_stream zs{};
    if (inflateInit2(&zs, window_bits) != Z_OK) refuse("cannot start zlib");
    // The one byte beyond the limit tells data that just fits from data that is too large: for 300
    // cells the limit is 1200 bytes, and only an oversized stream fills byte 1201.
    std::string out(limit + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for the whole stream in one call, so any status but Z_STREAM_END means the
    // output ran out of room or the input is damaged or incomplete. `got` then tells which.
    const int status = inflate(&zs, Z_FINISH);
    const size_t got = zs.total_out;
    inflateEnd(&zs);
    if (status != Z_STREAM_END) {
        if (got > limit) refuse(what + " data unpacks to more than " + std::to_string(limit / 4) + " tiles");
        refuse(what + " data is damaged or cut short");
    }
    out.resize(got);
    return out;
}

}  // namespace

std::vector<uint32_t> base64_gids(const std::string& text, const std::string& compression)
{
    std::string bytes = base64_bytes(text);
    const size_t limit = LAYER_CELLS * 4;
    if (compression == "zlib") bytes = inflated(bytes, MAX_WBITS, limit, "zlib");
    else if (compression == "gzip") bytes = inflated(bytes, MAX_WBITS + 16, limit, "gzip");
    else if (!compression.empty())
        refuse("data compressed with " + in_quotes(compression) + "; save the map with CSV, base64, zlib or gzip");
    if (bytes.size() % 4 != 0) refuse("base64 data of " + std::to_string(bytes.size()) + " bytes, not whole gids");
    std::vector<uint32_t> gids(bytes.size() / 4);
    for (size_t i = 0; i < gids.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        // Each byte is widened to uint32_t before the shift, so a high byte of 0x80 does not run
        // into the sign bit of an int. The bytes 01 00 00 80 give 0x80000001: gid 1 with its top
        // flip bit set.
        gids[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return gids;
}
