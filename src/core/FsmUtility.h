#pragma once
// Helpers of the state-machine engine: run-time class descriptors, enum keys
// and the full machine name.
#include "core/IGameModule.h"
#include "core/LogUtils.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace Client::Library::Fsm {

// A run-time class descriptor (absent when default-constructed). It can
// tell whether its class derives from a given base.
class ClassType {
public:
    ClassType() = default;
    template <typename X>
    static ClassType Of() {
        ClassType t;
        t.m_info = &typeid(X);
        t.m_throw = [] { throw static_cast<X*>(nullptr); };
        return t;
    }

    bool valid() const { return m_info != nullptr; }
    std::type_index index() const { return std::type_index(*m_info); }
    // Namespace-qualified name ("Client.Library.VESKUpdateState").
    std::string FullName() const { return m_info ? Base::ClassNameOf(index()) : std::string(); }
    // True when the class is B or derives from it.
    template <typename B>
    bool IsSubclassOf() const {
        if (!m_throw) return false;
        try {
            m_throw();
        } catch (B*) {
            return true;
        } catch (...) {
        }
        return false;
    }

    friend bool operator==(const ClassType& a, const ClassType& b) {
        return a.m_info == b.m_info || (a.m_info && b.m_info && *a.m_info == *b.m_info);
    }

private:
    const std::type_info* m_info = nullptr;
    void (*m_throw)() = nullptr;
};

namespace detail {
// Text of an enum value: an ADL-visible ToString(E), else the number.
template <typename E>
std::string EnumText(E value) {
    if constexpr (requires { ToString(value); }) return std::string(ToString(value));
    else return std::to_string(static_cast<std::int64_t>(value));
}
} // namespace detail

// An enum value used as a state key (absent when default-constructed). Its
// text is what an ADL-visible ToString(E) gives, else the number.
class FsmEnum {
public:
    FsmEnum() = default;
    template <typename E>
    requires std::is_enum_v<E> FsmEnum(E value)
        : m_type(&typeid(E)), m_value(static_cast<std::int64_t>(value)), m_text(detail::EnumText(value)) {}

    bool valid() const { return m_type != nullptr; }
    std::int64_t Value() const { return m_value; }
    const std::string& ToString() const { return m_text; }

    friend bool operator==(const FsmEnum& a, const FsmEnum& b) {
        if (!a.m_type || !b.m_type) return a.m_type == b.m_type;
        return *a.m_type == *b.m_type && a.m_value == b.m_value;
    }

private:
    const std::type_info* m_type = nullptr;
    std::int64_t m_value = 0;
    std::string m_text;
};

class FsmUtility {
public:
    // The owner class's full name, or "{0}.{1}" of it and a non-empty name;
    // an absent type logs "Type is invalid." and gives "".
    static std::string GetFullName(const ClassType& type, const std::string& name) {
        if (!type.valid()) {
            VESKUtility::LogUtils::LogError("Type is invalid.");
            return {};
        }
        return join(type.FullName(), name);
    }
    template <typename T>
    static std::string GetFullName(const std::string& name) {
        return join(Base::ClassNameOf(std::type_index(typeid(T))), name);
    }

private:
    static std::string join(const std::string& className, const std::string& name) {
        return name.empty() ? className : className + "." + name;
    }
};

} // namespace Client::Library::Fsm
