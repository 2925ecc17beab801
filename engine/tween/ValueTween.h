#pragma once
// ValueTween<T>: a tween of one value reached through a getter and a setter.
// The start value is read when the tween first runs (after its delay, or
// when its sequence reaches it) unless fromValue() or from() gave one.
//
// TweenTraits<T> says how a type interpolates: floats, ints (single-precision
// interpolation, then the nearest integer with halves to even), glm vectors
// (colours are glm::vec4 r, g, b, a) and glm::quat (spherical, the short
// way; relative multiplies; incremental loops do not add up). Another type
// needs only its own TweenTraits specialisation.
#include "engine/core/MathUtil.h"
#include "engine/tween/TweenEngine.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace engine::tween {

// Pool slots of the value types the engine recycles.
enum class PoolKind : int { Float = 0, Int, Vec2, Vec3, Vec4, Quat, Sequence, None = -1 };

template <typename T>
struct TweenTraits {
    static constexpr PoolKind pool = PoolKind::None;
    static T change(const T& start, const T& end) { return end - start; }
    static T at(const T& start, const T& end, const T& change, float c) {
        (void)end;
        return start + change * c;
    }
    // value + change * times (relative ends, incremental loops).
    static T add(const T& value, const T& change, float times) { return value + change * times; }
    static T snap(const T& v) { return v; }
};

template <>
struct TweenTraits<float> {
    static constexpr PoolKind pool = PoolKind::Float;
    static float change(float s, float e) { return e - s; }
    static float at(float s, float, float c, float f) { return s + c * f; }
    static float add(float v, float c, float times) { return v + c * times; }
    static float snap(float v) { return std::round(v); }
};

template <>
struct TweenTraits<int> {
    static constexpr PoolKind pool = PoolKind::Int;
    static int change(int s, int e) { return e - s; }
    static int at(int s, int, int c, float f) {
        return math::roundToEvenInt(static_cast<float>(s) + static_cast<float>(c) * f);
    }
    static int add(int v, int c, float times) { return v + c * static_cast<int>(times); }
    static int snap(int v) { return v; }
};

template <glm::length_t L, glm::qualifier Q>
struct TweenTraits<glm::vec<L, float, Q>> {
    using V = glm::vec<L, float, Q>;
    static constexpr PoolKind pool = L == 2   ? PoolKind::Vec2
                                     : L == 3 ? PoolKind::Vec3
                                     : L == 4 ? PoolKind::Vec4
                                              : PoolKind::None;
    static V change(const V& s, const V& e) { return e - s; }
    static V at(const V& s, const V&, const V& c, float f) { return s + c * f; }
    static V add(const V& v, const V& c, float times) { return v + c * times; }
    static V snap(const V& v) { return glm::round(v); }
};

template <glm::qualifier Q>
struct TweenTraits<glm::qua<float, Q>> {
    using R = glm::qua<float, Q>;
    static constexpr PoolKind pool = PoolKind::Quat;
    static R change(const R&, const R& e) { return e; }
    static R at(const R& s, const R& e, const R&, float f) { return glm::slerp(s, e, f); }
    static R add(const R& v, const R& c, float times) { return times > 0 ? v * c : v; }
    static R snap(const R& v) { return v; }
};

template <typename T>
class ValueTween : public Tween {
public:
    using Traits = TweenTraits<T>;
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    explicit ValueTween(TweenEngine::Token) {}
    ValueTween(TweenEngine::Token, Getter getter, Setter setter, const T& end, float duration) {
        init(std::move(getter), std::move(setter), end, duration);
    }

    // Plays from the end value to the current one; relative: from current + end.
    // The value is set at once.
    ValueTween& from(bool relative = false) {
        T current = m_get();
        T start = relative ? Traits::add(current, m_end, 1.0f) : m_end;
        m_start = start;
        m_end = current;
        m_hasStart = true;
        m_relative = false;
        m_set(start);
        return *this;
    }
    // Plays from `value` (set at once) to the end value.
    ValueTween& fromValue(const T& value) {
        m_start = value;
        m_hasStart = true;
        m_set(value);
        return *this;
    }
    // The end value is an offset from the start value.
    ValueTween& setRelative(bool relative = true) {
        m_relative = relative;
        return *this;
    }
    // Written values rounded to whole units.
    ValueTween& setSnapping(bool snapping = true) {
        m_snapping = snapping;
        return *this;
    }

    const T& startValue() const { return m_start; }
    const T& endValue() const { return m_end; }

    void init(Getter getter, Setter setter, const T& end, float duration) {
        m_get = std::move(getter);
        m_set = std::move(setter);
        m_end = end;
        m_duration = std::isfinite(duration) && duration > 0 ? duration : 0.0;
    }

protected:
    friend class Tween; // steps call render and loopDuration directly when they know the class
    // Change from start to end (rotations override it for their modes).
    virtual T changeOf(const T& start, const T& end) const { return Traits::change(start, end); }

    double loopDuration() const override { return m_duration; }

    void startup() override {
        if (!m_hasStart) m_start = m_get();
        if (m_relative) {
            m_end = Traits::add(m_start, m_end, 1.0f);
            m_relative = false;
        }
        m_change = changeOf(m_start, m_end);
    }

    void render(int loop, double, double to, Mode, bool) override {
        // At the curve's end the end value is written as given: start +
        // (end - start) can miss it by a float step (0.7 to 0.1 gives
        // 0.100000024).
        const float eased = easeAt(to, m_duration);
        T v = eased == 1.0f ? m_end : Traits::at(m_start, m_end, m_change, eased);
        if (m_loopType == LoopType::Incremental && loop > 0) v = Traits::add(v, m_change, static_cast<float>(loop));
        if (m_snapping) v = Traits::snap(v);
        m_set(v);
    }

    void resetForReuse() override {
        Tween::resetForReuse();
        m_get = nullptr;
        m_set = nullptr;
        m_start = m_end = m_change = T{};
        m_duration = 0;
        m_hasStart = m_relative = m_snapping = false;
    }

    // What a step reads first.
    Setter m_set;
    T m_start{};
    T m_change{};
    double m_duration = 0;
    bool m_snapping = false;
    bool m_hasStart = false;
    bool m_relative = false;
    T m_end{};
    Getter m_get;
};

template <typename T>
std::shared_ptr<ValueTween<T>> TweenEngine::to(std::type_identity_t<std::function<T()>> getter,
                                               std::type_identity_t<std::function<void(const T&)>> setter, const T& end,
                                               float duration) {
    constexpr int kind = static_cast<int>(TweenTraits<T>::pool);
    std::shared_ptr<ValueTween<T>> t;
    if constexpr (kind >= 0) {
        if (auto pooled = fromPool(kind)) t = std::static_pointer_cast<ValueTween<T>>(pooled);
    }
    if (!t) t = std::make_shared<ValueTween<T>>(Token{});
    t->init(std::move(getter), std::move(setter), end, duration);
    adopt(t, kind);
    return t;
}

} // namespace engine::tween
