// The download pipeline, frame by frame on the manual clock: foreground and
// background queues, retries and their bounds, progress steps, the disk and
// mobile-network boxes, stalls, cancel, the saved archive lists.
#include "UpdateFixture.h"
#include "WriteFaults.h"

#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "platform/NativeDataWrapper.h"
#include "update/UpdateHelper.h"

#include "engine/devices/SystemInfo.h"
#include "engine/runtime/Application.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <regex>

using namespace update_test;
using engine::LogLevel;
using vesk::testing::update::FullDiskUnder;
using vesk::testing::update::randomText;
using vesk::testing::update::readText;
using vesk::testing::update::writeText;
namespace fs = std::filesystem;
using engine::devices::NetworkReachability;
using engine::devices::SystemInfo;

namespace {

// Fixture for the pipeline tests. It starts from an install at 1.0.0, publishes small archive sets
// as 1.0.1 and records the download states a run goes through, so a test can compare the whole
// sequence and not only its end.
class UpdateDownloadTest : public UpdateTest {
protected:
    // The package is at 1.0.0, one step below the 1.0.1 that the tests publish, so the check has a
    // foreground set to offer.
    void SetUp() override {
        packaged("AppVersion", "1.0.0");
        packaged("AssetsVersion", "1.0.0");
    }
    // Each archive holds one file under the folder of its kind, for example fore/a.txt in a.zip.
    // The sets are only a few hundred bytes, which the tests on disk space and the mobile network
    // rely on.
    void threeArchives(const std::string& kind = "fore") {
        makeVersion("1.0.1", kind,
                    {{"a.zip", {{kind + "/a.txt", "alpha"}}},
                     {"b.zip", {{kind + "/b.txt", "bravo"}}},
                     {"c.zip", {{kind + "/c.txt", "charlie"}}}});
    }
    // Counts every attempt the server saw for this name, failed ones included.
    long requested(const std::string& name) const {
        const auto all = server.service.ArchiveRequests();
        return std::count(all.begin(), all.end(), name);
    }
    // Looks only under version 1.0.1, and file_size throws for a missing file, so the set has to
    // be made first.
    std::int64_t archiveSize(const std::string& kind, const std::string& name) {
        return static_cast<std::int64_t>(fs::file_size(versionsRoot() + "/1.0.1/" + kind + "/" + name));
    }
    // Frames until the state is reached (or pred holds), recording each state seen.
    std::vector<EDownLoad> states;
    // Adds a state only when it differs from the last one. A state that lasts many frames appears
    // once, and one that is left and entered again appears twice.
    void record() {
        if (states.empty() || states.back() != um->DownLoadState()) states.push_back(um->DownLoadState());
    }
    // Samples the state after each tick and at each test of the condition. It replaces the
    // afterTick hook and clears it at the end, so a test with a hook of its own has to call pump
    // directly. The recorded states add up over several calls.
    bool runUntil(const std::function<bool()>& pred) {
        afterTick = [this] { record(); };
        bool ok = pump([&] {
            record();
            return pred();
        });
        afterTick = nullptr;
        return ok;
    }
};

TEST_F(UpdateDownloadTest, ForegroundRunFrameByFrame) {
    threeArchives();
    startServer();
    check();
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    EXPECT_EQ(states.front(), EDownLoad::None);
    std::vector<EDownLoad> expected{EDownLoad::None, EDownLoad::DownLoading, EDownLoad::DownLoaded, EDownLoad::Finish};
    // The whole sequence is compared, so a detour, say through WaitingChoice, would fail the test
    // even if the update completed.
    EXPECT_EQ(states, expected);
    EXPECT_EQ(ui->showType, 0);
    EXPECT_EQ(ui->calls, (std::vector<std::string>{"ShowDownLoadUI", "CheckShowVideo", "SetStartDownloadUI",
                                                   "DisableVideo", "SetDownLoadFinishUI"}));
    EXPECT_TRUE(ui->videoFirst) << "no fullPackFlag yet: the first full download";
    // The expected total comes from the archives on disk. Counted in compressed bytes, it must
    // equal the total shown with the video, the manager's total and the length done at the end.
    const std::int64_t total = archiveSize("fore", "a.zip") + archiveSize("fore", "b.zip") +
                               archiveSize("fore", "c.zip");
    EXPECT_EQ(ui->videoTotal, total);
    EXPECT_EQ(um->TotalLength(), total);
    EXPECT_EQ(um->CurDownLoadLength(), total);
    EXPECT_EQ(server.service.ArchiveRequests(), (std::vector<std::string>{"a.zip", "b.zip", "c.zip"}));
    // The progress line, and the unpack line after it.
    const std::regex progress(R"(\d+\.\d\d/\d+\.\d\dMB  \d+\.\d%)");
    bool sawProgress = false;
    for (const auto& t : ui->text1) sawProgress |= std::regex_match(t, progress);
    EXPECT_TRUE(sawProgress) << (ui->text1.empty() ? "" : ui->text1.front());
    EXPECT_NE(std::find(ui->text1.begin(), ui->text1.end(), "__UNZIPPING:100.00 %"), ui->text1.end())
        << ::testing::PrintToString(ui->text1);
    EXPECT_EQ(ui->subSlider, 0.0f);
    for (const char* f : {"fore/a.txt", "fore/b.txt", "fore/c.txt"}) EXPECT_TRUE(fs::exists(platform(f))) << f;
}

TEST_F(UpdateDownloadTest, FailedArchivesGoBackToTheEndOfTheQueue) {
    threeArchives();
    // The count of 2 makes the first two requests for b.zip fail and lets the third succeed.
    startServer([](devserver::UpdateConfig& c) { c.archiveFaults.push_back({"b.zip", "missing", 2}); });
    check();
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    const auto down = std::find(states.begin(), states.end(), EDownLoad::DownLoaded);
    ASSERT_NE(down, states.end());
    // The neighbours of DownLoaded show that the failures were handled inside DownLoading and that
    // the unpack followed without another round.
    EXPECT_EQ(*(down - 1), EDownLoad::DownLoading);
    EXPECT_EQ(*(down + 1), EDownLoad::Finish);
    // The first failure puts b.zip behind c.zip. After the second it is alone in the queue and
    // comes round again at once, which gives a, b, c, b, b.
    EXPECT_EQ(server.service.ArchiveRequests(),
              (std::vector<std::string>{"a.zip", "b.zip", "c.zip", "b.zip", "b.zip"}));
    EXPECT_TRUE(fs::exists(platform("fore/b.txt")));
}

TEST_F(UpdateDownloadTest, AnArchiveIsRetriedABoundedNumberOfTimes) {
    um->Settings().archiveAttemptLimit = 3;
    threeArchives();
    startServer([](devserver::UpdateConfig& c) { c.archiveFaults.push_back({"b.zip", "missing", 0}); });
    check();
    ASSERT_TRUE(runUntil([&] { return !ui->boxes.empty(); }));
    EXPECT_EQ(um->DownLoadState(), EDownLoad::WaitingChoice);
    EXPECT_EQ(ui->last()->m_content, "__STR_NETWORK_WEAK_OR_DISABLE");
    EXPECT_EQ(ui->last()->m_showType, 0);
    const auto requests = server.service.ArchiveRequests().size();
    // The limit counts all attempts, the first one included: 3 means three requests. The limit for
    // the version check counts only the retries.
    EXPECT_EQ(requested("b.zip"), 3);
    frames(100, 1.0);
    EXPECT_EQ(server.service.ArchiveRequests().size(), requests) << "nothing is fetched while the box shows";
    // Retry: the archive is there again.
    server.service.SetConfig([&] {
        auto c = server.service.Config();
        c.archiveFaults.clear();
        return c;
    }());
    ui->ok();
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    EXPECT_TRUE(fs::exists(platform("fore/b.txt")));
}

TEST_F(UpdateDownloadTest, QuittingTheArchiveErrorBox) {
    // With a limit of 1 the first bad attempt brings the box. The archive does arrive here, but
    // its digest is wrong, and that counts as a failure just like a missing file.
    um->Settings().archiveAttemptLimit = 1;
    threeArchives();
    startServer([](devserver::UpdateConfig& c) { c.archiveFaults.push_back({"a.zip", "wrongMd5", 0}); });
    check();
    ASSERT_TRUE(runUntil([&] { return !ui->boxes.empty(); }));
    ui->cancel();
    EXPECT_EQ(sdk.count("Exit"), 1);
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(UpdateDownloadTest, ProgressStepsAreReportedOnceEach) {
    // a.zip, already complete in the Temp folder, is about 72 % of the bytes.
    makeVersion("1.0.1", "fore",
                {{"a.zip", {{"a.bin", randomText(72000, 1)}}},
                 {"b.zip", {{"b.bin", randomText(23000, 2)}}},
                 {"c.zip", {{"c.bin", randomText(5000, 3)}}}});
    fs::create_directories(temp("zips/foredownload"));
    // The finished copy counts as done from the start, so progress begins at about 72 % and
    // several steps fall due together.
    fs::copy_file(versionsRoot() + "/1.0.1/fore/a.zip", temp("zips/foredownload/a.zip"));
    const double total = static_cast<double>(archiveSize("fore", "a.zip") + archiveSize("fore", "b.zip") +
                                             archiveSize("fore", "c.zip"));
    // Steps are whole tenths of the bytes done: 0.72 times 10 is 7.2, cut to 7, which stands for
    // the seven steps 0 to 60. The assertion after it guards the archive sizes, because the checks
    // below hold only for 7.
    const int firstSteps = static_cast<int>(archiveSize("fore", "a.zip") / total * 10);
    ASSERT_EQ(firstSteps, 7);
    startServer();
    check();
    std::vector<std::vector<std::string>> perFrame;
    std::size_t seen = 0;
    ASSERT_TRUE(pump([&] {
        auto up = sdk.uploads();
        if (up.size() > seen) {
            // uploads() returns the whole history, so only the part past the last seen entry
            // belongs to the current round.
            perFrame.emplace_back(up.begin() + static_cast<long>(seen), up.end());
            seen = up.size();
        }
        return callbacks == 1;
    }));
    EXPECT_EQ(server.service.ArchiveRequests(), (std::vector<std::string>{"b.zip", "c.zip"})) << "a.zip is not fetched";
    ASSERT_FALSE(perFrame.empty());
    // The first frame with progress reports every step up to 60 at once.
    ASSERT_GE(perFrame.front().size(), 7u);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(perFrame.front()[static_cast<std::size_t>(k)],
                  "ClientCustom|DownloadProcess*process^" + std::to_string(k * 10));
    std::vector<std::string> all;
    for (auto& f : perFrame) all.insert(all.end(), f.begin(), f.end());
    std::vector<std::string> expected;
    for (int k = 0; k < 10; ++k) expected.push_back("ClientCustom|DownloadProcess*process^" + std::to_string(k * 10));
    // Keeps the iterator arithmetic below within the ten expected entries. The comparison is with
    // a prefix, as the run may end before the last steps are reported.
    ASSERT_LE(all.size(), expected.size());
    EXPECT_EQ(all, std::vector<std::string>(expected.begin(), expected.begin() + static_cast<long>(all.size())))
        << "in order, once each, never 100";
}

TEST_F(UpdateDownloadTest, NeededSpaceIsRoundedUpToWholeMegabytes) {
    threeArchives();
    // The box's text from the string table, with free and needed MB filled in.
    writeText(docs("localres.bytes"),
              UpdateHelper::Base64Encode(R"({"default":{"__STR_DISKFULL":"free {0} MB, need {1} MB"}})"));
    // The free space reaches the game as text. "0" is below the single megabyte needed, so the box
    // must come before any archive is asked for; other calls get an empty answer.
    sdk.answer = [](const std::string& m, const std::vector<std::string>&) -> std::optional<std::string> {
        return m == "InfoGetFreeDiskSpace" ? std::optional<std::string>("0") : std::optional<std::string>("");
    };
    startServer();
    check();
    ASSERT_TRUE(runUntil([&] { return !ui->boxes.empty(); }));
    EXPECT_EQ(ui->last()->m_content, "free 0 MB, need 1 MB") << "a few KB still need a whole MB";
    EXPECT_EQ(ui->last()->m_showType, 1);
    EXPECT_TRUE(server.service.ArchiveRequests().empty());
    ui->center();
    EXPECT_EQ(sdk.count("Exit"), 1);
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(UpdateDownloadTest, EnoughOrUnknownSpaceStartsTheDownload) {
    threeArchives();
    startServer();
    // "1" equals the rounded need, so an exact fit is enough. An empty or non-numeric answer means
    // the space is unknown, and that must not block the update.
    for (const char* free : {"1", "", "not a number"}) {
        SCOPED_TRACE(free);
        freshManager();
        // Without this the files installed in the round before would still be there and the next
        // round would not start from a fresh install.
        fs::remove_all(persistent());
        std::string answer = free;
        sdk.answer = [answer](const std::string& m, const std::vector<std::string>&) -> std::optional<std::string> {
            return m == "InfoGetFreeDiskSpace" ? answer : std::string();
        };
        ASSERT_TRUE(runUpdate());
        EXPECT_EQ(callbacks, 1);
        EXPECT_TRUE(ui->boxes.empty());
    }
}

TEST_F(UpdateDownloadTest, ADiskFullWhileSavingAsksToContinue) {
    threeArchives();
    startServer();
    // Made while writing still works, so that the failure hits the saving of the archive and not
    // the creation of its folder.
    fs::create_directories(temp("zips/foredownload"));
    // Held in an optional so that the disk can be "emptied" in the middle of the test by reset(),
    // before the player presses the button.
    std::optional<FullDiskUnder> full;
    full.emplace(temp("zips"));
    check();
    ASSERT_TRUE(runUntil([&] { return !ui->boxes.empty(); }));
    EXPECT_EQ(um->DownLoadState(), EDownLoad::DiskFull);
    auto box = ui->last();
    EXPECT_EQ(box->m_content, "您的手机空间已满，请先清理手机空间。 ");
    EXPECT_EQ(box->m_textOk, "继续");
    EXPECT_EQ(box->m_textCancel, "退出");
    EXPECT_EQ(box->m_showType, 0);
    EXPECT_EQ(sdk.uploads().back(), "ClientWarning|DiskFull");
    EXPECT_EQ(m_log->count(LogLevel::Error, "CreateFile_Error_DiskFull_:"), 1);
    frames(50, 1.0);
    // The transfer itself went out once; it is the saving that failed, and the queue stops there
    // instead of trying b.zip on the same full disk.
    EXPECT_EQ(server.service.ArchiveRequests().size(), 1u) << "nothing more while the box shows";
    full.reset();
    ui->ok();
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    const auto uploads = sdk.uploads();
    EXPECT_EQ(std::count(uploads.begin(), uploads.end(), "ClientWarning|DiskFull"), 1);
    // The archive that could not be saved goes to the end of the queue, so after the button the
    // order is b, c and then a again.
    EXPECT_EQ(server.service.ArchiveRequests(), (std::vector<std::string>{"a.zip", "b.zip", "c.zip", "a.zip"}));
}

TEST_F(UpdateDownloadTest, TheMobileNetworkAsksFirst) {
    threeArchives();
    startServer();
    SystemInfo::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    check();
    ASSERT_TRUE(runUntil([&] { return !ui->boxes.empty(); }));
    EXPECT_EQ(ui->last()->m_content, "__STR_UPDATENETTIP");
    EXPECT_EQ(ui->last()->m_showType, 0);
    frames(20, 1.0);
    EXPECT_TRUE(server.service.ArchiveRequests().empty()) << "no file before the player agrees";
    ui->ok();
    // The press is also reported to the SDK, under a different name from the one used for
    // declining.
    EXPECT_EQ(sdk.count("ClickStartDownloadRes"), 1);
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    EXPECT_EQ(ui->boxes.size(), 1u) << "allowed once, not asked again";
}

TEST_F(UpdateDownloadTest, DecliningTheMobileNetworkQuits) {
    threeArchives();
    startServer();
    SystemInfo::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    check();
    ASSERT_TRUE(runUntil([&] { return !ui->boxes.empty(); }));
    ui->cancel();
    // Exit has to be the last call: the declined download is reported first, as nothing can be
    // relied on to go out after the exit.
    EXPECT_EQ(sdk.methods().back(), "Exit");
    EXPECT_EQ(sdk.count("ClickCancelDownloadRes"), 1);
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(UpdateDownloadTest, SmallDownloadsOnTheMobileNetworkDoNotAsk) {
    threeArchives();
    // 1 << 20 is 1,048,576, far above the three tiny archives together, so the download stays
    // under the limit from which the player is asked.
    startServer([](devserver::UpdateConfig& c) { c.noHintSize = 1 << 20; });
    SystemInfo::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(UpdateDownloadTest, MovingToTheMobileNetworkMidWayAsksBeforeTheNextFile) {
    threeArchives();
    startServer();
    check();
    // The network changes right after the first archive has arrived.
    afterTick = [this] {
        // The hook runs after every tick, and setting the same value again does no harm. The
        // change comes between two archives, which is the point where the network is looked at
        // again.
        if (um->CurNum() == 1) SystemInfo::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    };
    // Uses pump because runUntil would replace the hook that switches the network.
    ASSERT_TRUE(pump([&] { return !ui->boxes.empty(); }));
    afterTick = nullptr;
    EXPECT_EQ(um->DownLoadState(), EDownLoad::WaitingChoice);
    // One archive is done and two are left. None has been taken out for a transfer while the box
    // waits.
    EXPECT_EQ(um->QueueCount(), 2u) << "the queue is left as it was";
    ui->ok();
    // Pressing OK changes the state at once, without a frame in between.
    EXPECT_EQ(um->DownLoadState(), EDownLoad::DownLoading);
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
}

TEST_F(UpdateDownloadTest, AStalledForegroundTransferFailsAfterTheStallTimeOut) {
    um->Settings().stallTimeoutSeconds = 5;
    // Large enough for a real part of the archive to arrive before the server stops sending.
    makeVersion("1.0.1", "fore", {{"a.zip", {{"a.bin", randomText(200000, 4)}}}});
    startServer([](devserver::UpdateConfig& c) { c.archiveFaults.push_back({"a.zip", "stall", 1}); });
    check();
    ASSERT_TRUE(runUntil([&] { return server.service.Stalled() == 1 && um->CurrentEntry(); }));
    // The condition is never met, so the pump runs to its bound and takes in what was sent. Bytes
    // arriving later would count as progress and blur the time measured next.
    pump([&] { return false; }, 2000); // the half that was sent arrives
    frames(1, 4.9);
    EXPECT_TRUE(um->CurrentEntry()) << "not stalled long enough yet";
    // 4.9 s and 0.2 s make 5.1 s without data, just over the limit of 5.
    frames(1, 0.2);
    // The failed archive may be started again within the same frame, so a current entry alone
    // proves nothing. Either there is none, or a second request has already gone out.
    EXPECT_FALSE(um->CurrentEntry() && server.service.ArchiveRequests().size() == 1u);
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    EXPECT_EQ(server.service.ArchiveRequests(), (std::vector<std::string>{"a.zip", "a.zip"}));
    // The server still holds the first, abandoned transfer and would go on waiting with it.
    server.service.ReleaseStalls();
}

TEST_F(UpdateDownloadTest, CancelClearsTheQueueAndAPreparationStartsClean) {
    threeArchives();
    startServer([](devserver::UpdateConfig& c) { c.archiveFaults.push_back({"a.zip", "stall", 1}); });
    check();
    ASSERT_TRUE(runUntil([&] { return server.service.Stalled() == 1; }));
    const std::int64_t total = um->TotalLength();
    // a.zip is in transfer and no longer in the queue, so two of the three remain.
    EXPECT_EQ(um->QueueCount(), 2u);
    um->CancelDownloading();
    EXPECT_EQ(um->DownLoadState(), EDownLoad::None);
    EXPECT_EQ(um->QueueCount(), 0u);
    EXPECT_FALSE(um->CurrentEntry());
    // Released before the frames run, so that late data of the cancelled transfer has its chance
    // to arrive; it must not bring the download back to life.
    server.service.ReleaseStalls();
    frames(30, 1.0);
    EXPECT_EQ(server.service.ArchiveRequests().size(), 1u) << "nothing goes on after a cancel";
    // Started without a new check: the manager still has the archive list from the earlier answer
    // and prepares its queue from it again, a.zip included.
    um->StartForegroundDownLoadRes([this] { ++callbacks; }, 0);
    EXPECT_EQ(um->TotalLength(), total) << "its own totals, not added to the earlier ones";
    EXPECT_EQ(um->QueueCount(), 3u);
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
}

TEST_F(UpdateDownloadTest, AnArchiveCompleteInTheTempFolderIsNotFetchedAgain) {
    threeArchives();
    fs::create_directories(temp("zips/foredownload"));
    // An exact copy, so size and digest agree with the answer. It lies in the Temp folder, where
    // archives are kept until the download is complete.
    fs::copy_file(versionsRoot() + "/1.0.1/fore/b.zip", temp("zips/foredownload/b.zip"));
    startServer();
    check();
    ASSERT_TRUE(runUntil([&] { return um->DownLoadState() == EDownLoad::DownLoading; }));
    EXPECT_EQ(um->CurDownLoadLength(), archiveSize("fore", "b.zip")) << "counted as done from the first frame";
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    EXPECT_EQ(server.service.ArchiveRequests(), (std::vector<std::string>{"a.zip", "c.zip"}));
    EXPECT_TRUE(fs::exists(platform("fore/b.txt")));
}

TEST_F(UpdateDownloadTest, NothingToFetchGoesStraightToTheUnpack) {
    threeArchives();
    // All archives lie in the documents folder here and not in Temp, so the queue is empty from
    // the beginning.
    fs::create_directories(docs("zips/foredownload"));
    for (const char* n : {"a.zip", "b.zip", "c.zip"})
        fs::copy_file(versionsRoot() + "/1.0.1/fore/" + n, docs(std::string("zips/foredownload/") + n));
    startServer();
    ASSERT_TRUE(runUpdate());
    EXPECT_TRUE(server.service.ArchiveRequests().empty());
    // The download screen is still set up although nothing is fetched, so the UI takes the same
    // path as in a normal run.
    EXPECT_NE(std::find(ui->calls.begin(), ui->calls.end(), "SetStartDownloadUI"), ui->calls.end());
    EXPECT_TRUE(fs::exists(platform("fore/c.txt")));
}

TEST_F(UpdateDownloadTest, StaleArchivesAreRemovedBeforeTheDownload) {
    threeArchives();
    // Neither name is in the new answer. One file in each folder shows that the clean-up covers
    // the documents folder and Temp alike.
    writeText(docs("zips/foredownload/old.zip"), "old");
    writeText(temp("zips/foredownload/older.zip"), "older");
    startServer();
    ASSERT_TRUE(runUpdate());
    EXPECT_FALSE(fs::exists(docs("zips/foredownload/old.zip")));
    EXPECT_FALSE(fs::exists(temp("zips/foredownload/older.zip")));
}

// ---- background ----

class BackgroundTest : public UpdateDownloadTest {
protected:
    void SetUp() override {
        packaged("AppVersion", "1.0.0");
        packaged("AssetsVersion", "1.0.1"); // up to date: only the background set is offered
        threeArchives("back");
        receiver = EventReceiver::Create();
        for (const char* e :
             {EventNames::CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED, EventNames::CSE_EVENT_FINISH_BACK_DOWNLOAD,
              EventNames::CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH}) {
            std::string name = e;
            // The name is captured as a copy, since the loop variable is gone by the time an event
            // arrives.
            receiver->OnSubscribe(name, [this, name](const ObjectArrayPtr& args) {
                events.push_back(name);
                // The progress event carries one float as its first argument; any_cast throws for
                // any other type. The other two events must come with an argument list that exists
                // and is empty.
                if (name == EventNames::CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED)
                    values.push_back(std::any_cast<float>(args->at(0)));
                else EXPECT_TRUE(args && args->empty());
            });
        }
    }
    std::shared_ptr<EventReceiver> receiver;
    std::vector<std::string> events;
    std::vector<float> values;
    int count(const char* e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

TEST_F(BackgroundTest, WaitsForTheGameThenDownloadsAndInstalls) {
    startServer();
    check();
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    EXPECT_EQ(um->DownLoadState(), EDownLoad::WaitingBackDownload);
    EXPECT_TRUE(UpdateManager::HasBackUpdate);
    EXPECT_TRUE(fs::exists(docs("backFileList.cfg")));
    frames(100, 1.0);
    EXPECT_TRUE(server.service.ArchiveRequests().empty()) << "the game has not asked for it yet";
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_START_BACK_DOWNLOAD);
    // The start event is handled during the broadcast, so the state has changed before the next
    // frame.
    EXPECT_TRUE(um->IsBackDownloading());
    ASSERT_TRUE(runUntil([&] { return count(EventNames::CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH) == 1; }));
    EXPECT_EQ(count(EventNames::CSE_EVENT_FINISH_BACK_DOWNLOAD), 1);
    ASSERT_FALSE(values.empty());
    // Strictly rising values: a repeated one would mean that the event was sent without any
    // progress. The first is above 0 and the last at most 1.
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]) << "sent when it changed";
    EXPECT_GT(values.front(), 0.0f);
    EXPECT_LE(values.back(), 1.0f);
    auto finish = std::find(events.begin(), events.end(), EventNames::CSE_EVENT_FINISH_BACK_DOWNLOAD);
    auto all = std::find(events.begin(), events.end(), EventNames::CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH);
    // Each of the two events came exactly once, so the first match is the only one and comparing
    // positions gives their order.
    EXPECT_LT(finish, all);
    EXPECT_FALSE(UpdateManager::HasBackUpdate);
    EXPECT_TRUE(fs::exists(docs("backPackFinishFlag")));
    EXPECT_FALSE(fs::exists(docs("AssetsVersion.bytes"))) << "the background set leaves the resource version";
    EXPECT_EQ(um->DownLoadState(), EDownLoad::BackFinish);
    EXPECT_EQ(um->BackUpdateTotalSize(), um->CurBackUpdateSize());
    for (const char* f : {"back/a.txt", "back/b.txt", "back/c.txt"}) EXPECT_TRUE(fs::exists(platform(f))) << f;
    // A second start finds no receiver and changes nothing.
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_START_BACK_DOWNLOAD);
    EXPECT_EQ(um->DownLoadState(), EDownLoad::BackFinish);
}

TEST_F(BackgroundTest, TheCallbackRunsBeforeTheLastEvent) {
    startServer();
    check();
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    // Called while the manager waits for the game. The callback writes into the same list as the
    // events, so its place among them can be read off directly.
    um->DownloadBackgroundUpdateResources([this] { events.push_back("callback"); });
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_START_BACK_DOWNLOAD);
    ASSERT_TRUE(runUntil([&] { return count(EventNames::CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH) == 1; }));
    // The last entry is the all-finished event that ended the wait, so the callback must stand
    // just before it.
    EXPECT_EQ(events[events.size() - 2], "callback");
}

TEST_F(BackgroundTest, NothingToFetchIsUnpackedAtOnce) {
    fs::create_directories(docs("zips/backdownload"));
    for (const char* n : {"a.zip", "b.zip", "c.zip"})
        fs::copy_file(versionsRoot() + "/1.0.1/back/" + n, docs(std::string("zips/backdownload/") + n));
    startServer();
    check();
    // No start event is sent. With every archive in place there is nothing the game would have to
    // permit, and the unpack runs by itself.
    ASSERT_TRUE(runUntil([&] { return count(EventNames::CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH) == 1; }));
    EXPECT_TRUE(server.service.ArchiveRequests().empty());
    EXPECT_FALSE(UpdateManager::HasBackUpdate);
    EXPECT_TRUE(fs::exists(platform("back/a.txt")));
}

TEST_F(BackgroundTest, AStalledBackgroundTransferEndsToo) {
    um->Settings().stallTimeoutSeconds = 5;
    startServer([](devserver::UpdateConfig& c) { c.archiveFaults.push_back({"a.zip", "stall", 1}); });
    check();
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_START_BACK_DOWNLOAD);
    ASSERT_TRUE(runUntil([&] { return server.service.Stalled() == 1; }));
    pump([&] { return false; }, 2000);
    // 5.5 s without data passes the limit of 5, so the stalled transfer is given up and the queue
    // moves on.
    frames(1, 5.5);
    ASSERT_TRUE(runUntil([&] { return count(EventNames::CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH) == 1; }));
    // The stalled archive goes behind b.zip and c.zip, the same order as for a failed one in the
    // foreground.
    EXPECT_EQ(server.service.ArchiveRequests(), (std::vector<std::string>{"a.zip", "b.zip", "c.zip", "a.zip"}));
    server.service.ReleaseStalls();
}

TEST_F(BackgroundTest, ABackgroundArchiveThatNeverArrivesStopsTheBackgroundDownload) {
    um->Settings().archiveAttemptLimit = 2;
    startServer([](devserver::UpdateConfig& c) { c.archiveFaults.push_back({"b.zip", "missing", 0}); });
    check();
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_START_BACK_DOWNLOAD);
    // Where the foreground shows a box, the background gives up after the last permitted attempt
    // and falls back to None, with one error in the log.
    ASSERT_TRUE(runUntil([&] { return um->DownLoadState() == EDownLoad::None; }));
    EXPECT_EQ(m_log->count(LogLevel::Error, "the background download stops"), 1);
    frames(50, 1.0);
    // Two attempts match the limit of 2, and the 50 frames that passed brought no further one.
    EXPECT_EQ(requested("b.zip"), 2);
    EXPECT_TRUE(UpdateManager::HasBackUpdate) << "still pending for a later run";
}

