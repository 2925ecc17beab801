// Key state frame by frame, the process memory figures and the release hooks,
// focus and pause notifications, and the calendar clock.
#include "support/EngineFixture.h"

#include "engine/runtime/Keys.h"
#include "engine/runtime/Memory.h"

#include <memory>
#include <stdexcept>

using engine::Keys;
using engine::Memory;

namespace {

class KeysMemoryTest : public vesk::testing::EngineTest {
protected:
    KeysMemoryTest() { Memory::reset(); }
    ~KeysMemoryTest() override { Memory::reset(); }
    std::string state(int key) {
        return std::string(Keys::getKeyDown(key) ? "D" : "-") + (Keys::getKey(key) ? "H" : "-") + (Keys::getKeyUp(key) ? "U" : "-");
    }
};

TEST_F(KeysMemoryTest, KeysShowFromTheNextFrameOneChangePerFrame) {
    Keys::press(Keys::Escape);
    EXPECT_EQ(state(27), "---");
    tick();
    EXPECT_EQ(state(27), "DH-");
    tick();
    EXPECT_EQ(state(27), "-H-");
    Keys::press(27); // already held
    Keys::release(27);
    Keys::press(27);
    tick();
    EXPECT_EQ(state(27), "--U");
    tick();
    EXPECT_EQ(state(27), "DH-") << "the press waited a frame";
    tick();
    EXPECT_EQ(state(27), "-H-");
    Keys::release(27);
    Keys::release(27);
    tick();
    EXPECT_EQ(state(27), "--U");
    tick();
    EXPECT_EQ(state(27), "---") << "releasing an idle key changes nothing";
    EXPECT_EQ(Keys::Back, Keys::Escape);
}

TEST_F(KeysMemoryTest, ProcessFiguresComeFromTheAllocatorAndTheSystem) {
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

TEST_F(KeysMemoryTest, ReleaseHooksRunInOrderEachInItsOwnGuard) {
    std::vector<std::string> trace;
    Memory::addUnusedAssetsHandler([&] { trace.push_back("a1"); });
    int broken = Memory::addUnusedAssetsHandler([&] {
        trace.push_back("a2");
        throw std::runtime_error("cache broke");
    });
    Memory::addUnusedAssetsHandler([&] { trace.push_back("a3"); });
    Memory::addUnreferencedBundlesHandler([&] { trace.push_back("b"); });
    Memory::unloadUnusedAssets();
    Memory::releaseUnreferencedBundles();
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a2", "a3", "b"}));
    EXPECT_EQ(m_log->count(engine::LogLevel::Exception, "cache broke"), 1);
    Memory::removeHandler(broken);
    trace.clear();
    Memory::unloadUnusedAssets();
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a3"}));
    EXPECT_EQ(Memory::unloadUnusedAssetsCalls(), 2);
    EXPECT_EQ(Memory::releaseUnreferencedBundlesCalls(), 1);
}

TEST_F(KeysMemoryTest, FocusAndPauseRaiseRealChangesOnly) {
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

TEST_F(KeysMemoryTest, CalendarClockAndCacheFolder) {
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
