/*
 * Sets up and drives the update manager for tests: it zips small version folders, serves them over
 * HTTP on loopback and steps frames by hand until something happens. makeVersion and packaged put
 * files in place, startServer serves them and points the manager at the port, and check, pump and
 * runUpdate carry an update through. Waits end when the callback count, the number of boxes or the
 * download state changes. The singletons involved are process-wide, so they are reset before and
 * after each test.
 */
#include "UpdateFixture.h"

#include "core/EventReceiver.h"
#include "platform/NativeDataWrapper.h"
#include "support/framework/InstalledFakes.h"
#include "platform/SDKHelper.h"
#include "resources/AssetBundleManager.h"
#include "resources/ConfigUtil.h"
#include "resources/LoaderWatch.h"
#include "resources/LocalResManager.h"
#include "update/DownLoader.h"
#include "update/HotfixPatchManager.h"

#include "engine/devices/SystemInfo.h"
#include "engine/hotfix/HotfixRuntime.h"
#include "engine/resources/Resources.h"

#include <filesystem>

namespace update_test {

namespace fs = std::filesystem;
using vesk::testing::update::md5sumOf;
using vesk::testing::update::quote;
using vesk::testing::update::writeText;

std::vector<std::string> SdkRecorder::uploads() const {
    std::vector<std::string> out;
    for (auto& c : calls)
        if (c.method == "UploadEvent")
            out.push_back((c.args.size() > 0 ? c.args[0] : "") + "|" + (c.args.size() > 1 ? c.args[1] : ""));
    return out;
}

void FakeUI::press(ActionDelegate CMessageBoxInfo::*which) {
    auto box = last();
    ASSERT_TRUE(box) << "no box to press";
    // The action is moved out and cleared before it runs, so a second press of the same box does
    // nothing, even one made from inside the action.
    ActionDelegate run = std::move((*box).*which);
    (*box).*which = nullptr;
    if (run) run();
}

void UpdateServer::start() {
    stop();
    // A server of its own each time: a stopped server does not listen again.
    http = std::make_unique<vesk::testing::HttpServer>();
    service.addRoutes(http->server);
    // The logger is called on the server's threads while tests read seen() on their own, hence the
    // mutex.
    http->server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard<std::mutex> lock(m_seenMutex);
        m_seen.emplace_back(req.path, req.headers);
    });
    http->start();
    m_port = http->port();
}

void UpdateServer::stop() {
    service.stop();
    if (http) http->stop();
}

namespace {
void resetUpdateLayer() {
    UpdateManager::ResetForTests();
    HotfixPatchManager::ResetSingletonForTests();
    engine::hotfix::Runtime::instance().reset();
    EventReceiver::ResetForTests();
    NativeDataWrapper::ResetForTests();
    SDKHelper::ResetSingletonForTests();
    SDKHelper::ResetActivityForTests();
    LocalResManager::ResetSingletonForTests();
    ConfigUtil::ResetSingletonForTests();
    AssetBundleManager::ResetSingletonForTests();
    AssetBundleManager::SetObfuscateOption(nullptr);
    vesk::testing::withdrawInstalledServices();
    VESKUtility::LoaderWatch::Clear();
    // The constructor raises MaxNoByteChecks after this reset, so the destructor's reset is what
    // brings it back to 900 for later tests.
    Loader::MaxNoByteChecks = 900;
    Loader::StallTimeoutSeconds = 60;
    engine::devices::SystemInfo::setInternetReachability(
        engine::devices::NetworkReachability::ReachableViaLocalAreaNetwork);
}
} // namespace

UpdateTest::UpdateTest() {
    resetUpdateLayer();
    // Frames in a pump come faster than bytes: the frame-counting watchdog
    // is tested on its own.
    Loader::MaxNoByteChecks = 1 << 30;
    fs::create_directories(versionsRoot());
    um = UpdateManager::Instance();
    ui = std::make_shared<FakeUI>();
    um->SetUpdateUI(ui);
}

UpdateTest::~UpdateTest() {
    // Unpack threads finish before their folders go.
    for (long i = 0; i < 20000000 && UpdateManager::RunningUnpacks() > 0; ++i) std::this_thread::yield();
    server.stop();
    um.reset();
    resetUpdateLayer();
}