// ---- saved lists and the resume position ----

TEST_F(UpdateDownloadTest, ArchiveListsLoadPairsAndDropMissingArchives) {
    threeArchives();
    fs::create_directories(docs("zips/foredownload"));
    fs::copy_file(versionsRoot() + "/1.0.1/fore/a.zip", docs("zips/foredownload/a.zip"));
    fs::copy_file(versionsRoot() + "/1.0.1/fore/b.zip", docs("zips/foredownload/b.zip"));
    // Three keys, two values; the second archive is there, the third is not listed as a value.
    const std::string md5a = vesk::testing::update::md5sumOf(docs("zips/foredownload/a.zip"));
    // Keys and values are two arrays paired by position. The third key has no partner and is
    // dropped. The second has one, but its archive is not on disk. Only a.zip, with its real
    // digest, stays.
    writeText(docs("fileList.cfg"),
              R"({"m_keys":["/zips/foredownload/a.zip","/zips/foredownload/gone.zip","/zips/foredownload/c.zip"],)"
              R"("m_values":[{"m_fileName":"/zips/foredownload/a.zip","m_md5":")" +
                  md5a +
                  R"("},)"
                  R"({"m_fileName":"/zips/foredownload/gone.zip","m_md5":"x"}]})");
    startServer();
    check();
    ASSERT_TRUE(runUntil([&] { return um->DownLoadState() == EDownLoad::DownLoading; }));
    EXPECT_TRUE(um->SaveFileInfos().count("/zips/foredownload/a.zip"));
    EXPECT_FALSE(um->SaveFileInfos().count("/zips/foredownload/gone.zip")) << "its archive is not there";
    EXPECT_FALSE(um->SaveFileInfos().count("/zips/foredownload/c.zip")) << "a key without a value";
    ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));
    // b.zip is not fetched although the saved list never named it: the matching file in the
    // documents folder is enough. Only c.zip, absent from the disk, has to be requested.
    EXPECT_EQ(server.service.ArchiveRequests(), (std::vector<std::string>{"c.zip"}));
}

