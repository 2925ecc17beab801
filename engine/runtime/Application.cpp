#include "engine/runtime/Application.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {
struct AppState {
    std::string persistent = "./persistent";
    std::string streaming = "./streaming";
    std::string cache;
    std::string platform = "Android";
    std::string version = "1.0.0";
    std::string identifier = "com.vesk.client";
    int targetFrameRate = -1;
    bool runInBackground = false;
    bool multiTouch = true;
    bool quit = false;
    std::optional<int> exitCode;
    bool focused = true;
    bool paused = false;
    Signal<bool> focusChanged;
    Signal<bool> pauseChanged;
    Signal<> lowMemory;
    Signal<> quitting;
    std::vector<std::string> urls;
};
AppState& app() {
    static AppState s;
    return s;
}
struct ScreenState {
    int sleepTimeout = Screen::SystemSetting;
    int width = 1080;
    int height = 1920;
    bool fullScreen = true;
    int changes = 0;
    int displayWidth = 1080;
    int displayHeight = 1920;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    float dpi = 320.0f;
};
ScreenState& screen() {
    static ScreenState s;
    return s;
}
} // namespace

const std::string& Application::persistentDataPath() { return app().persistent; }
void Application::setPersistentDataPath(std::string p) { app().persistent = std::move(p); }
const std::string& Application::streamingAssetsPath() { return app().streaming; }
void Application::setStreamingAssetsPath(std::string p) { app().streaming = std::move(p); }
std::string Application::temporaryCachePath() {
    if (!app().cache.empty()) return app().cache;
    std::filesystem::path p(app().persistent);
    if (p.has_filename()) p = p.parent_path();
    else p = p.parent_path().parent_path();
    return (p / "cache").string();
}
void Application::setTemporaryCachePath(std::string p) { app().cache = std::move(p); }
const std::string& Application::platform() { return app().platform; }
void Application::setPlatform(std::string p) { app().platform = std::move(p); }
const std::string& Application::version() { return app().version; }
void Application::setVersion(std::string v) { app().version = std::move(v); }
const std::string& Application::identifier() { return app().identifier; }
void Application::setIdentifier(std::string id) { app().identifier = std::move(id); }
int Application::targetFrameRate() { return app().targetFrameRate; }
void Application::setTargetFrameRate(int fps) { app().targetFrameRate = fps; }
bool Application::runInBackground() { return app().runInBackground; }
void Application::setRunInBackground(bool r) { app().runInBackground = r; }
bool Application::multiTouchEnabled() { return app().multiTouch; }
void Application::setMultiTouchEnabled(bool e) { app().multiTouch = e; }
Signal<>& Application::lowMemory() { return app().lowMemory; }
void Application::raiseLowMemory() { app().lowMemory.emit(); }
bool Application::isFocused() { return app().focused; }
void Application::setFocused(bool focused) {
    if (app().focused == focused) return;
    app().focused = focused;
    app().focusChanged.emit(focused);
}
Signal<bool>& Application::focusChanged() { return app().focusChanged; }
bool Application::isPaused() { return app().paused; }
void Application::setPaused(bool paused) {
    if (app().paused == paused) return;
    app().paused = paused;
    app().pauseChanged.emit(paused);
}
Signal<bool>& Application::pauseChanged() { return app().pauseChanged; }
void Application::quit() { app().quit = true; }
void Application::quit(int exitCode) {
    app().quit = true;
    app().exitCode = exitCode;
}
std::optional<int> Application::exitCode() { return app().exitCode; }
bool Application::quitRequested() { return app().quit; }
Signal<>& Application::quitting() { return app().quitting; }

void Application::openURL(const std::string& url) {
    app().urls.push_back(url);
    Log::info("OpenURL: " + url);
}
const std::vector<std::string>& Application::openedUrls() { return app().urls; }

void Application::reset() {
    auto& a = app();
    a = AppState{};
}

int Screen::sleepTimeout() { return screen().sleepTimeout; }
void Screen::setSleepTimeout(int v) { screen().sleepTimeout = v; }
int Screen::width() { return screen().width; }
int Screen::height() { return screen().height; }
bool Screen::fullScreen() { return screen().fullScreen; }
void Screen::setResolution(int w, int h) { setResolution(w, h, screen().fullScreen); }
void Screen::setResolution(int w, int h, bool fullScreen) {
    screen().width = w;
    screen().height = h;
    screen().fullScreen = fullScreen;
    ++screen().changes;
}
int Screen::resolutionChanges() { return screen().changes; }
int Screen::displayWidth() { return screen().displayWidth; }
int Screen::displayHeight() { return screen().displayHeight; }
void Screen::setDisplayResolution(int w, int h) {
    screen().displayWidth = w;
    screen().displayHeight = h;
    screen().width = w;
    screen().height = h;
}
ScreenOrientation Screen::orientation() { return screen().orientation; }
void Screen::setOrientation(ScreenOrientation o) { screen().orientation = o; }
float Screen::dpi() { return screen().dpi; }
void Screen::setDpi(float dpi) { screen().dpi = dpi > 0 ? dpi : 0.0f; }

void Screen::reset() { screen() = ScreenState{}; }

} // namespace engine
