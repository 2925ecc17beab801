// Extraction of one archive into a folder, with the guards on every entry.
#include "update/ZipToolsInternal.h"

#include "core/LogUtils.h"

#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <locale.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Client::Library::VESKUtility::LogUtils;

namespace ZipToolsInternal {

namespace {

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

std::string errnoText(int code, const std::string& path) {
    return std::string(std::strerror(code)) + " : '" + path + "'";
}

} // namespace

void noteFailure(ZipTools::UnzipFailure::Kind kind, int code, const std::string& text) {
    t_lastFailure.kind = kind;
    t_lastFailure.code = code;
    t_lastFailure.text = text;
}

void clearFailure() { t_lastFailure = {}; }

ZipTools::UnzipFailure lastFailure() { return t_lastFailure; }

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

namespace {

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
        std::string tmp = (parent /
                           (".unzip-" + std::to_string(::getpid()) + "-" + std::to_string(++m_tmpCounter) + ".tmp"))
                              .string();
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
                return writeFailed(finish,
                                   std::string("an entry name cannot be read") + (why ? std::string(": ") + why : ""));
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
        noteFailure(code != 0 ? ZipTools::UnzipFailure::Kind::Write : ZipTools::UnzipFailure::Kind::Archive, code,
                    text);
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

} // namespace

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

} // namespace ZipToolsInternal
