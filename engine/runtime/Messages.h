#pragma once
// Messages by name: a scene object is asked to run the method of a given
// name on each of its components that has one, with one argument of any
// kind. Component classes register the methods that may be reached this way:
//
//   Messages::registerMethod<SDKBridge>("OnNativeMsg", &SDKBridge::OnNativeMsg);
//   Messages::sendTo("[SDKBridge]", "OnNativeMsg", std::string("..."));
//
// Only objects active in the hierarchy receive messages; disabled components
// of an active object still do. An exception thrown by a receiver is caught
// and logged, and the other receivers still run. Main thread only.
#include <any>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>

namespace engine {

class Component;
class SceneObject;

class Messages {
public:
    using Invoker = std::function<void(Component& target, const std::any& argument)>;

    // A method taking one argument (a std::any parameter takes any argument),
    // or none.
    template <typename T, typename Arg>
    static void registerMethod(const std::string& name, void (T::*method)(Arg)) {
        using A = std::remove_cv_t<std::remove_reference_t<Arg>>;
        add(
            typeid(T), name, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
            [method](Component& c, const std::any& arg) {
                T& target = dynamic_cast<T&>(c);
                if constexpr (std::is_same_v<A, std::any>) {
                    (target.*method)(arg);
                } else {
                    const A* value = std::any_cast<A>(&arg);
                    if (!value) throwBadArgument(typeid(A), arg);
                    (target.*method)(*value);
                }
            });
    }
    template <typename T>
    static void registerMethod(const std::string& name, void (T::*method)()) {
        add(
            typeid(T), name, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
            [method](Component& c, const std::any&) { (dynamic_cast<T&>(c).*method)(); });
    }

    // Runs the method on every receiving component of obj; returns how many
    // ran. With requireReceiver, none is an error log "SendMessage <name> has
    // no receiver!".
    static int send(SceneObject& obj, const std::string& method, const std::any& argument = {},
                    bool requireReceiver = true);
    // The same for the first active object of that name; a missing object is
    // a warning log "SendMessage: object <name> not found!" and returns 0.
    static int sendTo(const std::string& objectName, const std::string& method, const std::any& argument = {},
                      bool requireReceiver = true);

    static bool hasMethod(const std::string& name);

private:
    static void add(std::type_index type, const std::string& name, std::function<bool(Component&)> accepts,
                    Invoker invoke);
    [[noreturn]] static void throwBadArgument(const std::type_info& wanted, const std::any& given);
};

} // namespace engine
