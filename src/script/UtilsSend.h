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

    // Where a registered method is declared: its class and argument type, and
    // a way to tell whether another declaring class derives from its class
    // (an override on a derived class hides the base class's method).
    struct Declaration {
        std::type_index declaringType = typeid(void);
        std::type_index argType = typeid(void);
        // Throws a null pointer of the declaring class.
        std::function<void()> throwPointer;
        // True when a pointer thrown by `thrower` converts to the declaring class.
        std::function<bool(const std::function<void()>& thrower)> catchesPointer;

        template <typename T, typename A>
        static Declaration of() {
            Declaration d;
            d.declaringType = typeid(T);
            d.argType = typeid(A);
            d.throwPointer = [] { throw static_cast<T*>(nullptr); };
            d.catchesPointer = [](const std::function<void()>& thrower) {
                try {
                    thrower();
                } catch (T*) {
                    return true;
                } catch (...) {
                }
                return false;
            };
            return d;
        }
    };

    // Registers a one-argument instance method of T under a name. The same
    // class, name and argument type registered again replaces the method.
    template <typename T, typename Arg>
    static void RegisterMessage(const std::string& name, void (T::*method)(Arg), bool isPublic = true) {
        using A = std::remove_cv_t<std::remove_reference_t<Arg>>;
        RegisterInstanceMethod(
            Declaration::of<T, A>(), name, isPublic, [](engine::Object& o) { return dynamic_cast<T*>(&o) != nullptr; },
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

    static void RegisterInstanceMethod(Declaration declaration, const std::string& name, bool isPublic,
                                       std::function<bool(engine::Object&)> isInstanceOf, Invoker invoke);

private:
    [[noreturn]] static void throwBadSender();
};

} // namespace Client::Library
