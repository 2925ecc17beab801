// The version check: app-version reconciliation, the request, failed and
// unusable answers with their retries, the decision, and what the server
// may not make the client do (names, paths, addresses).
#include "UpdateFixture.h"

#include "update/HotfixPatchManager.h"
#include "update/UpdateInputChecks.h"
#include "update/VersionNumber.h"

#include "resources/AssetBundleManager.h"

#include "engine/hotfix/HotfixRuntime.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Application.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace update_test;
using engine::LogLevel;
using vesk::testing::update::readText;
using vesk::testing::update::writeText;
namespace fs = std::filesystem;

namespace {

// Fixture for the check tests. Its helpers read back the newest request body, publish a version
// with a single archive and plant leftovers of an earlier install; whether those leftovers survive
// a check shows if the upgrade wipe ran.
class UpdateCheckTest : public UpdateTest {
protected:
    // Parses the newest body the server has kept. With no request yet it returns a null json,
    // since back() on an empty vector is undefined.
    nlohmann::json lastRequest() {
        auto r = server.service.CheckRequests();
        return r.empty() ? nlohmann::json() : nlohmann::json::parse(r.back());
    }
    // The kind serves as set name, archive name and path prefix: version 1.0.3 of "fore" gives
    // fore.zip with fore/x.txt holding "x-1.0.3". A foreground and a background set of the same
    // version therefore never write the same file.
    void oneArchive(const std::string& version, const std::string& kind = "fore") {
        makeVersion(version, kind, {{kind + ".zip", {{kind + "/x.txt", "x-" + version}}}});
    }
    // Leaves the downloads of an earlier install on the device.
    void oldDownloads() {
        writeText(platform("old/res.txt"), "old");
        // The row names old/res.txt with size 3, the length of "old". A check that keeps the
        // downloads sends this entry in its fileInfos, which is how the reconciliation test sees
        // from the request whether the list survived.
        writeText(platform("fileInfos.txt"), "old/res.txt,0123456789abcdef0123456789abcdef,3,0\n");
        writeText(platform("Marigold.patch.bytes"), "old patch");
        writeText(docs("Marigold.patch.bytes"), "old patch");
        writeText(docs("AssetsVersion.bytes"), "0.9.0");
        for (const char* f :
             {"fullPackFlag", "backPackFinishFlag", "fileList.cfg", "backFileList.cfg", "stepResourceVersion.cfg"})
            writeText(docs(f), "");
        writeText(docs("zips/foredownload/a.zip"), "z");
        writeText(temp("zips/backdownload/b.zip"), "z");
    }
};

// ---- version numbers ----

TEST(VersionNumberTest, ParsesComparesAndPrints) {
    struct Case {
        const char* a;
        const char* b;
        // The exact result of Compare, not just its sign. Parts compare as numbers, so 1.10 beats
        // 1.9, and a missing part ranks below an explicit 0: "1.2" against "1.2.0" gives -1.
        // Surrounding blanks do not count.
        int order;
    } cases[] = {
        {"1.2.0", "1.1.9", 1}, {"1.0.0", "1.0.0", 0},   {"1.2", "1.2.0", -1},
        {"1.10", "1.9", 1},    {"2.0.0.1", "2.0.0", 1}, {" 1.0.0 ", "1.0.0", 0},
    };
    for (const auto& c : cases) {
        auto a = VersionNumber::Parse(c.a), b = VersionNumber::Parse(c.b);
        // Both results are dereferenced next, so a failed parse has to end the test here.
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(a->Compare(*b), c.order) << c.a << " vs " << c.b;
    }
    // Two to four numeric parts are the accepted form. The rejected texts have too few or too many
    // parts, an empty part, a sign, a letter, or a part too big for 32 bits.
    for (const char* bad : {"", "1", "abc", "1..2", "1.2.3.4.5", "-1.0", "1.0a", "99999999999.0"})
        EXPECT_FALSE(VersionNumber::Parse(bad)) << bad;
    // Parts are kept as numbers, so the leading zero of "01.2" is gone when printed, while the
    // number of parts stays two.
    EXPECT_EQ(VersionNumber::Parse("01.2")->ToString(), "1.2");
    // The default of 1.0.0 agrees with the reconciliation rows that have no saved version: a
    // packaged 1.2.0 wipes there, a packaged 1.0.0 does not.
    EXPECT_EQ(VersionNumber().ToString(), "1.0.0");
}

// ---- reconciliation ----

TEST_F(UpdateCheckTest, VersionReconciliationTable) {
    // A wipe is expected only where the packaged version ranks above the saved one. A downgrade,
    // 1.1.0 over 1.2.0, keeps the downloads but still saves 1.1.0, and "1.2" over "1.2.0" counts
    // as such a step down. If the packaged version is missing or unreadable, the saved one stands.
    struct Case {
        std::optional<std::string> packagedApp; // in-package "AppVersion" (nothing: missing)
        std::optional<std::string> savedApp;    // "AppVersion.bytes" (nothing: missing)
        bool wiped;
        std::string savedAfter;
        // The character after "error" matters: the full stop belongs to a missing packaged
        // version, the colon to one that does not parse, so the two rows cannot pass on each
        // other's message.
        const char* errorLog; // an error expected in the log, or null
    } cases[] = {
        {"1.2.0", "1.1.9", true, "1.2.0", nullptr},
        {"1.2.0", std::nullopt, true, "1.2.0", nullptr},
        {"1.0.0", std::nullopt, false, "1.0.0", nullptr},
        {"1.0.0", "1.0.0", false, "1.0.0", nullptr},
        {"1.2", "1.2.0", false, "1.2", nullptr},
        {"1.1.0", "1.2.0", false, "1.1.0", nullptr},
        {std::nullopt, "1.0.0", false, "1.0.0", "LoadInApkVersion error."},
        {"abc", "1.0.0", false, "1.0.0", "LoadInApkVersion error:"},
        {"1.0.1", "garbage", true, "1.0.1", "LoadOutApkVersion error:"},
    };
    startServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packagedApp.value_or("<none>") + " over " + c.savedApp.value_or("<none>"));
        // The rows share one server and one test body. What the previous row left on disk and in
        // the resource cache must go first, or the rows with a missing version would find the
        // version of the row before.
        fs::remove_all(persistent());
        fs::remove_all(m_dir.file("streaming/Resources"));
        engine::Resources::unloadAll();
        if (c.packagedApp) packaged("AppVersion", *c.packagedApp);
        if (c.savedApp) writeText(docs("AppVersion.bytes"), *c.savedApp);
        packagedList("pkg/a.txt,00112233445566778899aabbccddeeff,1,0\n");
        oldDownloads();
        m_log->clear();
        // The server keeps the requests of earlier rows, so the wait below looks for growth over
        // this count instead of a fixed number.
        const std::size_t before = server.service.CheckRequests().size();
        check();
        ASSERT_TRUE(pump([&] { return server.service.CheckRequests().size() > before && callbacks > 0; }));
        // Cleared for the next row, whose wait would otherwise be met by this row's callback.
        callbacks = 0;
        EXPECT_EQ(readText(docs("AppVersion.bytes")), c.savedAfter);
        EXPECT_EQ(fs::exists(platform("old/res.txt")), !c.wiped);
        EXPECT_EQ(fs::exists(docs("AssetsVersion.bytes")), !c.wiped);
        // The check has to remove the patch in the documents folder as well, not only the unpacked
        // files in the platform folder.
        EXPECT_EQ(fs::exists(docs("Marigold.patch.bytes")), !c.wiped) << "patches are cleaned with the downloads";
        // The upgrade wipe takes every update state file with the folder.
        for (const char* f : {"fileList.cfg", "backFileList.cfg", "stepResourceVersion.cfg", "zips/foredownload/a.zip"})
            EXPECT_EQ(fs::exists(docs(f)), !c.wiped) << f;
        EXPECT_EQ(fs::exists(temp("zips/backdownload/b.zip")), !c.wiped);
        auto req = lastRequest();
        EXPECT_EQ(req["installVersion"], c.savedAfter == "1.2" ? "1.2" : c.savedAfter);
        // Wiped: the packaged list alone; else the saved entry is there too.
        bool hasOld = false;
        for (const auto& f : req["fileInfos"]) hasOld |= f["filePath"] == "old/res.txt";
        EXPECT_EQ(hasOld, !c.wiped);
        // The packaged entry comes first whether or not a saved entry follows it, so it can be
        // looked up by position in both cases.
        EXPECT_EQ(req["fileInfos"][0]["filePath"], "pkg/a.txt");
        if (c.errorLog) {
            EXPECT_GE(m_log->count(LogLevel::Error, c.errorLog), 1) << c.errorLog;
        }
    }
}

