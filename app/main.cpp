// vesk-client: the headless host. Creates the first scene with the
// persistent root object carrying VESKBaseComponent and runs the frame loop
// on the real clock until quit is asked or --frames N frames ran.
#include "core/VESKBaseComponent.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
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
};

void usage() {
    std::puts("usage: vesk-client [--frames N] [--persistent DIR] [--streaming DIR] [--resources DIR] [--fps N]\n"
              "                   [--agreement-server URL]");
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

    RealClock clock;
    Runtime runtime(clock);
    // Work posted from worker threads is drained by the scheduler each frame.
    engine::async::Scheduler::instance().attach(runtime);
    runtime.addHook(FramePhase::FrameStart, [] {
        if (g_stop) Application::quit();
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

    long frames = runtime.run(opt.frames);
    Log::info("ran " + std::to_string(frames) + " frames, " + std::to_string(Time::time()) + " s game time" +
              (Application::quitRequested() ? " (quit requested)" : ""));

    // Shutting down: destroying the root runs the modules' shutdown.
    World::instance().reset();
    Prefs::save();
    Log::info("exit");
    return 0;
}
