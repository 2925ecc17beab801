#include "update/ZipTools.h"

#include "core/LogUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <clocale>
#include <deque>
#include <locale.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace fs = std::filesystem;
using Client::Library::VESKUtility::LogUtils;

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// A failure while creating or writing an entry's file.
class WriteError : public std::runtime_error {
public:
    WriteError(const std::string& message, int code) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// What the last UnzipFile of this thread failed on.
thread_local ZipTools::UnzipFailure t_lastFailure;

void noteFailure(ZipTools::UnzipFailure::Kind kind, int code, const std::string& text) {
    t_lastFailure.kind = kind;
    t_lastFailure.code = code;
    t_lastFailure.text = text;
}

std::string errnoText(int code, const std::string& path) {
    return std::string(std::strerror(code)) + " : '" + path + "'";
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint64_t le64(const unsigned char* p) { return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32; }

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
    std::uint64_t pos = 0;                                           // relative to start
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

la_ssize_t streamRead(struct archive*, void* data, const void** out) {
    auto* c = static_cast<StreamClient*>(data);
    if (c->in->bad()) return -1;
    std::vector<char> buf(kBufferSize);
    c->in->read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::streamsize n = c->in->gcount();
    if (c->in->bad()) return -1;
    buf.resize(static_cast<std::size_t>(n));
    std::uint64_t at = c->pos;
    c->pos += static_cast<std::uint64_t>(n);
    // The block handed out last stays valid until the next read, as the reader needs.
    c->blocks.emplace_back(at, std::move(buf));
    while (c->blocks.size() > StreamClient::kKeptBlocks) c->blocks.pop_front();
    *out = c->blocks.back().second.data();
    return static_cast<la_ssize_t>(n);
}

la_int64_t streamSeek(struct archive*, void* data, la_int64_t offset, int whence) {
    auto* c = static_cast<StreamClient*>(data);
    c->in->clear();
    std::ios_base::seekdir dir = whence == SEEK_SET ? std::ios_base::beg : whence == SEEK_CUR ? std::ios_base::cur
                                                                                              : std::ios_base::end;
    if (whence == SEEK_SET) offset += c->start;
    if (whence == SEEK_CUR) {
        // Relative to what the reader has consumed, not to the stream's own position.
        c->in->seekg(c->start + static_cast<std::streamoff>(c->pos));
    }
    c->in->seekg(offset, dir);
    if (!*c->in) return ARCHIVE_FATAL;
    c->pos = static_cast<std::uint64_t>(static_cast<std::streamoff>(c->in->tellg()) - c->start);
    return static_cast<la_int64_t>(c->pos);
}

la_int64_t streamSkip(struct archive*, void* data, la_int64_t request) {
    auto* c = static_cast<StreamClient*>(data);
    c->in->clear();
    c->in->seekg(c->start + static_cast<std::streamoff>(c->pos));
    c->in->seekg(request, std::ios_base::cur);
    if (!*c->in) return 0;
    auto now = static_cast<std::uint64_t>(static_cast<std::streamoff>(c->in->tellg()) - c->start);
    la_int64_t skipped = static_cast<la_int64_t>(now - c->pos);
    c->pos = now;
    return skipped;
}

struct ArchiveDeleter {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveDeleter>;

// An open reader over the source, seekable (directory order) or sequential.
struct Reader {
    ArchivePtr a;
    std::unique_ptr<StreamClient> client;
};

[[noreturn]] void throwArchive(struct archive* a, const std::string& what) {
    const char* msg = archive_error_string(a);
    throw ZipError(what + (msg ? std::string(": ") + msg : std::string()));
}

Reader openReader(const Source& src, bool seekable, const std::string& password) {
    Reader r;
    r.a.reset(archive_read_new());
    if (!r.a) throw ZipError("cannot create the zip reader");
    struct archive* a = r.a.get();
    if (seekable)
        archive_read_support_format_zip_seekable(a);
    else
        archive_read_support_format_zip_streamable(a);
    if (!password.empty() && archive_read_add_passphrase(a, password.c_str()) != ARCHIVE_OK)
        throwArchive(a, "cannot set the password");
    int rc = ARCHIVE_FATAL;
    switch (src.kind) {
    case Source::Kind::File:
        rc = archive_read_open_filename(a, src.path.c_str(), kBufferSize);
        break;
    case Source::Kind::Memory:
        rc = archive_read_open_memory(a, src.bytes->data(), src.bytes->size());
        break;
    case Source::Kind::Stream: {
        r.client = std::make_unique<StreamClient>(src.stream, src.streamStart);
        if (src.seekable) {
            src.stream->clear();
            src.stream->seekg(src.streamStart);
        }
        archive_read_set_callback_data(a, r.client.get());
        archive_read_set_read_callback(a, streamRead);
        if (src.seekable) {
            archive_read_set_seek_callback(a, streamSeek);
            archive_read_set_skip_callback(a, streamSkip);
        }
        rc = archive_read_open1(a);
        break;
    }
    }
    if (rc != ARCHIVE_OK) throwArchive(a, "cannot open the archive");
    return r;
}

// Next header; false at the end. Throws on a reader error.
bool nextHeader(struct archive* a, struct archive_entry** entry) {
    for (;;) {
        int rc = archive_read_next_header(a, entry);
        if (rc == ARCHIVE_EOF) return false;
        if (rc == ARCHIVE_OK || rc == ARCHIVE_WARN) return true;
        if (rc == ARCHIVE_RETRY) continue;
        throwArchive(a, "cannot read the archive");
    }
}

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

// The Info-ZIP Unicode path extra field (0x7075: version 1, CRC of the stored
// name, the name in UTF-8) of an extra block, if there is one.
std::optional<std::string> unicodePath(const unsigned char* extra, std::size_t length) {
    for (std::size_t k = 0; k + 4 <= length;) {
        std::size_t id = le16(extra + k), len = le16(extra + k + 2);
        if (k + 4 + len > length) break;
        if (id == 0x7075 && len >= 5 && extra[k + 4] == 1)
            return std::string(reinterpret_cast<const char*>(extra + k + 9), len - 5);
        k += 4 + len;
    }
    return std::nullopt;
}

// The central directory read by hand: the reader hides what the guards need
// (it cuts names at a NUL, turns backslashes into "/", and its sequential
// form never sees the Unix modes, which only the directory holds).
struct DirectoryScan {
    std::vector<DirectoryRecord> records;
    std::map<std::uint64_t, std::size_t> byOffset;
    // Per name as the reader reports it: the records that carry it.
    std::map<std::string, std::vector<std::size_t>> byVisibleName;
};

// A stored name that must never be written, whatever it turns into.
bool rawNameRefused(const std::string& raw) {
    return raw.find('\0') != std::string::npos || raw.find('\\') != std::string::npos;
}

std::string visibleName(const std::string& raw) {
    std::string v = raw.substr(0, raw.find('\0'));
    std::replace(v.begin(), v.end(), '\\', '/');
    return v;
}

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

// Reads the directory the end record points at. Records are taken as found:
// an end record whose entry count disagrees does not stop the scan.
std::optional<DirectoryScan> scanDirectory(const ReadAt& readAt, std::uint64_t size) {
    if (size < 22) return std::nullopt;
    std::size_t tailLen = static_cast<std::size_t>(std::min<std::uint64_t>(size, 22 + 65535));
    std::vector<unsigned char> tail(tailLen);
    if (!readAt(size - tailLen, tail.data(), tailLen)) return std::nullopt;
    std::size_t eocd = std::string::npos;
    for (std::size_t i = tailLen - 22 + 1; i-- > 0;)
        if (le32(&tail[i]) == 0x06054b50u) {
            eocd = i;
            break;
        }
    if (eocd == std::string::npos) return std::nullopt;
    std::uint64_t eocdPos = size - tailLen + eocd;
    std::uint64_t cdSize = le32(&tail[eocd + 12]);
    std::uint64_t cdEnd = eocdPos;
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
                    if (le32(&cd[pos + 24]) == 0xffffffffu) at += 8;
                    if (le32(&cd[pos + 20]) == 0xffffffffu) at += 8;
                    if (at + 8 <= k + 4 + len) offset = le64(x + at);
                    break;
                }
                k += 4 + len;
            }
        }
        r.localOffset = offset + shift;
        std::size_t index = scan.records.size();
        scan.byOffset[r.localOffset] = index;
        scan.byVisibleName[visibleName(r.rawName)].push_back(index);
        if (r.unicodeName && visibleName(*r.unicodeName) != visibleName(r.rawName))
            scan.byVisibleName[visibleName(*r.unicodeName)].push_back(index);
        scan.records.push_back(std::move(r));
        pos += 46 + nameLen + extraLen + commentLen;
    }
    return scan;
}

