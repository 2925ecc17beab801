// vesk-client: the headless host. Creates the first scene with the
// persistent root object carrying VESKBaseComponent and runs the frame loop
// on the real clock (or, with --manual-clock, on the manual clock, one fixed
// step per frame) until quit is asked, --frames N frames ran, or a log line
// holds the --until text. The shown panels' texts go to the terminal. The
// device options (--device-name, --screen, ...) set the device it plays.
#include "TerminalView.h"

#include "core/Launcher.h"
#include "core/VESKBaseComponent.h"
#if VESK_DEVELOPMENT_BUILD
#include "platform/dev/DevSDKHelper.h"
#endif

#include "engine/async/Scheduler.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/Bindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/devices/DeviceOptions.h"
#include "engine/devices/SystemInfo.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

struct Options {
    long frames = -1;
    std::string persistent = "./vesk-data/persistent";
    std::string streaming = "./vesk-data/streaming";
    std::string agreementServer;
    std::string resources; // "" means the streaming folder's "Resources"
    int fps = 0; // 0: the stored "LockFrame" setting decides
    bool manualClock = false;
    std::string until; // stop once a log line contains it
    bool quiet = false; // no panel texts on the terminal
};

void usage() {
    std::puts("usage: vesk-client [--frames N] [--persistent DIR] [--streaming DIR] [--resources DIR] [--fps N]\n"
              "                   [--agreement-server URL] [--manual-clock] [--until TEXT] [--quiet]\n"
              "  --manual-clock  game time advances 1/fps (default 1/60) per frame, whatever the real time\n"
              "  --until TEXT    stop after the frame that logged a line containing TEXT (exit 3 if never)");
    std::puts(engine::devices::DeviceOptions::usage());
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesk-client: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        auto number = [&](const char* name, long& out) {
            const char* v = value(name);
            if (!v) return false;
            char* end = nullptr;
            out = std::strtol(v, &end, 10);
            if (*v == '\0' || *end != '\0' || out < 0) {
                std::fprintf(stderr, "vesk-client: %s wants a non-negative number, got '%s'\n", name, v);
                return false;
            }
            return true;
        };
        if (a == "--frames") {
            if (!number("--frames", o.frames)) return false;
        } else if (a == "--fps") {
            long f = 0;
            if (!number("--fps", f)) return false;
            o.fps = static_cast<int>(f);
        } else if (a == "--persistent") {
            const char* v = value("--persistent");
            if (!v) return false;
            o.persistent = v;
        } else if (a == "--streaming") {
            const char* v = value("--streaming");
            if (!v) return false;
            o.streaming = v;
        } else if (a == "--resources") {
            const char* v = value("--resources");
            if (!v) return false;
            o.resources = v;
        } else if (a == "--agreement-server") {
            const char* v = value("--agreement-server");
            if (!v) return false;
            o.agreementServer = v;
        } else if (a == "--manual-clock") {
            o.manualClock = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--until") {
            const char* v = value("--until");
            if (!v) return false;
            o.until = v;
#if VESK_DEVELOPMENT_BUILD
        } else if (a == "--list-registrations") {
            // What this program registered: Lua binding functions and classes
            // known by name (checked against the sources by a test).
            for (const auto& name : engine::lua::registeredBindingNames()) std::printf("lua %s\n", name.c_str());
            for (const auto& name : engine::TypeRegistry::instance().names()) std::printf("type %s\n", name.c_str());
            std::exit(0);
#endif
        } else if (engine::devices::DeviceOptions::isOption(a)) {
            const char* v = value(a.c_str());
            if (!v) return false;
            std::string why;
            if (!engine::devices::DeviceOptions::apply(a, v, &why)) {
                std::fprintf(stderr, "vesk-client: %s\n", why.c_str());
                return false;
            }
        } else if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "vesk-client: unknown argument '%s'\n", a.c_str());
            usage();
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace engine;
    Options opt;
    if (!parse(argc, argv, opt)) return 2;

    std::error_code ec;
    std::filesystem::create_directories(opt.persistent, ec);
    std::filesystem::create_directories(opt.streaming, ec);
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
    Runtime runtime(opt.manualClock ? static_cast<Clock&>(manualClock) : static_cast<Clock&>(realClock));
    // Routines, waits and results of worker threads join the frame loop.
    Client::Library::Launcher::InitializePlayerLoop();
    runtime.addHook(FramePhase::FrameStart, [] {
        if (g_stop) Application::quit();
    });
    LogCapture watch(false);
    bool reached = false, shownUntil = false;
    vesk_app::TerminalView view(!opt.quiet, [&](const std::string& line) {
        if (!opt.until.empty() && line.find(opt.until) != std::string::npos) shownUntil = true;
    });
    runtime.addHook(FramePhase::AfterLateUpdate, [&view] { view.frame(); });
    if (!opt.until.empty())
        runtime.addHook(FramePhase::EndOfFrame, [&] {
            if (shownUntil || watch.contains(opt.until)) {
                reached = true;
                Application::quit();
            }
            watch.clear();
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
    if (opt.manualClock) {
        // Deterministic game time; frames are still paced a little so that
        // loopback peers and worker threads answer within a few frames.
        const double dt = 1.0 / (opt.fps > 0 ? opt.fps : 60);
        while ((opt.frames < 0 || frames < opt.frames) && !Application::quitRequested()) {
            manualClock.advance(dt);
            runtime.step();
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    } else {
        frames = runtime.run(opt.frames);
    }
    Log::info("ran " + std::to_string(frames) + " frames, " + std::to_string(Time::time()) + " s game time" +
              (Application::quitRequested() ? " (quit requested)" : ""));

    // Shutting down: destroying the root runs the modules' shutdown.
    World::instance().reset();
    Prefs::save();
    Log::info("exit");
    if (!opt.until.empty() && !reached) {
        std::fprintf(stderr, "vesk-client: \"%s\" was not reached in %ld frames\n", opt.until.c_str(), frames);
        return 3;
    }
    return 0;
}