TEST_F(UpdateCheckTest, AnUpgradeWipesTheOldDownloadsBeforeTheFirstPatch) {
    packaged("AppVersion", "2.0.0");
    writeText(docs("AppVersion.bytes"), "1.0.0");
    oldDownloads();
    // A patch delivered with the old downloads would replace this point.
    engine::hotfix::PatchFile patch;
    patch.module = "Main";
    patch.entries.push_back({"UpdateManager.CheckStepVersion", "return function(step) return true end"});
    // Replaces the plain text that oldDownloads wrote with a well-formed patch, so it must come
    // after that call. With unreadable bytes, Main would stay unloaded even if the wipe had not
    // happened.
    writeText(platform("Marigold.patch.bytes"), engine::hotfix::PatchFile::write(patch));
    HotfixPatchManager::Instance()->Patch();
    EXPECT_FALSE(engine::hotfix::Runtime::instance().isLoaded("Main")) << "a patch of downloads an upgrade left behind";
    EXPECT_FALSE(fs::exists(platform("old/res.txt")));
    EXPECT_FALSE(fs::exists(docs("Marigold.patch.bytes")));
    EXPECT_EQ(readText(docs("AppVersion.bytes")), "2.0.0");
}

TEST_F(UpdateCheckTest, ReadingTheResourceVersionOnlyReads) {
    writeText(platform("kept.txt"), "k");
    EXPECT_EQ(um->ResVersion(), "") << "no version file, no packaged text, no configuration";
    EXPECT_TRUE(fs::exists(platform("kept.txt"))) << "reading deletes nothing";
    // The check, not the read, clears the unpacked resources of an unknown version.
    startServer();
    check();
    ASSERT_TRUE(pump([&] { return callbacks > 0; }));
    // The probe is the same file that outlived the read above. The wait for the callback comes
    // first, so its absence is judged on a finished check.
    EXPECT_FALSE(fs::exists(platform("kept.txt")));
}

