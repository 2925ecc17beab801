#pragma once
// Ref<T>: non-owning handle to an engine object. It reads as null once the
// object is destroyed or its memory is gone; compare with nullptr or test as bool.
#include "engine/core/Object.h"

#include <memory>
#include <type_traits>

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a live object (which must be owned by a shared_ptr).
    Ref(T* obj) { reset(obj); }
    Ref(const std::shared_ptr<T>& obj) : m_ptr(obj) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_ptr(other.weak()) {}

    void reset(T* obj = nullptr) {
        m_ptr.reset();
        if (!obj) return;
        // Aliasing pointer: shares the owner's control block, points at obj.
        if (auto base = static_cast<const Object*>(obj)->weak_from_this().lock()) m_ptr = std::shared_ptr<T>(base, obj);
    }

    // The object, or nullptr when it is destroyed or gone.
    T* get() const {
        auto sp = m_ptr.lock();
        if (!sp || static_cast<const Object*>(sp.get())->isDestroyed()) return nullptr;
        return sp.get();
    }
    std::shared_ptr<T> lock() const {
        auto sp = m_ptr.lock();
        if (!sp || static_cast<const Object*>(sp.get())->isDestroyed()) return nullptr;
        return sp;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    const std::weak_ptr<T>& weak() const { return m_ptr; }

    friend bool operator==(const Ref& r, std::nullptr_t) { return r.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    std::weak_ptr<T> m_ptr;
};

// Casts a Ref to a derived type; null when the object is not a U.
template <typename U, typename T>
Ref<U> refCast(const Ref<T>& r) {
    auto sp = std::dynamic_pointer_cast<U>(r.lock());
    return sp ? Ref<U>(sp) : Ref<U>();
}

} // namespace engine
