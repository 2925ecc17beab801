// The memory manager against an injected statistics source, frame by frame
// on the manual clock.
#include "PlatformTestUtil.h"

#include "engine/runtime/Time.h"
#include "resources/AssetBundleManager.h"
#include "script/LuaHelper.h"

using namespace Client::Library;
using platform_test::PlatformTest;

namespace {

constexpr std::uint64_t MB = 1048576;

class MemoryManagerTest : public PlatformTest {
protected:
    MemoryManagerTest() {
        engine::Memory::setSource([this] {
            engine::MemoryFigures f;
            f.totalAllocated = allocatedMB * MB;
            f.totalReserved = (allocatedMB + 50) * MB;
            f.totalUnusedReserved = 50 * MB;
            f.scriptHeapUsed = heapMB * MB;
            f.scriptHeapSize = (heapMB + 10) * MB;
            return f;
        });
        bundles = AssetBundleManager::Instance();
        bundles->AddItemToZeroRefBundlesList("waiting.asset", 30.0f);
        // The bundles no group holds are due before the unused assets go.
        engine::Memory::addUnusedAssetsHandler([this] {
            trace.push_back(bundleDue() ? "bundles" : "-");
            trace.push_back("assets");
            bundles->RemoveItemFormZeroRefBundlesList("waiting.asset");
            bundles->AddItemToZeroRefBundlesList("waiting.asset", 30.0f);
        });
        // The full collection of the Lua environment shows as the finalizer
        // of an object made for it (armLuaStep).
        LuaHelper::ResetForTests();
        LuaHelper::Instance()->Init();
        LuaHelper::Instance()->Env()->setGlobal("markLuaStep",
                                                std::function<void()>([this] { trace.push_back("lua"); }));
        manager = MemoryManager::Instance();
        m_runtime->addHook(engine::FramePhase::AfterLateUpdate, [this] { manager->ModuleLateUpdate(0, 0); });
    }
    ~MemoryManagerTest() override { LuaHelper::ResetForTests(); }
    // Garbage whose finalizer marks the Lua step; automatic collection is
    // stopped, so only a full collection finds it.
    void armLuaStep() {
        LuaHelper::Instance()->Env()->run(
            "collectgarbage('stop') setmetatable({}, {__gc = function() markLuaStep() end})", "arm");
    }
    int frees() const { return engine::Memory::collectCalls(); }
    // Frames of 1/10 s.
    void seconds(double s) { ticks(static_cast<int>(s * 10 + 0.5), 0.1); }

