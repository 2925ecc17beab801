// The finish: archives checked before the unpack, the unpack into the
// staging folder, the check of the unpacked files, the commit under its
// journal and its recovery, the capped re-checks, the merge rule.
#include "UpdateFixture.h"
#include "WriteFaults.h"

#include "update/HotfixPatchManager.h"

#include "engine/runtime/Application.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace update_test;
using engine::LogLevel;
using vesk::testing::update::FullDiskUnder;
using vesk::testing::update::readText;
using vesk::testing::update::writeText;
namespace fs = std::filesystem;

namespace {

// Packages app and assets as 1.0.0, so the 1.0.1 set that the tests publish counts as an update. A
// typical test publishes archives, may replace their list, starts the server, calls check and
// pumps until a log line, box or callback appears.
class UpdateFinishTest : public UpdateTest {
protected:
    void SetUp() override {
        packaged("AppVersion", "1.0.0");
        packaged("AssetsVersion", "1.0.0");
    }
    void twoArchives(bool writeList = true) {
        // Each archive holds one file of five bytes, "alpha" in a.txt and "bravo" in sub/b.txt.
        // The lists in the tests below lean on those sizes.
        makeVersion("1.0.1", "fore", {{"a.zip", {{"a.txt", "alpha"}}}, {"b.zip", {{"sub/b.txt", "bravo"}}}}, writeList);
    }
    // Replaces the whole list of 1.0.1, so call it after twoArchives. Each line is path, md5, size
    // and a fourth field. An empty md5 leaves the size to decide: "a.txt,,5,0" passes for "alpha"
    // and "a.txt,,999,0" fails.
    void setList(const std::string& text) { writeText(versionsRoot() + "/1.0.1/fore/files.txt", text); }
    std::string staging() const { return persistent() + "/UpdateStaging"; }
    // Tests save this count and compare it later to tell whether another check was sent.
    std::size_t checks() const { return server.service.CheckRequests().size(); }
};

// ---- merge ----

TEST(MergeSavedFileInfosTest, MergeTable) {
    auto info = [](const std::string& path, const std::string& md5) {
        auto i = std::make_shared<SavedFileInfo>();
        i->filePath = path;
        i->md5 = md5;
        return i;
    };
    auto list = [](std::vector<SavedFileInfoPtr> v) {
        return std::make_shared<std::vector<SavedFileInfoPtr>>(std::move(v));
    };
    auto text = [](const SavedFileInfoList& l) {
        if (!l) return std::string("null");
        std::string s;
        // A null entry prints as "-", so one string comparison covers order, digests and null
        // entries together.
        for (auto& i : *l) s += (i ? i->filePath + ":" + i->md5 : std::string("-")) + " ";
        return s;
    };
    auto a = info("a", "1"), b = info("b", "1"), b2 = info("b", "2"), c = info("c", "1");
    // The second list wins on the same path, but the entry keeps its place in the first: b becomes
    // b:2 in position two, and the new path c goes to the end.
    EXPECT_EQ(text(UpdateManager::MergeSavedFileInfos(list({a, b}), list({b2, c}))), "a:1 b:2 c:1 ");
    EXPECT_EQ(text(UpdateManager::MergeSavedFileInfos(nullptr, list({c}))), "c:1 ");
    EXPECT_EQ(text(UpdateManager::MergeSavedFileInfos(list({a}), list({}))), "a:1 ");
    EXPECT_EQ(text(UpdateManager::MergeSavedFileInfos(list({a}), nullptr)), "a:1 ");
    // Two null lists give null, not an empty list; a caller has to allow for that.
    EXPECT_EQ(text(UpdateManager::MergeSavedFileInfos(nullptr, nullptr)), "null");
    // A null entry neither matches a path nor disappears; it stays where it was.
    EXPECT_EQ(text(UpdateManager::MergeSavedFileInfos(list({a, nullptr, b}), list({b2}))), "a:1 - b:2 ");
    auto first = list({a});
    // The result is dropped on purpose. The entries are shared pointers, so writing the new digest
    // into the existing entry would show up in the first list as a:9.
    UpdateManager::MergeSavedFileInfos(first, list({info("a", "9")}));
    EXPECT_EQ(text(first), "a:1 ") << "the first list is not changed";
}

// ---- verification ----

TEST_F(UpdateFinishTest, AMismatchInstallsNothingAndChecksAgainThreeSecondsLater) {
    twoArchives();
    // Two lines are wrong here: sub/b.txt is listed with 6 bytes but holds 5, and missing.txt is
    // in neither archive. Only the first of them, in list order, may be reported.
    setList("a.txt," + vesk::testing::update::md5sumOf(m_dir.file("zipsrc/1.0.1/fore/a.zip/a.txt")) +
            ",5,0\nsub/b.txt,,6,0\nmissing.txt,,1,0\n");
    startServer();
    check();
    ASSERT_TRUE(pump([&] { return m_log->count(LogLevel::Error, "文件中有不一致") >= 1; }));
    std::vector<std::string> warnings;
    for (const auto& u : sdk.uploads())
        if (u.rfind("ClientWarning", 0) == 0) warnings.push_back(u);
    EXPECT_EQ(warnings, std::vector<std::string>{"ClientWarning|1004"}) << "reported once";
    EXPECT_EQ(m_log->count(LogLevel::Error, "校验发现[sub/b.txt]文件中有不一致."), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, "missing.txt"), 0) << "later mismatches are not reported";
    // Nothing of the set is installed; the archives stay for the next check.
    EXPECT_FALSE(fs::exists(platform("a.txt")));
    EXPECT_FALSE(fs::exists(docs("AssetsVersion.bytes")));
    EXPECT_FALSE(fs::exists(platform("fileInfos.txt")));
    EXPECT_FALSE(fs::exists(staging() + "/fore"));
    EXPECT_TRUE(fs::exists(docs("zips/foredownload/a.zip")));
    EXPECT_EQ(callbacks, 0);
    const std::size_t before = checks();
    frames(29, 0.1); // 2.9 s of game time
    // This pump is expected to run out without success, so its result is ignored; the check that
    // matters is the unchanged count below.
    pump([&] { return checks() > before; }, 20000);
    EXPECT_EQ(checks(), before);
    // Brings game time from 2.9 to 3.1 seconds, just past the three second wait.
    frames(2, 0.1);
    ASSERT_TRUE(pump([&] { return checks() > before; }));
    EXPECT_EQ(server.service.ArchiveRequests().size(), 2u) << "the archives are not fetched again";
}

