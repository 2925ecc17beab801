#pragma once
// Small helpers shared by the update tests: files, real tools, Python.
#include "support/engine/EngineFixture.h"
#include "support/engine/Files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vesk::testing::update {

using Bytes = std::vector<std::uint8_t>;

using vesk::testing::readText;
using vesk::testing::writeText;

inline Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string randomText(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

using vesk::testing::quote;

// First field of `md5sum FILE`.
inline std::string md5sumOf(const std::string& path) {
    auto out = commandOutput("md5sum " + quote(path));
    return out.substr(0, out.find(' '));
}

// Runs a Python script written to the folder; returns its standard output.
inline std::string runPython(const TempDir& dir, const std::string& name, const std::string& code,
                             const std::string& args = {}) {
    std::string path = dir.file(name);
    writeText(path, code);
    return commandOutput("python3 " + quote(path) + " " + args);
}

inline std::string hex(const Bytes& b) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (auto c : b) {
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

inline Bytes unhex(const std::string& s) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        b.push_back(static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
}

} // namespace vesk::testing::update