// The stored names of the local header at offset (the name, and the Unicode
// path of its extra field when there is one), or nullopt when it cannot be read.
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

// Random reads over a source, or none for a stream (its reads come from the
// blocks the reader has seen).
ReadAt readerFor(const Source& src) {
    switch (src.kind) {
    case Source::Kind::File: {
        int raw = ::open(src.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (raw < 0) return nullptr;
        std::shared_ptr<int> fd(new int(raw), [](int* p) {
            ::close(*p);
            delete p;
        });
        return [fd](std::uint64_t off, void* buf, std::size_t n) {
            std::size_t got = 0;
            while (got < n) {
                ssize_t r = ::pread(*fd, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(off + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) return false;
                got += static_cast<std::size_t>(r);
            }
            return true;
        };
    }
    case Source::Kind::Memory:
        return [&src](std::uint64_t off, void* buf, std::size_t n) {
            if (off > src.bytes->size() || n > src.bytes->size() - off) return false;
            std::memcpy(buf, src.bytes->data() + off, n);
            return true;
        };
    case Source::Kind::Stream:
        break;
    }
    return nullptr;
}

std::optional<DirectoryScan> scanSource(const Source& src) {
    if (!src.seekable) return std::nullopt;
    if (src.kind != Source::Kind::Stream) {
        ReadAt readAt = readerFor(src);
        return readAt ? scanDirectory(readAt, src.size) : std::nullopt;
    }
    auto result = scanDirectory(
        [&src](std::uint64_t off, void* buf, std::size_t n) {
            src.stream->clear();
            src.stream->seekg(src.streamStart + static_cast<std::streamoff>(off));
            src.stream->read(static_cast<char*>(buf), static_cast<std::streamsize>(n));
            return static_cast<std::size_t>(src.stream->gcount()) == n;
        },
        src.size);
    src.stream->clear();
    src.stream->seekg(src.streamStart);
    return result;
}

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

// The target path inside the output folder, or nullopt when the name must
// not be written: absolute, a drive letter, a backslash, a NUL, or steps
// that climb out of the folder.
std::optional<std::string> safeRelative(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= name.size()) {
        auto end = name.find('/', pos);
        std::string part = name.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    std::string rel;
    for (const auto& p : parts) rel += (rel.empty() ? "" : "/") + p;
    return rel;
}

// What the guards know of the entry the reader has just reported.
struct Vetting {
    bool known = false;   // the stored form could be checked
    bool refused = false; // the stored name must not be written
    EntryKind kind = EntryKind::File;
};

class Extractor {
public:
    Extractor(std::string output, const std::optional<DirectoryScan>& scan, bool seekable, ReadAt readAt,
              const StreamClient* stream)
        : m_output(std::move(output)), m_scan(scan), m_seekable(seekable), m_readAt(std::move(readAt)),
          m_stream(stream) {}

    // Writes the current entry's data to `target`; throws WriteError or ZipError.
    void writeEntry(struct archive* a, const std::string& target) {
        fs::path t(target);
        fs::path parent = t.parent_path();
        if (parent != m_lastParent) {
            std::error_code ec;
            fs::create_directories(parent, ec);
            if (ec) throw WriteError(ec.message() + " : '" + parent.string() + "'", ec.value());
            m_lastParent = parent;
        }
        // Short, whatever the entry's name: a long name must not push it past the file system's limit.
        std::string tmp =
            (parent / (".unzip-" + std::to_string(::getpid()) + "-" + std::to_string(++m_tmpCounter) + ".tmp")).string();
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            int code = errno;
            throw WriteError(errnoText(code, target), code);
        }
        auto dropTmp = [&] {
            if (fd >= 0) ::close(fd);
            fd = -1;
            ::unlink(tmp.c_str());
        };
        for (;;) {
            la_ssize_t n = archive_read_data(a, m_buf.data(), m_buf.size());
            if (n < 0) {
                dropTmp();
                throwArchive(a, "cannot read entry '" + target + "'");
            }
            if (n == 0) break;
            const char* p = m_buf.data();
            std::size_t left = static_cast<std::size_t>(n);
            while (left > 0) {
                ssize_t w = ::write(fd, p, left);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    int code = w < 0 ? errno : EIO;
                    dropTmp();
                    throw WriteError(errnoText(code, target), code);
                }
                p += w;
                left -= static_cast<std::size_t>(w);
            }
        }
        if (::close(fd) != 0) {
            int code = errno;
            fd = -1;
            dropTmp();
            throw WriteError(errnoText(code, target), code);
        }
        fd = -1;
        if (::rename(tmp.c_str(), target.c_str()) != 0) {
            int code = errno;
            dropTmp();
            throw WriteError(errnoText(code, target), code);
        }
    }

    // Goes through the entries. False after a write error or an entry that
    // cannot be read or checked (logged and finished); reader and callback
    // errors leave as exceptions.
    bool run(struct archive* a, FinishOnce& finish, const ZipTools::ProgressAction* progress, std::uint64_t total) {
        UnzipCallback* cb = finish.callback;
        std::error_code ec;
        fs::create_directories(m_output, ec);
        if (ec) return writeFailed(finish, ec.message() + " : '" + m_output + "'", ec.value());
        std::uint64_t written = 0;
        struct archive_entry* e = nullptr;
        while (nextHeader(a, &e)) {
            const char* rawName = archive_entry_pathname(e);
            if (!rawName) {
                const char* why = archive_error_string(a);
                return writeFailed(finish, std::string("an entry name cannot be read") + (why ? std::string(": ") + why : ""));
            }
            ZipEntry entry;
            entry.Name = rawName;
            if (entry.Name.empty()) continue;
            auto type = archive_entry_filetype(e);
            entry.IsDirectory = type == AE_IFDIR;
            entry.Size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
            Vetting v = vet(a, entry.Name);
            if (!v.known) return writeFailed(finish, "cannot check the stored name of entry '" + entry.Name + "'");
            if (cb && !cb->OnPreUnzip(entry)) continue;
            auto rel = v.refused ? std::nullopt : safeRelative(entry.Name);
            if (!rel) {
                skipped(entry.Name, "its name leads outside the output folder");
                continue;
            }
            if (v.kind == EntryKind::Link || type == AE_IFLNK || archive_entry_hardlink(e)) {
                skipped(entry.Name, "links are never created");
                continue;
            }
            if (v.kind == EntryKind::Device || type == AE_IFCHR || type == AE_IFBLK) {
                skipped(entry.Name, "device entries are never created");
                continue;
            }
            if (v.kind == EntryKind::Folder) entry.IsDirectory = true;
            std::string target = rel->empty() ? m_output : m_output + "/" + *rel;
            if (entry.IsDirectory) {
                fs::create_directories(target, ec);
                if (ec) return writeFailed(finish, ec.message() + " : '" + target + "'", ec.value());
                continue;
            }
            if (rel->empty()) {
                skipped(entry.Name, "a file cannot take the output folder's place");
                continue;
            }
            // Anything else that carries data (a pipe or socket mode included) is a plain file.
            try {
                writeEntry(a, target);
            } catch (const WriteError& err) {
                return writeFailed(finish, std::string("IOException: ") + err.what(), err.code());
            }
            if (cb) cb->OnPostUnzip(entry);
            if (progress && *progress && total > 0)
                (*progress)(static_cast<float>(static_cast<double>(written) / static_cast<double>(total)));
            ++written;
        }
        finish.finish(true);
        return true;
    }

private:
    // Checks the stored form of the entry just read. The seekable reader walks
    // the directory, so its names are looked up there; the sequential reader
    // reads local headers, whose stored names are read back at the offset it
    // reports, and whose modes come from the directory when there is one.
    Vetting vet(struct archive* a, const std::string& name) const {
        Vetting v;
        if (m_seekable) {
            if (!m_scan) return v;
            auto it = m_scan->byVisibleName.find(name);
            if (it == m_scan->byVisibleName.end()) return v;
            v.known = true;
            for (std::size_t i : it->second) {
                const DirectoryRecord& r = m_scan->records[i];
                if (refused(r)) v.refused = true;
                if (r.kind == EntryKind::Link || r.kind == EntryKind::Device) v.kind = r.kind;
                else if (v.kind == EntryKind::File) v.kind = r.kind;
            }
            return v;
        }
        auto offset = static_cast<std::uint64_t>(archive_read_header_position(a));
        ReadAt readAt = m_readAt;
        if (!readAt && m_stream)
            readAt = [s = m_stream](std::uint64_t off, void* buf, std::size_t n) { return s->readKept(off, buf, n); };
        if (!readAt) return v;
        auto raw = localHeaderNames(readAt, offset);
        if (!raw) return v;
        v.known = true;
        v.refused = std::any_of(raw->begin(), raw->end(), rawNameRefused);
        if (m_scan) {
            auto it = m_scan->byOffset.find(offset);
            if (it != m_scan->byOffset.end()) {
                const DirectoryRecord& r = m_scan->records[it->second];
                if (refused(r)) v.refused = true;
                v.kind = r.kind;
            }
        }
        return v;
    }

    static bool refused(const DirectoryRecord& r) {
        return rawNameRefused(r.rawName) || (r.unicodeName && rawNameRefused(*r.unicodeName));
    }

    void skipped(const std::string& name, const std::string& why) {
        LogUtils::LogError("[ZipUtility.UnzipFile]: skipped entry '" + name + "': " + why);
    }

    // A failure with a system error code is the output's; one without is the archive's.
    bool writeFailed(FinishOnce& finish, const std::string& text, int code = 0) {
        LogUtils::LogError("[ZipUtility.UnzipFile]: " + text);
        noteFailure(code != 0 ? ZipTools::UnzipFailure::Kind::Write : ZipTools::UnzipFailure::Kind::Archive, code, text);
        finish.finish(false);
        return false;
    }

    std::string m_output;
    const std::optional<DirectoryScan>& m_scan;
    bool m_seekable;
    ReadAt m_readAt;
    const StreamClient* m_stream;
    std::vector<char> m_buf = std::vector<char>(kBufferSize);
    fs::path m_lastParent;
    unsigned m_tmpCounter = 0;
};

