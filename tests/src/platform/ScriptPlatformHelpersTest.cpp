// The platform members of OrluHelper and Utils offered to Lua: stored
// settings in a temporary folder, files confined to the app's folders,
// broadcasts, clipboard, URLs, the fade-object scene change, screenshots and
// local date-times.
#include "PlatformTestUtil.h"

#include "script/OrluHelper.h"
#include "script/Utils.h"
#include "platform/JsonUtil.h"

#include "engine/core/SceneObject.h"
#include "engine/runtime/Messages.h"
#include "engine/runtime/Prefs.h"


#include <cstdlib>

using namespace Client::Library;
using engine::LogLevel;
using platform_test::PlatformTest;
using vesk::testing::writeText;
namespace fs = std::filesystem;

namespace {

class ScriptPlatformHelpersTest : public PlatformTest {
protected:
    std::string persistent(const std::string& rel) { return m_dir.file("persistent/" + rel); }
    int refusals() { return m_log->count(LogLevel::Error, "path outside the app's folders refused"); }
};

// Receives the fade object's by-name message.
class FadeScene : public engine::Component {
public:
    std::vector<std::string> loads;
    void LoadScene(const ObjectArrayPtr& args) {
        loads.push_back(std::any_cast<std::string>(args->at(0)) + "|" + std::to_string(args->size()));
    }
};
const bool g_fadeRegistered = [] {
    engine::Messages::registerMethod<FadeScene>("LoadScene", &FadeScene::LoadScene);
    return true;
}();

TEST_F(ScriptPlatformHelpersTest, StoredSettingsAreNeverSavedHere) {
    EXPECT_FLOAT_EQ(OrluHelper::GetInt("absent", 7), 7.0f);
    EXPECT_EQ(OrluHelper::GetString("absent", "d"), "d");
    EXPECT_FALSE(OrluHelper::HasKey("name"));
    OrluHelper::SetString("name", "player");
    OrluHelper::SetFloat("volume", 0.25f);
    OrluHelper::SetInt("level", 12);
    EXPECT_EQ(OrluHelper::GetString("name", ""), "player");
    EXPECT_FLOAT_EQ(OrluHelper::GetFloat("volume", 1), 0.25f);
    EXPECT_FLOAT_EQ(OrluHelper::GetInt("level", 0), 12.0f);
    OrluHelper::RemoveString("level");
    EXPECT_FALSE(OrluHelper::HasKey("level")) << "deleted whatever its type";
    OrluHelper::SetApplicationFrame("LockFrame", 45);
    EXPECT_EQ(engine::Application::targetFrameRate(), 45);
    EXPECT_FALSE(fs::exists(engine::Prefs::filePath())) << "nothing written to disk by these members";
    engine::Prefs::save();
    engine::Prefs::reset();
    EXPECT_EQ(OrluHelper::GetString("name", ""), "player") << "the engine store keeps them once it saves";
    EXPECT_FLOAT_EQ(OrluHelper::GetInt("LockFrame", 0), 45.0f);
}

TEST_F(ScriptPlatformHelpersTest, PathTexts) {
    EXPECT_EQ(OrluHelper::CombinePath("a/b", "c.txt"), "a/b/c.txt");
    EXPECT_EQ(OrluHelper::CombinePath("a/b/", "c.txt"), "a/b/c.txt");
    EXPECT_EQ(OrluHelper::CombinePath("a", "/abs"), "/abs");
    EXPECT_EQ(OrluHelper::CombinePath("", "c"), "c");
    EXPECT_EQ(OrluHelper::CombinePath("a", ""), "a");
    EXPECT_EQ(OrluHelper::GetFileName("x/y/z.bytes"), "z.bytes");
    EXPECT_EQ(OrluHelper::GetFileName("z.bytes"), "z.bytes");
    EXPECT_EQ(OrluHelper::GetFileName("x/y/"), "");
}

TEST_F(ScriptPlatformHelpersTest, FileMembersWorkInsideTheAppFolders) {
    writeText(persistent("zips/a.zip"), "12345");
    EXPECT_TRUE(OrluHelper::CheckFileSize(persistent("zips/a.zip"), 5));
    EXPECT_TRUE(OrluHelper::CheckFileSize("zips/a.zip", 5)) << "relative to the persistent folder";
    EXPECT_FALSE(OrluHelper::CheckFileSize(persistent("zips/a.zip"), 4));
    EXPECT_FALSE(OrluHelper::CheckFileSize(persistent("zips/none.zip"), 0));
    EXPECT_FALSE(OrluHelper::CheckFileSize(persistent("zips"), 0)) << "a folder is not a file";
    OrluHelper::DeleteDirectory(persistent("zips"));
    EXPECT_FALSE(fs::exists(persistent("zips")));
    OrluHelper::DeleteDirectory(persistent("never-made")); // nothing
    writeText(m_dir.file("streaming/x/f"), "s");
    OrluHelper::DeleteDirectory(m_dir.file("streaming/x"));
    EXPECT_FALSE(fs::exists(m_dir.file("streaming/x")));
    EXPECT_EQ(refusals(), 0);
}

TEST_F(ScriptPlatformHelpersTest, PathsOutsideTheAppFoldersAreRefused) {
    writeText(m_dir.file("outside/keep.txt"), "precious");
    fs::create_directories(persistent("inner"));
    fs::create_symlink(m_dir.file("outside"), persistent("inner/link"));
    std::vector<std::string> escapes = {
        m_dir.file("outside"),             // absolute, elsewhere
        persistent("../outside"),          // climbs out
        "../outside",                      // relative, climbs out
        persistent("inner/../../outside"), // climbs out in the middle
        persistent("inner/link"),          // a link out of the folder
        m_dir.file("persistent-sibling"),  // a name that only starts like the folder
    };
    fs::create_directories(m_dir.file("persistent-sibling"));
    for (auto& p : escapes) {
        m_log->clear();
        OrluHelper::DeleteDirectory(p);
        EXPECT_FALSE(OrluHelper::CheckFileSize(p + "/keep.txt", 8)) << p;
        EXPECT_EQ(Utils::LoadText(p + "/keep.txt"), std::nullopt) << p;
        EXPECT_THROW(Utils::SaveText("x", p + "/keep.txt"), std::runtime_error) << p;
        int calls = 0;
        Utils::ForeachFile(p, [&](const FileEntry&) { ++calls; });
        EXPECT_EQ(calls, 0) << p;
        EXPECT_EQ(refusals(), 5) << p;
    }
    EXPECT_EQ(*engine::readFile(m_dir.file("outside/keep.txt")), "precious");
    EXPECT_TRUE(fs::exists(m_dir.file("persistent-sibling")));
    // The temporary cache folder is the app's too.
    std::string cached = Utils::StreamingAssetsDir() + "/c.txt";
    fs::create_directories(Utils::StreamingAssetsDir());
    Utils::SaveText("cache", cached);
    EXPECT_EQ(Utils::LoadText(cached), "cache");
}

TEST_F(ScriptPlatformHelpersTest, JsonAndTextFiles) {
    std::string file = persistent("save/state.json");
    fs::create_directories(persistent("save"));
    using J = nlohmann::ordered_json;
    Utils::WriteJson(J{{"name", "a long name that makes the file long"}, {"n", 1}}, file);
    Utils::WriteJson(J{{"n", 2}}, file);
    EXPECT_EQ(*engine::readFile(file), R"({"n":2})") << "exactly the new text, nothing of the longer old one";
    EXPECT_EQ(Utils::LoadJson<J>(file)["n"], 2);
    Utils::WriteJson(J(nullptr), file);
    EXPECT_EQ(*engine::readFile(file), R"({"n":2})") << "a null object writes nothing";
    EXPECT_THROW(Utils::LoadJson<J>(persistent("save/none.json")), std::runtime_error);
    Utils::SaveText("héllo\n", persistent("save/t.txt"));
    EXPECT_EQ(Utils::LoadText(persistent("save/t.txt")), "héllo\n");
    EXPECT_EQ(Utils::LoadText(persistent("save/none.txt")), std::nullopt);
    EXPECT_THROW(Utils::SaveText("x", persistent("no-folder/t.txt")), std::runtime_error) << "a missing folder";
    EXPECT_EQ(Utils::ToJson(std::vector<int>{1, 2}), "[1,2]");
}

// JSON nested deeper than the readers allow is refused before it is copied
// or turned into Lua tables (found by fuzzing: both recursed until the stack
// ran out). Up to the limit it still reads.
TEST_F(ScriptPlatformHelpersTest, DeepJsonFilesAndTextsAreRefused) {
    using J = nlohmann::ordered_json;
    fs::create_directories(persistent("save"));
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string deep = persistent("save/deep.json"), limit = persistent("save/limit.json");
    Utils::SaveText(nested(200000), deep);
    Utils::SaveText(nested(JsonUtil::MaxDepth), limit);
    EXPECT_THROW(Utils::LoadJson<J>(deep), JsonDepthError);
    EXPECT_TRUE(Utils::LoadJson<J>(limit).is_array());
    EXPECT_EQ(resultText(R"(
        local U = Client.Library.Utils
        local text = string.rep('[', 200000) .. string.rep(']', 200000)
        local ok1 = pcall(U.FromJson, text)
        local ok2 = pcall(U.LoadJson, ')" +
                         deep + R"(')
        local ok3, t = pcall(U.LoadJson, ')" +
                         limit + R"(')
        local ok4 = pcall(U.FromJson, string.rep('[', 512) .. string.rep(']', 512))
        return table.concat({tostring(ok1), tostring(ok2), tostring(ok3 and type(t) == 'table'), tostring(ok4)}, '|')
    )"),
              "false|false|true|true");
}

// From Lua: a text with a NUL byte is malformed JSON on every reader, and
// NaN or an infinity cannot be written (JSON has no form for them); the file
// a refused write was meant for keeps what it had.
TEST_F(ScriptPlatformHelpersTest, JsonReadersRefuseANulByteAndWritersRefuseNaN) {
    fs::create_directories(persistent("save"));
    const std::string withNul = persistent("save/nul.json"), kept = persistent("save/kept.json");
    writeText(withNul, std::string("{\"a\":1}\0{\"b\":2}", 15));
    writeText(kept, "{\"old\":true}");
    globals().set("withNul", withNul);
    globals().set("kept", kept);
    check(R"(
        local U, J = Client.Library.Utils, Client.Library.JsonUtil
        local text = '{"a":1}\0x'
        for _, read in ipairs({ U.FromJson, J.Deserialize }) do
            local ok, err = pcall(read, text)
            assert(not ok and err:find('parse error', 1, true), tostring(err))
        end
        local ok, err = pcall(U.LoadJson, withNul)
        assert(not ok and err:find('parse error', 1, true), tostring(err))
        assert(U.FromJson('{"a":1}').a == 1, 'a sound text still reads')

        for _, bad in ipairs({ 0/0, math.huge, -math.huge }) do
            assert(not pcall(U.ToJson, { x = { y = bad } }), 'Utils.ToJson ' .. tostring(bad))
            assert(not pcall(U.WriteJson, { 1, bad }, kept), 'Utils.WriteJson ' .. tostring(bad))
            local d = J.createDictionary()
            J.addToDictionary(d, 'n', bad)
            local sok, serr = pcall(J.Serialize, d)
            assert(not sok and serr:find('JSON', 1, true), 'JsonUtil.Serialize ' .. tostring(bad))
        end
        assert(U.ToJson({ x = 1.5 }) == '{"x":1.5}')
    )");
    EXPECT_EQ(vesk::testing::readText(kept), "{\"old\":true}");
}

TEST_F(ScriptPlatformHelpersTest, ForeachFileWalksTheListingBackwards) {
    std::string dir = persistent("list");
    for (const char* n : {"b.txt", "a.txt", "c.bin", "d"}) writeText(dir + "/" + n, n);
    fs::create_directories(dir + "/sub");
    writeText(dir + "/sub/inner.txt", "x");
    // The system's listing order, as ls -U gives it.
    std::string listing = vesk::testing::commandOutput("ls -U -p '" + dir + "' | grep -v /");
    std::vector<std::string> expected;
    std::size_t start = 0;
    while (start < listing.size()) {
        auto nl = listing.find('\n', start);
        expected.insert(expected.begin(), listing.substr(start, nl - start));
        start = nl + 1;
    }
    std::vector<std::string> seen;
    Utils::ForeachFile(dir, [&](const FileEntry& f) {
        seen.push_back(f.Name);
        EXPECT_EQ(f.Length, static_cast<std::int64_t>(f.Name.size()));
        EXPECT_EQ(f.FullName, fs::path(dir) / f.Name);
    });
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen.size(), 4u) << "files directly in the folder only";
    EXPECT_THROW(Utils::ForeachFile(persistent("missing"), [](const FileEntry&) {}), std::runtime_error);
}

TEST_F(ScriptPlatformHelpersTest, BroadcastsClipboardUrlsAndVibration) {
    auto receiver = EventReceiver::Create();
    std::vector<std::string> heard;
    receiver->OnSubscribe4All(
        [&](const std::string& name, const ObjectArrayPtr& args) { heard.push_back(name + (args ? "+data" : "")); });
    OrluHelper::BoardCastLogout();
    OrluHelper::BoardCastBackgroundDownload();
    EXPECT_EQ(heard, (std::vector<std::string>{"CSE_EVENT_LEAVE_GAMERUN_STATE", "CSE_EVENT_START_BACK_DOWNLOAD"}));
    receiver->Destroy();

    OrluHelper::CopyText("invite code 42");
    EXPECT_EQ(engine::devices::Clipboard::text(), "invite code 42");
    OrluHelper::Vibrate();
    OrluHelper::Vibrate();
    EXPECT_EQ(engine::devices::Vibration::count(), 2);
    EXPECT_FALSE(OrluHelper::IsiOS());

    for (const char* ok : {"https://store.test/app?id=1", "HTTP://upper.test/", "http://127.0.0.1:8080/x"})
        OrluHelper::OpenUrl(ok);
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "intent://scan/#Intent;end", "https://",
                            "https:///path", "http://a b.test", "httpx://x.test", "market://details?id=x", ""})
        OrluHelper::OpenUrl(bad);
    EXPECT_EQ(engine::Application::openedUrls(),
              (std::vector<std::string>{"https://store.test/app?id=1", "HTTP://upper.test/",
                                        "http://127.0.0.1:8080/x"}));
    EXPECT_EQ(m_log->count(LogLevel::Error, "OpenUrl refused"), 9);
    EXPECT_EQ(m_log->count(LogLevel::Info, "OpenURL: https://store.test/app?id=1"), 1) << "opened addresses are logged";
}

