#include "platform/FileTools.h"

#include "platform/Md5Digest.h"
#include "platform/RSADecoder.h"

#include "core/LogUtils.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/runtime/Application.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Client::Library::VESKUtility {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string errnoText(int code, const std::string& path) {
    return std::string(std::strerror(code)) + " : '" + path + "'";
}

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Closes now; the errno of a failed close, else 0.
    int close() {
        if (m_fd < 0) return 0;
        int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Writes everything; 0 or the errno of the failure.
int writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::string ensureFolder(const std::string& path) {
    fs::create_directories(path);
    return path;
}

void copyFileOver(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) throw fs::filesystem_error("move file", from, to, ec);
    copyFileOver(from, to);
    fs::remove(from);
}

void moveTree(const fs::path& source, const fs::path& dest) {
    if (!fs::exists(dest)) fs::create_directories(dest);
    std::vector<fs::path> files, folders;
    for (const auto& e : fs::directory_iterator(source)) {
        if (e.is_directory() && !e.is_symlink()) folders.push_back(e.path());
        else files.push_back(e.path());
    }
    for (const auto& f : files) {
        fs::path target = dest / f.filename();
        if (fs::exists(fs::symlink_status(target)) && !fs::is_directory(fs::symlink_status(target))) fs::remove(target);
        moveFile(f, target);
    }
    for (const auto& d : folders) moveTree(d, dest / d.filename());
}

// The digest line of a split info file ("md5:<hex>"), or "" when there is none.
std::string splitInfoDigest(const std::string& infoPath) {
    auto text = engine::readFile(infoPath);
    if (!text) return {};
    std::size_t pos = 0;
    while (pos <= text->size()) {
        auto end = text->find('\n', pos);
        std::string line = text->substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("md5:", 0) == 0) return line.substr(4);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return {};
}

} // namespace

bool FileTools::IsDiskFullCode(int code) {
    return code == ENOSPC
#ifdef EDQUOT
           || code == EDQUOT
#endif
        ;
}

bool FileTools::IsDiskFullError(int code, const std::string& message) {
    if (code != 0) return IsDiskFullCode(code);
    return lower(message).find("full") != std::string::npos;
}

std::string FileTools::GetDocumentPath() {
    return ensureFolder(engine::Application::persistentDataPath() + "/Documents/");
}

std::string FileTools::GetTempDocumentPath() {
    return ensureFolder(engine::Application::persistentDataPath() + "/Temp/");
}

std::string FileTools::GetPlatformPath() {
    return ensureFolder(engine::Application::persistentDataPath() + "/" + engine::Application::platform() + "/");
}

void FileTools::CreateDirectory(const std::string& _filePath) {
    if (_filePath.empty()) return;
    fs::path folder = fs::path(_filePath).parent_path();
    if (folder.empty()) return;
    if (!fs::exists(folder)) fs::create_directories(folder);
}

void FileTools::ReCreateDirectory(const std::string& _directoryPath) {
    if (fs::exists(_directoryPath)) fs::remove_all(_directoryPath);
    fs::create_directories(_directoryPath);
}

int FileTools::CreateFile(const std::string& _filePath, const Bytes& _bytes, bool _overwrite,
                          const EmptyAction& _noticeFullDisk) {
    return CreateFile(_filePath, std::string_view(reinterpret_cast<const char*>(_bytes.data()), _bytes.size()),
                      _overwrite, _noticeFullDisk);
}

