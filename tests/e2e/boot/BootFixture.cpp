/*
 * Runs the sample game's boot inside the test process and stands in for what lies outside it:
 * native calls are recorded, and the server connect can be answered from a list of codes. The
 * constructor clears process-wide state and wires the boot services. A test then calls install,
 * fakeConnect if it wants scripted answers, and start, and steps frames through runUntil. That
 * order matters, because install replaces both the streaming folder and m_appConfig, which
 * fakeConnect then edits. The lookup helpers read the live world, so an answer holds only for the
 * frame in which it was asked.
 */
#include "BootFixture.h"

#include "src/resources/ScriptKeys.h"

#include "action_scene/VESKTouch.h"
#include "battle/BattlePerformanceMgr.h"
#include "boot/Launcher.h"
#include "core/EventReceiver.h"
#include "core/FsmComponent.h"
#include "core/VESKBaseComponent.h"
#include "models/FittingRoom.h"
#include "net/ChatManager.h"
#include "platform/NativeDataWrapper.h"
#include "platform/RSADecoder.h"
#include "platform/SDKHelper.h"
#include "resources/AssetBundleManager.h"
#include "resources/AssetManager.h"
#include "resources/AudioManager.h"
#include "resources/ConfigUtil.h"
#include "resources/LocalResManager.h"
#include "resources/ResourcesUIManager.h"
#include "script/LuaBridge.h"
#include "script/LuaHelper.h"
#include "script/MemoryManager.h"
#include "script/TimeManager.h"
#if __has_include("net/HttpBehaviour.h")
#include "net/HttpBehaviour.h"
#endif
#if __has_include("update/UIUpdate.h")
#include "update/UpdateManager.h"
#endif

#include "engine/async/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/native/NativeHost.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace boot_test {

using namespace Client::Library;
namespace fs = std::filesystem;

const SampleKey& sampleKey() {
    static const SampleKey key = [] {
        const auto& k = res_test::sharedBundleKey("5645534b2d62756e646c652d6b657931");
        return SampleKey{k.privateKeyXml, k.encryptedKey};
    }();
    return key;
}

namespace {
// Runs both before and after a test, because these objects outlive a single test and would carry
// its state into the next. The boot services are cleared last, so the constructor has to wire
// their defaults after this call, not before it.
void resetSingletons() {
    LuaHelper::ResetForTests();
    LuaBridge::ResetSingletonForTests();
    AssetManager::ResetSingletonForTests();
    AssetBundleManager::ResetSingletonForTests();
    RSADecoder::ResetSingletonForTests();
    EventReceiver::ResetForTests();
    Fsm::FsmComponent::ResetSingletonForTests();
    TimeManager::ResetSingletonForTests();
    BattlePerformanceMgr::ResetSingletonForTests();
    LocalResManager::ResetSingletonForTests();
    VESKTouch::ResetSingletonForTests();
    FittingRoom::ResetSingletonForTests();
    SDKHelper::ResetSingletonForTests();
    MemoryManager::ResetSingletonForTests();
    ChatManager::ResetSingletonForTests();
    AudioManager::ResetSingletonForTests();
    ConfigUtil::ResetSingletonForTests();
    ResourcesUIManager::ResetSingletonForTests();
    NativeDataWrapper::ResetForTests();
    SDKHelper::ResetActivityForTests();
#if __has_include("net/HttpBehaviour.h")
    HttpBehaviour::ResetSingletonForTests();
#endif
#if __has_include("update/UIUpdate.h")
    UpdateManager::ResetSingletonForTests();
    // A static member, so it is emptied on its own beside the reset of the instance.
    UpdateManager::ServerUrlSource = nullptr;
#endif
    Boot::BootServices::Instance().Clear();
}
} // namespace

// Only names the two folders; install fills them. The native backend captures this fixture, which
// ties it to the fixture's lifetime.
BootTest::BootTest() {
    resetSingletons();
    m_streaming = m_dir.file("streaming");
    m_persistent = m_dir.file("persistent");
    engine::native::NativeHost::setBackend(std::make_shared<engine::native::FunctionBackend>(
        [this](const std::string& method, const std::vector<std::string>&) -> std::optional<std::string> {
            // Keeps the method name and drops the arguments, so tests can check which actions ran
            // and in what order, but not what was passed.
            m_sdk.push_back(method);
            return std::string();
        }));
    Boot::BootServices::Instance().WireDefaults();
}

// The world is reset first, while the singletons its objects may use are still there. The native
// host is reset here because its backend writes to m_sdk, which is destroyed right after this
// body.
BootTest::~BootTest() {
    engine::World::instance().reset();
    resetSingletons();
    engine::native::NativeHost::reset();
}

// The version picks the sample folder: 1 reads v1/streaming below VESK_SAMPLE_DIR. A failed
// assertion leaves only this method, not the calling test.
void BootTest::install(const nlohmann::json& config, int version) {
    const fs::path from = fs::path(VESK_SAMPLE_DIR) / ("v" + std::to_string(version)) / "streaming";
    ASSERT_TRUE(fs::is_directory(from)) << from;
    // fs::copy without an overwrite option fails on files that already exist, so the old tree goes
    // first; remove_all accepts a folder that is not there yet.
    fs::remove_all(m_streaming);
    fs::copy(from, m_streaming, fs::copy_options::recursive);
    fs::create_directories(m_persistent);
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/samples/game/config/appConfig.json");
    m_appConfig = nlohmann::json::parse(in);
    // Replaces whole top-level keys: {"server": ""} changes that one setting, while a nested
    // object would replace the old one, not merge with it.
    for (auto& [k, v] : config.items()) m_appConfig[k] = v;
    writeAppConfig();
    engine::Application::setPersistentDataPath(m_persistent);
    engine::Application::setStreamingAssetsPath(m_streaming);
    engine::Resources::setRoot(m_streaming + "/Resources");
}

