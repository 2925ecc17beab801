/*
 * Checks the quoted includes of a source tree against a table, written in Markdown, of which
 * folder may include which. parseLayerTable turns the table into rows, checkIncludes walks the
 * sources and matches each include against those rows, and describe turns what it found into text.
 * Folders are compared as paths relative to the root, with forward slashes, in the table and in
 * the walk alike. A broken table throws TableError, while a broken include is collected, so one
 * run reports them all.
 */
#include "LayerTable.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace layers {

namespace {

// The carriage return is stripped at the end only, which lets files with CRLF line ends parse like
// the others.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The cells of a table line "| a | b |" (without the outer bars).
std::vector<std::string> cellsOf(const std::string& line) {
    std::string t = trim(line);
    // An empty result means "not a table line", which parseLayerTable takes as the end of the
    // table.
    if (t.size() < 2 || t.front() != '|' || t.back() != '|') return {};
    t = t.substr(1, t.size() - 2);
    std::vector<std::string> cells;
    std::stringstream in(t);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(trim(cell));
    return cells;
}

std::vector<std::string> backticked(const std::string& cell) {
    std::vector<std::string> names;
    static const std::regex name("`([^`]+)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1].str());
    return names;
}

bool isBindingFile(const fs::path& file) {
    const std::string n = file.filename().string();
    auto endsWith = [&](const std::string& tail) {
        return n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith("Lua.cpp") || endsWith("Lua.h");
}

bool isSource(const fs::path& file) {
    static const std::set<std::string> exts = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    return exts.count(file.extension().string()) != 0;
}

// The row folder that holds rel (the longest one that contains it).
std::optional<std::string> folderOf(const std::string& rel, const std::vector<LayerRow>& rows) {
    // The character after the folder must be a slash, so a row for src/net does not claim
    // src/network/A.cpp. With rows for both src and src/net, src/net/A.cpp belongs to src/net.
    std::optional<std::string> best;
    for (const auto& r : rows) {
        const std::string& f = r.folder;
        if (rel.size() > f.size() && rel.compare(0, f.size(), f) == 0 && rel[f.size()] == '/')
            if (!best || f.size() > best->size()) best = f;
    }
    return best;
}

bool allows(const std::vector<std::string>& list, const std::string& folder) {
    for (const auto& entry : list) {
        if (entry == "*" || entry == folder) return true;
        if (entry.size() > 2 && entry.compare(entry.size() - 2, 2, "/*") == 0) {
            const std::string top = entry.substr(0, entry.size() - 1); // "engine/"
            if (folder.compare(0, top.size(), top) == 0) return true;
        }
    }
    return false;
}

// The included file relative to root, or nullopt when it is found nowhere.
std::optional<std::string> resolve(const fs::path& root, const fs::path& includer, const std::string& include) {
    // Both paths are made canonical first, so an include written with ".." or through a symbolic
    // link is judged by the folder the file is really in.
    auto rel = [&](const fs::path& p) {
        return fs::relative(fs::weakly_canonical(p), fs::weakly_canonical(root)).generic_string();
    };
    std::error_code ec;
    // The order of the lookups decides which file is meant when several match: beside the
    // including file, then under the root, then under src. The error code keeps a failed lookup
    // from throwing.
    if (fs::is_regular_file(includer.parent_path() / include, ec)) return rel(includer.parent_path() / include);
    if (fs::is_regular_file(root / include, ec)) return rel(root / include);
    if (fs::is_regular_file(root / "src" / include, ec)) return rel(root / "src" / include);
    // Headers generated by protobuf need not exist in the tree: proto/chat.pb.h is accepted when
    // proto/chat.proto is there, and counts as a file of the proto folder.
    static const std::regex generated(R"(proto/([A-Za-z0-9_]+)\.pb\.h)");
    std::smatch m;
    if (std::regex_match(include, m, generated) && fs::is_regular_file(root / "proto" / (m[1].str() + ".proto"), ec))
        return include;
    return std::nullopt;
}

} // namespace

// Reads the first table whose first and third headings are "folder" and "may include"; text and
// other tables before it are skipped, and whatever follows it is not read.
std::vector<LayerRow> parseLayerTable(const std::string& markdown) {
    std::stringstream in(markdown);
    std::string line;
    bool inTable = false;
    std::vector<LayerRow> rows;
    while (std::getline(in, line)) {
        auto cells = cellsOf(line);
        if (!inTable) {
            if (cells.size() >= 3 && cells[0] == "folder" && cells[2] == "may include") {
                inTable = true;
                std::getline(in, line); // the |---| line
            }
            continue;
        }
        if (cells.empty()) break; // the table ends
        auto folder = backticked(cells[0]);
        if (folder.size() != 1) throw TableError("a row of the layer table names no single folder: " + line);
        LayerRow row;
        row.folder = folder[0];
        // A missing column leaves its list empty, which allows nothing beyond the row's own
        // folder.
        if (cells.size() > 2) row.mayInclude = backticked(cells[2]);
        if (cells.size() > 3) row.bindingsInclude = backticked(cells[3]);
        // Folders must be unique because checkIncludes looks rows up by name, and a second row
        // would silently replace the first.
        for (const auto& r : rows)
            if (r.folder == row.folder) throw TableError("the layer table has two rows for " + row.folder);
        rows.push_back(std::move(row));
    }
    // Reached both when no heading matched and when the table has no rows, so a check cannot pass
    // for want of rules.
    if (rows.empty()) throw TableError("no layer table (columns \"folder\" and \"may include\")");
    return rows;
}

std::vector<Violation> checkIncludes(const fs::path& root, const std::vector<LayerRow>& rows,
                                     const std::vector<std::string>& tops) {
    // The pointers refer into rows, which must stay unchanged during the call.
    std::map<std::string, const LayerRow*> byFolder;
    for (const auto& r : rows) byFolder[r.folder] = &r;
    std::vector<fs::path> files;
    for (const auto& top : tops) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / top))
            if (e.is_regular_file() && isSource(e.path())) files.push_back(e.path());
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());

    // Includes in angle brackets are not matched. The test is made line by line without
    // preprocessing, so an include in an inactive #if branch is checked too.
    static const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Violation> out;
    for (const auto& file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        const auto folder = folderOf(rel, rows);
        if (!folder) {
            out.push_back({rel, 0, "", "is in a folder without a row in the layer table"});
            continue;
        }
        const LayerRow& row = *byFolder.at(*folder);
        std::ifstream in(file);
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            std::smatch m;
            if (!std::regex_search(text, m, includeLine)) continue;
            const std::string include = m[1].str();
            const auto target = resolve(root, file, include);
            if (!target) {
                out.push_back({rel, n, include, "includes \"" + include + "\", which is found nowhere"});
                continue;
            }
            const auto targetFolder = folderOf(*target, rows);
            if (!targetFolder) {
                out.push_back({rel, n, include, "includes \"" + include + "\" of a folder without a row"});
                continue;
            }
            // A folder may include itself without saying so in the table. A binding file gets the
            // bindings list on top of the ordinary one.
            if (*targetFolder == row.folder || allows(row.mayInclude, *targetFolder)) continue;
            if (isBindingFile(file) && allows(row.bindingsInclude, *targetFolder)) continue;
            std::string why = "includes \"" + include + "\" (" + *targetFolder + "), which " + row.folder +
                              " may not include";
            // Only a file that is not a binding file gets here with this true, so the hint tells
            // that the include would be allowed in one.
            if (allows(row.bindingsInclude, *targetFolder)) why += " outside its *Lua.cpp / *Lua.h files";
            out.push_back({rel, n, include, why});
        }
    }
    return out;
}

// Gives one "file:line: message" line for each violation, and an empty string when there are none.
std::string describe(const std::vector<Violation>& violations) {
    std::string s;
    for (const auto& v : violations) s += v.file + ":" + std::to_string(v.line) + ": " + v.message + "\n";
    return s;
}

} // namespace layers