int FileTools::CreateFile(const std::string& _filePath, std::string_view _bytes, bool _overwrite,
                          const EmptyAction& _noticeFullDisk) {
    if (_overwrite) {
        auto st = fs::symlink_status(_filePath);
        // Only a plain file or a link is removed; a device node is written to.
        if (fs::is_regular_file(st) || fs::is_symlink(st)) fs::remove(_filePath);
        if (fs::is_directory(fs::symlink_status(_filePath))) {
            std::error_code ec;
            if (!fs::remove(_filePath, ec) || ec)
                throw IOException("CreateFile: a folder that is not empty is in the way : '" + _filePath + "'",
                                  ec ? ec.value() : ENOTEMPTY);
        }
    }
    Fd fd(::open(_filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        int code = errno;
        throw IOException(errnoText(code, _filePath), code);
    }
    int code = writeAll(fd.get(), reinterpret_cast<const std::uint8_t*>(_bytes.data()), _bytes.size());
    int closeCode = fd.close();
    if (code == 0) code = closeCode;
    if (code == 0) return CreateFileOk;
    std::string text = "IOException: " + errnoText(code, _filePath);
    if (IsDiskFullError(code, text)) {
        LogUtils::LogErrorFormat("CreateFile_Error_DiskFull_:{0}", text);
        if (_noticeFullDisk) _noticeFullDisk();
        return CreateFileDiskFull;
    }
    LogUtils::LogErrorFormat("CreateFile_filePath:{0}_Error_{1}", _filePath, text);
    return CreateFileWriteError;
}

void FileTools::MoveFolder(const std::string& _sourcePath, const std::string& _destPath, bool /*_delOldDestPath*/) {
    if (!fs::is_directory(_sourcePath)) throw DirectoryNotFoundException("源目录不存在！");
    if (!fs::exists(_destPath)) {
        try {
            fs::create_directories(_destPath);
        } catch (const std::exception& e) {
            throw IOException(std::string("创建目标目录失败：") + e.what(), 0);
        }
    }
    moveTree(_sourcePath, _destPath);
    fs::remove_all(_sourcePath);
}

namespace {

// The path with links and "." / ".." resolved as far as it exists.
fs::path resolved(const std::string& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p), ec);
    return ec ? fs::absolute(p).lexically_normal() : r;
}

// True when `inner` is `outer` or lies inside it.
bool within(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin(), o = outer.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue; // a trailing "/"
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

void copyTree(const fs::path& source, const fs::path& target) {
    if (!fs::exists(target)) fs::create_directories(target);
    std::vector<fs::path> folders;
    for (const auto& e : fs::directory_iterator(source)) {
        if (e.is_directory()) folders.push_back(e.path());
        else copyFileOver(e.path(), target / e.path().filename());
    }
    for (const auto& d : folders) copyTree(d, target / d.filename());
}

} // namespace

void FileTools::CopyDirectory(const std::string& _sourceDir, const std::string& _targetDir, bool _replace) {
    if (!fs::is_directory(_sourceDir)) throw DirectoryNotFoundException("源目录不存在！");
    fs::path source = resolved(_sourceDir), target = resolved(_targetDir);
    if (within(target, source))
        throw IOException("CopyDirectory: the target '" + _targetDir + "' is or lies inside the source '" + _sourceDir +
                              "'",
                          EINVAL);
    if (_replace && within(source, target))
        throw IOException("CopyDirectory: replacing '" + _targetDir + "' would delete the source '" + _sourceDir + "'",
                          EINVAL);
    if (!_replace) {
        copyTree(_sourceDir, _targetDir);
        return;
    }
    // Copy beside the target, then swap: the old target stays until the copy is whole.
    fs::path finalPath = fs::path(_targetDir);
    if (!finalPath.has_filename()) finalPath = finalPath.parent_path();
    fs::path parent = finalPath.parent_path().empty() ? fs::path(".") : finalPath.parent_path();
    fs::create_directories(parent);
    static std::atomic<unsigned> counter{0};
    std::string tag = "." + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    fs::path fresh = parent / (".copy" + tag), old = parent / (".old" + tag);
    std::error_code ec;
    try {
        copyTree(_sourceDir, fresh);
    } catch (...) {
        fs::remove_all(fresh, ec);
        throw;
    }
    auto st = fs::symlink_status(finalPath);
    bool hadTarget = fs::exists(st);
    if (hadTarget) fs::rename(finalPath, old);
    try {
        fs::rename(fresh, finalPath);
    } catch (...) {
        if (hadTarget) fs::rename(old, finalPath, ec);
        fs::remove_all(fresh, ec);
        throw;
    }
    if (hadTarget) fs::remove_all(old, ec);
}

