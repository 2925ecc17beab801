#include "core/VESKBaseComponent.h"

#include "core/IRootServices.h"
#include "core/ProjectLayers.h"

#include "engine/async/Routine.h"
#include "engine/core/World.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Time.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <typeinfo>

namespace Client::Library::Base {

using VESKUtility::LogUtils;

namespace {
engine::Ref<VESKBaseComponent> g_instance;
using ModulePtr = VESKBaseComponent::ModulePtr;

constexpr bool kNeverDestroyed = false;

// The per-frame calls of one module. With GCC the targets are read from the
// module's virtual table once, when it enters the list (an object keeps its
// class, and the list holds it whole), so a pass calls each target straight
// from the entry it is already reading instead of loading the object's
// table pointer and then the slot for every call; other compilers call
// through the table.
#if defined(__GNUC__) && !defined(__clang__)
#define VESK_CACHED_MODULE_CALLS 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
struct ModuleCalls {
    using Enabled = bool (*)(const IGameModule*);
    using Tick = void (*)(IGameModule*, float, float);
    Enabled enabled;
    Tick update, lateUpdate, fixedUpdate;
    explicit ModuleCalls(IGameModule* m)
        : enabled(reinterpret_cast<Enabled>(m->*(&IGameModule::EnableUpdate))),
          update(reinterpret_cast<Tick>(m->*(&IGameModule::ModuleUpdate))),
          lateUpdate(reinterpret_cast<Tick>(m->*(&IGameModule::ModuleLateUpdate))),
          fixedUpdate(reinterpret_cast<Tick>(m->*(&IGameModule::ModuleFixedUpdate))) {}
};
#pragma GCC diagnostic pop
#else
#define VESK_CACHED_MODULE_CALLS 0
struct ModuleCalls {
    explicit ModuleCalls(IGameModule*) {}
};
#endif

// A registered module; its destroyed flag is the module's own when it is an
// engine object (a component singleton), found once when it enters the list.
struct Entry {
    IGameModule* raw;
    const bool* destroyed; // the engine object's flag, or a constant false
    ModuleCalls calls;
    ModulePtr module;
    explicit Entry(ModulePtr m) : raw(m.get()), destroyed(&kNeverDestroyed), calls(raw), module(std::move(m)) {
        if (auto* object = dynamic_cast<const engine::Object*>(raw)) destroyed = &object->destroyedFlag();
    }
    // Destroyed: it waits for its removal and must not be called or found.
    bool gone() const { return *destroyed; }
#if VESK_CACHED_MODULE_CALLS
    bool enabled() const { return calls.enabled(raw); }
    void update(float e, float r) const { calls.update(raw, e, r); }
    void lateUpdate(float e, float r) const { calls.lateUpdate(raw, e, r); }
    void fixedUpdate(float e, float r) const { calls.fixedUpdate(raw, e, r); }
#else
    bool enabled() const { return raw->EnableUpdate(); }
    void update(float e, float r) const { raw->ModuleUpdate(e, r); }
    void lateUpdate(float e, float r) const { raw->ModuleLateUpdate(e, r); }
    void fixedUpdate(float e, float r) const { raw->ModuleFixedUpdate(e, r); }
#endif
};

// The registry's list, in one block. A list is never changed once made:
// changes make a new one, so a pass keeps walking its own list even when
// Restart, Shutdown or the changes applied after a nested pass replace the
// registry's list. Counted without atomics (main thread only).
class EntryList {
public:
    class Ref {
    public:
        Ref() : Ref(new EntryList) {}
        explicit Ref(std::vector<Entry> entries) : Ref(new EntryList) { m_list->m_entries = std::move(entries); }
        Ref(const Ref& o) : m_list(o.m_list) { ++m_list->m_refs; }
        Ref& operator=(Ref o) {
            std::swap(m_list, o.m_list);
            return *this;
        }
        ~Ref() {
            if (--m_list->m_refs == 0) delete m_list;
        }
        const std::vector<Entry>& operator*() const { return m_list->m_entries; }
        const std::vector<Entry>* operator->() const { return &m_list->m_entries; }

