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
#include <optional>
#include <set>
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
    using std::runtime_error::runtime_error;
};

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

struct StreamClient {
    std::istream* in;
    std::streamoff start;
    std::vector<char> buf = std::vector<char>(kBufferSize);
};

la_ssize_t streamRead(struct archive*, void* data, const void** out) {
    auto* c = static_cast<StreamClient*>(data);
    if (c->in->bad()) return -1;
    c->in->read(c->buf.data(), static_cast<std::streamsize>(c->buf.size()));
    std::streamsize n = c->in->gcount();
    if (c->in->bad()) return -1;
    *out = c->buf.data();
    return static_cast<la_ssize_t>(n);
}

la_int64_t streamSeek(struct archive*, void* data, la_int64_t offset, int whence) {
    auto* c = static_cast<StreamClient*>(data);
    c->in->clear();
    std::ios_base::seekdir dir = whence == SEEK_SET ? std::ios_base::beg : whence == SEEK_CUR ? std::ios_base::cur
                                                                                              : std::ios_base::end;
    if (whence == SEEK_SET) offset += c->start;
    c->in->seekg(offset, dir);
    if (!*c->in) return ARCHIVE_FATAL;
    return static_cast<la_int64_t>(c->in->tellg()) - c->start;
}

la_int64_t streamSkip(struct archive*, void* data, la_int64_t request) {
    auto* c = static_cast<StreamClient*>(data);
    c->in->clear();
    auto before = c->in->tellg();
    c->in->seekg(request, std::ios_base::cur);
    if (!*c->in) return 0;
    return static_cast<la_int64_t>(c->in->tellg() - before);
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
        r.client = std::make_unique<StreamClient>(StreamClient{src.stream, src.streamStart});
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

struct DirectoryScan {
    std::uint64_t entries = 0;
    // Entries never to write, by the name the reader reports for them: names
    // holding a NUL (the reader cuts them there) or a backslash (the reader
    // turns it into "/"), and links or special files by their attributes
    // (the sequential reader cannot see those).
    std::set<std::string> rejected;
};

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
    std::uint64_t entries = le16(&tail[eocd + 10]);
    std::uint64_t cdSize = le32(&tail[eocd + 12]);
    std::uint64_t cdEnd = eocdPos;
    if (entries == 0xffff || cdSize == 0xffffffffu || le32(&tail[eocd + 16]) == 0xffffffffu) {
        unsigned char loc[20];
        if (eocdPos < 20 || !readAt(eocdPos - 20, loc, 20) || le32(loc) != 0x07064b50u) return std::nullopt;
        std::uint64_t z64 = le64(loc + 8);
        unsigned char rec[56];
        if (z64 + 56 > size || !readAt(z64, rec, 56) || le32(rec) != 0x06064b50u) return std::nullopt;
        entries = le64(rec + 32);
        cdSize = le64(rec + 40);
        cdEnd = z64;
    }
    if (cdSize > cdEnd || cdSize > (std::uint64_t(1) << 30)) return std::nullopt;
    std::vector<unsigned char> cd(static_cast<std::size_t>(cdSize));
    if (cdSize && !readAt(cdEnd - cdSize, cd.data(), cd.size())) return std::nullopt;
    DirectoryScan scan;
    std::size_t pos = 0;
    while (pos + 46 <= cd.size() && le32(&cd[pos]) == 0x02014b50u) {
        std::size_t nameLen = le16(&cd[pos + 28]), extraLen = le16(&cd[pos + 30]), commentLen = le16(&cd[pos + 32]);
        if (pos + 46 + nameLen > cd.size()) return std::nullopt;
        std::string name(reinterpret_cast<const char*>(&cd[pos + 46]), nameLen);
        unsigned system = cd[pos + 5];
        std::uint32_t mode = le32(&cd[pos + 38]) >> 16;
        std::uint32_t type = mode & 0170000u;
        bool special = system == 3 && type != 0 && type != 0100000u && type != 0040000u;
        auto nul = name.find('\0');
        if (nul != std::string::npos || name.find('\\') != std::string::npos || special) {
            std::string visible = name.substr(0, nul);
            std::replace(visible.begin(), visible.end(), '\\', '/');
            scan.rejected.insert(visible);
        }
        ++scan.entries;
        pos += 46 + nameLen + extraLen + commentLen;
    }
    if (scan.entries != entries && entries != 0xffff) return std::nullopt;
    return scan;
}