void FileTools::DeleteFiles(const std::optional<std::string>& _dirInfo,
                            const std::optional<std::vector<std::string>>& _suffix) {
    if (!_dirInfo) return;
    std::vector<fs::path> folders;
    for (const auto& e : fs::directory_iterator(*_dirInfo)) {
        if (e.is_directory() && !e.is_symlink()) {
            folders.push_back(e.path());
            continue;
        }
        std::string name = e.path().filename().string();
        bool match = !_suffix || std::any_of(_suffix->begin(), _suffix->end(),
                                             [&](const std::string& s) { return endsWith(name, s); });
        if (match) fs::remove(e.path());
    }
    for (const auto& d : folders) DeleteFiles(d.string(), _suffix);
}

void FileTools::DeleteFilesNotInList(const std::string& _dirPath, const std::vector<std::string>& _keepNames) {
    std::vector<fs::path> folders;
    for (const auto& e : fs::directory_iterator(_dirPath)) {
        if (e.is_directory() && !e.is_symlink()) {
            folders.push_back(e.path());
            continue;
        }
        std::string name = e.path().filename().string();
        if (std::find(_keepNames.begin(), _keepNames.end(), name) == _keepNames.end()) fs::remove(e.path());
    }
    for (const auto& d : folders) {
        DeleteFilesNotInList(d.string(), _keepNames);
        std::error_code ec;
        // Only an emptied folder can go.
        if (!fs::remove(d, ec) || ec)
            LogUtils::LogError((ec ? ec.message() : std::string("cannot delete the folder")) + " : '" + d.string() +
                               "'");
    }
}

void FileTools::DeleteManifestFiles(const std::string& _dirPath) {
    DeleteFiles(_dirPath, std::vector<std::string>{".manifest"});
}

std::string FileTools::GetMD5HashFromFile(const std::string& _fileName) {
    std::error_code ec;
    if (!fs::exists(_fileName, ec) || fs::is_directory(_fileName, ec)) return {};
    try {
        Fd fd(::open(_fileName.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) {
            int code = errno;
            throw IOException(errnoText(code, _fileName), code);
        }
#ifdef POSIX_FADV_SEQUENTIAL
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
        Md5Digest md5;
        std::vector<std::uint8_t> buf(1 << 20);
        for (;;) {
            ssize_t n = ::read(fd.get(), buf.data(), buf.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                int code = errno;
                throw IOException(errnoText(code, _fileName), code);
            }
            if (n == 0) break;
            md5.Update(buf.data(), static_cast<std::size_t>(n));
        }
        return md5.FinalHex();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("GetMD5HashFromFile() fail,error:") + e.what());
    }
}

std::string FileTools::GetMD5HashFromStr(const std::string& _str) {
    try {
        return Md5Digest::HexOf(_str);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("GetMD5HashFromStr() fail,error:") + e.what());
    }
}

void FileTools::CheckMd5Async(const std::vector<std::string>& _list,
                              std::function<void(const Md5Dictionary&)> _finishAction, std::function<void(int)> _action,
                              std::function<void(const std::string&)> _failAction) {
    std::deque<std::string> queue(_list.begin(), _list.end());
    std::thread([queue = std::move(queue), finish = std::move(_finishAction), action = std::move(_action),
                 failAction = std::move(_failAction)]() mutable {
        try {
            Md5Dictionary digests;
            int count = 0;
            while (!queue.empty()) {
                std::string path = std::move(queue.front());
                queue.pop_front();
                std::string md5 = GetMD5HashFromFile(path);
                if (!md5.empty()) digests[path] = md5;
                ++count;
                if (action) action(count);
            }
            if (finish) finish(digests);
        } catch (const std::exception& e) {
            if (failAction) failAction(engine::typeNameOf(typeid(e)) + ": " + e.what());
        } catch (...) {
            if (failAction) failAction("unknown error");
        }
    }).detach();
}

void FileTools::deleteSplitPieces(const std::string& source) {
    fs::path src(source);
    fs::path folder = src.parent_path();
    if (folder.empty()) folder = ".";
    std::string prefix = src.filename().string() + "@_";
    const std::string suffix = ".split";
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            !endsWith(name, suffix))
            continue;
        std::string number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
            fs::remove(e.path());
    }
}