TEST_F(UpdateCheckTest, ResourceVersionComesFromTheFileThenThePackage) {
    // The blanks and the line break around the number have to be trimmed, or the text would not
    // equal the plain version sent to the server.
    packaged("AssetsVersion", " 1.0.5 \n");
    EXPECT_EQ(um->ResVersion(), "1.0.5");
    // A new manager takes the second reading, so a version held by the first one cannot decide the
    // result. The packaged 1.0.5 is still there when the file says 1.0.7, which shows that the
    // file wins.
    freshManager();
    writeText(docs("AssetsVersion.bytes"), "1.0.7\n");
    EXPECT_EQ(um->ResVersion(), "1.0.7");
}

// ---- the request ----

TEST_F(UpdateCheckTest, RequestFieldsInOrderAndTheBackgroundFlag) {
    packaged("AppVersion", "1.0.0");
    packaged("AssetsVersion", "1.0.3");
    startServer();
    check();
    ASSERT_TRUE(pump([&] { return callbacks == 1; }));
    auto raw = server.service.CheckRequests().at(0);
    // ordered_json keeps the keys as they stand in the body; the plain json type sorts them by
    // name and would hide the order that is compared below.
    auto req = nlohmann::ordered_json::parse(raw);
    std::vector<std::string> keys;
    for (auto& [k, v] : req.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "zoneTag", "channel", "platform", "hasBackUpdated",
                                              "installVersion", "fileInfos", "resStep"}));
    EXPECT_EQ(req["version"], "1.0.3");
    EXPECT_EQ(req["platform"], "android");
    EXPECT_EQ(req["hasBackUpdated"], true) << "fresh install: no background flag yet";
    EXPECT_EQ(req["resStep"], 0);
    // Nothing to do: both flags written; the next request says the background is done.
    EXPECT_TRUE(fs::exists(docs("fullPackFlag")));
    // Written although no background set was ever downloaded: an answer with nothing to do counts
    // as a finished background update.
    EXPECT_TRUE(fs::exists(docs("backPackFinishFlag")));
    check();
    ASSERT_TRUE(pump([&] { return callbacks == 2; }));
    // The field runs against its name: it is true while the background flag is missing and false
    // once the first check has written it.
    EXPECT_EQ(lastRequest()["hasBackUpdated"], false);
}

