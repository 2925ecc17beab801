#pragma once
// A temporary folder of a test, removed with everything in it when the
// object dies.
#include <filesystem>
#include <string>

namespace vesk::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::string file(const std::string& rel) const { return (m_path / rel).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace vesk::testing
