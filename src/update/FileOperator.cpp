/*
 * Resolves file names against the save folder and does the file work there. The stream openers
 * differ in mode and access but all pass through open, which turns a FileMode into C++ stream
 * flags and throws rather than return a closed stream. SaveLimitedLineData reads through one of
 * these openers, then replaces the file in one step. The object keeps no state, so paths are
 * worked out on each call.
 */
#include "update/FileOperator.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Client::Library {

namespace {

[[noreturn]] void openFailed(const std::string& path, const std::string& why) {
    throw std::runtime_error("cannot open '" + path + "': " + why);
}

} // namespace

FileOperator& FileOperator::Instance() {
    static FileOperator* instance = [] {
        auto* op = new FileOperator();
        op->Init();
        return op;
    }();
    return *instance;
}

void FileOperator::Init() {
    std::error_code ec;
    // A failure is dropped here and shows up later, when a file cannot be opened.
    fs::create_directories(SaveRoot(), ec);
}

std::string FileOperator::SaveRoot() { return engine::Application::persistentDataPath() + "/Saved/"; }

std::string FileOperator::FilePath(const std::string& fileName) const {
    // SaveRoot already ends in a slash, so "a.txt" becomes ".../Saved//a.txt"; the file system
    // reads the doubled slash as one, but a text comparison of paths would not.
    return engine::format("{0}/{1}", SaveRoot(), fileName);
}

bool FileOperator::HasSavedFile(const std::string& fileName) const {
    std::error_code ec;
    return fs::is_regular_file(FilePath(fileName), ec);
}

void FileOperator::DeleteFile(const std::string& fileName) const {
    std::string path = FilePath(fileName);
    // fs::remove would also delete an empty folder, so folders are refused first.
    if (fs::is_directory(path)) throw std::runtime_error("cannot delete '" + path + "': it is a folder");
    fs::remove(path);
}

FileOperator::Bytes FileOperator::ReadFileBytes(const std::string& fileName) const {
    std::string path = FilePath(fileName);
    if (!fs::is_regular_file(path)) throw std::runtime_error("file not found: '" + path + "'");
    auto data = engine::readFile(path);
    if (!data) throw std::runtime_error("cannot read '" + path + "'");
    return Bytes(data->begin(), data->end());
}

std::shared_ptr<FileOperator::FileStream> FileOperator::open(const std::string& path, FileMode mode, bool write) const {
    using std::ios_base;
    bool exists = fs::exists(path);
    // The trunc flag is valid only together with out, so CreateNew, Create and Truncate open for
    // writing even when write is false; a reader that asks for Create empties the file.
    ios_base::openmode m = ios_base::binary | ios_base::in;
    switch (mode) {
    case FileMode::CreateNew:
        if (exists) openFailed(path, "the file already exists");
        m |= ios_base::out | ios_base::trunc;
        break;
    case FileMode::Create: m |= ios_base::out | ios_base::trunc; break;
    case FileMode::Open:
        if (!exists) openFailed(path, "file not found");
        if (write) m |= ios_base::out;
        break;
    case FileMode::OpenOrCreate:
        if (!exists) {
            // Opening with in and out does not create a missing file, so it is created first; app
            // leaves the contents alone should the file have appeared meanwhile.
            std::ofstream touch(path, ios_base::binary | ios_base::app);
            if (!touch) openFailed(path, std::strerror(errno));
        }
        if (write) m |= ios_base::out;
        break;
    case FileMode::Truncate:
        if (!exists) openFailed(path, "file not found");
        m |= ios_base::out | ios_base::trunc;
        break;
    case FileMode::Append:
        if (!write) throw std::invalid_argument("Append mode needs write access");
        // Replaces the flags instead of adding to them: the stream can only write, and does so at
        // the end.
        m = ios_base::binary | ios_base::out | ios_base::app;
        break;
    default: throw std::invalid_argument("unknown file mode");
    }
    auto stream = std::make_shared<FileStream>(path, m);
    if (!stream->is_open()) openFailed(path, std::strerror(errno));
    return stream;
}

std::shared_ptr<std::ostream> FileOperator::CreateFileStreamWriter(const std::string& fileName, FileMode mode,
                                                                   std::shared_ptr<FileStream>& fs) const {
    std::string path = FilePath(fileName);
    // An existing file is removed, so CreateNew starts afresh here instead of throwing in open.
    // The parameter fs does not hide the namespace alias, because a name before :: is looked up
    // only among namespaces, types and templates.
    if (mode == FileMode::CreateNew && fs::exists(path)) fs::remove(path);
    fs = open(path, mode, true);
    return fs;
}

std::shared_ptr<std::istream> FileOperator::CreateFileStreamReader(const std::string& fileName,
                                                                   std::shared_ptr<FileStream>& fs) const {
    fs = open(FilePath(fileName), FileMode::OpenOrCreate, false);
    return fs;
}

std::shared_ptr<std::istream> FileOperator::CreateFileBinReader(const std::string& fileName, FileMode mode,
                                                                std::shared_ptr<FileStream>& fs) const {
    fs = open(FilePath(fileName), mode, false);
    return fs;
}

std::shared_ptr<std::ostream> FileOperator::CreateFileBinWriter(const std::string& fileName, FileMode mode,
                                                                std::shared_ptr<FileStream>& fs) const {
    std::string path = FilePath(fileName);
    if (mode == FileMode::CreateNew && fs::exists(path)) fs::remove(path);
    fs = open(path, mode, true);
    return fs;
}

void FileOperator::SaveLimitedLineData(const std::string& fileName, const std::string& line, int lineLimit) const {
    std::vector<std::string> lines;
    {
        // The enclosing block closes this stream before the file is replaced below.
        std::shared_ptr<FileStream> stream;
        auto reader = CreateFileStreamReader(fileName, stream);
        std::stringstream text;
        // For an empty file this sets the fail state of text, yet str() still returns an empty
        // string.
        text << reader->rdbuf();
        std::string all = text.str();
        // Lines end at "\r\n", "\r" or "\n"; a final line break adds no empty line.
        std::size_t start = 0;
        // Traced for "a\r\nb": the '\r' at index 1 stores "a", the '\n' is skipped, start becomes
        // 3, and "b" is stored after the loop.
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] != '\n' && all[i] != '\r') continue;
            lines.push_back(all.substr(start, i - start));
            if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
            start = i + 1;
        }
        if (start < all.size()) lines.push_back(all.substr(start));
    }
    lines.push_back(line);
    // Six lines with a limit of 5 give an excess of 1, and the oldest line goes; a limit of 0
    // leaves an empty file. A limit of -1 gives an excess of 7, more than there are lines, which
    // throws before the rewrite.
    if (static_cast<long long>(lines.size()) > lineLimit) {
        long long excess = static_cast<long long>(lines.size()) - lineLimit;
        engine::Log::info(engine::format("sessionId超出上限，需要删除的数量为{0}", excess));
        if (excess > static_cast<long long>(lines.size()))
            throw std::out_of_range("SaveLimitedLineData: lineLimit must not be negative");
        lines.erase(lines.begin(), lines.begin() + excess);
    }
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    std::string why;
    if (!engine::writeFileAtomic(FilePath(fileName), out, &why))
        throw std::runtime_error("SaveLimitedLineData: cannot write '" + FilePath(fileName) + "': " + why);
}

} // namespace Client::Library
