#pragma once
// The include order of docs/architecture.md: its table of folders and what
// each may include, and the check of every `#include "…"` line of a source
// tree against it.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace layers {

struct LayerRow {
    std::string folder;                       // "engine/ui", "src/ui/controls", "app"
    std::vector<std::string> mayInclude;      // folders, or "engine/*", "src/*", "*"
    std::vector<std::string> bindingsInclude; // what files named *Lua.cpp / *Lua.h also include
};

class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of the first table whose header names the columns "folder" and
// "may include". A row's folder is its first cell in backticks; the lists
// are the backticked names of the third and fourth cells ("—" for none).
// Throws TableError when there is no such table, a row names no folder, or
// a folder has two rows.
std::vector<LayerRow> parseLayerTable(const std::string& markdown);

struct Violation {
    std::string file; // relative to the root
    int line = 0;
    std::string include;
    std::string message;
};

// Every include of the files under the given top folders of root (files
// ending .h, .hpp, .cpp, .cc or .inl) that the rows do not allow, in path
// and line order. An include is looked up beside the including file, then
// from root (engine/…), then from root/src (the framework's include root);
// "proto/<name>.pb.h" is the message header generated from
// proto/<name>.proto. A file outside every row, an include found nowhere and
// an include of a folder without a row are violations too.
std::vector<Violation> checkIncludes(const std::filesystem::path& root, const std::vector<LayerRow>& rows,
                                     const std::vector<std::string>& tops);

// "file:line: message" lines.
std::string describe(const std::vector<Violation>& violations);

} // namespace layers