// The check adds no headers of its own: no Content-Type either (libcurl's
// form type would be one).
TEST_F(UpdateCheckTest, TheCheckRequestCarriesNoContentType) {
    startServer();
    check();
    ASSERT_TRUE(pump([&] { return callbacks == 1; }));
    const auto seen = server.seen();
    ASSERT_FALSE(seen.empty());
    // Each record pairs a path with its headers. Comparing the path first makes sure the header is
    // missing from the check request and not from some other one.
    EXPECT_EQ(seen.front().first, "/game/resource/checkGameResource");
    EXPECT_EQ(seen.front().second.count("Content-Type"), 0u);
    EXPECT_FALSE(server.service.CheckRequests().at(0).empty()) << "the body still goes out";
}

TEST_F(UpdateCheckTest, WithoutAGameServerTheDefaultServerIsAsked) {
    // Nothing is sent here, only the base address is built. With no game server set, the host
    // comes from the settings, while port and folder are added to it; the trailing slash lets a
    // request path be appended.
    um->Settings().defaultServerHost = "127.0.0.1";
    EXPECT_EQ(um->__BASE_URL(), "http://127.0.0.1:8080/qorvServer/");
}

// ---- failed and unusable answers ----

TEST_F(UpdateCheckTest, AFailedRequestShowsTheConnectErrorBox) {
    // The count of 1 limits the fault to one answer, so the retry from the box gets a good one. A
    // count of 0, used further down, keeps the fault going.
    startServer([](devserver::UpdateConfig& c) { c.checkFaults.push_back({"http500", 1}); });
    check();
    ASSERT_TRUE(settle());
    // A failed HTTP request leads to the box after a single attempt. Answers that arrive but
    // cannot be used are retried first. The total of two requests at the end confirms it: one
    // before the box, one from its OK button.
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->last()->m_content, "__STR_CONNECT_ERROR");
    EXPECT_EQ(ui->last()->m_showType, 0);
    EXPECT_EQ(sdk.count("UpdateFailed"), 1);
    EXPECT_EQ(sdk.uploads(), std::vector<std::string>{"ClientWarning|1002"});
    EXPECT_EQ(m_log->count(LogLevel::Error, "时发生了错误"), 1);
    EXPECT_EQ(callbacks, 0);
    ui->ok(); // retries with the same callback
    ASSERT_TRUE(pump([&] { return callbacks == 1; }));
    EXPECT_EQ(server.service.CheckRequests().size(), 2u);
}

