// The in-app string table: Base64 files made by the base64 tool, the
// downloaded copy against the built-in one, corrupt files, the choice of
// language, and scripts.
#include "support/framework/FrameworkFixture.h"

#include "platform/FileTools.h"
#include "platform/NativeDataWrapper.h"
#include "platform/SDKHelper.h"
#include "resources/ConfigUtil.h"
#include "resources/LocalResManager.h"

#include "engine/core/FileUtil.h"
#include "engine/lua/Lua.h"
#include "engine/native/NativeHost.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Prefs.h"

#include <filesystem>
#include <fstream>
#include <map>

using Client::Library::LocalResManager;
using engine::LogLevel;

namespace {

// The tables differ on purpose: "__UNZIPPING" is only in "default" and "__STR_DISKFULL" only in
// "en", so the answers show which table was picked. Changing a key here changes what the language
// cases prove.
const char* kTable = R"({"default": {"__STR_CONNECT_ERROR": "Connection failed", "__UNZIPPING": "Unzipping"},
                         "zh": {"__STR_CONNECT_ERROR": "连接失败"},
                         "en": {"__STR_CONNECT_ERROR": "Cannot connect", "__STR_DISKFULL": "Disk full"}})";

class LocalResManagerTest : public vesk::testing::FrameworkTest {
protected:
    LocalResManagerTest() {
        // Comes first because it also resets the update flag and the native host, which are set up
        // further down.
        resetPlatform();
        Client::Library::NativeDataWrapper::SetIsEnableUpdate(true);
        builtin = m_dir.file("builtin");
        std::filesystem::create_directories(builtin);
        engine::Resources::setRoot(builtin);
        documents = Client::Library::VESKUtility::FileTools::GetDocumentPath() + "/localres.bytes";
        // The SDK answers the language it was asked for.
        engine::native::NativeHost::setBackend(std::make_shared<engine::native::FunctionBackend>(
            [this](const std::string& method, const std::vector<std::string>&) -> std::optional<std::string> {
                // The method names are kept so that a test can see what the SDK was asked.
                // sdkLanguage is read at the time of the call, so a test may still set it after
                // construction, as long as that is before load().
                properties.push_back(method);
                return sdkLanguage;
            }));
    }
    ~LocalResManagerTest() override {
        // The backend's lambda holds this fixture's pointer, so the host must be reset before the
        // fixture is gone.
        resetPlatform();
        engine::Resources::reset();
    }
    static void resetPlatform() {
        // These are process-wide, so a manager or setting left by one test would be seen by the
        // next.
        LocalResManager::ResetSingletonForTests();
        Client::Library::ConfigUtil::ResetSingletonForTests();
        Client::Library::SDKHelper::ResetSingletonForTests();
        Client::Library::SDKHelper::ResetActivityForTests();
        Client::Library::NativeDataWrapper::ResetForTests();
        engine::native::NativeHost::reset();
    }
    // The app configuration's values.
    void configure(const std::map<std::string, std::string>& values) {
        nlohmann::ordered_json dict = nlohmann::ordered_json::object();
        for (const auto& [k, v] : values) dict[k] = v;
        // The whole dictionary is swapped, so keys from an earlier call don't remain. Values set
        // here must be in place before the manager needs them.
        Client::Library::ConfigUtil::instance()->m_dict = std::make_shared<const nlohmann::ordered_json>(dict);
    }
    // The file as the build makes it: Base64 of the UTF-8 JSON, by the base64 tool.
    void writeTable(const std::string& path, const std::string& json) {
        std::string plain = m_dir.file("plain.json");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when the tool below reads it.
        std::ofstream(plain, std::ios::binary) << json;
        // -w0 keeps the Base64 text on one line. The quotes let the paths contain spaces.
        ASSERT_EQ(vesk::testing::runCommand("base64 -w0 '" + plain + "' > '" + path + "'"), 0);
    }
    // The first call after a reset creates the manager, which reads its table at once. Files,
    // configuration and stored language therefore have to be ready before it; later calls give the
    // same object.
    std::shared_ptr<LocalResManager> load() { return LocalResManager::Instance(); }

    std::string builtin, documents;
    // Without a value the SDK gives no answer at all, which is not the same as an empty text.
    std::optional<std::string> sdkLanguage;
    std::vector<std::string> properties;
};

