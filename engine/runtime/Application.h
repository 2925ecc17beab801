#pragma once
// Process-wide application settings and signals of the headless host.
#include "engine/core/Signal.h"

#include <string>
#include <vector>

namespace engine {

class Application {
public:
    static const std::string& persistentDataPath();
    static void setPersistentDataPath(std::string path);
    static const std::string& streamingAssetsPath();
    static void setStreamingAssetsPath(std::string path);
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

    // Asks the frame loop to stop after the current frame.
    static void quit();
    static bool quitRequested();
    // Fired once when the loop ends after a quit request.
    static Signal<>& quitting();

    // Records the address; the headless host logs it instead of opening a browser.
    static void openURL(const std::string& url);
    static const std::vector<std::string>& openedUrls();

    static void reset();
};

// Screen settings of the headless host.
class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int sleepTimeout();
    static void setSleepTimeout(int value);
    static int width();
    static int height();
    static void setResolution(int width, int height);
    static float dpi();
    static void reset();
};

} // namespace engine