void FileTools::FileSplit(const std::optional<std::string>& _fileIn, int _kblen, bool _deleteSrcFile) {
    if (!_fileIn || !fs::is_regular_file(*_fileIn)) {
        LogUtils::LogError("文件分割路径有误~");
        return;
    }
    const std::string& source = *_fileIn;
    deleteSplitPieces(source);
    const int blocksPerPiece = _kblen <= 1 ? 1 : _kblen;

    std::string info;
    {
        Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.get() < 0) {
            int code = errno;
            throw IOException(errnoText(code, source), code);
        }
        std::vector<std::uint8_t> block(1024);
        Fd piece;
        int pieceNo = 0, blocksInPiece = 0;
        std::string piecePath;
        for (;;) {
            // Fill a whole block unless the source ends.
            std::size_t got = 0;
            while (got < block.size()) {
                ssize_t n = ::read(in.get(), block.data() + got, block.size() - got);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    int code = errno;
                    throw IOException(errnoText(code, source), code);
                }
                if (n == 0) break;
                got += static_cast<std::size_t>(n);
            }
            if (got == 0) break;
            if (piece.get() < 0) {
                ++pieceNo;
                piecePath = source + "@_" + std::to_string(pieceNo) + ".split";
                int fd = ::open(piecePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0) {
                    int code = errno;
                    throw IOException(errnoText(code, piecePath), code);
                }
                piece.reset(fd);
                info += fs::path(piecePath).filename().string() + "\n";
                blocksInPiece = 0;
            }
            if (int code = writeAll(piece.get(), block.data(), got))
                throw IOException(errnoText(code, piecePath), code);
            if (++blocksInPiece >= blocksPerPiece) {
                if (int code = piece.close()) throw IOException(errnoText(code, piecePath), code);
            }
            if (got < block.size()) break;
        }
        if (int code = piece.close()) throw IOException(errnoText(code, piecePath), code);
    }
    std::string md5 = GetMD5HashFromFile(source);
    info += "md5:" + md5 + "\n";
    LogUtils::Log("文件md5:" + source + "_" + md5);
    if (_deleteSrcFile) fs::remove(source);
    std::string infoPath = source + "_splitInfo.split";
    std::string why;
    if (!engine::writeFileAtomic(infoPath, info, &why)) throw IOException("cannot write " + infoPath + ": " + why, 0);
    LogUtils::Log("分割完成.");
}

bool FileTools::FileCombine(const std::optional<std::vector<std::string>>& _filesList, bool _delete,
                            const EmptyAction& _noticeFullDisk) {
    if (!_filesList || _filesList->empty()) return true;
    std::string target = _filesList->front();
    auto dot = target.rfind('.');
    if (dot != std::string::npos) target = target.substr(0, dot);
    auto at = target.rfind("@_");
    if (at != std::string::npos) target = target.substr(0, at);
    const std::string tmp = target + ".combine-tmp";

    // An I/O failure may be a full disk; a missing piece or a wrong digest is not.
    auto failed = [&](int code, const std::string& text, bool io = true) {
        std::error_code ec;
        fs::remove(tmp, ec);
        LogUtils::LogError("FileCombine failed: " + text);
        if (io && IsDiskFullError(code, text) && _noticeFullDisk) _noticeFullDisk();
        return false;
    };
    auto ioFailed = [&](const std::string& path) {
        int code = errno;
        return failed(code, errnoText(code, path));
    };

    try {
        for (const auto& piece : *_filesList)
            if (piece.empty() || !fs::is_regular_file(piece)) return failed(0, "missing piece '" + piece + "'", false);
        std::string expected = splitInfoDigest(target + "_splitInfo.split");
        if (expected.empty()) return failed(0, "no digest in '" + target + "_splitInfo.split'", false);

        Md5Digest md5;
        {
            Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
            if (out.get() < 0) return ioFailed(tmp);
            std::vector<std::uint8_t> buf(1024);
            for (const auto& piece : *_filesList) {
                Fd in(::open(piece.c_str(), O_RDONLY | O_CLOEXEC));
                if (in.get() < 0) return ioFailed(piece);
                for (;;) {
                    ssize_t n = ::read(in.get(), buf.data(), buf.size());
                    if (n < 0) {
                        if (errno == EINTR) continue;
                        return ioFailed(piece);
                    }
                    if (n == 0) break;
                    md5.Update(buf.data(), static_cast<std::size_t>(n));
                    if (int code = writeAll(out.get(), buf.data(), static_cast<std::size_t>(n)))
                        return failed(code, errnoText(code, tmp));
                }
            }
            if (int code = out.close()) return failed(code, errnoText(code, tmp));
        }
        std::string actual = md5.FinalHex();
        if (actual != expected) return failed(0, "digest mismatch for '" + target + "'", false);
        fs::rename(tmp, target);
        if (_delete)
            for (const auto& piece : *_filesList) fs::remove(piece);
        LogUtils::Log("文件合并完成~");
        return true;
    } catch (const fs::filesystem_error& e) {
        return failed(e.code().value(), e.what());
    } catch (const std::exception& e) {
        return failed(0, e.what());
    }
}

