// The include order written in docs/architecture.md holds for the whole
// code, and the check finds each kind of include the table forbids.
#include "LayerTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using layers::LayerRow;
using layers::Violation;

namespace {

// Reads in binary so that the bytes reach the parser unchanged. A path that cannot be opened gives
// an empty string, which parseLayerTable turns into a TableError because it holds no table.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- the real tree ----

TEST(LayerTable, EveryIncludeOfTheCodeIsAllowed) {
    const fs::path root = VESK_SOURCE_DIR;
    const auto rows = layers::parseLayerTable(readText(root / "docs/architecture.md"));
    // Only these four top folders are scanned. The folders tests, bench and fuzz must have rows
    // too, as the next test demands, but their own includes are not judged here.
    const auto violations = layers::checkIncludes(root, rows, {"engine", "src", "app", "tools"});
    EXPECT_TRUE(violations.empty()) << violations.size() << " includes against docs/architecture.md:\n"
                                    << layers::describe(violations);
}

TEST(LayerTable, TheDocumentHasARowForEveryEngineAndFrameworkFolder) {
    const fs::path root = VESK_SOURCE_DIR;
    const auto rows = layers::parseLayerTable(readText(root / "docs/architecture.md"));
    // Compares the whole folder name, so a row for a parent folder does not stand in for one of
    // its subfolders.
    auto hasRow = [&](const std::string& folder) {
        for (const auto& r : rows)
            if (r.folder == folder) return true;
        return false;
    };
    for (const char* top : {"engine", "src"}) {
        for (const auto& e : fs::directory_iterator(root / top)) {
            // Loose files need no row of their own. A folder named ui is passed over under both
            // tops; the parts of src/ui are asked for by name in the list below.
            if (!e.is_directory() || e.path().filename() == "ui") continue;
            EXPECT_TRUE(hasRow(std::string(top) + "/" + e.path().filename().string())) << e.path();
        }
    }
    // The subsystem folders still to be filled have their rows already.
    for (const char* folder : {"src/ui/effects", "src/ui/controls", "src/ui/views", "src/models", "src/battle",
                               "src/action_scene", "app", "tools", "tests", "bench", "fuzz"})
        EXPECT_TRUE(hasRow(folder)) << folder;
}

// ---- the table ----

TEST(LayerTable, RowsAreReadFromTheFirstTableWithTheColumns) {
    // The first table has a folder column but no "may include", so it must be skipped. The row for
    // `src/ui/views` stops after three cells, which has to read as an empty bindings list, and the
    // paragraph ends the table, so `ignored` never becomes a fourth row.
    const auto rows = layers::parseLayerTable(R"(
| folder | holds |
|---|---|
| `x` | another table |

| folder | holds | may include | bindings |
|---|---|---|---|
| `engine/core` | objects | — | — |
| `engine/ui` | the UI | `engine/core`, `engine/render` | `engine/lua` |
| `src/ui/views` | views | `engine/*`, `src/core` |

after the table
| `ignored` | x | y | z |
)");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].folder, "engine/core");
    EXPECT_TRUE(rows[0].mayInclude.empty());
    EXPECT_EQ(rows[1].mayInclude, (std::vector<std::string>{"engine/core", "engine/render"}));
    EXPECT_EQ(rows[1].bindingsInclude, (std::vector<std::string>{"engine/lua"}));
    EXPECT_EQ(rows[2].folder, "src/ui/views");
    EXPECT_EQ(rows[2].mayInclude, (std::vector<std::string>{"engine/*", "src/core"}));
    EXPECT_TRUE(rows[2].bindingsInclude.empty());
}

TEST(LayerTable, AMalformedTableIsAnError) {
    // The header itself is valid, so the second and third inputs can fail only through their rows:
    // a folder cell without backticks, and `a` given twice.
    const char* header = "| folder | holds | may include | b |\n|---|---|---|---|\n";
    EXPECT_THROW(layers::parseLayerTable("no table here"), layers::TableError);
    EXPECT_THROW(layers::parseLayerTable(std::string(header) + "| core | no backticks | — | — |\n"),
                 layers::TableError);
    EXPECT_THROW(layers::parseLayerTable(std::string(header) + "| `a` | x | — | — |\n| `a` | y | — | — |\n"),
                 layers::TableError);
}

// ---- the check, on a small tree of its own ----

class Tree {
public:
    Tree() {
        static std::atomic<int> n{0};
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for trees within one process, whose names end in 0, 1, 2 and so on.
        m_root = fs::temp_directory_path() / ("vesk-layers-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(m_root);
    }
    ~Tree() {
        std::error_code ec;
        // The error code overload reports a failed removal through ec instead of throwing a
        // filesystem_error out of the destructor.
        fs::remove_all(m_root, ec);
    }
    // A copy would share the folder, and the first of the two destructors would delete it under
    // the other.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    void write(const std::string& rel, const std::string& text) {
        // An ofstream does not create folders, so the parents come first. The stream is a
        // temporary and closes at the end of its statement, which puts the text on disk before the
        // check reads it.
        fs::create_directories((m_root / rel).parent_path());
        std::ofstream(m_root / rel, std::ios::binary) << text;
    }
    const fs::path& root() const { return m_root; }

private:
    fs::path m_root;
};

// Parsed once, on first use, and shared by the cases. The folders samples and src/extra have no
// row on purpose: two cases depend on that.
const std::vector<LayerRow>& smallTable() {
    static const std::vector<LayerRow> rows = layers::parseLayerTable(R"(
| folder | holds | may include | bindings |
|---|---|---|---|
| `engine/core` | | — | — |
| `engine/lua` | | `engine/core` | — |
| `engine/render` | | `engine/core` | `engine/lua` |
| `proto` | | — | — |
| `src/core` | | `engine/*` | — |
| `src/net` | | `engine/*`, `proto`, `src/core` | — |
| `src/ui/controls` | | `engine/*`, `src/core` | — |
| `src/ui/views` | | `engine/*`, `src/*` | — |
)");
    return rows;
}

// Builds a fresh tree for one include and returns what the check says of it. The other files are
// empty, so a violation can come only from the file under test. The folders proto and samples
// exist so that includes can be found there, though only engine and src are scanned.
std::vector<Violation> checkOne(const std::string& file, const std::string& include) {
    Tree t;
    t.write("engine/core/Object.h", "");
    t.write("engine/lua/Lua.h", "");
    t.write("engine/render/Camera.h", "");
    t.write("src/core/Singleton.h", "");
    t.write("src/net/Http.h", "");
    t.write("src/ui/controls/Button.h", "");
    t.write("src/ui/views/Scroll.h", "");
    t.write("samples/game/Hero.h", "");
    t.write("proto/game.proto", "");
    t.write(file, "#pragma once\n// " + file + "\n#include <vector>\n#include \"" + include + "\" // the one\n");
    return layers::checkIncludes(t.root(), smallTable(), {"engine", "src"});
}

struct Case {
    const char* file;
    const char* include;
    const char* fault; // part of the message, or "" when allowed
};

TEST(LayerTable, EachKindOfIncludeIsJudgedByItsRow) {
    // For example, "core/Singleton.h" in src/net/Chat.cpp is neither beside the file nor under the
    // root, so it is found as src/core/Singleton.h, which the src/net row allows. LuaCamera.cpp is
    // there because only the ending Lua.cpp or Lua.h earns the bindings column, not Lua elsewhere
    // in the name.
    const Case cases[] = {
        // allowed
        {"src/net/Chat.cpp", "core/Singleton.h", ""},
        {"src/net/Chat.cpp", "engine/render/Camera.h", ""},
        {"src/net/Chat.cpp", "proto/game.pb.h", ""},
        {"src/net/Chat.cpp", "Http.h", ""},
        {"src/ui/views/Pager.cpp", "ui/controls/Button.h", ""},
        {"engine/render/CameraLua.cpp", "engine/lua/Lua.h", ""},
        {"engine/render/CameraLua.h", "engine/lua/Lua.h", ""},
        {"engine/lua/State.cpp", "engine/core/Object.h", ""},
        // forbidden
        {"engine/core/Object.cpp", "engine/render/Camera.h", "engine/core may not include"},
        {"engine/core/Object.cpp", "core/Singleton.h", "(src/core), which engine/core may not include"},
        {"engine/render/Camera.cpp", "engine/lua/Lua.h", "outside its *Lua.cpp / *Lua.h files"},
        {"engine/render/LuaCamera.cpp", "engine/lua/Lua.h", "outside its *Lua.cpp / *Lua.h files"},
        {"engine/lua/State.cpp", "engine/render/Camera.h", "engine/lua may not include"},
        {"src/core/Root.cpp", "net/Http.h", "(src/net), which src/core may not include"},
        {"src/ui/controls/Grid.cpp", "ui/views/Scroll.h", "(src/ui/views), which src/ui/controls may not include"},
        {"src/core/Root.cpp", "proto/game.pb.h", "(proto), which src/core may not include"},
        {"src/net/Chat.cpp", "proto/chat.pb.h", "found nowhere"},
        {"src/net/Chat.cpp", "net/Missing.h", "found nowhere"},
        {"src/ui/views/Pager.cpp", "samples/game/Hero.h", "of a folder without a row"},
        {"src/extra/Thing.cpp", "core/Singleton.h", "folder without a row"},
    };
    for (const auto& c : cases) {
        const auto v = checkOne(c.file, c.include);
        if (std::string(c.fault).empty()) {
            EXPECT_TRUE(v.empty()) << c.file << " -> " << c.include << ":\n" << layers::describe(v);
            continue;
        }
        // Stops the test when the count is wrong, since the lines below read v[0].
        ASSERT_EQ(v.size(), 1u) << c.file << " -> " << c.include << ":\n" << layers::describe(v);
        EXPECT_NE(v[0].message.find(c.fault), std::string::npos) << v[0].message;
        EXPECT_EQ(v[0].file, c.file);
        // The case in src/extra faults the file rather than its include, so line and include are
        // left unchecked there. The comparison is exact: "of a folder without a row" still goes
        // through both checks.
        if (std::string(c.fault) != "folder without a row") {
            EXPECT_EQ(v[0].line, 4) << "the include's own line";
            EXPECT_EQ(v[0].include, c.include);
        }
    }
}

} // namespace
