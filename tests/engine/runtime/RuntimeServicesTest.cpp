// The process memory figures and the release hook, focus and pause
// notifications, and the calendar clock.
#include "support/engine/EngineFixture.h"

#include "engine/runtime/Memory.h"

#include <memory>
#include <stdexcept>

using engine::Memory;

namespace {

class RuntimeServicesTest : public vesk::testing::EngineTest {
protected:
    RuntimeServicesTest() { Memory::reset(); }
    ~RuntimeServicesTest() override { Memory::reset(); }
};

TEST_F(RuntimeServicesTest, ProcessFiguresComeFromTheAllocatorAndTheSystem) {
    auto block = std::make_unique<char[]>(8 << 20);
    block[0] = 1;
    auto f = Memory::figures();
    EXPECT_GE(f.totalAllocated, std::uint64_t(8) << 20);
    EXPECT_GT(f.totalReserved, 0u);
    EXPECT_EQ(f.totalUnusedReserved, f.totalReserved > f.totalAllocated ? f.totalReserved - f.totalAllocated : 0);
    EXPECT_EQ(f.scriptHeapUsed, 0u) << "nothing runs scripts";
    Memory::setScriptHeapSource([] { return Memory::ScriptHeap{123, 456}; });
    EXPECT_EQ(Memory::scriptHeapUsedSize(), 123u);
    EXPECT_EQ(Memory::scriptHeapSize(), 456u);
    Memory::setSource([] {
        engine::MemoryFigures m;
        m.totalAllocated = 7;
        return m;
    });
    EXPECT_EQ(Memory::totalAllocatedMemory(), 7u);
    block.reset();
    Memory::collect();
    EXPECT_EQ(Memory::collectCalls(), 1);
}

TEST_F(RuntimeServicesTest, ReleaseHooksRunInOrderEachInItsOwnGuard) {
    std::vector<std::string> trace;
    Memory::addUnusedAssetsHandler([&] { trace.push_back("a1"); });
    int broken = Memory::addUnusedAssetsHandler([&] {
        trace.push_back("a2");
        throw std::runtime_error("cache broke");
    });
    Memory::addUnusedAssetsHandler([&] { trace.push_back("a3"); });
    Memory::unloadUnusedAssets();
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(m_log->count(engine::LogLevel::Exception, "cache broke"), 1);
    Memory::removeHandler(broken);
    trace.clear();
    Memory::unloadUnusedAssets();
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a3"}));
    EXPECT_EQ(Memory::unloadUnusedAssetsCalls(), 2);
}

TEST_F(RuntimeServicesTest, FocusAndPauseRaiseRealChangesOnly) {
    std::vector<std::string> seen;
    engine::Application::focusChanged().subscribe([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
    engine::Application::pauseChanged().subscribe([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
    engine::Application::setFocused(true); // already focused
    engine::Application::setFocused(false);
    engine::Application::setPaused(true);
    engine::Application::setPaused(true);
    engine::Application::setPaused(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume"}));
}

TEST_F(RuntimeServicesTest, CalendarClockAndCacheFolder) {
    double now = engine::Time::unixTime();
    EXPECT_GT(now, 1.6e9) << "the system clock by default";
    engine::Time::setUnixTimeSource([] { return 42.5; });
    EXPECT_EQ(engine::Time::unixTime(), 42.5);
    engine::Time::reset();
    EXPECT_GT(engine::Time::unixTime(), 1.6e9);
    engine::Application::setPersistentDataPath("/data/app/files");
    EXPECT_EQ(engine::Application::temporaryCachePath(), "/data/app/cache");
    engine::Application::setTemporaryCachePath("/tmp/c");
    EXPECT_EQ(engine::Application::temporaryCachePath(), "/tmp/c");
}

} // namespace
