// vesk-client: the headless host. Creates the first scene with the
// persistent root object carrying VESKBaseComponent and runs the frame loop
// on the real clock (or, with --manual-clock, on the manual clock, one fixed
// step per frame) until quit is asked, --frames N frames ran, a log line or
// a shown text holds the --until text, or a panel waited --give-up-after
// seconds for the player. The shown panels' texts go to the terminal; keys
// typed on it, and --press, press the shown buttons. Every orderly end tells
// the application it quits, and the exit code says how the run ended (see
// --help): 0 only when the game reached its game run (or --until its text).
// The device options (--device-name, --screen, ...) set the device it plays.
#include "Buttons.h"
#include "Options.h"
#include "ScriptRunner.h"
#include "TerminalKeys.h"
#include "TerminalView.h"

#include "boot/BootReport.h"
#include "boot/Launcher.h"
#include "boot/VESKGameRunState.h"
#include "core/VESKBaseComponent.h"
#include "resources/ResourcesUIManager.h"
#include "update/UIUpdate.h"
#if VESK_DEVELOPMENT_BUILD
#include "platform/dev/DevSDKHelper.h"
#endif

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/devices/SystemInfo.h"
#include "engine/lua/Bindings.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using vesk_app::Options;

volatile std::sig_atomic_t g_signal = 0;
// A second signal while the first one's quit runs ends the process at once,
// with the terminal's mode put back.
void onSecondSignal(int sig) {
    vesk_app::TerminalKeys::restoreTerminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
void onSignal(int sig) {
    g_signal = sig;
    std::signal(SIGINT, onSecondSignal);
    std::signal(SIGTERM, onSecondSignal);
}

constexpr int kBootStopped = 1;
constexpr int kUntilMissed = 3;

// A panel that waits for the player: a start-up error panel the boot showed,
// or a message box of the update screen.
struct WaitingPanel {
    int id = 0;
    std::string name;
    std::string text;
};

std::optional<WaitingPanel> waitingPanel() {
    using namespace Client::Library;
    const auto& report = Boot::BootReport::Instance();
    if (!report.Panel().empty() && ResourcesUIManager::instance()->IsUIExist(report.Panel())) {
        for (auto* ui : engine::World::instance().findObjectsOfType<UIBase>())
            if (ui->m_uiName == report.Panel()) return WaitingPanel{ui->instanceId(), report.Panel(), report.Reason()};
    }
    for (auto* update : engine::World::instance().findObjectsOfType<UIUpdate>())
        if (update->m_messageBox && update->m_messageBox->activeInHierarchy())
            return WaitingPanel{update->m_messageBox->instanceId(), "UIUpdate",
                                update->m_messageContent ? update->m_messageContent->text() : std::string()};
    return std::nullopt;
}

std::string bootStateName() {
    auto* launcher = Client::Library::Launcher::instance();
    if (!launcher || !launcher->BootFsm() || !launcher->BootFsm()->CurrentState()) return {};
    auto state = launcher->BootFsm()->CurrentState();
    return Client::Library::Base::ShortClassNameOf(std::type_index(typeid(*state)));
}

bool inGameRun() {
    auto* launcher = Client::Library::Launcher::instance();
    return launcher && launcher->BootFsm() &&
           std::dynamic_pointer_cast<Client::Library::VESKGameRunState>(launcher->BootFsm()->CurrentState());
}

// What the boot stopped at, in one line.
std::string whereTheBootStopped() {
    const auto& report = Client::Library::Boot::BootReport::Instance();
    if (!report.Panel().empty()) return report.Panel() + " shown: " + report.Reason();
    if (auto panel = waitingPanel()) return panel->name + " shown: " + panel->text;
    const std::string state = bootStateName();
    if (state.empty()) return "before the boot states started";
    return "in " + state + (report.LastStep().empty() ? "" : " after \"" + report.LastStep() + "\"");
}

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

} // namespace

