// Configuration sources: Base64 files made by the base64 tool, typed getters,
// the language-over-app rule and the loading rules.
#include "PlatformTestUtil.h"

using namespace Client::Library;
using engine::LogLevel;
using platform_test::PlatformTest;
using vesk::testing::writeText;

namespace {

// Drives ConfigUtil through its three sources, each a Base64 text around a JSON object: the app
// and third-party configurations come from built-in resources, the language configuration from a
// file on disk. The tests write a source, call the matching load method and read values back
// through the typed getters. The getters ask the language data before the app data, but only while
// the update flag in NativeDataWrapper is on; third-party values have their own dictionary and
// getter. App and third-party data load once and throw on broken input, while the language file is
// read on every call and a bad one is only logged.
class ConfigUtilTest : public PlatformTest {
protected:
    // The shared singleton, which Lua reaches as ConfigUtil.instance, so a test can act from a
    // script and check the result here.
    ConfigUtil& cfg() { return *ConfigUtil::instance(); }
    // Swaps the resource only. Data that is already loaded stays in use until Clear and another
    // LoadConfig.
    void appConfig(const std::string& json) { builtin("appConfig", base64Of(json)); }
    // The downloaded (resource root) and shipped (streaming) language files.
    std::string downloadedLanguage() { return ResourceSettings::GetBundlePath("LanguageConfig.txt"); }
    std::string shippedLanguage() { return ResourceSettings::GetLocalBundlePath("LanguageConfig.txt"); }
};

TEST_F(ConfigUtilTest, AppConfigLoadsOnceFromTheBase64Resource) {
    appConfig(R"({"server":"http://game.test:8080","resVersion":"1.2.3"})");
    cfg().LoadConfig();
    EXPECT_TRUE(cfg().m_loaded);
    EXPECT_EQ(cfg().LoadStrValue("server"), "http://game.test:8080");
    EXPECT_EQ(cfg().LoadStrValue("resVersion"), "1.2.3");
    appConfig(R"({"server":"changed"})");
    cfg().LoadConfig();
    EXPECT_EQ(cfg().LoadStrValue("server"), "http://game.test:8080") << "a second LoadConfig does not read again";
    cfg().Clear();
    EXPECT_FALSE(cfg().m_loaded);
    // Without data the getter does not throw; it gives its own default, the empty text.
    EXPECT_EQ(cfg().LoadStrValue("server"), "") << "cleared: nothing answers";
    cfg().LoadConfig();
    EXPECT_EQ(cfg().LoadStrValue("server"), "changed") << "after Clear it loads again";
}

TEST_F(ConfigUtilTest, BytesAboveAsciiReadAsQuestionMarks) {
    // "café ☕": the UTF-8 bytes of é (2) and ☕ (3) each become "?".
    appConfig("{\"name\":\"caf\xc3\xa9 \xe2\x98\x95\"}");
    cfg().LoadConfig();
    EXPECT_EQ(cfg().LoadStrValue("name"), "caf?? ???");
    // Marks the border: 0x7f is the last byte kept and 0x80 the first replaced. Each byte gives
    // one character, so four bytes in make four characters out.
    EXPECT_EQ(ConfigUtil::ToAscii({'a', 0x7f, 0x80, 0xff}), std::string("a\x7f??"));
    // A JSON escape carries any character.
    appConfig(R"({"name":"caf\u00e9"})");
    cfg().Clear();
    cfg().LoadConfig();
    EXPECT_EQ(cfg().LoadStrValue("name"), "caf\xc3\xa9");
}

TEST_F(ConfigUtilTest, TypedGettersConvertNothing) {
    appConfig(R"({"i":5,"neg":-7,"big":4294967296,"f":2.5,"e":1e3,"s":"5","b":true,"n":null,"o":{"x":1},"a":[1]})");
    cfg().LoadConfig();
    auto& c = cfg();
    EXPECT_EQ(c.LoadIntValue("i"), 5);
    EXPECT_EQ(c.LoadIntValue("neg"), -7);
    EXPECT_FLOAT_EQ(c.LoadFloatValue("f"), 2.5f);
    // 1e3 has no decimal point, yet it is a floating value in JSON and the float getter takes it.
    // The integer 5 under "i" is refused by the same getter below.
    EXPECT_FLOAT_EQ(c.LoadFloatValue("e"), 1000.0f);
    EXPECT_TRUE(c.LoadBoolValue("b"));
    EXPECT_EQ(c.LoadStrValue("s"), "5");
    // Missing keys give the defaults.
    EXPECT_EQ(c.LoadIntValue("missing"), 0);
    EXPECT_EQ(c.LoadIntValue("missing", 9), 9);
    EXPECT_EQ(c.LoadStrValue("missing"), "") << "no default: the empty text, not null";
    // A caller who must tell a missing key from an empty text passes nullopt as the default.
    EXPECT_EQ(c.LoadStrValue("missing", std::nullopt), std::nullopt);
    // The key exists, so the default "" is not used: a stored null and a missing key give
    // different results here.
    EXPECT_EQ(c.LoadStrValue("n"), std::nullopt) << "a stored null reads as null";
    // Values of another type fail.
    struct Bad {
        const char* key;
        std::function<void()> read;
    };
    // Even conversions without loss are refused, such as "5" to int or 5 to float. "big" is an
    // integer but does not fit 32 bits; it fails as a cast instead of being cut to 0.
    std::vector<Bad> casts = {
        {"s as int", [&] { c.LoadIntValue("s"); }},     {"f as int", [&] { c.LoadIntValue("f"); }},
        {"big as int", [&] { c.LoadIntValue("big"); }}, {"i as float", [&] { c.LoadFloatValue("i"); }},
        {"i as bool", [&] { c.LoadBoolValue("i"); }},   {"i as string", [&] { c.LoadStrValue("i"); }},
        {"o as string", [&] { c.LoadStrValue("o"); }},  {"a as int", [&] { c.LoadIntValue("a"); }},
    };
    for (auto& b : casts) EXPECT_THROW(b.read(), ConfigUtil::CastError) << b.key;
    // Numbers and booleans have no null to return, so a stored null throws an error of its own
    // kind, where LoadStrValue gives nullopt for the same key.
    EXPECT_THROW(c.LoadIntValue("n"), ConfigUtil::NullValueError);
    EXPECT_THROW(c.LoadBoolValue("n"), ConfigUtil::NullValueError);
    EXPECT_THROW(c.LoadFloatValue("n"), ConfigUtil::NullValueError);
}

TEST_F(ConfigUtilTest, LanguageOverridesAppOnlyWhileUpdatesAreEnabled) {
    appConfig(R"({"defaultLanguage":"en","server":"http://app.test","Languages":"en"})");
    writeText(shippedLanguage(), base64Of(R"({"defaultLanguage":"zh","server":"http://shipped.test"})"));
    cfg().LoadConfig();
    cfg().LoadLanguageConfig();
    // The file was read although updates are disabled. The flag is checked when a value is asked
    // for, not when the file is loaded.
    ASSERT_TRUE(cfg().m_languageDict);
    EXPECT_EQ(cfg().LoadStrValue("defaultLanguage"), "en") << "updates disabled: the app value";
    // Takes effect on the next getter call, with no reload.
    NativeDataWrapper::SetIsEnableUpdate(true);
    EXPECT_EQ(cfg().LoadStrValue("defaultLanguage"), "zh");
    EXPECT_EQ(cfg().LoadStrValue("server"), "http://shipped.test") << "the shipped file may answer any key";
    EXPECT_EQ(cfg().LoadStrValue("Languages"), "en") << "keys it lacks fall through to the app";
}

TEST_F(ConfigUtilTest, DownloadedLanguageFileOverridesEveryKeyWhileUpdatesAreEnabled) {
    appConfig(R"({"defaultLanguage":"en","server":"http://app.test","intKey":5,"resVersion":"1"})");
    // intKey is 5 in the app, 6 in the shipped file and 77 in the downloaded one, so the number
    // returned names the source that answered.
    writeText(shippedLanguage(), base64Of(R"({"defaultLanguage":"zh","intKey":6})"));
    writeText(downloadedLanguage(), base64Of(R"({"defaultLanguage":"ja","ArraignmentDefaultLanguage":"ko",)"
                                             R"("server":"http://update.test","intKey":77,"other":"x"})"));
    cfg().LoadConfig();
    cfg().LoadLanguageConfig();
    NativeDataWrapper::SetIsEnableUpdate(true);
    EXPECT_EQ(cfg().LoadIntValue("intKey"), 77) << "the downloaded copy wins over the shipped one and the app";
    EXPECT_EQ(cfg().LoadStrValue("defaultLanguage"), "ja");
    EXPECT_EQ(cfg().LoadStrValue("ArraignmentDefaultLanguage"), "ko");
    EXPECT_EQ(cfg().LoadStrValue("server"), "http://update.test") << "any key, connection settings too";
    EXPECT_EQ(cfg().LoadStrValue("other"), "x") << "also a key the app configuration lacks";
    EXPECT_EQ(cfg().LoadStrValue("resVersion"), "1") << "keys it lacks fall through to the app";
    // From Lua the same.
    EXPECT_EQ(resultText("return Client.Library.ConfigUtil.instance:LoadIntValue('intKey', 0)"), "77");
    // The language data stays loaded but is passed over. "other" exists only there, so it now
    // reads as the default "".
    NativeDataWrapper::SetIsEnableUpdate(false);
    EXPECT_EQ(cfg().LoadIntValue("intKey"), 5) << "updates disabled: the app value";
    EXPECT_EQ(cfg().LoadStrValue("server"), "http://app.test");
    EXPECT_EQ(cfg().LoadStrValue("other"), "");
}

TEST_F(ConfigUtilTest, MissingOrBrokenLanguageFileKeepsTheEarlierOne) {
    appConfig(R"({"defaultLanguage":"en"})");
    cfg().LoadConfig();
    // Switched on first, so that any language data would show in the reads below.
    NativeDataWrapper::SetIsEnableUpdate(true);
    cfg().LoadLanguageConfig();
    // An absent file is no error: one info line is logged, the dictionary stays unset and the app
    // value answers.
    EXPECT_EQ(m_log->count(LogLevel::Info, "No LanguageConfig.txt, use default."), 1);
    EXPECT_FALSE(cfg().m_languageDict);
    EXPECT_EQ(cfg().LoadStrValue("defaultLanguage"), "en");

    writeText(shippedLanguage(), base64Of(R"({"defaultLanguage":"zh"})"));
    cfg().LoadLanguageConfig();
    EXPECT_EQ(cfg().LoadStrValue("defaultLanguage"), "zh") << "every call reads again";
    // The texts fail at different stages: some are not valid Base64, one is empty, one decodes to
    // cut-off JSON, and one to valid JSON whose root is an array instead of an object.
    std::vector<std::string> bad = {"not base64 at all!", "e30", "", base64Of("{\"a\":"), base64Of("[1,2]")};
    for (auto& text : bad) {
        writeText(shippedLanguage(), text);
        cfg().LoadLanguageConfig();
        // The old dictionary may be replaced only after the new text has been decoded and parsed
        // completely; otherwise a bad file would bring back "en".
        EXPECT_EQ(cfg().LoadStrValue("defaultLanguage"), "zh") << "kept after: " << text;
    }
    // A bad file logs the same line as a missing one: one from the first call plus five from the
    // loop make 6.
    EXPECT_EQ(m_log->count(LogLevel::Info, "No LanguageConfig.txt, use default."), 1 + static_cast<int>(bad.size()));
}

TEST_F(ConfigUtilTest, AppAndThirdPartyFailuresPropagateAndRetry) {
    // Unlike the language file, a missing app configuration throws. m_loaded must stay false, or
    // the retry below would return without reading.
    EXPECT_THROW(cfg().LoadConfig(), std::runtime_error) << "no appConfig resource";
    EXPECT_FALSE(cfg().m_loaded);
    builtin("appConfig", "%%% not base64");
    EXPECT_THROW(cfg().LoadConfig(), std::exception);
    // The Base64 layer is fine here; the JSON inside is cut off, and the parser's own exception
    // reaches the caller.
    builtin("appConfig", base64Of("{\"server\": "));
    EXPECT_THROW(cfg().LoadConfig(), nlohmann::json::parse_error);
    EXPECT_FALSE(cfg().m_loaded);
    appConfig(R"({"server":"ok"})");
    cfg().LoadConfig();
    EXPECT_TRUE(cfg().m_loaded) << "a later call tries again";

    EXPECT_EQ(cfg().LoadThirdPartyValue(ConfigUtil::CRASH_REPORTER_APP_ID_KEY), std::nullopt) << "not loaded yet";
    EXPECT_THROW(cfg().LoadThirdPartyConfig(), std::runtime_error);
    EXPECT_FALSE(cfg().m_thirdpartyLoaded);
    builtin("thirdpartyConfig", base64Of(R"({"crashReportAndroidAppId":"a1b2","n":3,"z":null})"));
    cfg().LoadThirdPartyConfig();
    EXPECT_TRUE(cfg().m_thirdpartyLoaded);
    EXPECT_EQ(cfg().LoadThirdPartyValue(ConfigUtil::CRASH_REPORTER_APP_ID_KEY), "a1b2");
    EXPECT_EQ(cfg().LoadThirdPartyValue("missing"), std::nullopt);
    // Missing and null both give nullopt here, whereas LoadStrValue gives "" for a missing key.
    EXPECT_EQ(cfg().LoadThirdPartyValue("z"), std::nullopt);
    EXPECT_THROW(cfg().LoadThirdPartyValue("n"), ConfigUtil::CastError);
    // With updates on and the same key in the language file, this is the case in which an app
    // value would be overridden.
    NativeDataWrapper::SetIsEnableUpdate(true);
    writeText(shippedLanguage(), base64Of(R"({"crashReportAndroidAppId":"lang"})"));
    cfg().LoadLanguageConfig();
    EXPECT_EQ(cfg().LoadThirdPartyValue(ConfigUtil::CRASH_REPORTER_APP_ID_KEY), "a1b2")
        << "the language file plays no part";
    builtin("thirdpartyConfig", base64Of(R"({"crashReportAndroidAppId":"new"})"));
    cfg().LoadThirdPartyConfig();
    EXPECT_EQ(cfg().LoadThirdPartyValue(ConfigUtil::CRASH_REPORTER_APP_ID_KEY), "a1b2")
        << "loaded once after its success";
}

TEST_F(ConfigUtilTest, WithoutBuiltInResourcesNothingLoads) {
    // A missing root folder makes both loaders log a warning and return. A root that exists but
    // lacks the resource makes them throw, as the test above shows.
    platform_test::setBuiltinResourcesRoot(m_dir.file("no-such-folder"));
    appConfig(R"({"server":"x"})");
    cfg().LoadConfig();
    cfg().LoadThirdPartyConfig();
    EXPECT_FALSE(cfg().m_loaded);
    EXPECT_FALSE(cfg().m_thirdpartyLoaded);
    EXPECT_EQ(m_log->count(LogLevel::Warning, "no built-in resources folder"), 2);
}

TEST_F(ConfigUtilTest, OfferedToLua) {
    appConfig(R"({"server":"http://lua.test","n":4,"f":0.5,"b":true})");
    builtin("thirdpartyConfig", base64Of(R"({"k":"v"})"));
    // table.concat takes only strings and numbers, so the boolean and the nil pass through
    // tostring. The empty second field is a missing key without a default; "d" and 3 are defaults
    // given by the script.
    EXPECT_EQ(resultText(R"(
        local C = Client.Library.ConfigUtil.instance
        C:LoadConfig()
        C:LoadLanguageConfig()
        C:LoadThirdPartyConfig()
        return table.concat({C:LoadStrValue("server"), C:LoadStrValue("none"), C:LoadStrValue("none", "d"),
            C:LoadIntValue("n"), C:LoadIntValue("none", 3), C:LoadFloatValue("f"), tostring(C:LoadBoolValue("b")),
            C:LoadThirdPartyValue("k"), tostring(C:LoadThirdPartyValue("none"))}, "|")
    )"),
              "http://lua.test||d|4|3|0.5|true|v|nil");
    // pcall turns the error into return values: r[0] is the success flag and r[1] the error
    // carrying the text of the C++ exception.
    auto r = lua().run(
        R"(return pcall(function() return Client.Library.ConfigUtil.instance:LoadIntValue("server") end))");
    EXPECT_FALSE(r[0].as<bool>());
    EXPECT_NE(r[1].toString().find("Specified cast is not valid"), std::string::npos) << r[1].toString();
    resultText("Client.Library.ConfigUtil.instance:Clear()");
    EXPECT_FALSE(cfg().m_loaded);
}

} // namespace
