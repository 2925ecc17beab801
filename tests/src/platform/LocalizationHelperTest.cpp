// Localisation queries answered by a real bridge script: the entries called
// with their one argument, the first result as text, and the empty text
// before the bridge exists, for a missing entry, a Lua error, and an entry
// that answers nothing.
#include "support/framework/LuaHostFixture.h"

#include "platform/LocalizationHelper.h"

#include "engine/core/Log.h"

using namespace Client::Library;
using engine::LogLevel;
using vesk::testing::LuaHostTest;

namespace {

const char* kBridge = R"(
local texts = { hello = 'Hello', bye = 'Goodbye' }
function GetLanguage(arg) calls = (calls or '') .. 'lang(' .. select('#', arg) .. ',' .. tostring(arg) .. ')' return 'zh-CN' end
function GetLocalStr(key) return texts[key] or ('#' .. key) end
function GetServerErrorLocalStr(code) if code == 'boom' then error('no table for ' .. code) end return 'server error ' .. code, 'ignored' end
)";

class LocalizationHelperTest : public LuaHostTest {
protected:
    void loadBridge(const std::string& text) {
        script("LuaBridge.lua", text);
        initHost();
        LuaBridge::Instance()->Init();
        ASSERT_TRUE(LuaBridge::Instance()->IsLoaded());
    }
};

TEST_F(LocalizationHelperTest, BeforeTheLuaEnvironmentExistsEveryQueryIsTheEmptyText) {
    EXPECT_EQ(LocalizationHelper::Language(), "");
    LuaBridge::Instance(); // the bridge installs itself but loads nothing
    EXPECT_EQ(LocalizationHelper::Language(), "");
    EXPECT_EQ(LocalizationHelper::GetLocalStr("hello"), "");
    EXPECT_EQ(LocalizationHelper::GetServerErrorStr("404"), "");
    EXPECT_FALSE(LuaHelper::Inited());
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

TEST_F(LocalizationHelperTest, EachQueryCallsItsEntryAndAnswersTheFirstResult) {
    loadBridge(kBridge);
    EXPECT_EQ(LocalizationHelper::Language(), "zh-CN");
    EXPECT_EQ(LuaBridge::Instance()->ScriptEnv().rawGet<std::string>("calls"), "lang(1,nil)") << "one argument, nil";
    EXPECT_EQ(LocalizationHelper::GetLocalStr("hello"), "Hello");
    EXPECT_EQ(LocalizationHelper::GetLocalStr("unknown"), "#unknown") << "whatever the script answers";
    EXPECT_EQ(LocalizationHelper::GetServerErrorStr("404"), "server error 404");
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

TEST_F(LocalizationHelperTest, MissingEntriesAndLuaErrorsGiveTheEmptyText) {
    loadBridge("function GetServerErrorLocalStr(code) error('no table for ' .. code) end\n");
    EXPECT_EQ(LocalizationHelper::Language(), "") << "no such entry";
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    EXPECT_EQ(LocalizationHelper::GetServerErrorStr("500"), "");
    EXPECT_EQ(m_log->count(LogLevel::Error, "no table for 500"), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, "stack traceback:"), 1);
}

TEST_F(LocalizationHelperTest, AnEntryAnsweringNothingOrNilIsLoggedAndGivesTheEmptyText) {
    loadBridge("function GetLanguage() end\nfunction GetLocalStr(key) return nil, 'second' end\n");
    std::string text = "x";
    EXPECT_NO_THROW(text = LocalizationHelper::Language());
    EXPECT_EQ(text, "");
    EXPECT_EQ(m_log->count(LogLevel::Error, "LocalizationHelper: Lua entry GetLanguage returned no value"), 1);
    EXPECT_NO_THROW(text = LocalizationHelper::GetLocalStr("hello"));
    EXPECT_EQ(text, "");
    EXPECT_EQ(m_log->count(LogLevel::Error, "LocalizationHelper: Lua entry GetLocalStr returned no value"), 1);
}

TEST_F(LocalizationHelperTest, ScriptsReachTheQueries) {
    loadBridge(kBridge);
    check(R"(
        local L = Client.Library.LocalizationHelper
        assert(L.Language == 'zh-CN', tostring(L.Language))
        assert(L.GetLocalStr('bye') == 'Goodbye')
        assert(L.GetServerErrorStr('403') == 'server error 403')
        assert(L.GetServerErrorStr('boom') == '')
    )");
    EXPECT_EQ(m_log->count(LogLevel::Error, "no table for boom"), 1);
}

} // namespace