int main(int argc, char** argv) {
    using namespace engine;
    Options opt;
    std::string error;
    if (!vesk_app::parseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "vesk-client: %s (see vesk-client --help)\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        vesk_app::printUsage();
        return 0;
    }
#if VESK_DEVELOPMENT_BUILD
    if (opt.listRegistrations) {
        // What this program registered: Lua binding functions and classes
        // known by name (checked against the sources by a test).
        for (const auto& name : engine::lua::registeredBindingNames()) std::printf("lua %s\n", name.c_str());
        for (const auto& name : engine::TypeRegistry::instance().names()) std::printf("type %s\n", name.c_str());
        return 0;
    }
#endif
    if (!vesk_app::checkFolders(opt, error)) {
        std::fprintf(stderr, "vesk-client: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<vesk_app::ScriptRunner> script;
    if (!opt.script.empty()) {
        if (std::FILE* f = std::fopen(opt.script.c_str(), "rb")) {
            std::fclose(f);
        } else {
            std::fprintf(stderr, "vesk-client: cannot read the script %s\n", opt.script.c_str());
            return 2;
        }
        script = std::make_unique<vesk_app::ScriptRunner>(opt.script);
    }

    Application::setPersistentDataPath(opt.persistent);
    Application::setStreamingAssetsPath(opt.streaming);
    // The resources shipped inside the app (panels, string table, configuration).
    Resources::setRoot(opt.resources.empty() ? opt.streaming + "/Resources" : opt.resources);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

#if VESK_DEVELOPMENT_BUILD
    // Desktop runs answer the SDK actions with the development substitute.
    Client::Library::DevSDKHelper::InstallAsBackend();
#endif
    RealClock realClock;
    ManualClock manualClock;
    Clock& clock = opt.manualClock ? static_cast<Clock&>(manualClock) : static_cast<Clock&>(realClock);
    Runtime runtime(clock);
    // Routines, waits and results of worker threads join the frame loop.
    Client::Library::Launcher::InitializePlayerLoop();

    // The terminal: keys, the screen's texts, and the log lines in order with them.
    vesk_app::TerminalKeys keys;
    std::size_t pressed = 0; // --press labels done
    auto armed = [&] { return pressed >= opt.press.size(); };
    std::atomic<bool> untilSeen{false};
    auto watch = [&](const std::string& line) {
        if (!opt.until.empty() && armed() && line.find(opt.until) != std::string::npos) untilSeen = true;
    };
    vesk_app::TerminalView view(!opt.quiet, keys.active(), watch);
    const std::thread::id mainThread = std::this_thread::get_id();
    bool screenReady = false, looking = false;
    auto look = [&] {
        if (!screenReady || looking) return;
        looking = true;
        view.look();
        looking = false;
    };
    Log::setConsoleWriter([&](const LogEntry& e) {
        const bool onMain = std::this_thread::get_id() == mainThread;
        if (onMain) look(); // texts shown before this line print before it
        Log::writeToConsole(e);
        watch(e.message);
        if (onMain && script && (e.level == LogLevel::Error || e.level == LogLevel::Exception))
            script->sawError(e.message + "\n" + e.stackTrace);
    });

    runtime.addHook(FramePhase::FrameStart, [] {
        if (g_signal) Application::quit();
    });
    runtime.addHook(FramePhase::AfterLateUpdate, [&] {
        look();
        if (script) script->frame();
        // Keys typed on the terminal press the buttons whose keys they are.
        // (A copy of the button: a log line looks at the screen again.)
        for (char k : keys.read()) {
            const auto* shown = view.buttonOfKey(k);
            if (!shown) continue;
            const vesk_app::ShownButton b = *shown;
            if (vesk_app::press(b.object.get())) look();
        }
        // --press: the next label, once a shown button with it can be clicked.
        if (!armed()) {
            std::optional<vesk_app::ShownButton> target;
            for (const auto& b : view.buttons())
                if (b.label == opt.press[pressed] && vesk_app::clickable(b.object.get())) {
                    target = b;
                    break;
                }
            if (target) {
                Log::info("pressing [" + target->label + "] on " + target->panel);
                vesk_app::press(target->object.get());
                ++pressed;
            }
        }
    });
    bool reached = false, gaveUp = false;
    int waitingId = 0;
    double waitingSince = 0;
    runtime.addHook(FramePhase::EndOfFrame, [&] {
        look();
        if (untilSeen) {
            reached = true;
            Application::quit();
        }
        auto panel = waitingPanel();
        if (!panel) {
            waitingId = 0;
        } else if (panel->id != waitingId) {
            waitingId = panel->id;
            waitingSince = Time::time();
        } else if (opt.giveUpAfter >= 0 && Time::time() - waitingSince >= opt.giveUpAfter && !gaveUp) {
            gaveUp = true;
            Log::info("giving up: " + panel->name + " waited " + number(opt.giveUpAfter) + " s for the player");
            Application::quit();
        }
    });

    // The first scene: one persistent root object with the root component.
    SceneManager::registerScene("Boot", [&](Scene&) {
        auto* root = SceneObject::create("VESKRoot");
        root->setActive(false); // scene fields are set before the component wakes
        auto* base = root->addComponent<Client::Library::Base::VESKBaseComponent>();
        base->m_agreementServerUrl = opt.agreementServer;
        root->setActive(true);
        Log::info("scene Boot: created VESKRoot with VESKBaseComponent");
    });
    SceneManager::loadScene("Boot");
    screenReady = true;
    if (opt.fps > 0) Application::setTargetFrameRate(opt.fps);
    Log::info("target frame rate " + std::to_string(Application::targetFrameRate()) + ", persistent data " +
              Application::persistentDataPath());
    {
        using devices::SystemInfo;
        Log::info("device '" + SystemInfo::deviceName() + "', model '" + SystemInfo::deviceModel() + "', " +
                  SystemInfo::deviceTypeName(SystemInfo::deviceType()) + ", OS '" + SystemInfo::operatingSystem() +
                  "', language '" + SystemInfo::systemLanguage() + "', screen " +
                  std::to_string(Screen::displayWidth()) + "x" + std::to_string(Screen::displayHeight()));
    }

    long frames = 0;
    // Manual clock: the same game time per frame; frames are still paced a
    // little so that loopback peers and worker threads answer within a few frames.
    const double dt = 1.0 / (opt.fps > 0 ? opt.fps : 60);
    while ((opt.frames < 0 || frames < opt.frames) && !Application::quitRequested()) {
        const double start = clock.now();
        if (opt.manualClock) manualClock.advance(dt);
        runtime.step();
        ++frames;
        if (opt.manualClock) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        } else if (const int fps = Application::targetFrameRate(); fps > 0) {
            clock.waitUntil(start + 1.0 / fps);
        }
    }
    const bool framesRanOut = !Application::quitRequested();
    Log::info("ran " + std::to_string(frames) + " frames, " + std::to_string(Time::time()) + " s game time" +
              (framesRanOut ? "" : " (quit requested)"));

    // Every orderly end is the application quitting, told once.
    const bool ready = inGameRun();
    const std::string stopped = ready ? std::string() : whereTheBootStopped();
    Application::quitting().emit();
    look();
    // Shutting down: destroying the root runs the modules' shutdown.
    screenReady = false;
    World::instance().reset();
    Prefs::save();
    Log::info("exit");
    Log::setConsoleWriter(nullptr);

    const std::string how = gaveUp         ? " (gave up after " + number(opt.giveUpAfter) + " s of game time)"
                            : framesRanOut ? " (" + std::to_string(frames) + " frames ran out)"
                                           : " (quit)";
    if (g_signal) return 128 + static_cast<int>(g_signal);
    if (script && !script->failure().empty()) {
        std::fprintf(stderr, "vesk-client: the script %s failed\n", opt.script.c_str());
        return Application::exitCode().value_or(4);
    }
    if (auto code = Application::exitCode()) return *code;
    if (!opt.until.empty() && !reached) {
        if (!ready) std::fprintf(stderr, "vesk-client: boot stopped: %s%s\n", stopped.c_str(), how.c_str());
        std::fprintf(stderr, "vesk-client: \"%s\" was not reached in %ld frames\n", opt.until.c_str(), frames);
        return kUntilMissed;
    }
    if (reached || ready) return 0;
    std::fprintf(stderr, "vesk-client: boot stopped: %s%s\n", stopped.c_str(), how.c_str());
    return kBootStopped;
}
