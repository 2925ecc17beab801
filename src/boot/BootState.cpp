/*
 * Loads boot scenes and records boot progress. LoadSceneAsync requests the scene, then a routine
 * started on the launcher checks each frame until a scene of that name is active and calls back.
 */
#include "boot/BootState.h"

#include "engine/async/Async.h"
#include "engine/core/Scene.h"

namespace Client::Library::Boot {

void EnsureBootScenes() {
    // Scenes already registered are kept; the added ones get an empty builder.
    for (const char* name : {"InitScene", "Game"})
        if (!engine::SceneManager::hasScene(name)) engine::SceneManager::registerScene(name, [](engine::Scene&) {});
}

namespace {
engine::async::Routine waitForScene(std::string name, std::function<void()> onLoaded) {
    // The load is applied at the end of the frame that asked for it.
    do {
        // The wait comes before the first check, so even when the active scene already has this
        // name the callback does not run in the requesting frame.
        co_await engine::async::NextFrame{};
    } while (!engine::SceneManager::activeScene() || engine::SceneManager::activeScene()->name() != name);
    if (onLoaded) onLoaded();
}
} // namespace

bool LoadSceneAsync(const std::string& _name, std::function<void()> _onLoaded) {
    EnsureBootScenes();
    Launcher* owner = Launcher::instance();
    if (!owner || !engine::SceneManager::loadScene(_name)) return false;
    engine::async::startRoutine(owner, waitForScene(_name, std::move(_onLoaded)));
    return true;
}

} // namespace Client::Library::Boot

#include "boot/BootReport.h"

#include "engine/core/Log.h"

namespace Client::Library::Boot {
void BootStep(const std::string& _step) {
    engine::Log::info("[boot] " + _step);
    BootReport::Instance().Step(_step);
}
} // namespace Client::Library::Boot
