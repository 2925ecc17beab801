#pragma once
// Class names ("Client.Library.Fsm.FsmManager") mapped to factories, so code
// can resolve and create a class by its namespace-qualified name.
//
//   VESK_REGISTER_CLASS(Client::Library::Fsm::FsmManager, "Client.Library.Fsm.FsmManager",
//                       Client::Library::Base::IGameModule, Client::Library::Fsm::IFsmManager)
//   VESK_REGISTER_INTERFACE(Client::Library::Fsm::IFsmManager, "Client.Library.Fsm.IFsmManager")
//
// A class lists the bases it can be created as; createAs<B>() of a class that
// does not list B yields nullptr.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class SerializedType; // engine/core/Serialized.h

// Full name of a registered C++ type; the registration macros specialise it.
template <typename T>
struct TypeName {
    static constexpr bool known = false;
    static const char* value() { return nullptr; }
};

struct TypeInfo {
    std::string fullName; // "Client.Library.Fsm.FsmManager"
    bool isInterface = false;
    std::type_index type = typeid(void);
    // Creates an instance with the parameterless constructor (null for interfaces).
    std::function<std::shared_ptr<void>()> factory;
    // Upcasts an instance made by factory to a base, by the base's type.
    std::map<std::type_index, std::function<std::shared_ptr<void>(const std::shared_ptr<void>&)>> casts;
    // Static handlers called by name ("Send" by name); each takes the argument text.
    std::map<std::string, std::function<void(const std::string&)>> staticMethods;
    // Saved fields of a component class, for object templates (null when none).
    std::shared_ptr<const SerializedType> serialized;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();

    void add(TypeInfo info);
    const TypeInfo* find(const std::string& fullName) const;
    const TypeInfo* find(std::type_index type) const;

    // Name part after the last '.' ("FsmManager").
    static std::string shortName(const std::string& fullName);
    // Namespace part before the last '.' ("Client.Library.Fsm"; "" when none).
    static std::string namespaceOf(const std::string& fullName);

    // Creates the class and returns it as B; nullptr when the class is unknown,
    // abstract, or not a B.
    template <typename B>
    std::shared_ptr<B> createAs(const std::string& fullName) const {
        const TypeInfo* info = find(fullName);
        if (!info || !info->factory) return nullptr;
        auto obj = info->factory();
        if (!obj) return nullptr;
        auto it = info->casts.find(typeid(B));
        if (it == info->casts.end()) return nullptr;
        return std::static_pointer_cast<B>(it->second(obj));
    }

    // Full names of every registered class and interface, sorted.
    std::vector<std::string> names() const;

    // Registers a static handler of a registered class.
    bool addStaticMethod(const std::string& fullName, const std::string& method,
                         std::function<void(const std::string&)> fn);

private:
    std::map<std::string, TypeInfo> m_byName;
    std::map<std::type_index, std::string> m_byType;
};

namespace detail {
template <typename T, typename... Bases>
TypeInfo makeClassInfo(const char* name) {
    TypeInfo info;
    info.fullName = name;
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.factory = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    info.casts[typeid(T)] = [](const std::shared_ptr<void>& p) { return p; };
    (info.casts.emplace(typeid(Bases),
                        [](const std::shared_ptr<void>& p) {
                            return std::static_pointer_cast<void>(
                                std::static_pointer_cast<Bases>(std::static_pointer_cast<T>(p)));
                        }),
     ...);
    return info;
}
template <typename T>
TypeInfo makeInterfaceInfo(const char* name) {
    TypeInfo info;
    info.fullName = name;
    info.isInterface = true;
    info.type = typeid(T);
    return info;
}
struct Registrar {
    explicit Registrar(TypeInfo info) { TypeRegistry::instance().add(std::move(info)); }
};
} // namespace detail

} // namespace engine

#define VESK_TYPE_CAT2(a, b) a##b
#define VESK_TYPE_CAT(a, b) VESK_TYPE_CAT2(a, b)

// Declares the full name of a type (usable in headers, before registration).
#define VESK_TYPE_NAME(Type, Name)                  \
    template <>                                     \
    struct engine::TypeName<Type> {                 \
        static constexpr bool known = true;         \
        static const char* value() { return Name; } \
    };

// Registers a class in a .cpp file: name, factory and the bases it can be made as.
#define VESK_REGISTER_CLASS(Type, Name, ...)                                          \
    static ::engine::detail::Registrar VESK_TYPE_CAT(vesk_type_registrar_, __LINE__){ \
        ::engine::detail::makeClassInfo<Type __VA_OPT__(, ) __VA_ARGS__>(Name)};

// Registers an interface in a .cpp file.
#define VESK_REGISTER_INTERFACE(Type, Name)                                \
    static ::engine::detail::Registrar VESK_TYPE_CAT(vesk_type_registrar_, \
                                                     __LINE__){::engine::detail::makeInterfaceInfo<Type>(Name)};
