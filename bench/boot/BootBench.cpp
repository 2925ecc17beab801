// Cold boot of the sample game to its lobby on the manual clock (frames and
// wall time per boot), reported beside the time to copy the packed files of
// the sample game (the floor of any boot that installs them).
#include "src/resources/ScriptKeys.h"

#include "action_scene/VESKTouch.h"
#include "battle/BattlePerformanceMgr.h"
#include "boot/BootServices.h"
#include "core/EventReceiver.h"
#include "core/FsmComponent.h"
#include "core/VESKBaseComponent.h"
#include "models/FittingRoom.h"
#include "net/ChatManager.h"
#include "net/HttpBehaviour.h"
#include "platform/NativeDataWrapper.h"
#include "platform/RSADecoder.h"
#include "platform/SDKHelper.h"
#include "resources/AssetBundleManager.h"
#include "resources/AssetManager.h"
#include "resources/ConfigUtil.h"
#include "resources/LocalResManager.h"
#include "resources/ResourcesUIManager.h"
#include "script/LuaBridge.h"
#include "script/LuaHelper.h"
#include "script/MemoryManager.h"
#include "script/TimeManager.h"
#include "update/UpdateManager.h"

#include "engine/async/Scheduler.h"
#include "engine/core/World.h"
#include "engine/native/NativeHost.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

namespace {

using namespace Client::Library;
namespace fs = std::filesystem;

// Both statics are built on the first call and kept to the end of the process, so every boot
// shares one key. The directory is declared first because the key is made in it, and it is
// therefore destroyed last.
const res_test::BundleKey& key() {
    static vesk::testing::TempDir dir;
    static const res_test::BundleKey k = res_test::makeBundleKey(dir, "5645534b2d62756e646c652d6b657931");
    return k;
}

// Runs at both ends of bootOnce, so that no singleton state from one boot carries over and warms
// the next. The world is emptied first, while the singletons its components may use are still in
// place.
void resetAll() {
    engine::World::instance().reset();
    vesk::testing::resetEngineState();
    Base::VESKBaseComponent::ResetRegistry();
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
    ConfigUtil::ResetSingletonForTests();
    ResourcesUIManager::ResetSingletonForTests();
    NativeDataWrapper::ResetForTests();
    SDKHelper::ResetActivityForTests();
    HttpBehaviour::ResetSingletonForTests();
    DownLoader::UpdateManager::ResetSingletonForTests();
    DownLoader::UpdateManager::ServerUrlSource = nullptr;
    Boot::BootServices::Instance().Clear();
}

bool inLobby() {
    // rfind with position 0 tests the start of the string only: a label that goes on after the
    // phrase counts, one that has it further in does not.
    for (auto* t : engine::World::instance().findObjectsOfType<engine::ui::Text>())
        if (t->text().rfind("大厅已就绪", 0) == 0) return true;
    return false;
}

// The sample game (version 1) with a server address in its configuration.
void install(const std::string& dir) {
    // Clearing the directory leaves the persistent folder empty, so each boot has to install
    // again. create_directories also makes the parent, which the recursive copy below would not
    // create.
    fs::remove_all(dir);
    fs::create_directories(dir + "/persistent");
    fs::copy(fs::path(VESK_SAMPLE_DIR) / "v1" / "streaming", dir + "/streaming", fs::copy_options::recursive);
    const std::string app = R"({"server": "http://127.0.0.1:1/game", "chatPort": "0", "defaultLanguage": "zh-CN"})";
    res_test::writeText(dir + "/app.json", app);
    // Has to follow the copy, which fills the streaming folder. The option -w 0 keeps the encoded
    // text on one line.
    vesk::testing::runCommand("base64 -w 0 '" + dir + "/app.json' > '" + dir + "/streaming/Resources/appConfig.txt'");
}

// One boot to the lobby; returns its frames (-1 when it never got there).
long bootOnce(const std::string& dir) {
    resetAll();
    engine::LogCapture mute;
    engine::native::NativeHost::setBackend(std::make_shared<engine::native::FunctionBackend>(
        [](const std::string&, const std::vector<std::string>&) -> std::optional<std::string> {
            return std::string();
        }));
    // The runtime refers to the clock, so the clock is declared first and outlives it. Both still
    // exist when the closing resetAll runs.
    engine::ManualClock clock;
    engine::Runtime runtime(clock);
    engine::async::Scheduler::instance().attach(runtime);
    engine::Application::setPersistentDataPath(dir + "/persistent");
    engine::Application::setStreamingAssetsPath(dir + "/streaming");
    engine::Resources::setRoot(dir + "/streaming/Resources");
    auto& services = Boot::BootServices::Instance();
    services.WireDefaults();
    // Assigned after WireDefaults so that this version is the one that stands. It ignores the
    // address and never reports failure; the answer is posted, so ok runs later from the main
    // thread's queue and not inside the call.
    services.connectServer = [](const std::string&, Boot::ConnectFinished ok, ExceptionAction) {
        auto a = std::make_shared<Boot::ConnectAnswer>();
        a->rsaPrivateKey = key().privateKeyXml;
        a->rsaDescriptionKey = key().encryptedKey;
        engine::async::postToMainThread([ok, a] { ok(a); });
    };
    auto* root = engine::SceneObject::create("VESKRoot");
    // The root is activated only once its component is attached and the paths and services above
    // are set.
    root->setActive(false);
    root->addComponent<Base::VESKBaseComponent>();
    root->setActive(true);
    long frames = 0;
    // The lobby is looked for before each step, so frames equals the steps taken: a lobby that
    // appears in step 250 returns 250. The cap of 100000 frames, about 1667 seconds of game time,
    // ends a boot that hangs.
    for (; frames < 100000 && !inLobby(); ++frames) {
        clock.advance(1.0 / 60.0);
        runtime.step();
        // The manual clock never waits for real time, so a long boot gives up its turn to let
        // other threads get on with their work.
        if (frames > 100) std::this_thread::yield();
    }
    // Asked before resetAll empties the world, and asked afresh because the last permitted frame
    // may be the one that reaches the lobby.
    const bool ok = inLobby();
    resetAll();
    return ok ? frames : -1;
}

// The floor: copying the packed files of version 1 into place.
void BM_CopySampleFiles(benchmark::State& state) {
    vesk::testing::TempDir dir;
    for (auto _ : state) {
        // Without an overwrite option the copy fails on files that already exist, so the previous
        // pass's copy goes first; that removal is part of the measured time.
        fs::remove_all(dir.file("copy"));
        fs::copy(fs::path(VESK_SAMPLE_DIR) / "v1" / "streaming", dir.file("copy"), fs::copy_options::recursive);
    }
}
BENCHMARK(BM_CopySampleFiles)->Unit(benchmark::kMillisecond);

void BM_ColdBootToLobby(benchmark::State& state) {
    vesk::testing::TempDir dir;
    // Makes the key ahead of the loop, so that the first boot's time does not include it.
    key();
    long frames = 0;
    for (auto _ : state) {
        // Installing is left out of the time; the resets inside bootOnce are counted.
        state.PauseTiming();
        install(dir.file("run"));
        state.ResumeTiming();
        frames = bootOnce(dir.file("run"));
        if (frames < 0) {
            state.SkipWithError("the boot did not reach the lobby");
            break; // no timing calls after an error
        }
    }
    // Each boot overwrites frames, so both counters describe the last one: 600 frames would give
    // 10 seconds of game time.
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["game_s"] = static_cast<double>(frames) / 60.0;
}
BENCHMARK(BM_ColdBootToLobby)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