std::uint64_t countEntries(const Source& src, const std::string& password) {
    Reader r = openReader(src, true, password);
    std::uint64_t n = 0;
    struct archive_entry* e = nullptr;
    while (nextHeader(r.a.get(), &e)) ++n;
    return n;
}

// Entry names are read as UTF-8 whatever the process locale: the reader
// converts stored UTF-8 names into the thread's locale, and fails in "C".
class Utf8Names {
public:
    Utf8Names() {
        static const locale_t utf8 = [] {
            for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
                if (locale_t l = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) return l;
            return static_cast<locale_t>(0);
        }();
        if (utf8) m_previous = ::uselocale(utf8);
    }
    ~Utf8Names() {
        if (m_previous) ::uselocale(m_previous);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(0);
};

// One archive: scan, open the reader, extract.
bool extract(const Source& src, const std::string& output, const std::string& password, FinishOnce& finish,
             const ZipTools::ProgressAction* progress) {
    Utf8Names utf8;
    bool seekable = progress != nullptr;
    auto scan = scanSource(src);
    std::uint64_t total = 0;
    if (seekable) total = scan ? scan->records.size() : countEntries(src, password);
    Reader reader = openReader(src, seekable, password);
    Extractor x(output, scan, seekable, src.kind == Source::Kind::Stream ? nullptr : readerFor(src),
                reader.client.get());
    bool ok = x.run(reader.a.get(), finish, progress, total);
    if (ok && seekable) LogUtils::Log("解压完成!");
    return ok;
}

Source streamSource(std::istream* in) {
    Source src(Source::Kind::Stream);
    src.stream = in;
    auto start = in->tellg();
    if (start != std::streampos(-1)) {
        in->seekg(0, std::ios_base::end);
        auto end = in->tellg();
        in->clear();
        in->seekg(start);
        if (end != std::streampos(-1) && end >= start) {
            src.seekable = true;
            src.streamStart = static_cast<std::streamoff>(start);
            src.size = static_cast<std::uint64_t>(end - start);
        }
    }
    return src;
}

// Runs `body` as the worker of an asynchronous form; `fail` is called at
// most once, also when an error escapes a callback.
void runWorker(std::function<void(const std::function<void()>&)> body, ZipTools::Action failCallback) {
    std::thread([body = std::move(body), failCallback = std::move(failCallback)] {
        bool failed = false;
        auto fail = [&] {
            if (failed) return;
            failed = true;
            if (!failCallback) return;
            try {
                failCallback();
            } catch (const std::exception& e) {
                LogUtils::LogException(e);
            } catch (...) {
            }
        };
        try {
            body(fail);
        } catch (const std::exception& e) {
            LogUtils::LogException(e);
            fail();
        } catch (...) {
            LogUtils::LogError("[ZipUtility.UnzipFile]: unknown error");
            fail();
        }
    }).detach();
}

} // namespace

