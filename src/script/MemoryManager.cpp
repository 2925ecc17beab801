/*
 * Decides once per frame whether memory has to be freed, and carries the free out.
 * MonitorMemorySize compares the allocated total with two limits and calls FreeMemory, which
 * either frees at once or leaves a pending request for a later frame. The static m_interval links
 * the two: the monitor adds to it and a free that runs sets it back to zero.
 */
#include "script/MemoryManager.h"

#include "resources/AssetBundleManager.h"
#include "script/LuaHelper.h"

#include "engine/core/Format.h"
#include "engine/runtime/Memory.h"
#include "engine/runtime/Time.h"

namespace Client::Library {

// An interval of exactly __INTERVAL is still too short. A forced free also clears a pending one,
// so the same request does not run twice.
bool MemoryManager::FreeMemory(bool _force, bool _releaseBundles) {
    if (!_force && !(m_interval > __INTERVAL)) {
        // Run later, once the interval has passed (MonitorMemorySize).
        s_pendingFree = true;
        // A later request without bundles must not cancel an earlier one that asked for them.
        s_pendingRelease = s_pendingRelease || _releaseBundles;
        return false;
    }
    s_pendingFree = false;
    s_pendingRelease = false;
    FreeHeapMemory();
    if (_releaseBundles) FreeResources();
    engine::Memory::unloadUnusedAssets();
    if (LuaHelper::Inited()) LuaHelper::Instance()->LuaGC();
    engine::Memory::collect();
    m_interval = 0.0f;
    return true;
}

void MemoryManager::FreeResources() {
    if (auto bundles = AssetBundleManager::Instance()) bundles->UnloadZeroRefBundles();
}

void MemoryManager::MonitorMemorySize() {
    m_interval += engine::Time::deltaTime();

    float total = ByteToM(engine::Memory::totalAllocatedMemory());
    if (total > static_cast<float>(__MAX_MEMORY_70)) {
        // The flag makes one crossing ask once; it is armed again when the total is back at or
        // below the limit.
        if (!m_isPreFreeMemory) {
            m_isPreFreeMemory = true;
            FreeMemory(false, true);
        }
        // Read again to see what a free just above achieved: 520 M that fell to 430 M asks for no
        // second one. If it stays above 500 M, the second request finds m_interval at 0 and is put
        // off.
        total = ByteToM(engine::Memory::totalAllocatedMemory());
        if (total > static_cast<float>(__MAX_MEMORY_USE)) {
            if (!m_isFreeMemory) {
                m_isFreeMemory = true;
                FreeMemory(false, true);
            }
        } else {
            m_isFreeMemory = false;
        }
    } else {
        m_isPreFreeMemory = false;
    }
    // A free the interval kept back runs once the interval has passed.
    if (s_pendingFree && m_interval > __INTERVAL) FreeMemory(false, s_pendingRelease);

    float heap = ByteToM(engine::Memory::scriptHeapUsedSize());
    if (heap > 70.0f) {
        if (!m_isPreFreeHeapMemory) m_isPreFreeHeapMemory = true;
        heap = ByteToM(engine::Memory::scriptHeapUsedSize());
        if (heap > static_cast<float>(__MAX_HEAP_MEMORY_USE)) {
            if (!m_isFreeHeapMemory) m_isFreeHeapMemory = true;
        } else {
            m_isFreeHeapMemory = false;
        }
    } else {
        m_isPreFreeHeapMemory = false;
    }
}

void MemoryManager::Initialize() { m_style = Style{}; }

std::vector<std::string> MemoryManager::OnGUI() const {
    if (!m_showGUI) return {};
    // One snapshot serves all five lines; 157286400 bytes show as 150.00M.
    auto f = engine::Memory::figures();
    auto line = [](const char* label, std::uint64_t bytes) {
        return std::string(label) + engine::format("{0:F2}", ByteToM(bytes)) + "M";
    };
    return {line("Reserved：", f.totalReserved), line("Allocated：", f.totalAllocated),
            line("ScriptHeapUsed：", f.scriptHeapUsed), line("ScriptHeapSize：", f.scriptHeapSize),
            line("UnusedReserved：", f.totalUnusedReserved)};
}

void MemoryManager::OnGCButton() { FreeMemory(true, true); }

// These values are static and would otherwise carry over from one test to the next.
void MemoryManager::ResetStateForTests() {
    __MAX_MEMORY_70 = 350;
    __INTERVAL = 10.0f;
    m_interval = 0.0f;
    m_isPreFreeMemory = m_isFreeMemory = m_isPreFreeHeapMemory = m_isFreeHeapMemory = false;
    s_pendingFree = false;
    s_pendingRelease = false;
}

} // namespace Client::Library