TEST_F(LocalResManagerTest, AUtf8MarkBeforeTheTextOrItsJsonIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        bool markBeforeBase64;
        bool markBeforeJson;
        bool builtIn;
    };
    for (const Case& c :
         {Case{"mark before the Base64 text", true, false, false}, Case{"mark before the JSON", false, true, false},
          Case{"both marks, built-in copy", true, true, true}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a manager of its own, since the table is read on creation.
        resetPlatform();
        // Both copies are removed so that only the case's own file exists. A downloaded copy left
        // from the second case would win over the built-in one of the third and hide it.
        std::filesystem::remove(documents);
        std::filesystem::remove(builtin + "/localres.bytes");
        const std::string path = c.builtIn ? builtin + "/localres.bytes" : documents;
        writeTable(path, (c.markBeforeJson ? bom : "") + kTable);
        if (c.markBeforeBase64) {
            // The text is read completely before the file is opened again, as opening with trunc
            // empties it. This mark stands outside the Base64, while the JSON's mark was encoded
            // along with the text.
            std::string text = *engine::readFile(path);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bom << text;
        }
        auto m = load();
        ASSERT_EQ(m->LocalresDic().size(), 3u);
        EXPECT_EQ(m->LocalresDic().at("zh").at("__STR_CONNECT_ERROR"), "连接失败");
        EXPECT_EQ(m_log->count(LogLevel::Error, "to json error"), 0);
    }
}

TEST_F(LocalResManagerTest, TheBuiltInTableIsReadOnCreation) {
    writeTable(builtin + "/localres.bytes", kTable);
    auto m = load();
    ASSERT_EQ(m->LocalresDic().size(), 3u);
    EXPECT_EQ(m->LocalresDic().begin()->first, "default") << "languages in file order";
    EXPECT_EQ(m->TryGetLangStr("__STR_CONNECT_ERROR"), "Connection failed") << "no language: the default table";
    // An unknown key comes back as its own text, so a caller always has something to show.
    EXPECT_EQ(m->TryGetLangStr("__NOPE"), "__NOPE");
    ASSERT_FALSE(properties.empty()) << "asked the SDK for want of a stored language";
    EXPECT_EQ(properties.front(), "languageFromSDK");
    EXPECT_EQ(m->Priority(), 0);
    EXPECT_FALSE(m->EnableUpdate());
}

struct LangCase {
    const char* name;
    std::map<std::string, std::string> config;
    // Empty means that nothing is stored, while an empty sdk below is still passed on as an
    // answer.
    std::string stored;
    bool updateEnabled;
    std::string sdk;
    std::string connect;   // text of __STR_CONNECT_ERROR
    std::string unzipping; // text of __UNZIPPING
};

// GoogleTest finds this function by its name and uses it to print the parameter, so failures show
// the case's name.
void PrintTo(const LangCase& c, std::ostream* os) { *os << c.name; }

class LanguageChoiceTest : public LocalResManagerTest, public ::testing::WithParamInterface<LangCase> {};

TEST_P(LanguageChoiceTest, PicksTheTable) {
    const LangCase& c = GetParam();
    writeTable(builtin + "/localres.bytes", kTable);
    // Every source of the language is set before load(), so the manager finds them all when it is
    // created.
    configure(c.config);
    Client::Library::NativeDataWrapper::SetIsEnableUpdate(c.updateEnabled);
    sdkLanguage = c.sdk;
    if (!c.stored.empty()) engine::Prefs::setString("Language", c.stored);
    auto m = load();
    EXPECT_EQ(m->TryGetLangStr("__STR_CONNECT_ERROR"), c.connect);
    // The two texts together identify the table: "Unzipping" can only come from "default", while a
    // returned key means that another table, or none, was used.
    EXPECT_EQ(m->TryGetLangStr("__UNZIPPING"), c.unzipping);
}