TEST_F(UpdateFinishTest, TheRecheckIsCapped) {
    // With a limit of 2 the set fails three times: the first check and two automatic re-checks.
    um->Settings().verifyRecheckLimit = 2;
    twoArchives();
    setList("a.txt,,999,0\n");
    startServer();
    check();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pump([&] { return m_log->count(LogLevel::Error, "文件中有不一致") == i + 1; })) << i;
        // Four seconds of game time, enough to pass the wait before the next re-check.
        frames(40, 0.1);
    }
    ASSERT_TRUE(pump([&] { return !ui->boxes.empty(); }));
    EXPECT_EQ(ui->last()->m_content, UpdateManager::__STR_UPDATE_ERROR);
    EXPECT_EQ(ui->last()->m_showType, 0);
    const std::size_t n = checks();
    frames(100, 0.5);
    pump([&] { return checks() > n; }, 20000);
    EXPECT_EQ(checks(), n) << "no check after the limit until the player asks";
    // Retry with a good list this time.
    setList("a.txt,,5,0\n");
    ui->ok();
    ASSERT_TRUE(pump([&] { return callbacks == 1; }));
    EXPECT_EQ(readText(platform("a.txt")), "alpha");
}

TEST_F(UpdateFinishTest, AnUnpackedFileWithTheWrongDigestFails) {
    twoArchives();
    // The size is right, so only the digest can cause the failure.
    setList("a.txt,0123456789abcdef0123456789abcdef,5,0\n");
    startServer();
    check();
    ASSERT_TRUE(pump([&] { return m_log->count(LogLevel::Error, "校验发现[a.txt]文件中有不一致.") == 1; }));
    EXPECT_FALSE(fs::exists(platform("a.txt")));
}

TEST_F(UpdateFinishTest, DigestsOfTheListCompareWithoutCase) {
    twoArchives(false);
    std::string md5 = vesk::testing::update::md5sumOf(m_dir.file("zipsrc/1.0.1/fore/a.zip/a.txt"));
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (auto& ch : md5) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    setList("a.txt," + md5 + ",5,0\n");
    startServer();
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(readText(platform("a.txt")), "alpha");
}