TEST_F(UpdateDownloadTest, ADamagedArchiveListIsSkipped) {
    threeArchives();
    // The second text is valid JSON but names the same key twice, and that counts as damaged too.
    for (const char* text : {"not json", R"({"m_keys":["k","k"],"m_values":[{},{}]})"}) {
        SCOPED_TRACE(text);
        freshManager();
        fs::remove_all(persistent());
        // Written after the folder is emptied, or it would be deleted again before the manager
        // could read it.
        writeText(docs("fileList.cfg"), text);
        startServer();
        m_log->clear();
        // The update still has to finish: a list that cannot be read costs one error in the log
        // and nothing more.
        ASSERT_TRUE(runUpdate());
        EXPECT_EQ(m_log->count(LogLevel::Error, "读取fileList.cfg出现了错误,跳过!_"), 1);
    }
}

TEST_F(UpdateDownloadTest, StateFilesAreNeverLeftHalfWritten) {
    threeArchives();
    const std::string before = R"({"m_keys":[],"m_values":[]})";
    writeText(docs("fileList.cfg"), before);
    writeText(docs("stepResourceVersion.cfg"), "2");
    startServer();
    {
        // Lives only to the end of this block, so the files are compared once writing works again.
        FullDiskUnder full(docs());
        // 5 is above the saved 2 and would normally be accepted. The call must return false
        // because the new position could not be stored, and the file must still say 2.
        EXPECT_FALSE(um->CheckStepVersion(5)) << "a failed write is no success";
        check();
        ASSERT_TRUE(runUntil([&] { return um->DownLoadState() == EDownLoad::DownLoading; }));
        // Proves that writes were really tried and refused; without it the files would also be
        // unchanged if nothing had touched them.
        EXPECT_GE(FullDiskUnder::refused(), 2);
    }
    EXPECT_EQ(readText(docs("fileList.cfg")), before);
    EXPECT_EQ(readText(docs("stepResourceVersion.cfg")), "2");
    // A write that fails must clear away its temporary file as well as spare the old one.
    for (const auto& e : fs::directory_iterator(docs()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(UpdateDownloadTest, TheResumePosition) {
    writeText(docs("stepResourceVersion.cfg"), "abc");
    // Unreadable text counts as lower than 3, so the step is accepted and the file is repaired by
    // the write.
    EXPECT_TRUE(um->CheckStepVersion(3));
    EXPECT_EQ(readText(docs("stepResourceVersion.cfg")), "3");
    // Only a higher step is accepted: with 3 saved, both 2 and 3 are turned down and the file
    // keeps its 3.
    EXPECT_FALSE(um->CheckStepVersion(2));
    EXPECT_FALSE(um->CheckStepVersion(3));
    EXPECT_EQ(readText(docs("stepResourceVersion.cfg")), "3");
    fs::remove(docs("stepResourceVersion.cfg"));
    EXPECT_FALSE(um->CheckStepVersion(0)) << "a missing file reads 0";
    // The step was turned down because 0 is not above 0, yet the file exists afterwards: reading a
    // missing position also writes it.
    EXPECT_EQ(readText(docs("stepResourceVersion.cfg")), "0");
}

} // namespace