bool ZipTools::UnzipFile(const std::string& _filePathName, const std::string& _outputPath,
                         const std::string& _password, UnzipCallback* _unzipCallback,
                         const ProgressAction& _onProgressAction) {
    FinishOnce finish{_unzipCallback};
    t_lastFailure = {};
    if (_filePathName.empty() || _outputPath.empty()) {
        noteFailure(UnzipFailure::Kind::Archive, 0, "no archive or output folder");
        finish.finish(false);
        return false;
    }
    try {
        Source src(Source::Kind::File);
        src.path = _filePathName;
        std::error_code ec;
        if (!fs::is_regular_file(_filePathName, ec)) throw ZipError("archive not found : '" + _filePathName + "'");
        src.size = fs::file_size(_filePathName, ec);
        src.seekable = !ec;
        return extract(src, _outputPath, _password, finish, _onProgressAction ? &_onProgressAction : nullptr);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("[ZipUtility.UnzipFile]: ") + engine::typeNameOf(typeid(e)) + ": " + e.what());
        noteFailure(UnzipFailure::Kind::Archive, 0, e.what());
        finish.finish(false);
        return false;
    }
}

ZipTools::UnzipFailure ZipTools::LastFailure() { return t_lastFailure; }

bool ZipTools::UnzipFile(const Bytes& _fileBytes, const std::string& _outputPath, const std::string& _password,
                         UnzipCallback* _unzipCallback, const ProgressAction& _onProgressAction) {
    FinishOnce finish{_unzipCallback};
    if (_outputPath.empty()) {
        finish.finish(false);
        return false;
    }
    Source src(Source::Kind::Memory);
    src.bytes = &_fileBytes;
    src.size = _fileBytes.size();
    src.seekable = true;
    return extract(src, _outputPath, _password, finish, _onProgressAction ? &_onProgressAction : nullptr);
}