    private:
        explicit Ref(EntryList* l) : m_list(l) {}
        EntryList* m_list;
    };

private:
    int m_refs = 1;
    std::vector<Entry> m_entries;
};

EntryList::Ref g_modules;
std::vector<VESKBaseComponent::ModulePtr> g_wait4add;
std::vector<VESKBaseComponent::ModulePtr> g_wait4remove;

std::type_index classOf(const IGameModule& m) { return std::type_index(typeid(m)); }

bool waitsForRemoval(const IGameModule* m) {
    return std::any_of(g_wait4remove.begin(), g_wait4remove.end(),
                       [&](const VESKBaseComponent::ModulePtr& w) { return w.get() == m; });
}

bool queue(std::vector<VESKBaseComponent::ModulePtr>& list, VESKBaseComponent::ModulePtr module) {
    if (!module) {
        LogUtils::LogError("Game Framework component is invalid.");
        return false;
    }
    auto cls = classOf(*module);
    // A queued registration of an instance that is also queued for removal
    // (a singleton destroyed and made again before the next pass) does not
    // block the new instance.
    for (auto& m : list)
        if (classOf(*m) == cls && !(&list == &g_wait4add && waitsForRemoval(m.get()))) {
            LogUtils::LogError("已经在表里面了!" + ClassNameOf(cls));
            return false;
        }
    list.push_back(std::move(module));
    return true;
}

// Copies the list, sorts it descending by key and makes it the new list.
// The sort is stable: equal keys keep their list order, so Shutdown and
// Restart, which walk from the end, reach them in reverse list order (the
// last ticked of equal priority goes first).
template <typename Key>
void resort(Key key) {
    std::vector<Entry> v = *g_modules;
    std::stable_sort(v.begin(), v.end(),
                     [&](const Entry& a, const Entry& b) { return key(*b.module) < key(*a.module); });
    g_modules = EntryList::Ref(std::move(v));
}

// Message, then where it came from; anything thrown is caught.
void logGuarded(std::exception_ptr error) {
    auto info = engine::describeException(error);
    LogUtils::LogError(info.message);
    LogUtils::LogError("  at " + info.type);
}
} // namespace

VESKBaseComponent* VESKBaseComponent::GetInstance() { return g_instance.get(); }

void VESKBaseComponent::RegisterComponent(ModulePtr m) { queue(g_wait4add, std::move(m)); }
void VESKBaseComponent::UnRegisterComponent(ModulePtr m) { queue(g_wait4remove, std::move(m)); }

VESKBaseComponent::ModulePtr VESKBaseComponent::GetModule(std::type_index type) {
    for (auto& e : *g_modules)
        if (classOf(*e.module) == type && !e.gone()) return e.module;
    return nullptr;
}

void VESKBaseComponent::applyWaiting() {
    if (g_wait4add.empty() && g_wait4remove.empty()) return;
    std::vector<Entry> list = *g_modules;
    auto adds = std::move(g_wait4add);
    g_wait4add.clear();
    for (auto& w : adds) {
        auto cls = classOf(*w);
        // The whole list is checked: after Restart re-sorted it, a module of
        // the class may sit behind the place the new one would take. An
        // instance waiting for removal is on its way out and does not count.
        bool exists = std::any_of(list.begin(), list.end(), [&](const Entry& e) {
            return classOf(*e.module) == cls && !waitsForRemoval(e.module.get());
        });
        if (exists) {
            LogUtils::LogError("Game Framework component type '" + ClassNameOf(cls) + "' is already exist.");
            continue;
        }
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const Entry& e) { return w->Priority() > e.module->Priority(); });
        list.insert(it, Entry(w));
    }
    auto removes = std::move(g_wait4remove);
    g_wait4remove.clear();
    for (auto& w : removes) {
        auto cls = classOf(*w);
        // The queued instance itself when it is in the list (so a newer
        // instance of the class stays), else the module of that class.
        auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.module == w; });
        if (it == list.end())
            it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return classOf(*e.module) == cls; });
        if (it != list.end()) {
            LogUtils::Log("UnRegisterComponent suc:" + ClassNameOf(cls));
            list.erase(it);
        } else {
            LogUtils::LogErrorFormat("Game Framework component type '{0}' not find.", ClassNameOf(cls));
        }
    }
    g_modules = EntryList::Ref(std::move(list));
}

void VESKBaseComponent::ModuleUpdate(float e, float r) {
    const EntryList::Ref list = g_modules;
    for (const Entry& entry : *list)
        if (entry.enabled() && !entry.gone()) entry.update(e, r);
    applyWaiting();
}

void VESKBaseComponent::ModuleLateUpdate(float e, float r) {
    const EntryList::Ref list = g_modules;
    for (const Entry& entry : *list)
        if (entry.enabled() && !entry.gone()) entry.lateUpdate(e, r);
    applyWaiting();
}

void VESKBaseComponent::ModuleFixedUpdate(float e, float r) {
    const EntryList::Ref list = g_modules;
    for (const Entry& entry : *list)
        if (entry.enabled() && !entry.gone()) entry.fixedUpdate(e, r);
    applyWaiting();
}

void VESKBaseComponent::Restart() {
    resort([](const IGameModule& m) { return m.RestartPriority(); });
    auto list = g_modules;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        auto& m = it->module;
        if (!m->EnableRestart() || it->gone()) continue;
        LogUtils::Log("[Restart]__" + m->ModuleText());
        try {
            m->OnRestart();
        } catch (...) {
            logGuarded(std::current_exception());
        }
    }
}

void VESKBaseComponent::Shutdown() {
    if (m_lowMemoryId) {
        engine::Application::lowMemory().unsubscribe(m_lowMemoryId);
        m_lowMemoryId = 0;
    }
    resort([](const IGameModule& m) { return m.ShutDownPriority(); });
    auto list = g_modules;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        auto& m = it->module;
        if (waitsForRemoval(m.get()) || it->gone()) continue;
        LogUtils::Log("[Shutdown]__" + m->ModuleText());
        try {
            m->OnShutdown();
        } catch (...) {
            logGuarded(std::current_exception());
        }
    }
    g_modules = EntryList::Ref();
    engine::Application::quit();
}