// Escapes non-ASCII characters and encodes the JSON as a single base64 line into the installed
// Resources folder, so the streaming copy must exist. Changes to m_appConfig reach the game only
// through this call.
void BootTest::writeAppConfig() {
    const std::string text = m_appConfig.dump(-1, ' ', true);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // base64 reads it.
    std::ofstream(m_dir.file("app.json"), std::ios::binary) << text;
    ASSERT_EQ(vesk::testing::runCommand("base64 -w 0 '" + m_dir.file("app.json") + "' > '" + m_streaming +
                                        "/Resources/appConfig.txt'"),
              0);
}

// The component is added while the root is inactive, so the object is complete when it is
// activated.
void BootTest::start() {
    auto* root = engine::SceneObject::create("VESKRoot");
    root->setActive(false);
    root->addComponent<Base::VESKBaseComponent>();
    root->setActive(true);
}

// Tests pred before each frame and once more after the last. If it never holds, exactly maxFrames
// ticks run, which is what frames(n) relies on. The limit is in frames, not real time: 20000 are
// about 333 s of game time.
bool BootTest::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        tick(1.0 / 60.0);
        // Worker threads and loopback peers answer in real time.
        if (i > 100) std::this_thread::yield();
    }
    return pred();
}

// Each connect takes one code from the front of failures; once the list is empty, connects
// succeed. With {500, 500} the third call gets the sample key. Call it after install and before
// start.
void BootTest::fakeConnect(std::vector<int> failures, bool enable) {
    // Without a game server the sample game plays offline.
    m_appConfig["offline"] = "1";
    writeAppConfig();
    // Shared, so that copies of the hook use up one list and the non-mutable lambda can still
    // change it.
    auto remaining = std::make_shared<std::vector<int>>(std::move(failures));
    Boot::BootServices::Instance().connectServer =
        [this, remaining, enable](const std::string&, Boot::ConnectFinished ok, ExceptionAction fail) {
            // Counted when asked, so failed attempts and answers still in the queue are included.
            ++m_connectCalls;
            // Answers come in a later frame, as a server's do.
            if (!remaining->empty()) {
                int code = remaining->front();
                remaining->erase(remaining->begin());
                engine::async::postToMainThread([fail, code] { fail(code, "refused"); });
                return;
            }
            auto answer = std::make_shared<Boot::ConnectAnswer>();
            answer->rsaPrivateKey = sampleKey().privateKeyXml;
            answer->rsaDescriptionKey = sampleKey().encryptedKey;
            answer->smallGameDownloadEnabled = enable;
            engine::async::postToMainThread([ok, answer] { ok(answer); });
        };
}

std::vector<std::string> BootTest::shownTexts() {
    std::vector<std::string> out;
    for (auto* t : engine::World::instance().findObjectsOfType<engine::ui::Text>()) out.push_back(t->text());
    return out;
}

// rfind from position 0 can match only at the start, so a text that merely contains prefix does
// not count.
bool BootTest::shows(const std::string& prefix) {
    for (const auto& t : shownTexts())
        if (t.rfind(prefix, 0) == 0) return true;
    return false;
}

// Gives "" until the launcher, its state machine and a current state all exist, so tests can poll
// it from the first frame.
std::string BootTest::currentState() {
    auto* launcher = Launcher::instance();
    if (!launcher || !launcher->BootFsm() || !launcher->BootFsm()->CurrentState()) return "";
    auto state = launcher->BootFsm()->CurrentState();
    return Base::ShortClassNameOf(std::type_index(typeid(*state)));
}

// Errors come before exceptions, so the lines are not in time order across the two levels.
std::string BootTest::errors() const {
    std::string out;
    for (const auto& m : m_log->messages(engine::LogLevel::Error)) out += m + "\n";
    for (const auto& m : m_log->messages(engine::LogLevel::Exception)) out += m + "\n";
    return out;
}

bool BootTest::panelOpen(const std::string& name) { return ResourcesUIManager::instance()->IsUIExist(name); }

// Matches the button's name and the UIBase on its direct parent, since several panels have a
// "RetryBtn". It invokes the click handler directly, without touch input. A button that is not
// interactable ignores the click without failing the test; a missing one is a test failure.
void BootTest::click(const std::string& panel, const std::string& button) {
    for (auto* b : engine::World::instance().findObjectsOfType<engine::ui::Button>()) {
        auto* so = b->sceneObject();
        if (so->name() != button) continue;
        auto* parent = so->transform()->parent();
        if (!parent || !parent->sceneObject()) continue;
        auto* ui = parent->sceneObject()->getComponent<UIBase>();
        if (!ui || ui->m_uiName != panel) continue;
        if (b->interactable()) b->onClick()->invoke();
        return;
    }
    ADD_FAILURE() << "no button " << button << " on " << panel;
}

} // namespace boot_test
