#include "engine/tween/TweenEngine.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace engine::tween {

TweenEngine& TweenEngine::instance() {
    static TweenEngine* engine = new TweenEngine(); // never destroyed: tweens may outlive static teardown
    return *engine;
}

std::shared_ptr<Tween> TweenEngine::fromPool(int kind) {
    if (kind < 0 || kind >= kPoolKinds || m_pools[kind].empty()) return nullptr;
    auto t = std::move(m_pools[kind].back());
    m_pools[kind].pop_back();
    return t;
}

std::shared_ptr<Sequence> TweenEngine::sequence() {
    constexpr int kind = static_cast<int>(PoolKind::Sequence);
    std::shared_ptr<Sequence> s;
    if (auto pooled = fromPool(kind)) s = std::static_pointer_cast<Sequence>(pooled);
    if (!s) s = std::make_shared<Sequence>(Token{});
    adopt(s, kind);
    return s;
}

void TweenEngine::adopt(const std::shared_ptr<Tween>& t, int poolKind) {
    t->m_poolKind = poolKind;
    t->m_serial = ++m_lastSerial;
    t->m_playing = m_defaults.autoPlay;
    t->m_autoKill = m_defaults.autoKill;
    t->m_loopType = m_defaults.loopType;
    t->m_updateType = m_defaults.updateType;
    t->m_unscaled = m_defaults.unscaledTime;
    t->m_ease = t->isSequence() ? Ease::Linear : m_defaults.ease;
    const int list = static_cast<int>(t->m_updateType);
    t->m_listed = static_cast<std::int8_t>(list);
    t->m_inLists = static_cast<std::uint8_t>(1u << list);
    m_lists[list].push_back(t);
    ++m_listsGrown;
    ensureAttached();
}

void TweenEngine::relist(Tween* t) {
    if (t->m_listed < 0 || t->m_parent || t->m_killed) return;
    const int list = static_cast<int>(t->m_updateType);
    t->m_listed = static_cast<std::int8_t>(list);
    if (!(t->m_inLists & (1u << list))) {
        t->m_inLists = static_cast<std::uint8_t>(t->m_inLists | (1u << list));
        m_lists[list].push_back(t->shared_from_this());
        ++m_listsGrown;
    }
    m_dirty = true; // the old entry is stale now
}

// ---- the frame loop ----

void TweenEngine::attach(Runtime& runtime) {
    if (&runtime == m_runtime && !m_attachToken.expired()) return;
    if (m_runtime && !m_attachToken.expired())
        for (int id : m_hooks) m_runtime->removeHook(id);
    // The hooks own the token: once the runtime (or its hooks) is gone it expires.
    auto token = std::make_shared<int>(0);
    m_attachToken = token;
    m_runtime = &runtime;
    m_hooks[0] = runtime.addHook(FramePhase::AfterFixedUpdate, [this, token] {
        update(UpdateType::Fixed, Time::fixedDeltaTime(), Time::fixedUnscaledDeltaTime());
    });
    m_hooks[1] = runtime.addHook(FramePhase::AfterUpdate, [this, token] {
        update(UpdateType::Normal, Time::deltaTime(), Time::unscaledDeltaTime());
    });
    m_hooks[2] = runtime.addHook(FramePhase::AfterLateUpdate, [this, token] {
        update(UpdateType::Late, Time::deltaTime(), Time::unscaledDeltaTime());
    });
}

void TweenEngine::ensureAttached() {
    Runtime* current = Runtime::current();
    if (current && (current != m_runtime || m_attachToken.expired())) attach(*current);
}

void TweenEngine::update(UpdateType type, float deltaTime, float unscaledDeltaTime) {
    const int list = static_cast<int>(type);
    auto& tweens = m_lists[list];
    ++m_passDepth;
    const std::size_t n = tweens.size();
    // The list only grows during a pass (tweens made meanwhile wait for the
    // next one): its storage is read again only after it grew.
    const std::shared_ptr<Tween>* entries = tweens.data();
    std::uint64_t grown = m_listsGrown;
    for (std::size_t i = 0; i < n; ++i) {
        if (m_listsGrown != grown) [[unlikely]] {
            entries = tweens.data();
            grown = m_listsGrown;
        }
        Tween* t = entries[i].get();
        if (!t->m_playing || t->m_killed || t->m_listed != list) continue;
        try {
            const double dt = t->m_unscaled ? unscaledDeltaTime : deltaTime;
            // A pooled kind is exactly that value tween class: its step needs no virtual call.
            if (t->m_poolKind == static_cast<int>(PoolKind::Float)) {
                t->advance<ValueTween<float>>(dt);
                continue;
            }
            switch (static_cast<PoolKind>(t->m_poolKind)) {
            case PoolKind::Int: t->advance<ValueTween<int>>(dt); break;
            case PoolKind::Vec2: t->advance<ValueTween<glm::vec2>>(dt); break;
            case PoolKind::Vec3: t->advance<ValueTween<glm::vec3>>(dt); break;
            case PoolKind::Vec4: t->advance<ValueTween<glm::vec4>>(dt); break;
            case PoolKind::Quat: t->advance<ValueTween<glm::quat>>(dt); break;
            default: t->advance(dt); break;
            }
        } catch (const std::exception& e) {
            Log::exception(typeNameOf(typeid(e)), e.what(), "  at tween update");
            t->killNow(true);
        } catch (...) {
            Log::exception(std::current_exception());
            t->killNow(true);
        }
    }
    --m_passDepth;
    if (m_dirty && m_passDepth == 0 && m_callbackDepth == 0) compact(true);
}