void VESKBaseComponent::ShutdownGame() {
    if (auto* root = GetInstance()) engine::destroy(root->sceneObject());
}

void VESKBaseComponent::SetFrameRate(int value) {
    m_frameRate = value;
    engine::Application::setTargetFrameRate(value);
}

void VESKBaseComponent::SetGameSpeed(float value) {
    if (value < 0) value = 0;
    m_gameSpeed = value;
    engine::Time::setTimeScale(value);
}

bool VESKBaseComponent::IsNormalGameSpeed() const { return std::fabs(GameSpeed() - 1.0f) < FLT_TRUE_MIN; }

void VESKBaseComponent::SetRunInBackground(bool value) {
    m_runInBackground = value;
    engine::Application::setRunInBackground(value);
}

void VESKBaseComponent::SetNeverSleep(bool value) {
    m_neverSleep = value;
    engine::Screen::setSleepTimeout(value ? engine::Screen::NeverSleep : engine::Screen::SystemSetting);
}

void VESKBaseComponent::PauseGame() {
    if (IsGamePaused()) return;
    m_gameSpeedBeforePause = GameSpeed();
    SetGameSpeed(0);
}

void VESKBaseComponent::ResumeGame() {
    if (IsGamePaused()) SetGameSpeed(m_gameSpeedBeforePause);
}

void VESKBaseComponent::ResetNormalGameSpeed() { SetGameSpeed(1.0f); }

void VESKBaseComponent::GameStart() {
    // One launcher per root: a second one would start a second boot.
    if (m_launcherAdded) return;
    auto* so = sceneObject();
    if (!so) return;
    m_launcherAdded = true;
    if (auto* services = IRootServices::Installed()) services->AddLauncher(*so);
}

void VESKBaseComponent::awake() {
    g_instance.reset(this);
    ProjectLayers::Apply();
    engine::dontDestroyOnLoad(sceneObject());
    engine::Application::setTargetFrameRate(engine::Prefs::getInt("LockFrame", m_highFrame));
    engine::Time::setTimeScale(m_gameSpeed);
    engine::Application::setRunInBackground(m_runInBackground);
    engine::Screen::setSleepTimeout(m_neverSleep ? engine::Screen::NeverSleep : engine::Screen::SystemSetting);
    m_lowMemoryId = engine::Application::lowMemory().subscribe([this] { OnLowMemory(); });
    engine::Application::setMultiTouchEnabled(false);
}

void VESKBaseComponent::start() {
    if (auto* services = IRootServices::Installed()) services->LoadAppConfig();
    GameStart();
}

void VESKBaseComponent::update() { ModuleUpdate(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); }
void VESKBaseComponent::lateUpdate() { ModuleLateUpdate(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); }
void VESKBaseComponent::fixedUpdate() {
    ModuleFixedUpdate(engine::Time::fixedDeltaTime(), engine::Time::fixedUnscaledDeltaTime());
}

void VESKBaseComponent::onDestroy() {
    Shutdown();
    if (g_instance.get() == this) g_instance.reset();
}

void VESKBaseComponent::OnLowMemory() {
    LogUtils::LogWarning("Low memory reported...");
    if (auto* services = IRootServices::Installed()) services->FreeMemory();
}

void VESKBaseComponent::onNoticeOkBtnClicked() {
    engine::Prefs::setInt("SbNotice", 1);
    if (auto* n = m_notice.get()) n->setActive(false);
    GameStart();
}

void VESKBaseComponent::onNoticeExitBtnClicked() {
    if (auto* n = m_notice.get()) n->setActive(false);
    if (auto* n = m_exitNotice.get()) n->setActive(true);
    engine::async::startRoutine(this, QuitAfterNotice());
}

engine::async::Routine VESKBaseComponent::QuitAfterNotice() {
    co_await engine::async::WaitForSeconds{2.0};
    engine::Application::quit();
}

void VESKBaseComponent::openAgreementPage(const std::string& pathAndQuery) {
    if (m_agreementServerUrl.empty()) {
        LogUtils::LogError("Agreement page server address is not set.");
        return;
    }
    std::string base = m_agreementServerUrl;
    if (base.back() != '/') base += '/';
    engine::Application::openURL(base + pathAndQuery);
}

void VESKBaseComponent::onNoticeUserUrlClicked() { openAgreementPage("contract?id=1002"); }
void VESKBaseComponent::onNoticeGameUrlClicked() { openAgreementPage("contract?id=1003"); }

std::vector<VESKBaseComponent::ModulePtr> VESKBaseComponent::Modules() {
    std::vector<ModulePtr> out;
    for (auto& e : *g_modules) out.push_back(e.module);
    return out;
}
std::size_t VESKBaseComponent::PendingAdds() { return g_wait4add.size(); }
std::size_t VESKBaseComponent::PendingRemoves() { return g_wait4remove.size(); }

void VESKBaseComponent::ResetRegistry() {
    g_modules = EntryList::Ref();
    g_wait4add.clear();
    g_wait4remove.clear();
    g_instance.reset();
}

} // namespace Client::Library::Base