TEST_F(ScriptPlatformHelpersTest, GameQualityIsStoredLowWhenUnset) {
    engine::Prefs::setInt("VESKGAMEQUALITY", 0);
    EXPECT_EQ(OrluHelper::GetGameQuality(), 1);
    EXPECT_EQ(engine::Prefs::getInt("VESKGAMEQUALITY"), 1);
}

TEST_F(ScriptPlatformHelpersTest, LoadSceneGoesThroughTheFadeObject) {
    (void)g_fadeRegistered;
    EXPECT_THROW(Utils::LoadScene("Game", std::any()), std::runtime_error) << "no fade object";
    auto* go = engine::SceneObject::create("Fade");
    go->setTag("FadeScene");
    auto* fade = go->addComponent<FadeScene>();
    Utils::LoadScene("Game", std::any(5));
    EXPECT_EQ(fade->loads, (std::vector<std::string>{"Game|2"}));
    resultText(R"(Client.Library.Utils.LoadScene("InitScene", {x = 1}))");
    EXPECT_EQ(fade->loads.back(), "InitScene|2");
}

class LocalTime {
public:
    explicit LocalTime(const char* tz) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~LocalTime() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST_F(ScriptPlatformHelpersTest, TimestampsBecomeLocalDateTimes) {
    {
        LocalTime tz("UTC0");
        auto d = OrluHelper::ConvertTimestamp(0);
        EXPECT_EQ(d.ToString(), "1970-01-01 00:00:00.000");
        EXPECT_EQ(d.DayOfWeek(), 4);
        EXPECT_EQ(OrluHelper::ConvertTimestamp(1700000000123.4).ToString(), "2023-11-14 22:13:20.123");
        EXPECT_EQ(OrluHelper::ConvertTimestamp(-1).ToString(), "1969-12-31 23:59:59.999");
    }
    {
        LocalTime tz("CST-8");
        EXPECT_EQ(OrluHelper::ConvertTimestamp(0).ToString(), "1970-01-01 08:00:00.000");
        auto d = OrluHelper::ConvertTimestamp(1700000000000.0);
        EXPECT_EQ(d.Day(), 15);
        EXPECT_EQ(d.Hour(), 6);
        EXPECT_EQ(resultText(
                      "local d = Client.Library.OrluHelper.ConvertTimestamp(86400000 * 31) return d.Year .. '-' .. "
                      "d.Month .. '-' .. d.Day .. ' ' .. d.Hour"),
                  "1970-2-1 8");
    }
    EXPECT_THROW(OrluHelper::ConvertTimestamp(std::nan("")), std::out_of_range);
    EXPECT_EQ(DateTime::FromParts(2024, 2, 29, 23, 59, 59, 999).ToString(), "2024-02-29 23:59:59.999");
}

TEST_F(ScriptPlatformHelpersTest, OfferedToLua) {
    writeText(persistent("lua/a.json"), R"({"list":[1,2,{"k":"v"}],"flag":true,"none":null,"f":1.5})");
    std::string dir = m_dir.file("persistent/lua");
    lua().setGlobal("dir", dir);
    EXPECT_EQ(resultText(R"(
        local O, U = Client.Library.OrluHelper, Client.Library.Utils
        O.SetString("k", "v")
        O.SetInt("i", 3)
        local t = U.LoadJson(dir .. "/a.json")
        U.WriteJson({b = {1, 2}}, dir .. "/b.json")
        U.SaveText("plain", dir .. "/c.txt")
        local names = {}
        U.ForeachFile(dir, function(f)
            assert(f.FullName == f.DirectoryName .. "/" .. f.Name and f.DirectoryName == dir, f.FullName)
            assert(f.Extension == f.Name:match("%.%w+$"), f.Extension)
            names[#names + 1] = f.Name .. ":" .. f.Length
        end)
        table.sort(names)
        O.CopyText("copied")
        O.OpenUrl("https://lua.test")
        return table.concat({O.GetString("k", ""), O.GetInt("i", 0), O.GetFloat("none", 2.5), tostring(O.HasKey("k")),
            t.list[3].k, tostring(t.flag), tostring(t.none), t.f, U.LoadText(dir .. "/c.txt"), tostring(U.LoadText(dir .. "/none")),
            U.ToJson({1, 2, 3}), U.ToJson({}), U.FromJson('{"a":[true]}').a[1] and "yes" or "no",
            table.concat(names, ";"), O.CombinePath("a", "b"), O.GetFileName("p/q.r"),
            tostring(O.CheckFileSize(dir .. "/c.txt", 5)), tostring(O.IsiOS()), O.GetGameQuality(),
            tostring(U.StreamingAssetsDir ~= nil), tostring(U.RunProcessSync("a", "b"))}, "|")
    )"),
              "v|3.0|2.5|true|v|true|nil|1.5|plain|nil|[1,2,3]|{}|yes|a.json:56;b.json:11;c.txt:5|a/"
              "b|q.r|true|false|3|true|nil");
    EXPECT_EQ(*engine::readFile(dir + "/b.json"), R"({"b":[1,2]})");
    EXPECT_EQ(engine::devices::Clipboard::text(), "copied");
    auto r = lua().run(R"(return pcall(function() return Client.Library.Utils.ToJson({f = print}) end))");
    EXPECT_FALSE(r[0].as<bool>());
    resultText(R"(
        local O = Client.Library.OrluHelper
        O.RemoveString("k")
        O.DeleteDirectory(dir)
        O.BoardCastLogout()
        O.BoardCastBackgroundDownload()
        O.Vibrate()
        O.SetFloat("f", 1.0)
        O.SetApplicationFrame("LockFrame", 33)
    )");
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(engine::Application::targetFrameRate(), 33);
}

} // namespace