// A stored language counts only if "Languages" is absent or lists it: "zh" is not in "default,en",
// so "defaultLanguage" gives "en", and "zh-hans" doesn't match "zh". Without "defaultLanguage" the
// last resort is the "default" table, as for "fr" from the SDK. If "defaultLanguage" names a
// language with no table, "default" is not tried and the keys come back. With updates disabled,
// the stored, listed and SDK languages are passed over.
INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageChoiceTest,
    ::testing::Values(
        // A key only in the default table is not looked up there when the language has a table.
        LangCase{"StoredAndListed", {{"Languages", "default,zh"}}, "zh", true, "", "连接失败", "__UNZIPPING"},
        LangCase{"StoredNotListed",
                 {{"Languages", "default,en"}, {"defaultLanguage", "en"}},
                 "zh",
                 true,
                 "",
                 "Cannot connect",
                 "__UNZIPPING"},
        LangCase{"ListMatchIsExact", {{"Languages", "EN,zh-hans"}}, "zh", true, "", "Connection failed", "Unzipping"},
        LangCase{"StoredWithoutList", {}, "en", true, "", "Cannot connect", "__UNZIPPING"},
        LangCase{"FromTheSdk", {}, "", true, "zh", "连接失败", "__UNZIPPING"},
        LangCase{"SdkLanguageWithoutTable", {}, "", true, "fr", "Connection failed", "Unzipping"},
        LangCase{"NoLanguageAnywhere", {{"defaultLanguage", "en"}}, "", true, "", "Cannot connect", "__UNZIPPING"},
        LangCase{"UpdateDisabledUsesTheReviewLanguage",
                 {{"ArraignmentDefaultLanguage", "en"}, {"Languages", "zh"}},
                 "zh",
                 false,
                 "zh",
                 "Cannot connect",
                 "__UNZIPPING"},
        LangCase{"UpdateDisabledFallsBackToTheDefault",
                 {{"defaultLanguage", "zh"}},
                 "en",
                 false,
                 "",
                 "连接失败",
                 "__UNZIPPING"},
        LangCase{"NoTableForAnyLanguage",
                 {{"defaultLanguage", "fr"}},
                 "de",
                 true,
                 "",
                 "__STR_CONNECT_ERROR",
                 "__UNZIPPING"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalResManagerTest, TheDownloadedCopyWinsAlsoWhenEmpty) {
    writeTable(builtin + "/localres.bytes", kTable);
    writeTable(documents, R"({"default": {"__STR_CONNECT_ERROR": "downloaded"}})");
    auto m = load();
    EXPECT_EQ(m->TryGetLangStr("__STR_CONNECT_ERROR"), "downloaded");
    // The downloaded file replaces the built-in one as a whole. The two are not merged, so a key
    // it lacks is not looked up in the built-in copy.
    EXPECT_EQ(m->TryGetLangStr("__UNZIPPING"), "__UNZIPPING");

    // An empty downloaded copy loads nothing: the table stays as it was.
    std::ofstream(documents, std::ios::trunc).close();
    // If an empty download led on to the built-in copy, the next line would get "Connection
    // failed".
    m->Init();
    EXPECT_EQ(m->TryGetLangStr("__STR_CONNECT_ERROR"), "downloaded");
    std::filesystem::remove(documents);
    m->Init();
    EXPECT_EQ(m->TryGetLangStr("__STR_CONNECT_ERROR"), "Connection failed") << "Init reloads: the built-in copy";
}

TEST_F(LocalResManagerTest, CorruptOrMissingFilesLeaveAnEmptyTable) {
    struct Case {
        const char* what;
        std::string content;
    };
    writeTable(builtin + "/localres.bytes", kTable);
    auto m = load();
    // As the labels tell, each content fails one stage later than the one before: decoding,
    // parsing, the shape of the object, and the type of a single text.
    for (const Case& c : {Case{"not Base64", "@@@ not base64 @@@"}, Case{"not JSON", "bm90IGpzb24="},
                          Case{"not an object of objects", "eyJkZWZhdWx0IjogNX0="},
                          Case{"a text that is not a string", "eyJkZWZhdWx0IjogeyJhIjogMX19"}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(documents);
        m->Init();
        // Each round starts from the three languages of the built-in copy, so an empty table
        // afterwards shows that the failed load cleared it. An empty file, by contrast, keeps the
        // old table.
        ASSERT_EQ(m->LocalresDic().size(), 3u);
        std::ofstream(documents, std::ios::binary | std::ios::trunc) << c.content;
        // Cleared so that the count of exactly one error belongs to this case alone.
        m_log->clear();
        m->Init();
        EXPECT_TRUE(m->LocalresDic().empty());
        EXPECT_EQ(m_log->count(LogLevel::Error, "to json error:"), 1);
        EXPECT_EQ(m->TryGetLangStr("__STR_CONNECT_ERROR"), "__STR_CONNECT_ERROR");
    }
    // m still holds the old object, but the singleton lets go of it, so load() below creates a new
    // one.
    LocalResManager::DestroySingleton();
    std::filesystem::remove(documents);
    std::filesystem::remove(builtin + "/localres.bytes");
    // The built-in copy was loaded through Resources before, so deleting its file is not enough:
    // the loaded asset has to go too.
    engine::Resources::unloadAll();
    m_log->clear();
    auto fresh = load();
    EXPECT_TRUE(fresh->LocalresDic().empty()) << "no file anywhere: as constructed";
    EXPECT_EQ(fresh->TryGetLangStr("__UNZIPPING"), "__UNZIPPING");
    // A missing file is a normal state and logs nothing, unlike a corrupt one.
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

TEST_F(LocalResManagerTest, ScriptsReloadAndLookUp) {
    writeTable(builtin + "/localres.bytes", kTable);
    // Stored before the script first asks for Instance, which creates the manager. "Disk full"
    // exists only in "en", so the lookup in the script proves that this language was taken.
    engine::Prefs::setString("Language", "en");
    engine::lua::State lua;
    lua.applyBindings();
    try {
        lua.run(R"(
            local L = Client.Library.LocalResManager
            assert(L.__LOCALRES_CFG == "localres.bytes")
            local m = L.Instance
            assert(m:TryGetLangStr("__STR_DISKFULL") == "Disk full")
            assert(m:TryGetLangStr("__UNZIPPING") == "__UNZIPPING")
            m:Init()
        )",
                "test");
    } catch (const engine::lua::LuaError& e) {
        FAIL() << e.what();
    }
}

} // namespace
