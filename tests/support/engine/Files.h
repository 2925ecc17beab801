#pragma once
// Files of the tests: whole texts written (with their folders) and read
// back, and a path quoted for a shell command.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vesk::testing {

// Writes text as the whole file, making its folders first.
inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The whole file ("" when it cannot be read).
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// s in single quotes for a shell command line (s holds no single quote).
inline std::string quote(const std::string& s) { return "'" + s + "'"; }

} // namespace vesk::testing
