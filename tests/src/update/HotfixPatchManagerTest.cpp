// The patch loader: working copies refreshed from the platform folder, the
// withdrawal marker (50 bytes yes, 51 no), files the runtime refuses, and a
// real framework point patched and withdrawn.
#include "UpdateFixture.h"

#include "update/HotfixPatchManager.h"

#include "script/LuaHelper.h"

#include "engine/hotfix/HotfixRuntime.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace update_test;
using engine::LogLevel;
using vesk::testing::update::readText;
using vesk::testing::update::writeText;
namespace fs = std::filesystem;

namespace {

class HotfixPatchManagerTest : public UpdateTest {
protected:
    engine::hotfix::Runtime& rt() { return engine::hotfix::Runtime::instance(); }
    std::string patch(const std::string& module, const std::string& answer) {
        engine::hotfix::PatchFile p;
        p.module = module;
        p.entries.push_back({"UpdateManager.CheckStepVersion", "return function(step) return " + answer + " end"});
        return engine::hotfix::PatchFile::write(p);
    }
    void deliver(const std::string& name, const std::string& bytes) { writeText(platform(name), bytes); }
    void patchNow() { HotfixPatchManager::Instance()->Patch(); }
    static std::string marker(std::size_t size, const std::string& text = "nonpatch") {
        std::string s = text;
        s.resize(size, ' ');
        return s;
    }
};

TEST_F(HotfixPatchManagerTest, AFrameworkPointIsPatchedAndWithdrawn) {
    deliver("Marigold.patch.bytes", patch("Main", "step == 42"));
    patchNow();
    EXPECT_EQ(readText(docs("Marigold.patch.bytes")), readText(platform("Marigold.patch.bytes"))) << "the working copy";
    EXPECT_TRUE(rt().isLoaded("Main"));
    EXPECT_TRUE(um->CheckStepVersion(42));
    EXPECT_FALSE(um->CheckStepVersion(7));
    EXPECT_FALSE(fs::exists(docs("stepResourceVersion.cfg"))) << "the patch ran instead of the body";
    // Withdrawn by a marker of exactly 50 bytes.
    deliver("Marigold.patch.bytes", marker(50));
    patchNow();
    EXPECT_FALSE(rt().isLoaded("Main"));
    EXPECT_TRUE(um->CheckStepVersion(7));
    EXPECT_EQ(readText(docs("stepResourceVersion.cfg")), "7");
}

TEST_F(HotfixPatchManagerTest, FiftyOneBytesAreNoMarker) {
    deliver("Marigold.patch.bytes", patch("Main", "true"));
    patchNow();
    ASSERT_TRUE(rt().isLoaded("Main"));
    for (const std::string& notAMarker : {marker(51), marker(20, "NONPATCH")}) {
        SCOPED_TRACE(notAMarker.size());
        m_log->clear();
        deliver("Marigold.patch.bytes", notAMarker);
        patchNow();
        EXPECT_TRUE(rt().isLoaded("Main")) << "handed to the runtime as a patch, which refuses it";
        EXPECT_EQ(m_log->count(LogLevel::Error, "Patch [Marigold.patch.bytes] refused"), 1);
    }
}

TEST_F(HotfixPatchManagerTest, PatchesAreCheckedBeforeTheyLoad) {
    std::string damaged = patch("Main", "true");
    damaged.back() = static_cast<char>(damaged.back() ^ 1);
    const std::string cases[] = {damaged, patch("FirstPass", "true")};
    for (const auto& bytes : cases) {
        m_log->clear();
        deliver("Marigold.patch.bytes", bytes);
        patchNow();
        EXPECT_FALSE(rt().isLoaded("Main"));
        EXPECT_FALSE(rt().isLoaded("FirstPass")) << "a file holds its own module's patch";
        EXPECT_EQ(m_log->count(LogLevel::Error, "refused"), 1);
        EXPECT_FALSE(um->CheckStepVersion(0));
    }
}

TEST_F(HotfixPatchManagerTest, AnEmptyFileNeitherLoadsNorUnloads) {
    deliver("Marigold.patch.bytes", patch("Main", "true"));
    patchNow();
    deliver("Marigold.patch.bytes", "");
    patchNow();
    EXPECT_TRUE(rt().isLoaded("Main"));
    EXPECT_EQ(m_log->count(LogLevel::Error, "refused"), 0);
}

TEST_F(HotfixPatchManagerTest, EachModuleOnItsOwnFile) {
    deliver("Ironspine.patch.bytes", patch("FirstPass", "true"));
    patchNow();
    EXPECT_TRUE(rt().isLoaded("FirstPass"));
    EXPECT_FALSE(rt().isLoaded("Main"));
    EXPECT_FALSE(fs::exists(docs("Marigold.patch.bytes")));
    // No delivered copy: the working copy goes, the loaded patch stays.
    fs::remove(platform("Ironspine.patch.bytes"));
    patchNow();
    EXPECT_FALSE(fs::exists(docs("Ironspine.patch.bytes")));
    EXPECT_TRUE(rt().isLoaded("FirstPass"));
}

TEST_F(HotfixPatchManagerTest, CleanPatchesDeletesTheWorkingCopiesOnly) {
    deliver("Marigold.patch.bytes", patch("Main", "true"));
    deliver("Ironspine.patch.bytes", patch("FirstPass", "true"));
    patchNow();
    HotfixPatchManager::Instance()->CleanPatches();
    EXPECT_FALSE(fs::exists(docs("Marigold.patch.bytes")));
    EXPECT_FALSE(fs::exists(docs("Ironspine.patch.bytes")));
    EXPECT_TRUE(fs::exists(platform("Marigold.patch.bytes")));
    EXPECT_TRUE(rt().isLoaded("Main")) << "loaded patches stay loaded";
}

TEST_F(HotfixPatchManagerTest, ScriptsReachThePatchLoader) {
    deliver("Marigold.patch.bytes", patch("Main", "false"));
    engine::lua::State lua;
    lua.applyBindings();
    auto r = lua.run(R"(
        local h = Client.Library.HotfixPatchManager.Instance
        assert(h.EnableUpdate == false and h.EnableRestart == false and h.Priority == 0)
        h:Patch()
        h:CleanPatches()
        return 1
    )");
    EXPECT_TRUE(rt().isLoaded("Main"));
    EXPECT_FALSE(fs::exists(docs("Marigold.patch.bytes")));
}

} // namespace