bool ZipTools::UnzipFile(std::istream* _inputStream, const std::string& _outputPath, const std::string& _password,
                         UnzipCallback* _unzipCallback) {
    FinishOnce finish{_unzipCallback};
    if (!_inputStream || _outputPath.empty()) {
        finish.finish(false);
        return false;
    }
    Source src = streamSource(_inputStream);
    return extract(src, _outputPath, _password, finish, nullptr);
}

bool ZipTools::UnzipFileAndGetProgress(std::istream* _inputStream, const std::string& _outputPath,
                                       const std::string& _password, UnzipCallback* _unzipCallback,
                                       const ProgressAction& _onProgressAction) {
    FinishOnce finish{_unzipCallback};
    if (!_inputStream || _outputPath.empty()) {
        finish.finish(false);
        return false;
    }
    Source src = streamSource(_inputStream);
    if (!src.seekable) throw ZipError("the random-access reader needs a seekable stream");
    static const ProgressAction noProgress = [](float) {};
    return extract(src, _outputPath, _password, finish, _onProgressAction ? &_onProgressAction : &noProgress);
}

void ZipTools::UnzipFileAsync(const std::string& _filePathName, const std::string& _outputPath,
                              const std::string& _password, Action _finishAction,
                              std::shared_ptr<UnzipCallback> _unzipCallback, ProgressAction _onProgressAction,
                              Action _unzipFailCallback) {
    runWorker(
        [=, finishAction = std::move(_finishAction), callback = std::move(_unzipCallback),
         progress = std::move(_onProgressAction)](const std::function<void()>& fail) {
            if (UnzipFile(_filePathName, _outputPath, _password, callback.get(), progress)) {
                if (finishAction) finishAction();
            } else {
                fail();
            }
        },
        std::move(_unzipFailCallback));
}

