#pragma once
// Process-wide application settings and signals of the headless host.
#include "engine/core/Signal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Application {
public:
    static const std::string& persistentDataPath();
    static void setPersistentDataPath(std::string path);
    static const std::string& streamingAssetsPath();
    static void setStreamingAssetsPath(std::string path);
    // Temporary cache folder; unless set, "cache" beside the persistent data folder.
    static std::string temporaryCachePath();
    static void setTemporaryCachePath(std::string path);
    // Platform folder name of the running target ("Android" unless configured).
    static const std::string& platform();
    static void setPlatform(std::string platform);
    static const std::string& version();
    static void setVersion(std::string version);
    static const std::string& identifier();
    static void setIdentifier(std::string id);

    // Frames per second the real clock paces to; <= 0 means unpaced.
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static bool runInBackground();
    static void setRunInBackground(bool run);
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool enabled);
    static bool isPlaying() { return true; }
    static bool isEditor() { return false; }

    // Raised when the system reports low memory (the host or a test raises it).
    static Signal<>& lowMemory();
    static void raiseLowMemory();

    // Focus and pause as the system reports them (the host or a test sets
    // them); each real change is raised with the new value.
    static bool isFocused();
    static void setFocused(bool focused);
    static Signal<bool>& focusChanged();
    static bool isPaused();
    static void setPaused(bool paused);
    static Signal<bool>& pauseChanged();

    // Asks the frame loop to stop after the current frame.
    static void quit();
    // The same, naming the code the process is to exit with (the last one asked wins).
    static void quit(int exitCode);
    static bool quitRequested();
    // The exit code asked with quit(int); none when no quit named one.
    static std::optional<int> exitCode();
    // Fired once when the loop ends after a quit request.
    static Signal<>& quitting();

    // Records the address; the headless host logs it instead of opening a browser.
    static void openURL(const std::string& url);
    static const std::vector<std::string>& openedUrls();

    static void reset();
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// Screen settings of the headless host. The display has a resolution of its
// own (the device's panel); the game renders at the screen resolution, which
// starts equal to it and changes through setResolution.
class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int sleepTimeout();
    static void setSleepTimeout(int value);
    static int width();
    static int height();
    static bool fullScreen();
    static void setResolution(int width, int height);
    static void setResolution(int width, int height, bool fullScreen);
    // Resolutions set since the last reset, in order.
    static int resolutionChanges();
    // The display's own resolution; setting it also sets the screen resolution.
    static int displayWidth();
    static int displayHeight();
    static void setDisplayResolution(int width, int height);
    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation orientation);
    // Dots per inch of the display (320 unless set); 0 when unknown.
    static float dpi();
    static void setDpi(float dpi);
    static void reset();
};

} // namespace engine
