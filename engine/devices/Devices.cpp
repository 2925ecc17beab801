#include "engine/devices/Devices.h"

#include "engine/core/Log.h"
#include "engine/devices/SystemInfo.h"
#include "engine/devices/WebView.h"

namespace engine::devices {

namespace {
struct ClipboardState {
    std::string text;
    std::vector<std::string> history;
};
ClipboardState& clip() {
    static ClipboardState s;
    return s;
}
int& vibrations() {
    static int n = 0;
    return n;
}
struct CrashState {
    bool started = false;
    std::string appId;
    int calls = 0;
};
CrashState& crash() {
    static CrashState s;
    return s;
}
} // namespace

void Clipboard::setText(const std::string& text) {
    clip().text = text;
    clip().history.push_back(text);
}
const std::string& Clipboard::text() { return clip().text; }
const std::vector<std::string>& Clipboard::history() { return clip().history; }
void Clipboard::reset() { clip() = ClipboardState{}; }

void Vibration::vibrate() { ++vibrations(); }
int Vibration::count() { return vibrations(); }
void Vibration::reset() { vibrations() = 0; }

void CrashReporter::start(const std::string& appId) {
    auto& c = crash();
    ++c.calls;
    if (c.started) return;
    c.started = true;
    c.appId = appId;
    Log::info("Crash reporter started");
}
bool CrashReporter::started() { return crash().started; }
const std::string& CrashReporter::appId() { return crash().appId; }
int CrashReporter::startCalls() { return crash().calls; }
void CrashReporter::reset() { crash() = CrashState{}; }

void resetDevices() {
    SystemInfo::reset();
    Clipboard::reset();
    Vibration::reset();
    CrashReporter::reset();
    WebView::resetRecords();
}

} // namespace engine::devices
