#pragma once
// Small device services of the headless host, each a state model that
// records what was asked: the system clipboard, vibration, and the
// crash-report service. Main thread only.
#include <string>
#include <vector>

namespace engine::devices {

class Clipboard {
public:
    static void setText(const std::string& text);
    static const std::string& text();
    // Every text put on the clipboard, in order.
    static const std::vector<std::string>& history();
    static void reset();
};

class Vibration {
public:
    // One default vibration.
    static void vibrate();
    static int count();
    static void reset();
};

class CrashReporter {
public:
    // Starts the crash-report service with the application id (a second
    // start is recorded but changes nothing).
    static void start(const std::string& appId);
    static bool started();
    static const std::string& appId();
    static int startCalls();
    static void reset();
};

// Resets every device service and fact (SystemInfo included).
void resetDevices();

} // namespace engine::devices