TEST_F(UpdateCheckTest, CancellingTheConnectErrorBoxQuits) {
    startServer([](devserver::UpdateConfig& c) { c.checkFaults.push_back({"http500", 1}); });
    check();
    ASSERT_TRUE(settle());
    ui->cancel();
    // Leaving takes two steps, and both are checked: the SDK is told to exit and the engine is
    // asked to quit.
    EXPECT_EQ(sdk.count("Exit"), 1);
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(UpdateCheckTest, UnusableAnswersAreRetriedWithBackOffThenTheBoxShows) {
    // The limit counts retries, not requests: 3 allows the first request plus three more, four in
    // all.
    um->Settings().checkRetryLimit = 3;
    startServer([](devserver::UpdateConfig& c) { c.checkFaults.push_back({"code", 0}); });
    check();
    auto requests = [&] { return server.service.CheckRequests().size(); };
    // Waiting for the request alone would be too early, as the server counts it before the client
    // has handled the answer. The clock may move only once the error is logged and the delay has
    // begun.
    ASSERT_TRUE(pump([&] { return requests() == 1u && m_log->count(LogLevel::Error, "获取资源列表错误:") == 1; }));
    // 1, 2 and 4 seconds apart, nothing earlier; the fourth bad answer shows the box.
    for (double delay : {1.0, 2.0, 4.0}) {
        const std::size_t n = requests();
        // One long frame stops just short of the delay: for 2 s it is 1.95 s, which must bring
        // nothing, and the 0.05 s frame further down must bring the retry.
        frames(1, delay - 0.05);
        // Gives a request that comes too early time to reach the server. The pump is expected to
        // run out, so its result is not looked at.
        pump([&] { return requests() > n; }, 20000);
        EXPECT_EQ(requests(), n) << "retried before " << delay << " s";
        frames(1, 0.05);
        ASSERT_TRUE(pump([&] { return requests() > n; })) << "no retry after " << delay << " s";
        // Every bad answer logs one error, so after the first retry, with n at 1, two are
        // expected. Only then can the next delay be measured.
        ASSERT_TRUE(
            pump([&] { return m_log->count(LogLevel::Error, "获取资源列表错误:") == static_cast<int>(n + 1); }));
    }
    ASSERT_TRUE(pump([&] { return !ui->boxes.empty(); }));
    EXPECT_EQ(ui->last()->m_content, "__STR_CONNECT_ERROR");
    // Ten frames of ten seconds make 100 s, well past the 8 s that would follow if the delay went
    // on doubling.
    frames(10, 10.0);
    pump([&] { return requests() > 4u; }, 20000);
    EXPECT_EQ(requests(), 4u) << "no retries once the box shows";
    EXPECT_EQ(callbacks, 0);
}

TEST_F(UpdateCheckTest, BadJsonAndNullAnswersAreRetried) {
    // The faults are used up in order, one answer each: broken JSON, then a null answer, then a
    // normal one. That makes the three requests counted at the end.
    startServer([](devserver::UpdateConfig& c) {
        c.checkFaults.push_back({"badJson", 1});
        c.checkFaults.push_back({"null", 1});
    });
    check();
    ASSERT_TRUE(pump([&] { return m_log->count(LogLevel::Error, "获取资源列表错误:") == 1; }));
    frames(1, 1.0);
    // A null answer parses without error and is caught by a later test on the result, hence the
    // different message.
    ASSERT_TRUE(
        pump([&] { return m_log->count(LogLevel::Error, "获取资源列表错误,m_checkResourceInfo异常,开始重试.") == 1; }));
    // The second wait is 2 s although the two failures differ in kind: both count towards the same
    // back-off.
    frames(1, 2.0);
    ASSERT_TRUE(pump([&] { return callbacks == 1; }));
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(server.service.CheckRequests().size(), 3u);
}

// ---- the decision ----

TEST_F(UpdateCheckTest, DecisionPrecedenceTable) {
    // The rows show which outcome wins when several apply. 5 and 12 still force the store although
    // 1 and 8 also occur alone; 9 shows the normal store box despite foreground archives; 3 runs
    // the foreground set first. A status of 1 or 2 without archives does nothing, and neither does
    // 0 with both sets present.
    struct Case {
        std::optional<int> status; // forced; nothing: as the server computes it
        bool fore, back;           // archive sets on the server
        std::string expect;        // "store:<key>", "fore", "back", "nothing"
    } cases[] = {
        {4, true, true, "store:__STR_FORCEUPDATE"},
        {5, true, false, "store:__STR_FORCEUPDATE"},
        {12, false, false, "store:__STR_FORCEUPDATE"},
        {8, true, true, "store:__STR_NORMALUPDATE"},
        {9, true, false, "store:__STR_NORMALUPDATE"},
        {1, false, false, "nothing"},
        {1, true, false, "fore"},
        {3, true, true, "fore"},
        {2, false, true, "back"},
        {2, false, false, "nothing"},
        {0, true, true, "nothing"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status.value_or(-1)) + " fore " + std::to_string(c.fore) + " back " +
                     std::to_string(c.back));
        fs::remove_all(versionsRoot());
        fs::remove_all(persistent());
        // Each row publishes under its own number, 1.0.1 for the first and 1.0.11 for the last,
        // and the older versions are removed before it.
        const std::string version = "1.0." + std::to_string(++n);
        if (c.fore) oneArchive(version, "fore");
        if (c.back) oneArchive(version, "back");
        // Rows without archives still need a version folder, so that the server has a version to
        // offer with empty sets. Where an archive was made, the folder exists already and the call
        // changes nothing.
        fs::create_directories(versionsRoot() + "/" + version);
        startServer([&](devserver::UpdateConfig& cfg) {
            cfg.status = c.status;
            cfg.storeUrl = "https://store.example/app";
        });
        freshManager();
        // The counts of Exit and UpdateBegin below are meant per row, so the calls of the row
        // before are dropped.
        sdk.calls.clear();
        check();
        ASSERT_TRUE(settle());
        if (c.expect.rfind("store:", 0) == 0) {
            ASSERT_EQ(ui->boxes.size(), 1u);
            // Cuts the six characters of "store:" and leaves the text key, such as
            // __STR_FORCEUPDATE.
            EXPECT_EQ(ui->last()->m_content, c.expect.substr(6));
            // A box of type 1 is answered with its centre button in these tests, one of type 0
            // with OK or Cancel.
            EXPECT_EQ(ui->last()->m_showType, 1);
            EXPECT_EQ(callbacks, 0);
            const auto opened = engine::Application::openedUrls().size();
            ui->center();
            EXPECT_EQ(engine::Application::openedUrls().size(), opened + 1);
            EXPECT_EQ(engine::Application::openedUrls().back(), "https://store.example/app");
            EXPECT_EQ(sdk.count("Exit"), 1);
        } else if (c.expect == "fore") {
            EXPECT_EQ(sdk.count("UpdateBegin"), 1);
            EXPECT_EQ(callbacks, 0) << "the boot waits for the foreground update";
            ASSERT_TRUE(pump([&] { return callbacks == 1; }));
            EXPECT_EQ(sdk.count("UpdateFinished"), 1);
            // With a background set, its preparation follows the callback.
            EXPECT_EQ(um->DownLoadState(), c.back ? EDownLoad::WaitingBackDownload : EDownLoad::Finish);
        } else if (c.expect == "back") {
            EXPECT_EQ(callbacks, 1);
            EXPECT_EQ(um->DownLoadState(), EDownLoad::WaitingBackDownload);
            EXPECT_TRUE(UpdateManager::HasBackUpdate);
            EXPECT_EQ(sdk.count("UpdateBegin"), 0);
        } else {
            EXPECT_EQ(callbacks, 1);
            EXPECT_TRUE(ui->boxes.empty());
            EXPECT_TRUE(fs::exists(docs("fullPackFlag")));
            EXPECT_TRUE(fs::exists(docs("backPackFinishFlag")));
        }
        // The store rows leave a quit request behind, which must not carry over to the next row.
        // Both paths are set again after the reset because the next row works in the same folders.
        engine::Application::reset();
        engine::Application::setPersistentDataPath(persistent());
        engine::Application::setStreamingAssetsPath(m_dir.file("streaming"));
    }
}