namespace {

TEST_F(HotfixPatchManagerTest, PatchesRunInTheLuaHostsEnvironment) {
    Client::Library::LuaHelper::ResetForTests();
    Client::Library::LuaHelper::Instance()->Init();
    Client::Library::LuaHelper::Instance()->Global().set("allowedStep", 9);
    HotfixPatchManager::ResetSingletonForTests();
    deliver("Marigold.patch.bytes", patch("Main", "step == allowedStep"));
    patchNow();
    EXPECT_TRUE(um->CheckStepVersion(9)) << "the patch reads the host's globals";
    EXPECT_FALSE(um->CheckStepVersion(8));
    Client::Library::LuaHelper::ResetForTests();
}

} // namespace

namespace {

// Patches arrive with the update; before the Lua host starts they run in the
// runtime's own state, which reaches the machine no more than the host does.
TEST_F(HotfixPatchManagerTest, PatchesBeforeTheLuaHostReachNoMoreOfTheMachine) {
    const std::string outside = m_dir.file("elsewhere.txt");
    writeText(outside, "outside text");
    writeText(docs("inside.txt"), "inside text");
    ASSERT_FALSE(Client::Library::LuaHelper::Inited());
    const std::string probe = "package.loadlib == nil and package.cpath == nil and os.execute == nil and "
                              "io.popen == nil and os.getenv == nil and debug.getupvalue == nil and "
                              "io.open('" +
                              outside +
                              "') == nil and io.open('Documents/inside.txt'):read('a') == "
                              "'inside text' and type(os.exit) == 'function'";
    deliver("Marigold.patch.bytes", patch("Main", probe));
    patchNow();
    EXPECT_TRUE(um->CheckStepVersion(1));
    EXPECT_EQ(m_log->count(LogLevel::Error, "io.open: path outside the app's folders refused: " + outside), 1);
}

} // namespace
