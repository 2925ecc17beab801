#pragma once
// Small data files in the save folder (persistent data + "/Saved/"): paths,
// tests, deletes, whole reads, stream openers, and a text file kept to a
// bounded number of lines.
#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Client::Library {

// How a file is opened (the platform's open modes).
enum class FileMode { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };

class FileOperator {
public:
    using Bytes = std::vector<std::uint8_t>;
    using FileStream = std::fstream;

    // The one object, created and initialised on first use.
    static FileOperator& Instance();
    // Creates the save folder when it is missing.
    void Init();

    static std::string SaveRoot();
    std::string FilePath(const std::string& fileName) const;
    bool HasSavedFile(const std::string& fileName) const;
    // A missing file is no error.
    void DeleteFile(const std::string& fileName) const;
    // Throws when the file cannot be read.
    Bytes ReadFileBytes(const std::string& fileName) const;

    // Each opener returns the wrapper and hands the opened stream back in fs;
    // both refer to the same open file. Failures throw.
    std::shared_ptr<std::ostream> CreateFileStreamWriter(const std::string& fileName, FileMode mode,
                                                         std::shared_ptr<FileStream>& fs) const;
    // Creates the file when it is missing.
    std::shared_ptr<std::istream> CreateFileStreamReader(const std::string& fileName,
                                                         std::shared_ptr<FileStream>& fs) const;
    std::shared_ptr<std::istream> CreateFileBinReader(const std::string& fileName, FileMode mode,
                                                      std::shared_ptr<FileStream>& fs) const;
    std::shared_ptr<std::ostream> CreateFileBinWriter(const std::string& fileName, FileMode mode,
                                                      std::shared_ptr<FileStream>& fs) const;

    // Appends a line and keeps only the last lineLimit lines; the file is
    // replaced whole through a temporary file. A negative limit throws and
    // leaves the file as it was.
    void SaveLimitedLineData(const std::string& fileName, const std::string& line, int lineLimit) const;

private:
    FileOperator() = default;
    std::shared_ptr<FileStream> open(const std::string& path, FileMode mode, bool write) const;
};

} // namespace Client::Library
