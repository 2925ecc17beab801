#pragma once
// The pieces of the zip tools, shared by their source files: archive sources
// and the reader over them (ZipArchiveSource.cpp), the central directory read
// by hand for the guards (ZipDirectoryScan.cpp), and extraction into a folder
// (ZipExtractor.cpp). ZipTools.cpp holds the public entry points.
#include "update/ZipTools.h"

#include <archive.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <ios>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZipToolsInternal {

inline constexpr std::size_t kBufferSize = 64 * 1024;

inline std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint64_t le64(const unsigned char* p) { return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32; }

// --- archive sources -------------------------------------------------------

// Random reads over the archive bytes, for the directory scan.
using ReadAt = std::function<bool(std::uint64_t offset, void* buf, std::size_t n)>;

struct Source {
    enum class Kind { File, Memory, Stream };
    explicit Source(Kind k) : kind(k) {}
    Kind kind;
    std::string path;
    const ZipTools::Bytes* bytes = nullptr;
    std::istream* stream = nullptr;
    std::streamoff streamStart = 0;
    bool seekable = false;
    std::uint64_t size = 0;
};

// Reads an istream for the reader, counting its own position. The last few
// blocks are kept, so the raw local header of the entry just read can still
// be looked at (a stream that cannot seek offers no other way).
struct StreamClient {
    static constexpr std::size_t kKeptBlocks = 4;
    std::istream* in;
    std::streamoff start;
    std::uint64_t pos = 0;                                          // relative to start
    std::deque<std::pair<std::uint64_t, std::vector<char>>> blocks; // (offset, bytes), newest last

    StreamClient(std::istream* s, std::streamoff st) : in(s), start(st) {}

    // Copies n bytes at offset from the kept blocks; false when they are gone.
    bool readKept(std::uint64_t offset, void* out, std::size_t n) const {
        auto* dst = static_cast<char*>(out);
        while (n > 0) {
            bool found = false;
            for (const auto& [at, bytes] : blocks) {
                if (offset < at || offset >= at + bytes.size()) continue;
                std::size_t k = std::min<std::size_t>(n, static_cast<std::size_t>(at + bytes.size() - offset));
                std::memcpy(dst, bytes.data() + (offset - at), k);
                dst += k;
                offset += k;
                n -= k;
                found = true;
                break;
            }
            if (!found) return false;
        }
        return true;
    }
};

struct ArchiveDeleter {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveDeleter>;

// An open reader over the source, seekable (directory order) or sequential.
struct Reader {
    ArchivePtr a;
    std::unique_ptr<StreamClient> client;
};

// Throws ZipError with the reader's own error text after `what`.
[[noreturn]] void throwArchive(struct archive* a, const std::string& what);
// Opens the reader; throws ZipError.
Reader openReader(const Source& src, bool seekable, const std::string& password);
// Next header; false at the end. Throws on a reader error.
bool nextHeader(struct archive* a, struct archive_entry** entry);
// Random reads over a source, or none for a stream (its reads come from the
// blocks the reader has seen).
ReadAt readerFor(const Source& src);
// A stream read from its current position; seekable when it can tell its end.
Source streamSource(std::istream* in);
// The entries the seekable reader reports.
std::uint64_t countEntries(const Source& src, const std::string& password);

// --- central directory scan ------------------------------------------------

// What an entry's Unix mode (or its name) makes of it.
enum class EntryKind { File, Folder, Link, Device };

// One record of the archive's central directory, as stored.
struct DirectoryRecord {
    std::string rawName;
    std::optional<std::string> unicodeName; // the Info-ZIP Unicode path, which the reader prefers
    std::uint64_t localOffset = 0;
    EntryKind kind = EntryKind::File;
};

// The central directory read by hand: the reader hides what the guards need
// (it cuts names at a NUL, turns backslashes into "/", and its sequential
// form never sees the Unix modes, which only the directory holds).
struct DirectoryScan {
    std::vector<DirectoryRecord> records;
    std::map<std::uint64_t, std::size_t> byOffset;
    // Per name as the reader reports it: the records that carry it.
    std::map<std::string, std::vector<std::size_t>> byVisibleName;
};

// The Info-ZIP Unicode path extra field (0x7075: version 1, CRC of the stored
// name, the name in UTF-8) of an extra block, if there is one.
std::optional<std::string> unicodePath(const unsigned char* extra, std::size_t length);
// A stored name that must never be written, whatever it turns into.
bool rawNameRefused(const std::string& raw);
// The name as the reader reports it: cut at a NUL, backslashes as "/".
std::string visibleName(const std::string& raw);
// Reads the directory the end record points at. Records are taken as found:
// an end record whose entry count disagrees does not stop the scan.
std::optional<DirectoryScan> scanDirectory(const ReadAt& readAt, std::uint64_t size);
// The stored names of the local header at offset (the name, and the Unicode
// path of its extra field when there is one), or nullopt when it cannot be read.
std::optional<std::vector<std::string>> localHeaderNames(const ReadAt& readAt, std::uint64_t offset);
// The directory of a seekable source; nullopt for one that cannot seek or has none.
std::optional<DirectoryScan> scanSource(const Source& src);

// --- extraction ------------------------------------------------------------

// Calls OnFinished at most once per archive.
struct FinishOnce {
    UnzipCallback* callback;
    bool done = false;
    void finish(bool result) {
        if (done) return;
        done = true;
        if (callback) callback->OnFinished(result);
    }
};

// Records what the last UnzipFile of this thread failed on.
void noteFailure(ZipTools::UnzipFailure::Kind kind, int code, const std::string& text);
void clearFailure();
ZipTools::UnzipFailure lastFailure();

// The target path inside the output folder, or nullopt when the name must
// not be written: absolute, a drive letter, a backslash, a NUL, or steps
// that climb out of the folder.
std::optional<std::string> safeRelative(const std::string& name);

// One archive: scan, open the reader, extract. Reader errors throw ZipError.
bool extract(const Source& src, const std::string& output, const std::string& password, FinishOnce& finish,
             const ZipTools::ProgressAction* progress);

} // namespace ZipToolsInternal