TEST_F(UpdateFinishTest, AListedFileAlreadyInstalledCounts) {
    twoArchives(false);
    // This file is in neither archive. Its five bytes in the installed folder must satisfy the
    // list line, and the line must still reach the saved list.
    writeText(platform("kept.txt"), "kept!");
    setList("a.txt,,5,0\nkept.txt,,5,0\n");
    startServer();
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(callbacks, 1);
    const std::string list = readText(platform("fileInfos.txt"));
    EXPECT_NE(list.find("kept.txt,,5,0\n"), std::string::npos) << list;
}

TEST_F(UpdateFinishTest, TheInstalledListMergesOverTheSavedOne) {
    twoArchives(false);
    writeText(platform("old.txt"), "old");
    writeText(platform("a.txt"), "previous");
    writeText(platform("fileInfos.txt"), "old.txt,11,3,0\na.txt,22,8,0\n");
    setList("a.txt,,5,4\n");
    startServer();
    ASSERT_TRUE(runUpdate());
    // The line of old.txt survives untouched, while a.txt is replaced as a whole in its old
    // position: digest 22 gives way to the empty one, size 8 to 5 and the last field 0 to 4.
    EXPECT_EQ(readText(platform("fileInfos.txt")), "old.txt,11,3,0\na.txt,,5,4\n");
    EXPECT_EQ(readText(platform("a.txt")), "alpha");
}

// ---- archives checked before the unpack ----

TEST_F(UpdateFinishTest, ADamagedArchiveIsDeletedAndFetchedAgain) {
    twoArchives();
    fs::create_directories(docs("zips/foredownload"));
    // a.zip of the right size but damaged, trusted through the saved list.
    const std::string good = readText(versionsRoot() + "/1.0.1/fore/a.zip");
    std::string bad = good;
    // Changes one byte and keeps the length, so a comparison of sizes can't notice the damage.
    bad[bad.size() / 2] ^= 0x33;
    writeText(docs("zips/foredownload/a.zip"), bad);
    const std::string md5 = vesk::testing::update::md5sumOf(versionsRoot() + "/1.0.1/fore/a.zip");
    // The saved list carries the digest and size of the good archive, so the damaged one is taken
    // as already downloaded. That is why only b.zip is requested at first.
    writeText(
        docs("fileList.cfg"),
        R"({"m_keys":["/zips/foredownload/a.zip"],"m_values":[{"m_fileName":"/zips/foredownload/a.zip","m_md5":")" +
            md5 + R"(","m_size":)" + std::to_string(good.size()) + "}]}");
    startServer();
    check();
    ASSERT_TRUE(pump([&] { return m_log->count(LogLevel::Error, "damaged archive /zips/foredownload/a.zip") == 1; }));
    EXPECT_FALSE(fs::exists(docs("zips/foredownload/a.zip")));
    EXPECT_FALSE(fs::exists(platform("a.txt")));
    EXPECT_EQ(server.service.ArchiveRequests(), std::vector<std::string>{"b.zip"});
    // After 3.1 seconds the next check runs and fetches just the deleted a.zip; b.zip is kept from
    // the first round.
    frames(31, 0.1);
    ASSERT_TRUE(pump([&] { return callbacks == 1; }));
    EXPECT_EQ(server.service.ArchiveRequests(), (std::vector<std::string>{"b.zip", "a.zip"}));
    EXPECT_EQ(readText(platform("a.txt")), "alpha");
    EXPECT_EQ(readText(platform("sub/b.txt")), "bravo");
}