void TweenEngine::compact(bool recycle) {
    m_dirty = false;
    recycle = recycle && !m_recycleBlocked;
    m_recycleBlocked = false;
    for (int list = 0; list < kLists; ++list) {
        auto& tweens = m_lists[list];
        std::size_t w = 0;
        for (std::size_t r = 0; r < tweens.size(); ++r) {
            Tween* t = tweens[r].get();
            const bool stale = t->m_listed != list;
            if (!stale && !t->m_killed) {
                if (w != r) tweens[w] = std::move(tweens[r]);
                ++w;
                continue;
            }
            t->m_inLists = static_cast<std::uint8_t>(t->m_inLists & ~(1u << list));
            if (!stale) t->m_listed = -1;
            std::shared_ptr<Tween> gone = std::move(tweens[r]);
            if (recycle && t->m_killed && t->m_inLists == 0 && gone.use_count() == 1 && t->m_poolKind >= 0 &&
                m_pools[t->m_poolKind].size() < kPoolCapacity) {
                t->resetForReuse();
                m_pools[t->m_poolKind].push_back(std::move(gone));
            }
        }
        tweens.resize(w);
    }
}

// ---- by target and all ----

std::vector<std::shared_ptr<Tween>> TweenEngine::snapshot(const void* target, bool all) const {
    std::vector<std::shared_ptr<Tween>> out;
    for (int list = 0; list < kLists; ++list)
        for (const auto& t : m_lists[list])
            if (t->m_listed == list && !t->m_killed && (all || t->m_target == target)) out.push_back(t);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->m_serial < b->m_serial; });
    return out;
}

int TweenEngine::kill(const void* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    for (auto& t : snapshot(target, false)) {
        if (t->m_killed || t->m_parent) continue;
        t->kill(complete);
        ++n;
    }
    return n;
}

int TweenEngine::complete(const void* target, bool withCallbacks) {
    if (!target) return 0;
    int n = 0;
    for (auto& t : snapshot(target, false)) {
        if (t->m_killed || t->m_parent || t->effectiveLoops() < 0 || t->m_complete) continue;
        t->complete(withCallbacks);
        ++n;
    }
    return n;
}

bool TweenEngine::isTweening(const void* target) const {
    if (!target) return false;
    for (int list = 0; list < kLists; ++list)
        for (const auto& t : m_lists[list])
            if (t->m_target == target && t->m_listed == list && !t->m_killed) return true;
    return false;
}

std::vector<std::shared_ptr<Tween>> TweenEngine::tweensOf(const void* target) const {
    if (!target) return {};
    return snapshot(target, false);
}

int TweenEngine::killAll(bool complete) {
    int n = 0;
    for (auto& t : snapshot(nullptr, true)) {
        if (t->m_killed || t->m_parent) continue;
        t->kill(complete);
        ++n;
    }
    return n;
}

int TweenEngine::pauseAll() {
    int n = 0;
    for (auto& t : snapshot(nullptr, true))
        if (t->isPlaying()) {
            t->pause();
            ++n;
        }
    return n;
}

int TweenEngine::playAll() {
    int n = 0;
    for (auto& t : snapshot(nullptr, true))
        if (!t->m_playing && !t->m_killed && !t->m_parent) {
            t->play();
            n += t->m_playing ? 1 : 0;
        }
    return n;
}

int TweenEngine::rewindAll(bool includeDelay) {
    int n = 0;
    for (auto& t : snapshot(nullptr, true)) {
        if (t->m_killed || t->m_parent) continue;
        t->rewind(includeDelay);
        ++n;
    }
    return n;
}

int TweenEngine::restartAll(bool includeDelay) {
    int n = 0;
    for (auto& t : snapshot(nullptr, true)) {
        if (t->m_killed || t->m_parent) continue;
        t->restart(includeDelay);
        ++n;
    }
    return n;
}

void TweenEngine::clear() {
    for (int list = 0; list < kLists; ++list) {
        // By index: nothing is called back, but stay safe against growth.
        for (std::size_t i = 0; i < m_lists[list].size(); ++i) {
            Tween* t = m_lists[list][i].get();
            if (!t->m_killed) t->killNow(false);
        }
    }
    for (auto& pool : m_pools) pool.clear();
    m_dirty = true;
    if (m_passDepth == 0 && m_callbackDepth == 0) compact(false);
    else m_recycleBlocked = true;
    m_cleared.emit();
}

void TweenEngine::reset() {
    clear();
    m_defaults = TweenDefaults{};
}

int TweenEngine::activeCount() const {
    int n = 0;
    for (int list = 0; list < kLists; ++list)
        for (const auto& t : m_lists[list])
            if (t->m_listed == list && !t->m_killed) ++n;
    return n;
}

int TweenEngine::pooledCount() const {
    int n = 0;
    for (const auto& pool : m_pools) n += static_cast<int>(pool.size());
    return n;
}

} // namespace engine::tween
