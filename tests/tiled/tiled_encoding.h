// tiled_encoding — layer data encoded as Tiled saves it (base64, zlib, gzip), for tests
// that hand the importer what Tiled would have written.
#pragma once

#include <zlib.h>

#include <string>

namespace testsupport {

// Turns raw layer bytes into text for a map file: deflated packs them into one zlib or gzip
// stream, base64 makes any bytes printable, and the caller chains the two when it wants both.
inline std::string base64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps a byte above 127 from sign-extending over its
        // neighbours' bits.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        // A lone last byte "M" (77) gives "TQ==": indices 19 and 16, then padding.
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

// window_bits 15: zlib, 31: gzip.
inline std::string deflated(const std::string& bytes, int window_bits)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets the single Z_FINISH call below end the stream without a loop.
    std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the unused zero bytes, which would otherwise follow the stream.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace testsupport