std::optional<DirectoryScan> scanSource(const Source& src) {
    if (!src.seekable) return std::nullopt;
    switch (src.kind) {
    case Source::Kind::File: {
        int fd = ::open(src.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        auto result = scanDirectory(
            [fd](std::uint64_t off, void* buf, std::size_t n) {
                std::size_t got = 0;
                while (got < n) {
                    ssize_t r = ::pread(fd, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(off + got));
                    if (r < 0 && errno == EINTR) continue;
                    if (r <= 0) return false;
                    got += static_cast<std::size_t>(r);
                }
                return true;
            },
            src.size);
        ::close(fd);
        return result;
    }
    case Source::Kind::Memory:
        return scanDirectory(
            [&src](std::uint64_t off, void* buf, std::size_t n) {
                if (off + n > src.bytes->size()) return false;
                std::memcpy(buf, src.bytes->data() + off, n);
                return true;
            },
            src.size);
    case Source::Kind::Stream: {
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
    }
    return std::nullopt;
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
std::optional<std::string> safeRelative(const std::string& name, const std::set<std::string>& rejected) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || rejected.count(name))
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

class Extractor {
public:
    Extractor(std::string output, const std::set<std::string>& rejected) : m_output(std::move(output)), m_rejected(rejected) {}

    // Writes the current entry's data to `target`; throws WriteError or ZipError.
    void writeEntry(struct archive* a, const std::string& target) {
        fs::path t(target);
        fs::path parent = t.parent_path();
        if (parent != m_lastParent) {
            std::error_code ec;
            fs::create_directories(parent, ec);
            if (ec) throw WriteError(ec.message() + " : '" + parent.string() + "'");
            m_lastParent = parent;
        }
        std::string tmp = (parent / ("." + t.filename().string() + ".unzip-" + std::to_string(++m_tmpCounter) + "-" +
                                     std::to_string(::getpid())))
                              .string();
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) throw WriteError(errnoText(errno, target));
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
                    throw WriteError(errnoText(code, target));
                }
                p += w;
                left -= static_cast<std::size_t>(w);
            }
        }
        if (::close(fd) != 0) {
            int code = errno;
            fd = -1;
            dropTmp();
            throw WriteError(errnoText(code, target));
        }
        fd = -1;
        if (::rename(tmp.c_str(), target.c_str()) != 0) {
            int code = errno;
            dropTmp();
            throw WriteError(errnoText(code, target));
        }
    }

    // Goes through the entries. False after a write error (logged and
    // finished); reader and callback errors leave as exceptions.
    bool run(struct archive* a, FinishOnce& finish, const ZipTools::ProgressAction* progress, std::uint64_t total) {
        UnzipCallback* cb = finish.callback;
        std::error_code ec;
        fs::create_directories(m_output, ec);
        if (ec) {
            LogUtils::LogError("[ZipUtility.UnzipFile]: " + ec.message() + " : '" + m_output + "'");
            finish.finish(false);
            return false;
        }
        std::uint64_t written = 0;
        struct archive_entry* e = nullptr;
        while (nextHeader(a, &e)) {
            const char* rawName = archive_entry_pathname(e);
            ZipEntry entry;
            entry.Name = rawName ? rawName : "";
            if (entry.Name.empty()) continue;
            auto type = archive_entry_filetype(e);
            entry.IsDirectory = type == AE_IFDIR;
            entry.Size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
            if (cb && !cb->OnPreUnzip(entry)) continue;
            auto rel = safeRelative(entry.Name, m_rejected);
            if (!rel) continue;
            if (type != AE_IFDIR && type != AE_IFREG) continue; // links and special files are never created
            std::string target = rel->empty() ? m_output : m_output + "/" + *rel;
            if (entry.IsDirectory) {
                fs::create_directories(target, ec);
                if (ec) return writeFailed(finish, ec.message() + " : '" + target + "'");
                continue;
            }
            if (rel->empty()) continue;
            try {
                writeEntry(a, target);
            } catch (const WriteError& err) {
                return writeFailed(finish, std::string("IOException: ") + err.what());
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
    bool writeFailed(FinishOnce& finish, const std::string& text) {
        LogUtils::LogError("[ZipUtility.UnzipFile]: " + text);
        finish.finish(false);
        return false;
    }

    std::string m_output;
    const std::set<std::string>& m_rejected;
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

// One archive: scan, open the reader, extract.
bool extract(const Source& src, const std::string& output, const std::string& password, FinishOnce& finish,
             const ZipTools::ProgressAction* progress) {
    bool seekable = progress != nullptr;
    auto scan = scanSource(src);
    std::uint64_t total = 0;
    if (seekable) total = scan ? scan->entries : countEntries(src, password);
    static const std::set<std::string> none;
    Reader reader = openReader(src, seekable, password);
    Extractor x(output, scan ? scan->rejected : none);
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
    if (_filePathName.empty() || _outputPath.empty()) {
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
        finish.finish(false);
        return false;
    }
}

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