void ZipTools::UnzipFilesAsync(const std::vector<std::string>& _filesPath, const std::string& _outputPath,
                               const std::string& _password, Action _finishAction,
                               std::shared_ptr<UnzipCallback> _unzipCallback, ProgressAction _onProgressAction,
                               Action _unzipFailCallback, ProgressAction _onUnZipProgress) {
    runWorker(
        [=, finishAction = std::move(_finishAction), callback = std::move(_unzipCallback),
         progress = std::move(_onProgressAction),
         onUnZipProgress = std::move(_onUnZipProgress)](const std::function<void()>& fail) {
            const std::size_t n = _filesPath.size();
            for (std::size_t i = 0; i < n; ++i) {
                ProgressAction archiveProgress = [&progress, i, n](float p) {
                    if (progress) progress(static_cast<float>((static_cast<double>(i) + p) / static_cast<double>(n)));
                };
                if (!UnzipFile(_filesPath[i], _outputPath, _password, callback.get(), archiveProgress)) {
                    fail();
                    return;
                }
                LogUtils::LogFormat("正在解压第{0}个压缩包[{1}].", static_cast<int>(i + 1), _filesPath[i]);
                if (onUnZipProgress) onUnZipProgress(static_cast<float>(static_cast<double>(i) / static_cast<double>(n)));
            }
            if (finishAction) finishAction();
        },
        std::move(_unzipFailCallback));
}