TEST_F(UpdateFinishTest, AFullDiskWhileUnpackingShowsTheFullStorageBox) {
    twoArchives();
    fs::create_directories(staging());
    // Covers the staging folder only and lasts until the end of the test, so the archives still
    // download and the failure comes during the unpack.
    FullDiskUnder full(staging());
    startServer();
    check();
    ASSERT_TRUE(pump([&] { return !ui->boxes.empty(); }));
    auto box = ui->last();
    EXPECT_EQ(box->m_content, "您的手机空间已满，请先清理手机空间。");
    EXPECT_EQ(box->m_textCenter, "确定");
    EXPECT_EQ(box->m_showType, 1);
    EXPECT_EQ(sdk.uploads().back(), "ClientWarning|DiskFull");
    EXPECT_FALSE(fs::exists(platform("a.txt")));
    // The running flag stays set after a full disk, unlike the plain write failure in the next
    // test, which clears it and checks again.
    EXPECT_TRUE(um->UnzipPackRunning()) << "only quitting is offered";
    ui->center();
    EXPECT_EQ(sdk.methods().back(), "Exit");
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(UpdateFinishTest, AnUnpackThatCannotWriteSaysSoAndChecksAgain) {
    twoArchives();
    // A plain file at this path keeps the staging folder from being created, which gives a write
    // failure that isn't a full disk.
    writeText(staging(), "a file where the staging folder goes");
    startServer();
    check();
    ASSERT_TRUE(pump([&] { return m_log->count(LogLevel::Error, "unpacking failed") == 1; }));
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_FALSE(um->UnzipPackRunning());
    const std::size_t before = checks();
    frames(31, 0.1);
    ASSERT_TRUE(pump([&] { return checks() > before; }));
}

// ---- commit and recovery ----

TEST_F(UpdateFinishTest, AnInterruptedCommitIsFinishedAtTheNextStart) {
    makeVersion("1.0.1", "fore", {{"a.zip", {{"a.txt", "alpha"}, {"b.txt", "bravo"}, {"c/d.txt", "delta"}}}});
    writeText(platform("a.txt"), "old alpha");
    startServer();
    int files = 0;
    UpdateManager::CommitStepObserver = [&](const std::string& step) {
        // Throws at the first "file" step only, leaving a commit that has begun but not finished.
        // The manager catches the exception and logs it, and the journal stays on disk.
        if (step == "file" && ++files == 1) throw std::runtime_error("the process dies here");
    };
    check();
    ASSERT_TRUE(pump([&] { return m_log->count(LogLevel::Error, "installing the update failed") == 1; }));
    EXPECT_TRUE(fs::exists(docs("updateCommit.json")));
    EXPECT_EQ(callbacks, 0);
    // The next start: the recovery runs before the first patch load.
    UpdateManager::CommitStepObserver = nullptr;
    // A new manager and a reset patch singleton stand in for a new process; only the files on disk
    // carry over. Patch then finishes the commit from the journal and the staged files.
    freshManager();
    HotfixPatchManager::ResetSingletonForTests();
    HotfixPatchManager::Instance()->Patch();
    EXPECT_FALSE(fs::exists(docs("updateCommit.json")));
    EXPECT_EQ(readText(platform("a.txt")), "alpha");
    EXPECT_EQ(readText(platform("b.txt")), "bravo");
    EXPECT_EQ(readText(platform("c/d.txt")), "delta");
    EXPECT_EQ(readText(docs("AssetsVersion.bytes")), "1.0.1");
    EXPECT_TRUE(fs::exists(docs("fullPackFlag")));
    EXPECT_FALSE(fs::exists(staging() + "/fore"));
    EXPECT_FALSE(fs::exists(docs("zips/foredownload/a.zip")));
    // The fresh manager reports the recovered version, not the packaged 1.0.0.
    EXPECT_EQ(um->ResVersion(), "1.0.1");
}

TEST_F(UpdateFinishTest, StagedFilesWithoutAJournalAreDiscardedAtStart) {
    // Without a journal nothing shows that these files passed the check, so they must not replace
    // the installed ones.
    writeText(staging() + "/fore/a.txt", "half unpacked");
    writeText(platform("a.txt"), "installed");
    HotfixPatchManager::Instance()->Patch();
    EXPECT_FALSE(fs::exists(staging() + "/fore"));
    EXPECT_EQ(readText(platform("a.txt")), "installed");
}

TEST_F(UpdateFinishTest, AnUnreadableJournalIsDropped) {
    // One journal isn't JSON. The other two parse, but a path in them climbs out of its folder
    // with "..", once as the staging folder and once as a file, and they count as unreadable too.
    for (
        const char* journal :
        {"not json",
         R"({"kind":"fore","staging":"../../etc","files":[],"writeFileInfos":false,"fileInfosName":"fileInfos.txt","fileInfos":"","version":"","archiveList":"","archives":[]})",
         R"({"kind":"fore","staging":"UpdateStaging/fore","files":["../../x"],"writeFileInfos":false,"fileInfosName":"fileInfos.txt","fileInfos":"","version":"","archiveList":"","archives":[]})"}) {
        SCOPED_TRACE(journal);
        freshManager();
        writeText(docs("updateCommit.json"), journal);
        writeText(staging() + "/fore/x.txt", "x");
        // The log is cleared for each journal so that the count of 1 below belongs to this round
        // alone.
        m_log->clear();
        um->RecoverInstall();
        EXPECT_EQ(m_log->count(LogLevel::Error, "the update journal is unreadable"), 1);
        EXPECT_FALSE(fs::exists(docs("updateCommit.json")));
        EXPECT_FALSE(fs::exists(staging() + "/fore"));
    }
}

} // namespace
