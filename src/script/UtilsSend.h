#pragma once
// Calling a method by name on an object's run-time class. Instance methods
// are registered here per class; static methods come from the class's
// static handlers in the engine's type registry.
#include "engine/core/Object.h"

#include <any>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>

namespace Client::Library {

class UtilsSend {
public:
    // Lookup flag bits, as scripts pass them.
    enum BindingFlags {
        IgnoreCase = 1,
        DeclaredOnly = 2,
        Instance = 4,
        Static = 8,
        Public = 16,
        NonPublic = 32,
    };

    using Invoker = std::function<void(engine::Object& target, const std::any& sender)>;

    // Looks up messageName on obj's class under flag and calls it with sender
    // as its only argument: true when called, false when there is no such
    // method. Throws on a null obj, several matches, or a sender the method
    // does not accept.
    static bool Send(engine::Object* obj, const std::string& messageName, const std::any& sender, int flag = 21);

    // Registers a one-argument instance method of T under a name.
    template <typename T, typename Arg>
    static void RegisterMessage(const std::string& name, void (T::*method)(Arg), bool isPublic = true) {
        using A = std::remove_cv_t<std::remove_reference_t<Arg>>;
        RegisterInstanceMethod(
            typeid(T), name, isPublic, [](engine::Object& o) { return dynamic_cast<T*>(&o) != nullptr; },
            [method](engine::Object& o, const std::any& sender) {
                T& target = dynamic_cast<T&>(o);
                if constexpr (std::is_same_v<A, std::any>) {
                    (target.*method)(sender);
                } else {
                    const A* arg = std::any_cast<A>(&sender);
                    if (!arg) throwBadSender();
                    (target.*method)(*arg);
                }
            });
    }

    static void RegisterInstanceMethod(std::type_index declaringType, const std::string& name, bool isPublic,
                                       std::function<bool(engine::Object&)> isInstanceOf, Invoker invoke);

private:
    [[noreturn]] static void throwBadSender();
};

} // namespace Client::Library