void FileTools::FileCombineAsync(const std::optional<std::vector<std::string>>& _filesList, bool _delet,
                                 Client::Library::BoolAction _finishAction) {
    std::thread([list = _filesList, _delet, finish = std::move(_finishAction)] {
        bool ok = false;
        try {
            ok = FileCombine(list, _delet, nullptr);
        } catch (const std::exception& e) {
            LogUtils::LogError(std::string("FileCombine failed: ") + e.what());
        }
        try {
            if (finish) finish(ok);
        } catch (const std::exception& e) {
            LogUtils::LogException(e);
        }
    }).detach();
}

void FileTools::GetAllFilePath(const std::optional<std::string>& _path, std::vector<std::string>& _list,
                               const std::optional<std::vector<std::string>>& _filter, bool _checkEnds) {
    if (!_path) return;
    for (const auto& e : fs::directory_iterator(*_path)) {
        if (e.is_directory()) {
            GetAllFilePath(e.path().string(), _list, _filter, _checkEnds);
            continue;
        }
        std::string full = e.path().string();
        std::string low = lower(full);
        bool accepted = !_filter || std::any_of(_filter->begin(), _filter->end(), [&](const std::string& f) {
            return _checkEnds ? endsWith(low, f) : low.find(lower(f)) != std::string::npos;
        });
        if (!accepted) continue;
        std::replace(full.begin(), full.end(), '\\', '/');
        _list.push_back(std::move(full));
    }
}

std::string FileTools::GetExternalStorageDirectory() {
    // This host has no Android OS to ask: that is the failure logged.
    LogUtils::LogError("GetExternalStorageDirectory: the Android OS is not available on this host");
    return {};
}

std::string FileTools::GetAndroidExternalFilesDir() {
    throw std::runtime_error("GetAndroidExternalFilesDir: the Android bridge is not available on this host");
}

std::string FileTools::GetAndroidInternalFilesDir() {
#ifdef __ANDROID__
    static const char* const roots[] = {"/mnt/sdcard",      "/storage/emulated/0",
                                        "/storage/sdcard0", "/storage/sdcard1",
                                        "/storage",         "/sdcard"};
    for (const char* r : roots) {
        std::error_code ec;
        if (fs::exists(r, ec)) return r;
    }
#endif
    return {};
}

void FileTools::RSAFile(const std::string& _srcFile, const std::string& _tarFile) {
    if (!fs::is_regular_file(_srcFile)) {
        LogUtils::LogError("[" + _srcFile + "] not exists.");
        return;
    }
    auto text = engine::readFile(_srcFile);
    if (!text) throw IOException("cannot read '" + _srcFile + "'", errno);
    Bytes bytes(text->begin(), text->end());
    auto decoder = RSADecoder::Instance();
    if (!decoder) throw std::runtime_error("RSAFile: the bundle key decoder is gone");
    const Bytes& encoded = decoder->Encode(bytes);
    std::string why;
    if (!engine::writeFileAtomic(_tarFile,
                                 std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()), &why))
        throw IOException("cannot write '" + _tarFile + "': " + why, 0);
}

} // namespace Client::Library::VESKUtility