void UpdateTest::makeVersion(const std::string& version, const std::string& kind,
                             const std::vector<ArchiveSpec>& archives, bool writeList) {
    const std::string folder = versionsRoot() + "/" + version + "/" + kind;
    fs::create_directories(folder);
    std::string list;
    for (const auto& a : archives) {
        const std::string src = m_dir.file("zipsrc/" + version + "/" + kind + "/" + a.name);
        fs::remove_all(src);
        fs::create_directories(src);
        std::string names;
        for (const auto& [path, content] : a.files) {
            writeText(src + "/" + path, content);
            names += " " + quote(path);
            // Path, digest, size in bytes and a step of 0: "alpha" in data/a.txt is listed with
            // size 5.
            list += path + "," + md5sumOf(src + "/" + path) + "," + std::to_string(content.size()) + ",0\n";
        }
        const std::string zip = folder + "/" + a.name;
        // zip adds to an archive that already exists, so an old one would carry its entries into
        // the new version.
        fs::remove(zip);
        EXPECT_EQ(vesk::testing::runCommand("cd " + quote(src) + " && zip -q -X " + quote(zip) + names), 0);
    }
    if (writeList) writeText(folder + "/files.txt", list);
}

void UpdateTest::startServer(const std::function<void(devserver::UpdateConfig&)>& edit) {
    devserver::UpdateConfig c;
    c.root = versionsRoot();
    if (edit) edit(c);
    server.service.SetConfig(c);
    server.start();
    const std::string base = server.base();
    // The address is copied, port included. After a bare server.start() on a new port the manager
    // would still ask the old one, so restarts go through startServer.
    UpdateManager::ServerUrlSource = [base] { return base; };
}

void UpdateTest::freshManager() {
    for (long i = 0; i < 20000000 && UpdateManager::RunningUnpacks() > 0; ++i) std::this_thread::yield();
    const auto serverUrl = UpdateManager::ServerUrlSource;
    UpdateManager::ResetForTests();
    // Put back after the reset so that the new manager asks the same server. Files on disk stay
    // too, as they would over a restart.
    UpdateManager::ServerUrlSource = serverUrl;
    um = UpdateManager::Instance();
    ui = std::make_shared<FakeUI>();
    um->SetUpdateUI(ui);
    callbacks = 0;
}

void UpdateTest::packaged(const std::string& name, const std::string& text) {
    writeText(m_dir.file("streaming/Resources/" + name + ".txt"), text);
    engine::Resources::unloadAll();
}

void UpdateTest::packagedList(const std::string& text) { writeText(m_dir.file("streaming/fileInfos.txt"), text); }

void UpdateTest::frame(double dt) {
    tick(dt);
    if (afterTick) afterTick();
    if (!um) return;
    um->DownLoadingRes();
    um->ModuleUpdate(static_cast<float>(dt), static_cast<float>(dt));
}

// pred is tested before each frame and once more after the last, so a condition that already holds
// costs no frame. After some 200 frames the loop yields, giving server and unpack threads time to
// run.
bool UpdateTest::pump(const std::function<bool()>& pred, long maxFrames) {
    for (long i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        frame(0);
        if (i > 200) std::this_thread::yield();
    }
    return pred();
}

void UpdateTest::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) frame(dt);
}

void UpdateTest::check() {
    um->CheckAppVersion([this] { ++callbacks; });
}

// The counts are taken after check() has returned, so a callback fired inside check() is not
// noticed as a change here; runUpdate takes them before.
bool UpdateTest::settle(long maxFrames) {
    const std::size_t boxes = ui->boxes.size();
    const int before = callbacks;
    return pump(
        [&] { return callbacks != before || ui->boxes.size() != boxes || um->DownLoadState() != EDownLoad::None; },
        maxFrames);
}

// A box ends the wait just as the callback does, so a true result alone does not mean that the
// update succeeded.
bool UpdateTest::runUpdate() {
    const std::size_t boxes = ui->boxes.size();
    const int before = callbacks;
    check();
    return pump([&] { return callbacks != before || ui->boxes.size() != boxes; });
}

} // namespace update_test
