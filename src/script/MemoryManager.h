#pragma once
// Watches the engine's memory figures once per frame (late phase) and frees
// memory when they cross fixed thresholds, when the system reports low
// memory and when Lua asks. Freeing, in order: the bundles no group holds
// (when asked), the engine's unused assets, a full collection of the Lua
// environment, and the allocator's free memory back to the system. Frees
// that are not forced keep at least 10 seconds of scaled time between them;
// a free skipped for that reason runs once the interval has passed. Main
// thread only.
#include "core/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Client::Library {

class MemoryManager : public Base::SingletonComponent<MemoryManager> {
public:
    static inline int __MAX_MEMORY_70 = 350;
    static constexpr int __MAX_MEMORY_USE = 500;
    static constexpr int __MAX_HEAP_MEMORY_USE = 100;
    static inline float __INTERVAL = 10.0f;
    static inline float m_interval = 0.0f;
    static inline bool m_isPreFreeMemory = false;
    static inline bool m_isFreeMemory = false;
    static inline bool m_isPreFreeHeapMemory = false;
    static inline bool m_isFreeHeapMemory = false;

    // The overlay's text style.
    struct Style {
        int fontSize = 40;
        std::string textColor = "red";
    };
    bool m_showGUI = false;
    Style m_style;

    // True when the memory was freed.
    static bool FreeMemory(bool _force, bool _releaseBundles);
    static void FreeResources();
    static void FreeHeapMemory() {}
    static void MonitorMemorySize();
    static float ByteToM(std::uint64_t _bytes) { return static_cast<float>(_bytes) / 1048576.0f; }

    void Initialize() override;
    int Priority() const override { return m_priority; }
    void SetPriority(int value) { m_priority = value; }
    int ShutDownPriority() const override { return m_shutDownPriority; }
    void SetShutDownPriority(int value) { m_shutDownPriority = value; }
    bool EnableUpdate() const override { return true; }
    void ModuleLateUpdate(float, float) override { MonitorMemorySize(); }

    // The debug overlay's pass: the five label texts when m_showGUI is on
    // (the headless engine draws nothing), else none.
    std::vector<std::string> OnGUI() const;
    // The overlay's "GC" button.
    void OnGCButton();

    // Threshold state back to its start values (tests).
    static void ResetStateForTests();

private:
    // A free that the interval kept from running, and whether it releases bundles.
    static inline bool s_pendingFree = false;
    static inline bool s_pendingRelease = false;
    int m_priority = 0;
    int m_shutDownPriority = 0;
};

} // namespace Client::Library