// ---- what the server may not make the client do ----

TEST_F(UpdateCheckTest, HostileArchiveNamesAndAddressesAreRefused) {
    makeVersion("1.0.1", "fore", {{"good.zip", {{"g.txt", "good"}}}});
    const char* hostile[] = {
        "http://{HOST}/updates/archives/1.0.1/fore/",           // empty name
        "http://{HOST}/updates/archives/1.0.1/fore/.",          //
        "http://{HOST}/updates/archives/1.0.1/fore/..",         //
        "http://{HOST}/updates/archives/1.0.1/fore/a\\\\b.zip", // backslash
        "http://{HOST}/updates/archives/1.0.1/fore/a\\u0001.zip",
        "http://{HOST}/updates/archives/1.0.1/fore/a\\u0000.zip",
        "file:///etc/passwd.zip",
        "noslash.zip",
        "/rooted.zip",
    };
    // Each refused entry ends with a comma, so the good archive has to be appended last to keep
    // the array valid JSON.
    std::string files;
    for (const char* u : hostile)
        files += std::string(R"({"url":")") + u + R"(","size":1,"md5":"00112233445566778899aabbccddeeff"},)";
    startServer([&](devserver::UpdateConfig& c) {
        // The answer is written by hand because it holds entries that no real version folder would
        // produce. Size and digest of good.zip are taken from the actual file, as the download
        // must still be accepted.
        c.rawAnswer =
            R"({"status":1,"version":"1.0.1","updateFiles":[)" + files +
            R"({"url":"http://{HOST}/updates/archives/1.0.1/fore/good.zip","size":)" +
            std::to_string(fs::file_size(versionsRoot() + "/1.0.1/fore/good.zip")) + R"(,"md5":")" +
            vesk::testing::update::md5sumOf(versionsRoot() + "/1.0.1/fore/good.zip") +
            R"("}],"updateSavedFiles":[{"filePath":"/etc/x","md5":"","size":1},{"filePath":"../up.txt","md5":"","size":1},)"
            R"({"filePath":"a/../../up.txt","md5":"","size":1},{"filePath":"a,b","md5":"","size":1},)"
            R"({"filePath":"a\nb","md5":"","size":1},{"filePath":"g.txt","md5":"","size":4}]})";
    });
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(callbacks, 1) << "the good archive and the good file make the update";
    EXPECT_EQ(readText(platform("g.txt")), "good");
    // A refused entry is dropped before any request is made for it; it does not stop the rest of
    // the list.
    EXPECT_EQ(server.service.ArchiveRequests(), std::vector<std::string>{"good.zip"});
    // The nine entries split by the reason of refusal: six by name (empty, one dot, two dots,
    // backslash, two control characters), one by its file: address and two for the position of the
    // slash.
    EXPECT_EQ(m_log->count(LogLevel::Error, "archive name refused"), 6);
    EXPECT_EQ(m_log->count(LogLevel::Error, "archive address refused"), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Url:"), 2) << "no slash, or only the first character";
    // One is an absolute path, two climb out of the folder, the second of them only after "a/",
    // and two hold a comma or a line break, which separate fields and rows in fileInfos.txt.
    EXPECT_EQ(m_log->count(LogLevel::Error, "file path refused"), 5);
    EXPECT_FALSE(fs::exists(m_dir.file("persistent/up.txt")));
    const std::string list = readText(platform("fileInfos.txt"));
    EXPECT_EQ(list.find("up.txt"), std::string::npos) << list;
}

