// The hot-fix patch runtime: the file format (also as Python's struct and
// hashlib write it), its refusals, and marked points patched and withdrawn
// in a Lua environment.
#include "support/engine/EngineFixture.h"

#include "engine/hotfix/HotfixRuntime.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using engine::hotfix::PatchError;
using engine::hotfix::PatchFile;
using engine::hotfix::Runtime;

namespace {

// Points marked as framework code marks them.
int Twice(int x) {
    VESK_HOTFIX_POINT("Test.Twice", int, x);
    return 2 * x;
}

std::string Greeting(const std::string& name) {
    VESK_HOTFIX_POINT("Test.Greeting", std::string, name);
    return "hello " + name;
}

int calls = 0;
void Touch() {
    VESK_HOTFIX_POINT("Test.Touch", void);
    ++calls;
}

std::string patchOf(const std::string& module, std::vector<engine::hotfix::PatchEntry> entries) {
    PatchFile p;
    p.module = module;
    p.entries = std::move(entries);
    return PatchFile::write(p);
}

class HotfixRuntimeTest : public vesk::testing::EngineTest {
protected:
    HotfixRuntimeTest() { Runtime::instance().reset(); }
    ~HotfixRuntimeTest() override { Runtime::instance().reset(); }
    Runtime& rt() { return Runtime::instance(); }
};

TEST_F(HotfixRuntimeTest, AMarkedPointIsPatchedAndWithdrawn) {
    EXPECT_EQ(Twice(4), 8);
    std::vector<std::string> info;
    rt().setInfoHook([&](const std::string& m) { info.push_back(m); });
    EXPECT_EQ(rt().load(patchOf("Main", {{"Test.Twice", "return function(x) return x * 10 end"},
                                         {"Test.Greeting", "return function(n) return 'patched ' .. n end"}})),
              "Main");
    EXPECT_TRUE(rt().isLoaded("Main"));
    EXPECT_TRUE(rt().isPatched("Test.Twice"));
    EXPECT_EQ(Twice(4), 40);
    EXPECT_EQ(Greeting("x"), "patched x");
    EXPECT_TRUE(rt().unload("Main"));
    EXPECT_EQ(Twice(4), 8) << "its own body again";
    EXPECT_EQ(Greeting("x"), "hello x");
    EXPECT_FALSE(rt().unload("Main"));
    EXPECT_EQ(info.size(), 2u);
}

TEST_F(HotfixRuntimeTest, AnotherLoadOfTheModuleReplacesItsPatch) {
    rt().load(patchOf("Main", {{"Test.Twice", "return function(x) return 1 end"},
                               {"Test.Greeting", "return function() return 'a' end"}}));
    rt().load(patchOf("Main", {{"Test.Twice", "return function(x) return 2 end"}}));
    EXPECT_EQ(Twice(4), 2);
    EXPECT_EQ(Greeting("x"), "hello x") << "the new patch of the module does not name it";
    rt().load(patchOf("FirstPass", {{"Test.Touch", "return function() end"}}));
    rt().unload("FirstPass");
    EXPECT_EQ(Twice(4), 2) << "another module's unload leaves this one";
    Touch();
    EXPECT_EQ(calls, 1);
}

TEST_F(HotfixRuntimeTest, PatchesRunInTheEnvironmentGiven) {
    engine::lua::State host;
    host.run("factor = 7");
    rt().setEnvironment([&] { return &host; });
    rt().load(patchOf("Main", {{"Test.Twice", "return function(x) return x * factor end"}}));
    EXPECT_EQ(Twice(3), 21);
    host.run("factor = 5");
    EXPECT_EQ(Twice(3), 15) << "the host's globals";
    // Without a host the runtime's own state serves (no such global there).
    rt().setEnvironment([] { return nullptr; });
    EXPECT_THROW(Twice(3), engine::lua::LuaError);
}

TEST_F(HotfixRuntimeTest, TheOwnStateIsPreparedOnceBeforeAPatchRunsInIt) {
    int prepared = 0;
    rt().setOwnStatePreparer([&](engine::lua::State& state) {
        ++prepared;
        state.run("factor = 11");
    });
    rt().load(patchOf("Main", {{"Test.Twice", "return function(x) return x * factor end"}}));
    EXPECT_EQ(prepared, 0) << "made when a patch first runs";
    EXPECT_EQ(Twice(2), 22);
    EXPECT_EQ(Twice(3), 33);
    EXPECT_EQ(prepared, 1);
    // A host's state is used as it is.
    engine::lua::State host;
    host.run("factor = 5");
    rt().setEnvironment([&] { return &host; });
    EXPECT_EQ(Twice(2), 10);
    EXPECT_EQ(prepared, 1);
}

TEST_F(HotfixRuntimeTest, ARecompileFollowsANewEnvironment) {
    auto first = std::make_unique<engine::lua::State>();
    first->run("factor = 2");
    engine::lua::State* current = first.get();
    rt().setEnvironment([&] { return current; });
    rt().load(patchOf("Main", {{"Test.Twice", "return function(x) return x * factor end"}}));
    EXPECT_EQ(Twice(3), 6);
    first->close();
    engine::lua::State second;
    second.run("factor = 3");
    current = &second;
    EXPECT_EQ(Twice(3), 9);
}

TEST_F(HotfixRuntimeTest, ErrorsOfThePatchReachTheCaller) {
    rt().load(patchOf("Main", {{"Test.Twice", "return function(x) error('broken patch') end"},
                               {"Test.Greeting", "return 42"},
                               {"Test.Touch", "syntax error here"}}));
    EXPECT_THROW(Twice(1), engine::lua::LuaError);
    EXPECT_THROW(Greeting("x"), engine::lua::LuaError) << "a source must return a function";
    EXPECT_THROW(Touch(), engine::lua::LuaError);
}

TEST_F(HotfixRuntimeTest, ByteCodeIsRefused) {
    engine::lua::State lua;
    auto dumped = lua.run("return string.dump(function() return 1 end)")[0].toText().value();
    rt().load(patchOf("Main", {{"Test.Twice", dumped}}));
    EXPECT_THROW(Twice(1), engine::lua::LuaError);
}

TEST_F(HotfixRuntimeTest, FilesThatFailTheirChecksAreRefusedWhole) {
    const std::string good = patchOf("Main", {{"Test.Twice", "return function(x) return 0 end"}});
    auto mutate = [&](std::size_t at, char flip) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ flip);
        return s;
    };
    const std::string cases[] = {
        "",
        "VPAT",
        mutate(0, 0x10),               // magic
        mutate(4, 0x02),               // format version
        mutate(good.size() - 1, 0x01), // a body byte: digest
        mutate(14, 0x40),              // the digest itself
        mutate(6, 0x01),               // module length
        good + "!",                    // bytes after the last entry
        good.substr(0, good.size() - 3),
        patchOf("Main", {}).substr(0, 8) + std::string(1, '\xff') + std::string("Main").substr(1),
    };
    for (const auto& bytes : cases) {
        EXPECT_THROW(rt().load(bytes), PatchError) << bytes.size();
        EXPECT_FALSE(rt().isLoaded("Main"));
    }
    EXPECT_EQ(Twice(4), 8);
    EXPECT_THROW(patchOf("bad name", {}), PatchError);
    EXPECT_THROW(patchOf("Main", {{"a", "x"}, {"a", "y"}}), PatchError);
    EXPECT_THROW(patchOf("Main", {{"", "x"}}), PatchError);
}

TEST_F(HotfixRuntimeTest, TheFormatAsPythonWritesIt) {
    const std::string py = R"PY(
import hashlib, struct, sys
entries = [(b"Test.Twice", b"return function(x) return x + 100 end")]
body = struct.pack("<I", len(entries))
for name, src in entries:
    body += struct.pack("<H", len(name)) + name + struct.pack("<I", len(src)) + src
module = b"Main"
out = b"VPAT" + struct.pack("<HH", 1, len(module)) + module + hashlib.md5(body).digest() + body
open(sys.argv[1], "wb").write(out)
)PY";
    const std::string script = m_dir.file("make.py"), file = m_dir.file("p.bytes");
    std::ofstream(script) << py;
    ASSERT_EQ(vesk::testing::runCommand("python3 '" + script + "' '" + file + "'"), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::istringstream stream(bytes.str());
    EXPECT_EQ(rt().load(stream), "Main");
    EXPECT_EQ(Twice(1), 101);
    EXPECT_EQ(PatchFile::write(PatchFile::read(bytes.str())), bytes.str()) << "the writer makes the same bytes";
}

} // namespace