    std::uint64_t allocatedMB = 100;
    std::uint64_t heapMB = 10;
    bool bundleDue() const {
        for (auto& e : bundles->ZeroRefBundles())
            if (e.m_keyName == "waiting.asset") return e.m_lifeTime <= 0;
        return false;
    }
    std::vector<std::string> trace;
    MemoryManager* manager = nullptr;
    std::shared_ptr<AssetBundleManager> bundles;
};

TEST_F(MemoryManagerTest, FreeingRunsItsStepsInOrder) {
    armLuaStep();
    EXPECT_TRUE(MemoryManager::FreeMemory(true, true));
    EXPECT_EQ(trace, (std::vector<std::string>{"bundles", "assets", "lua"}));
    EXPECT_EQ(frees(), 1) << "then the allocator's free memory goes back";
    trace.clear();
    armLuaStep();
    MemoryManager::FreeMemory(true, false);
    EXPECT_EQ(trace, (std::vector<std::string>{"-", "assets", "lua"})) << "bundles only when asked";
    EXPECT_FLOAT_EQ(MemoryManager::m_interval, 0.0f);
    EXPECT_FLOAT_EQ(MemoryManager::ByteToM(3 * MB / 2), 1.5f);
}

TEST_F(MemoryManagerTest, HeldAboveTheFirstThresholdFreesOnce) {
    seconds(11); // a quiet period
    allocatedMB = 400;
    tick(0.1);
    EXPECT_EQ(frees(), 1);
    seconds(30);
    EXPECT_EQ(frees(), 1) << "not again while it stays above 350 MB";
    allocatedMB = 300;
    tick(0.1);
    allocatedMB = 400;
    tick(0.1);
    EXPECT_EQ(frees(), 2) << "fallen back and risen again";
}

TEST_F(MemoryManagerTest, ExactThresholdsAreNotAbove) {
    seconds(11);
    allocatedMB = 350;
    seconds(1);
    EXPECT_EQ(frees(), 0);
    EXPECT_FALSE(MemoryManager::m_isPreFreeMemory);
    heapMB = 70;
    seconds(1);
    EXPECT_FALSE(MemoryManager::m_isPreFreeHeapMemory);
}

TEST_F(MemoryManagerTest, AJumpPastBothThresholdsRetriesTheSkippedFree) {
    seconds(11);
    allocatedMB = 600;
    tick(0.1);
    EXPECT_EQ(frees(), 1) << "the first threshold frees; the second is kept back by the interval";
    EXPECT_TRUE(MemoryManager::m_isFreeMemory);
    seconds(9.5);
    EXPECT_EQ(frees(), 1);
    seconds(1);
    EXPECT_EQ(frees(), 2) << "the kept-back free runs once the interval has passed";
    seconds(30);
    EXPECT_EQ(frees(), 2) << "and only once";
}

TEST_F(MemoryManagerTest, LowMemoryWithinTheIntervalFreesWhenItHasPassed) {
    seconds(2);
    MemoryManager::FreeMemory(false, true);
    EXPECT_EQ(frees(), 0) << "2 s after start: nothing at once";
    seconds(8.5);
    EXPECT_EQ(frees(), 1) << "then once, bundles included";
    EXPECT_EQ(trace.front(), "bundles");
    seconds(20);
    EXPECT_EQ(frees(), 1);
    MemoryManager::FreeMemory(false, false);
    EXPECT_EQ(frees(), 2) << "more than 10 s later: at once";
}

TEST_F(MemoryManagerTest, IntervalStandsStillWhileGameTimeIsStopped) {
    engine::Time::setTimeScale(0);
    seconds(20);
    EXPECT_FLOAT_EQ(MemoryManager::m_interval, 0.0f);
    allocatedMB = 400;
    seconds(1);
    EXPECT_EQ(frees(), 0);
    engine::Time::setTimeScale(1);
    seconds(10.5);
    EXPECT_EQ(frees(), 1);
}

TEST_F(MemoryManagerTest, ScriptHeapThresholdsOnlyKeepFlags) {
    heapMB = 80;
    tick();
    EXPECT_TRUE(MemoryManager::m_isPreFreeHeapMemory);
    EXPECT_FALSE(MemoryManager::m_isFreeHeapMemory);
    heapMB = 120;
    tick();
    EXPECT_TRUE(MemoryManager::m_isFreeHeapMemory);
    heapMB = 90;
    tick();
    EXPECT_FALSE(MemoryManager::m_isFreeHeapMemory);
    heapMB = 10;
    tick();
    EXPECT_FALSE(MemoryManager::m_isPreFreeHeapMemory);
    EXPECT_EQ(frees(), 0);
}

TEST_F(MemoryManagerTest, OverlayLinesAndItsButton) {
    EXPECT_TRUE(manager->OnGUI().empty());
    manager->m_showGUI = true;
    allocatedMB = 123;
    heapMB = 7;
    EXPECT_EQ(manager->OnGUI(),
              (std::vector<std::string>{"Reserved：173.00M", "Allocated：123.00M", "ScriptHeapUsed：7.00M",
                                        "ScriptHeapSize：17.00M", "UnusedReserved：50.00M"}));
    EXPECT_EQ(manager->m_style.fontSize, 40);
    manager->OnGCButton();
    EXPECT_EQ(frees(), 1) << "the GC button frees at once";
}

TEST_F(MemoryManagerTest, ModuleValuesAndLua) {
    EXPECT_TRUE(manager->EnableUpdate());
    EXPECT_FALSE(manager->EnableRestart());
    EXPECT_EQ(manager->Priority(), 0);
    resultText(R"(
        local M = Client.Library.MemoryManager
        M.FreeMemory(true, false)
        M.FreeMemory(false, true)
        M.FreeResources()
        M.FreeHeapMemory()
        M.Instance.m_showGUI = true
    )");
    EXPECT_EQ(frees(), 1);
    EXPECT_TRUE(manager->m_showGUI);
    EXPECT_TRUE(bundleDue()) << "FreeResources makes the waiting bundles due";
}

} // namespace
