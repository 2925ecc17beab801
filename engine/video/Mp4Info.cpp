/*
 * Finds the movie header by walking boxes through a ReadAt callback, so that one parser serves
 * both a seekable stream and a block of memory. Each readMp4Info overload wraps its source in such
 * a callback and hands it to readInfo with the total size. readInfo looks for "moov" in the whole
 * source, then for "mvhd" inside the range found. A failed search leaves its reason in why, which
 * is copied to the caller's error string when there is one.
 */
#include "engine/video/Mp4Info.h"

#include <cstring>
#include <functional>
#include <sstream>

namespace engine::video {

namespace {

// Reads count bytes at an offset; false when they are not all there.
using ReadAt = std::function<bool(std::uint64_t offset, void* out, std::size_t count)>;

// Most significant byte first: 00 00 03 E8 gives 1000. With n above 8 the leading bytes would be
// shifted out.
std::uint64_t bigEndian(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

struct Range {
    std::uint64_t begin = 0; // content, after the box header
    std::uint64_t end = 0;
};

// The first box of that type among the boxes that fill [begin, end).
std::optional<Range> findBox(const ReadAt& read, std::uint64_t begin, std::uint64_t end, const char* type,
                             std::string& why) {
    std::uint64_t pos = begin;
    // pos never passes end, so the unsigned difference cannot wrap. A tail shorter than 8 bytes
    // holds no header and ends the search.
    while (end - pos >= 8) {
        unsigned char head[16];
        if (!read(pos, head, 8)) {
            why = "cannot read a box header";
            return std::nullopt;
        }
        std::uint64_t size = bigEndian(head, 4);
        std::uint64_t header = 8;
        // Size 1 means that the real size follows the type as 8 more bytes, which makes the header
        // 16 bytes long.
        if (size == 1) {
            if (end - pos < 16 || !read(pos + 8, head + 8, 8)) {
                why = "cannot read a 64-bit box size";
                return std::nullopt;
            }
            size = bigEndian(head + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - pos; // to the end of its container
        }
        const std::string name(reinterpret_cast<const char*>(head + 4), 4);
        // Comparing with the space left, not with pos + size, avoids overflow on a huge 64-bit
        // size. The lower bound makes the walk advance by at least 8 bytes: a size of 4 ends here.
        if (size < header || size > end - pos) {
            why = "box '" + name + "' runs past its container";
            return std::nullopt;
        }
        if (std::memcmp(head + 4, type, 4) == 0) return Range{pos + header, pos + size};
        pos += size;
    }
    why = std::string("no '") + type + "' box";
    return std::nullopt;
}

std::optional<Mp4Info> readInfo(const ReadAt& read, std::uint64_t size, std::string* error) {
    std::string why;
    auto fail = [&](std::string w) -> std::optional<Mp4Info> {
        if (error) *error = std::move(w);
        return std::nullopt;
    };
    auto moov = findBox(read, 0, size, "moov", why);
    if (!moov) return fail(why);
    auto mvhd = findBox(read, moov->begin, moov->end, "mvhd", why);
    if (!mvhd) return fail(why);
    unsigned char b[32];
    const std::uint64_t length = mvhd->end - mvhd->begin;
    if (length < 1 || !read(mvhd->begin, b, 1)) return fail("empty 'mvhd' box");
    const int version = b[0];
    if (version > 1) return fail("unknown 'mvhd' version " + std::to_string(version));
    // Version 1 has 8-byte times and duration: 4 + 8 + 8 puts the time scale at 20 and the
    // duration at 24, 32 bytes in all. Version 0 has 4-byte ones: 12, 16 and 20.
    const std::size_t need = version == 1 ? 32 : 20;
    if (length < need || !read(mvhd->begin, b, need)) return fail("short 'mvhd' box");
    Mp4Info info;
    if (version == 1) {
        info.timescale = static_cast<std::uint32_t>(bigEndian(b + 20, 4));
        info.units = bigEndian(b + 24, 8);
        if (info.units == UINT64_MAX) return fail("the movie's duration is unknown");
    } else {
        info.timescale = static_cast<std::uint32_t>(bigEndian(b + 12, 4));
        info.units = bigEndian(b + 16, 4);
        if (info.units == 0xFFFFFFFFu) return fail("the movie's duration is unknown");
    }
    if (info.timescale == 0) return fail("the movie's time scale is 0");
    return info;
}

} // namespace

std::optional<Mp4Info> readMp4Info(std::istream& in, std::string* error) {
    // A failbit left by earlier use would make tellg answer -1.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) {
        if (error) *error = "cannot read the stream";
        return std::nullopt;
    }
    ReadAt read = [&in](std::uint64_t offset, void* out, std::size_t count) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
        return in.gcount() == static_cast<std::streamsize>(count);
    };
    return readInfo(read, static_cast<std::uint64_t>(end), error);
}

std::optional<Mp4Info> readMp4Info(std::string_view bytes, std::string* error) {
    ReadAt read = [bytes](std::uint64_t offset, void* out, std::size_t count) {
        // The offset is checked first so that the subtraction cannot wrap.
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
    };
    return readInfo(read, bytes.size(), error);
}

} // namespace engine::video