// A file whose listed name is refused (it would break the installed-file
// list) is not installed from the archive either; a file the list merely
// does not name is, as the whole archive is unpacked.
TEST_F(UpdateCheckTest, FilesWhoseListedNameIsRefusedAreNotInstalled) {
    makeVersion("1.0.1", "fore",
                {{"pack.zip", {{"g.txt", "good"}, {"a,b", "comma"}, {"x\ny", "break"}, {"unlisted.txt", "kept"}}}},
                false);
    const std::string zip = versionsRoot() + "/1.0.1/fore/pack.zip";
    startServer([&](devserver::UpdateConfig& c) {
        // The \n in the raw string is a JSON escape, so the listed name holds a real line break,
        // just like the name in the archive. Only then do the refused name and the archive entry
        // match.
        c.rawAnswer =
            R"({"status":1,"version":"1.0.1","updateFiles":[{"url":"http://{HOST}/updates/archives/1.0.1/fore/pack.zip","size":)" +
            std::to_string(fs::file_size(zip)) + R"(,"md5":")" + vesk::testing::update::md5sumOf(zip) +
            R"("}],"updateSavedFiles":[{"filePath":"g.txt","md5":"","size":4},{"filePath":"a,b","md5":"","size":5},)"
            R"({"filePath":"x\ny","md5":"","size":5}]})";
    });
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(readText(platform("g.txt")), "good");
    // The filter works on refused names and not on a list of permitted ones, so a file the answer
    // never mentions is still unpacked.
    EXPECT_EQ(readText(platform("unlisted.txt")), "kept");
    EXPECT_FALSE(fs::exists(platform("a,b")));
    EXPECT_FALSE(fs::exists(platform("x\ny")));
    EXPECT_EQ(m_log->count(LogLevel::Error, "is not installed: its listed name was refused"), 2);
    const std::string list = readText(platform("fileInfos.txt"));
    EXPECT_NE(list.find("g.txt"), std::string::npos);
    EXPECT_EQ(list.find("a,b"), std::string::npos);
}

