// The central directory read by hand: the reader hides what the guards need
// (it cuts names at a NUL, turns backslashes into "/", and its sequential
// form never sees the Unix modes, which only the directory holds).
#include "update/ZipToolsInternal.h"

#include <algorithm>

namespace ZipToolsInternal {

namespace {

// System 3 is Unix, which keeps the file mode in the upper 16 bits: 0xA1FF0000 gives 0120777,
// masked to 0120000, a link. Without a Unix type, a trailing slash or backslash marks a folder.
EntryKind kindOf(unsigned system, std::uint32_t externalAttributes, const std::string& raw) {
    std::uint32_t type = (externalAttributes >> 16) & 0170000u;
    if (system == 3 && type != 0) {
        switch (type) {
        case 0120000u: return EntryKind::Link;
        case 0020000u:
        case 0060000u: return EntryKind::Device;
        case 0040000u: return EntryKind::Folder;
        default: return EntryKind::File; // regular, and pipes or sockets that carry data
        }
    }
    return !raw.empty() && (raw.back() == '/' || raw.back() == '\\') ? EntryKind::Folder : EntryKind::File;
}

} // namespace

// Walks the extra fields, each a 2-byte id, a 2-byte length and the payload. The Unicode path
// payload has a version byte and a 4-byte checksum before the name, so a length of 12 leaves a
// 7-byte name. The checksum is not compared here.
std::optional<std::string> unicodePath(const unsigned char* extra, std::size_t length) {
    for (std::size_t k = 0; k + 4 <= length;) {
        std::size_t id = le16(extra + k), len = le16(extra + k + 2);
        // A field that claims more bytes than remain ends the walk.
        if (k + 4 + len > length) break;
        if (id == 0x7075 && len >= 5 && extra[k + 4] == 1)
            return std::string(reinterpret_cast<const char*>(extra + k + 9), len - 5);
        k += 4 + len;
    }
    return std::nullopt;
}

bool rawNameRefused(const std::string& raw) {
    return raw.find('\0') != std::string::npos || raw.find('\\') != std::string::npos;
}

// Repeats the reader's changes to a name, so that directory records can be looked up by the name
// it reports: a\b followed by a NUL and more text becomes a/b.
std::string visibleName(const std::string& raw) {
    std::string v = raw.substr(0, raw.find('\0'));
    std::replace(v.begin(), v.end(), '\\', '/');
    return v;
}

// Finds the end record, then the directory in front of it, and indexes its records. No result
// means that the end record or the directory could not be read; a malformed record merely ends the
// list early.
std::optional<DirectoryScan> scanDirectory(const ReadAt& readAt, std::uint64_t size) {
    if (size < 22) return std::nullopt;
    // The end record has 22 fixed bytes and a comment of at most 65535, so its signature must lie
    // within this tail.
    std::size_t tailLen = static_cast<std::size_t>(std::min<std::uint64_t>(size, 22 + 65535));
    std::vector<unsigned char> tail(tailLen);
    if (!readAt(size - tailLen, tail.data(), tailLen)) return std::nullopt;
    std::size_t eocd = std::string::npos;
    // Searches backwards, so the match nearest the end wins. For a tail of 22 bytes only i = 0 is
    // tried.
    for (std::size_t i = tailLen - 22 + 1; i-- > 0;)
        if (le32(&tail[i]) == 0x06054b50u) {
            eocd = i;
            break;
        }
    if (eocd == std::string::npos) return std::nullopt;
    std::uint64_t eocdPos = size - tailLen + eocd;
    std::uint64_t cdSize = le32(&tail[eocd + 12]);
    std::uint64_t cdEnd = eocdPos;
    // A field filled with ones means that the value sits in the zip64 record, found through the
    // 20-byte locator just before the end record. The directory then ends where that record
    // starts.
    if (le16(&tail[eocd + 10]) == 0xffff || cdSize == 0xffffffffu || le32(&tail[eocd + 16]) == 0xffffffffu) {
        unsigned char loc[20];
        if (eocdPos >= 20 && readAt(eocdPos - 20, loc, 20) && le32(loc) == 0x07064b50u) {
            std::uint64_t z64 = le64(loc + 8);
            unsigned char rec[56];
            if (z64 + 56 <= size && readAt(z64, rec, 56) && le32(rec) == 0x06064b50u) {
                cdSize = le64(rec + 40);
                cdEnd = z64;
            }
        }
    }
    // The first test keeps cdEnd - cdSize from wrapping; the second limits the allocation below to
    // 1 GiB. A size still at 0xffffffff, with no zip64 record found, fails here too.
    if (cdSize > cdEnd || cdSize > (std::uint64_t(1) << 30)) return std::nullopt;
    std::vector<unsigned char> cd(static_cast<std::size_t>(cdSize));
    if (cdSize && !readAt(cdEnd - cdSize, cd.data(), cd.size())) return std::nullopt;
    // Data in front of the archive (a self-extractor) shifts every offset.
    std::uint64_t shift = cdEnd - cdSize - std::min<std::uint64_t>(le32(&tail[eocd + 16]), cdEnd - cdSize);
    DirectoryScan scan;
    std::size_t pos = 0;
    while (pos + 46 <= cd.size() && le32(&cd[pos]) == 0x02014b50u) {
        std::size_t nameLen = le16(&cd[pos + 28]), extraLen = le16(&cd[pos + 30]), commentLen = le16(&cd[pos + 32]);
        if (pos + 46 + nameLen + extraLen > cd.size()) break;
        DirectoryRecord r;
        r.rawName.assign(reinterpret_cast<const char*>(&cd[pos + 46]), nameLen);
        r.unicodeName = unicodePath(&cd[pos + 46 + nameLen], extraLen);
        // Byte 5 is the upper half of the "version made by" field and names the system that wrote
        // the attributes.
        r.kind = kindOf(cd[pos + 5], le32(&cd[pos + 38]), r.rawName);
        std::uint64_t offset = le32(&cd[pos + 42]);
        if (offset == 0xffffffffu) {
            // The zip64 extra field holds the sizes that overflowed, then the offset.
            const unsigned char* x = &cd[pos + 46 + nameLen];
            for (std::size_t k = 0; k + 4 <= extraLen;) {
                std::size_t id = le16(x + k), len = le16(x + k + 2);
                if (k + 4 + len > extraLen) break;
                if (id == 0x0001) {
                    std::size_t at = k + 4;
                    // Sizes appear in the field only if their 32-bit slots overflowed. With both
                    // present and k = 0, the offset is at 4 + 8 + 8 = 20, which needs a field
                    // length of at least 24.
                    if (le32(&cd[pos + 24]) == 0xffffffffu) at += 8;
                    if (le32(&cd[pos + 20]) == 0xffffffffu) at += 8;
                    if (at + 8 <= k + 4 + len) offset = le64(x + at);
                    break;
                }
                k += 4 + len;
            }
        }
        // Counted from the start of the source: a directory of 1000 bytes ending at 5000 but
        // recorded at 3500 gives a shift of 500, so an entry recorded at 0 is found at 500.
        r.localOffset = offset + shift;
        std::size_t index = scan.records.size();
        scan.byOffset[r.localOffset] = index;
        // Several records can share a visible name, so all their indices are kept and
        // Extractor::vet can weigh each one. In byOffset the last record for an offset wins.
        scan.byVisibleName[visibleName(r.rawName)].push_back(index);
        if (r.unicodeName && visibleName(*r.unicodeName) != visibleName(r.rawName))
            scan.byVisibleName[visibleName(*r.unicodeName)].push_back(index);
        scan.records.push_back(std::move(r));
        pos += 46 + nameLen + extraLen + commentLen;
    }
    return scan;
}

// Returns the stored name first, then the Unicode one if present. The name follows the 30 fixed
// bytes and the extra fields follow the name.
std::optional<std::vector<std::string>> localHeaderNames(const ReadAt& readAt, std::uint64_t offset) {
    unsigned char h[30];
    if (!readAt(offset, h, sizeof h) || le32(h) != 0x04034b50u) return std::nullopt;
    std::string name(le16(h + 26), '\0');
    std::vector<unsigned char> extra(le16(h + 28));
    if (!name.empty() && !readAt(offset + 30, name.data(), name.size())) return std::nullopt;
    if (!extra.empty() && !readAt(offset + 30 + name.size(), extra.data(), extra.size())) return std::nullopt;
    std::vector<std::string> names{std::move(name)};
    if (auto u = unicodePath(extra.data(), extra.size())) names.push_back(std::move(*u));
    return names;
}

std::optional<DirectoryScan> scanSource(const Source& src) {
    if (!src.seekable) return std::nullopt;
    if (src.kind != Source::Kind::Stream) {
        ReadAt readAt = readerFor(src);
        return readAt ? scanDirectory(readAt, src.size) : std::nullopt;
    }
    auto result = scanDirectory(
        [&src](std::uint64_t off, void* buf, std::size_t n) {
            // A short read leaves the stream failed, which would make the next seekg do nothing.
            src.stream->clear();
            src.stream->seekg(src.streamStart + static_cast<std::streamoff>(off));
            src.stream->read(static_cast<char*>(buf), static_cast<std::streamsize>(n));
            return static_cast<std::size_t>(src.stream->gcount()) == n;
        },
        src.size);
    // The stream goes back to the archive's start, whatever the scan found.
    src.stream->clear();
    src.stream->seekg(src.streamStart);
    return result;
}

} // namespace ZipToolsInternal
