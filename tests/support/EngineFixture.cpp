#include "support/EngineFixture.h"

#include "engine/async/Scheduler.h"
#include "engine/resources/Resources.h"
#include "engine/tween/TweenEngine.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace vesk::testing {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("vesk-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            m_path = p;
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Read-only folders made by tests must not keep the cleanup from working.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

namespace {
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
} // namespace

void addResetHook(std::function<void()> hook) { hooks().push_back(std::move(hook)); }

void resetEngineState() {
    for (auto& h : hooks()) h();
    engine::tween::TweenEngine::instance().reset();
    engine::async::Scheduler::instance().reset();
    engine::World::instance().reset();
    engine::SceneManager::reset();
    engine::Time::reset();
    engine::Application::reset();
    engine::Screen::reset();
    engine::Prefs::reset();
    engine::Resources::reset();
}

EngineTest::EngineTest() {
    m_log = std::make_unique<engine::LogCapture>();
    resetEngineState();
    engine::Application::setPersistentDataPath(m_dir.file("persistent"));
    engine::Application::setStreamingAssetsPath(m_dir.file("streaming"));
    std::filesystem::create_directories(m_dir.file("persistent"));
    std::filesystem::create_directories(m_dir.file("streaming"));
    m_runtime = std::make_unique<engine::Runtime>(m_clock);
}

EngineTest::~EngineTest() {
    resetEngineState();
    m_runtime.reset();
}

void EngineTest::tick(double dt) {
    m_clock.advance(dt);
    m_runtime->step();
}

void EngineTest::ticks(int n, double dt) {
    for (int i = 0; i < n; ++i) tick(dt);
}

int runCommand(const std::string& command) {
    int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

} // namespace vesk::testing