TEST_F(UpdateCheckTest, StoreAndBundleAddressesMustBeHttpOnAllowedHosts) {
    struct Case {
        std::string url;
        // An empty list allows any host, but the address must still be http or https. With
        // entries, the host is compared without regard to case or port, so STORE.example and
        // store.example:8080 both match store.example.
        std::vector<std::string> hosts;
        bool allowed;
    } cases[] = {
        {"https://store.example/app", {}, true},
        {"http://store.example:8080/app", {"store.example"}, true},
        {"https://STORE.example/app", {"store.example"}, true},
        {"https://evil.example/app", {"store.example"}, false},
        {"javascript:alert(1)", {}, false},
        {"file:///sdcard/app.apk", {}, false},
        {"market://details?id=x", {}, false},
        {"https://user@evil.example/", {"store.example"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        startServer([&](devserver::UpdateConfig& cfg) {
            // One address is used for both fields, so each row covers the store button and the
            // bundle path together. Status 4 brings up the store box that the test needs to press.
            cfg.rawAnswer = R"({"status":4,"storeUrl":")" + c.url + R"(","bundleUrl":")" + c.url + R"("})";
        });
        freshManager();
        um->Settings().allowedHosts = c.hosts;
        // A known starting value tells the outcomes apart: a refused bundle address must leave
        // this path as it was.
        AssetBundleManager::Instance()->SetDownBundlePath("http://bundles.example/");
        m_log->clear();
        check();
        ASSERT_TRUE(settle());
        ASSERT_EQ(ui->boxes.size(), 1u);
        // Earlier rows may have opened addresses too, so the count is compared with the one just
        // before the press. The box shows for a refused address as well; its button then opens
        // nothing.
        const auto opened = engine::Application::openedUrls().size();
        ui->center();
        EXPECT_EQ(engine::Application::openedUrls().size(), opened + (c.allowed ? 1 : 0));
        EXPECT_EQ(m_log->count(LogLevel::Error, "storeUrl refused"), c.allowed ? 0 : 1);
        const std::string bundlePath = AssetBundleManager::Instance()->DownBundlePath();
        EXPECT_EQ(bundlePath == "http://bundles.example/", !c.allowed) << bundlePath;
    }
}

// More than a comparison without case: both sides must be 32 hex digits. Two empty texts, two
// equal short ones or two equal ones with a "g" are no match, so an absent digest cannot pass for
// a verified one.
TEST(UpdateInputChecksTest, DigestsCompareWithoutCase) {
    EXPECT_TRUE(UpdateInputChecks::SameDigest("0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789ABCDEF"));
    EXPECT_FALSE(UpdateInputChecks::SameDigest("", ""));
    EXPECT_FALSE(UpdateInputChecks::SameDigest("0123", "0123"));
    EXPECT_FALSE(UpdateInputChecks::SameDigest("g123456789abcdef0123456789abcdef", "g123456789abcdef0123456789abcdef"));
}

} // namespace
