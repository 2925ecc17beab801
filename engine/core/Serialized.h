#pragma once
// Serialized fields: what an object template saves of a component and sets
// again when it instantiates one. A component class declares its fields once,
// in its own .cpp file, next to its other registrations:
//
//   VESK_SERIALIZED_COMPONENT(engine::ui::Image, "Engine.UI.Image", engine::ui::Graphic) {
//       fields.add("sprite", &Image::sprite, &Image::setSprite)          // getter and setter
//           .add("fillAmount", &Image::fillAmount, &Image::setFillAmount)
//           .add("m_waitCount", &Panel::m_waitCount)                      // a public data member
//           .enumeration("type", &Image::type, &Image::setType,
//                        {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}});
//   }
//
// The name is the class's name in the type registry (and in templates). The
// optional class after it is the direct base: its fields come first, and a
// reference field typed as the base accepts the class. Fields are set in the
// order they are declared, base fields first. A field is one line here: the
// template reader and writer take every field from this list.
//
// Field value kinds: bool, integers, float, double, std::string, enums (saved
// by name, through enumeration()), glm vectors and quaternions and any type
// with a FloatTuple (Color, Rect), references to scene objects and components
// of the same template (T*, Ref<T>), assets by kind and name (std::shared_ptr<T>
// of a type with an AssetKind), and std::vector of any of these.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SerializedTraits.h"
#include "engine/core/TypeRegistry.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <initializer_list>
#include <limits>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Component;
class SceneObject;
class SerializedType;
class Transform;

// A template that cannot be read, written or instantiated.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds an asset for a template by kind ("Sprite") and name; null when absent.
using AssetResolver = std::function<std::shared_ptr<Object>(const std::string& kind, const std::string& name)>;

namespace serial {

using Json = nlohmann::ordered_json;

// What a reference id of the template stands for.
struct Target {
    int index = -1;                       // slot of the instance (ApplyContext::objects)
    bool isObject = false;                // a scene object, else a component
    const SerializedType* type = nullptr; // component's type (transforms included)
};

class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual const Target* target(long long id) const = 0;
    virtual std::shared_ptr<Object> asset(const std::string& kind, const std::string& name) const = 0;
    // Throws a TemplateError naming the field being read.
    [[noreturn]] void fail(const std::string& what) const {
        raise(what);
        throw TemplateError(what);
    }

protected:
    virtual void raise(const std::string& what) const = 0;
};

struct ApplyContext {
    std::vector<Object*> objects; // by Target::index
};

class WriteContext {
public:
    virtual ~WriteContext() = default;
    // Id of an object or component of the tree being written; 0 when outside it.
    virtual int idOf(const Object* obj) const = 0;
    // A reference that cannot be kept (written as null).
    virtual void warn(const std::string& what) = 0;
    [[noreturn]] void fail(const std::string& what) const {
        raise(what);
        throw TemplateError(what);
    }

protected:
    virtual void raise(const std::string& what) const = 0;
};

// Registered name of a type, else its C++ name.
std::string typeLabel(const std::type_info& type);
// True when a component of this type is a T (checked on the type's prototype).
bool typeIsA(const SerializedType& type, const std::function<bool(const Component&)>& test);

template <typename V, typename = void>
struct Codec; // no serialized form for this type

template <>
struct Codec<bool> {
    using Prepared = bool;
    static bool read(const Json& j, const ReadContext& c) {
        if (!j.is_boolean()) c.fail("expected true or false");
        return j.get<bool>();
    }
    static bool resolve(bool v, ApplyContext&) { return v; }
    static Json write(bool v, WriteContext&) { return v; }
};

template <typename V>
struct Codec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    using Prepared = V;
    static V read(const Json& j, const ReadContext& c) {
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<V>::max())) c.fail("integer out of range");
            return static_cast<V>(u);
        }
        if (j.is_number_integer()) {
            auto s = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<V>) {
                if (s < 0) c.fail("integer out of range");
                if (static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
                    c.fail("integer out of range");
            } else {
                if (s < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
                    s > static_cast<std::int64_t>(std::numeric_limits<V>::max()))
                    c.fail("integer out of range");
            }
            return static_cast<V>(s);
        }
        c.fail("expected an integer");
    }
    static V resolve(V v, ApplyContext&) { return v; }
    static Json write(V v, WriteContext&) { return v; }
};

template <typename V>
struct Codec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    using Prepared = V;
    static V read(const Json& j, const ReadContext& c) {
        if (!j.is_number()) c.fail("expected a number");
        return j.get<V>();
    }
    static V resolve(V v, ApplyContext&) { return v; }
    static Json write(V v, WriteContext&) { return v; }
};

template <>
struct Codec<std::string> {
    using Prepared = std::string;
    static std::string read(const Json& j, const ReadContext& c) {
        if (!j.is_string()) c.fail("expected a string");
        return j.get<std::string>();
    }
    static const std::string& resolve(const std::string& v, ApplyContext&) { return v; }
    static Json write(const std::string& v, WriteContext&) { return v; }
};

} // namespace serial

template <int N>
struct FloatTuple<glm::vec<N, float, glm::defaultp>> {
    static constexpr int size = N;
    static void get(const glm::vec<N, float, glm::defaultp>& v, float* out) {
        for (int i = 0; i < N; ++i) out[i] = v[i];
    }
    static glm::vec<N, float, glm::defaultp> make(const float* in) {
        glm::vec<N, float, glm::defaultp> v;
        for (int i = 0; i < N; ++i) v[i] = in[i];
        return v;
    }
};
// Quaternions as x, y, z, w.
template <>
struct FloatTuple<glm::quat> {
    static constexpr int size = 4;
    static void get(const glm::quat& q, float* out) {
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
    }
    static glm::quat make(const float* in) { return glm::quat(in[3], in[0], in[1], in[2]); }
};

namespace serial {

// Arrays of floats: glm vectors and quaternions, and FloatTuple types.
template <typename V>
struct FloatArrayCodec {
    static constexpr int N = FloatTuple<V>::size;
    using Prepared = V;
    static V read(const Json& j, const ReadContext& c) {
        if (!j.is_array() || j.size() != static_cast<std::size_t>(N))
            c.fail("expected an array of " + std::to_string(N) + " numbers");
        float f[N];
        for (int i = 0; i < N; ++i) {
            if (!j[static_cast<std::size_t>(i)].is_number()) c.fail("expected an array of numbers");
            f[i] = j[static_cast<std::size_t>(i)].template get<float>();
        }
        return FloatTuple<V>::make(f);
    }
    static const V& resolve(const V& v, ApplyContext&) { return v; }
    static Json write(const V& v, WriteContext&) {
        float f[N];
        FloatTuple<V>::get(v, f);
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(f[i]);
        return a;
    }
};

template <typename V>
struct Codec<V, std::enable_if_t<(FloatTuple<V>::size > 0)>> : FloatArrayCodec<V> {};

// References to scene objects and components of the same template.
template <typename T>
struct RefCodec {
    static_assert(std::is_base_of_v<Object, T>);
    using Prepared = int;
    static int read(const Json& j, const ReadContext& c) {
        if (j.is_null()) return -1;
        if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_number_integer())
            c.fail("expected null or {\"ref\": id}");
        const long long id = j["ref"].get<long long>();
        const Target* t = c.target(id);
        if (!t) c.fail("refers to id " + std::to_string(id) + ", which is not in the template");
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (!t->isObject)
                c.fail("refers to id " + std::to_string(id) + ", a component; a scene object is expected");
        } else if constexpr (std::is_base_of_v<Component, T>) {
            if (t->isObject)
                c.fail("refers to id " + std::to_string(id) + ", a scene object; a " + typeLabel(typeid(T)) +
                       " is expected");
            if (!typeIsA(*t->type, [](const Component& p) { return dynamic_cast<const T*>(&p) != nullptr; }))
                c.fail("refers to id " + std::to_string(id) + ", which is not a " + typeLabel(typeid(T)));
        }
        return t->index;
    }
    static T* resolve(int index, ApplyContext& a) {
        if (index < 0 || index >= static_cast<int>(a.objects.size())) return nullptr;
        return dynamic_cast<T*>(a.objects[static_cast<std::size_t>(index)]);
    }
    static Json write(const T* p, WriteContext& w) {
        if (!p || p->isDestroyed()) return nullptr;
        int id = w.idOf(p);
        if (!id) {
            w.warn("refers to " + p->toString() + ", which is outside the tree; saved as null");
            return nullptr;
        }
        return Json{{"ref", id}};
    }
};

template <typename T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> : RefCodec<T> {};
template <typename T>
struct Codec<Ref<T>> {
    using Prepared = int;
    static int read(const Json& j, const ReadContext& c) { return RefCodec<T>::read(j, c); }
    static Ref<T> resolve(int index, ApplyContext& a) { return Ref<T>(RefCodec<T>::resolve(index, a)); }
    static Json write(const Ref<T>& r, WriteContext& w) { return RefCodec<T>::write(r.get(), w); }
};

// Assets by kind and name.
template <typename T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<AssetKind<T>::name != nullptr>> {
    using Prepared = std::shared_ptr<T>;
    static std::shared_ptr<T> read(const Json& j, const ReadContext& c) {
        if (j.is_null()) return nullptr;
        const std::string kind = AssetKind<T>::name;
        if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
            c.fail("expected null or {\"asset\": name, \"kind\": \"" + kind + "\"}");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "asset" && it.key() != "kind")
                c.fail("unknown key \"" + it.key() + "\" in an asset reference");
        if (j.contains("kind") && (!j["kind"].is_string() || j["kind"].get<std::string>() != kind))
            c.fail("asset kind must be \"" + kind + "\"");
        const std::string name = j["asset"].get<std::string>();
        auto obj = c.asset(kind, name);
        if (!obj) c.fail("asset \"" + name + "\" of kind " + kind + " not found");
        auto typed = std::dynamic_pointer_cast<T>(obj);
        if (!typed) c.fail("asset \"" + name + "\" is not a " + kind);
        return typed;
    }
    static const std::shared_ptr<T>& resolve(const std::shared_ptr<T>& p, ApplyContext&) { return p; }
    static Json write(const std::shared_ptr<T>& p, WriteContext& w) {
        if (!p || p->isDestroyed()) return nullptr;
        if (p->name().empty()) w.fail(std::string("an asset of kind ") + AssetKind<T>::name + " has no name");
        return Json{{"asset", p->name()}, {"kind", AssetKind<T>::name}};
    }
};

template <typename V>
struct Codec<std::vector<V>> {
    using Elem = Codec<V>;
    using Prepared = std::vector<typename Elem::Prepared>;
    static Prepared read(const Json& j, const ReadContext& c) {
        if (!j.is_array()) c.fail("expected an array");
        Prepared out;
        out.reserve(j.size());
        for (const auto& e : j) out.push_back(Elem::read(e, c));
        return out;
    }
    static std::vector<V> resolve(const Prepared& p, ApplyContext& a) {
        std::vector<V> out;
        out.reserve(p.size());
        for (const auto& e : p) out.push_back(V(Elem::resolve(e, a)));
        return out;
    }
    static Json write(const std::vector<V>& v, WriteContext& w) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Elem::write(e, w));
        return a;
    }
};

} // namespace serial

// One saved field of a component type.
class FieldInfo {
public:
    explicit FieldInfo(std::string name) : m_name(std::move(name)) {}
    virtual ~FieldInfo() = default;
    const std::string& name() const { return m_name; }

    // Checks a saved value and prepares it (assets resolved, references kept as slots).
    virtual std::any read(const serial::Json& value, const serial::ReadContext& ctx) const = 0;
    // Size and alignment of a prepared value kept in place (a template keeps
    // its values one after another in one block).
    virtual std::size_t storedSize() const = 0;
    virtual std::size_t storedAlign() const = 0;
    // Moves a value read() prepared into uninitialised storage at `at`.
    virtual void store(std::any&& prepared, void* at) const = 0;
    // Ends the life of a value store() made.
    virtual void destroyStored(void* at) const = 0;
    // Sets a stored value on a component.
    virtual void apply(Component& target, const void* stored, serial::ApplyContext& ctx) const = 0;
    // The component's current value in saved form.
    virtual serial::Json write(const Component& source, serial::WriteContext& ctx) const = 0;

private:
    std::string m_name;
};

namespace detail {
// A field whose prepared values are of type P.
template <typename P>
class StoredField : public FieldInfo {
public:
    static_assert(alignof(P) <= alignof(std::max_align_t));
    using FieldInfo::FieldInfo;
    std::size_t storedSize() const final { return sizeof(P); }
    std::size_t storedAlign() const final { return alignof(P); }
    void store(std::any&& prepared, void* at) const final { ::new (at) P(std::move(*std::any_cast<P>(&prepared))); }
    void destroyStored(void* at) const final { static_cast<P*>(at)->~P(); }

protected:
    static const P& stored(const void* at) { return *static_cast<const P*>(at); }
};

template <typename T, typename V, typename Get, typename Set>
class AccessorField final : public StoredField<typename serial::Codec<V>::Prepared> {
public:
    using C = serial::Codec<V>;
    using P = typename C::Prepared;
    AccessorField(std::string name, Get get, Set set)
        : StoredField<P>(std::move(name)), m_get(std::move(get)), m_set(std::move(set)) {}
    std::any read(const serial::Json& j, const serial::ReadContext& c) const override {
        return std::any(P(C::read(j, c)));
    }
    void apply(Component& target, const void* at, serial::ApplyContext& a) const override {
        // The resolved value goes to the setter as it is (a reference to the
        // stored value where the codec keeps it as the field's type).
        using R = decltype(C::resolve(this->stored(at), a));
        if constexpr (std::is_invocable_v<const Set&, T&, R>)
            std::invoke(m_set, static_cast<T&>(target), C::resolve(this->stored(at), a));
        else std::invoke(m_set, static_cast<T&>(target), V(C::resolve(this->stored(at), a)));
    }
    serial::Json write(const Component& source, serial::WriteContext& w) const override {
        return C::write(std::invoke(m_get, static_cast<const T&>(source)), w);
    }

private:
    Get m_get;
    Set m_set;
};

template <typename T, typename E, typename Get, typename Set>
class EnumField final : public StoredField<E> {
public:
    EnumField(std::string name, Get get, Set set, std::vector<std::pair<std::string, E>> names)
        : StoredField<E>(std::move(name)), m_get(std::move(get)), m_set(std::move(set)), m_names(std::move(names)) {}
    std::any read(const serial::Json& j, const serial::ReadContext& c) const override {
        if (j.is_string())
            for (const auto& [n, v] : m_names)
                if (n == j.get<std::string>()) return std::any(v);
        std::string allowed;
        for (const auto& [n, v] : m_names) allowed += (allowed.empty() ? "" : ", ") + n;
        c.fail("expected one of " + allowed);
    }
    void apply(Component& target, const void* at, serial::ApplyContext&) const override {
        std::invoke(m_set, static_cast<T&>(target), this->stored(at));
    }
    serial::Json write(const Component& source, serial::WriteContext& w) const override {
        E v = std::invoke(m_get, static_cast<const T&>(source));
        for (const auto& [n, e] : m_names)
            if (e == v) return n;
        w.fail("field \"" + this->name() + "\" holds a value with no saved name");
    }

private:
    Get m_get;
    Set m_set;
    std::vector<std::pair<std::string, E>> m_names;
};
} // namespace detail

// Builder handed to a type's field declarations.
template <typename T>
class FieldList {
public:
    explicit FieldList(std::vector<std::unique_ptr<FieldInfo>>& out) : m_out(out) {}

    // A public data member.
    template <typename V, typename B>
    FieldList& add(std::string name, V B::*member) {
        static_assert(std::is_base_of_v<B, T>);
        auto get = [member](const T& t) -> const V& { return t.*member; };
        auto set = [member](T& t, V v) { t.*member = std::move(v); };
        return push<V>(std::move(name), get, set);
    }
    // A getter and a setter (member functions or callables taking the object).
    template <typename Get, typename Set>
    FieldList& add(std::string name, Get get, Set set) {
        using V = std::decay_t<std::invoke_result_t<Get, const T&>>;
        return push<V>(std::move(name), get, set);
    }
    // An enum saved by name.
    template <typename Get, typename Set, typename E = std::decay_t<std::invoke_result_t<Get, const T&>>>
    FieldList& enumeration(std::string name, Get get, Set set, std::initializer_list<std::pair<const char*, E>> names) {
        static_assert(std::is_enum_v<E>);
        std::vector<std::pair<std::string, E>> list;
        for (const auto& [n, v] : names) list.emplace_back(n, v);
        m_out.push_back(
            std::make_unique<detail::EnumField<T, E, Get, Set>>(std::move(name), get, set, std::move(list)));
        return *this;
    }
    template <typename E, typename B>
    FieldList& enumeration(std::string name, E B::*member, std::initializer_list<std::pair<const char*, E>> names) {
        auto get = [member](const T& t) { return t.*member; };
        auto set = [member](T& t, E v) { t.*member = v; };
        return enumeration(std::move(name), get, set, names);
    }

private:
    template <typename V, typename Get, typename Set>
    FieldList& push(std::string name, Get get, Set set) {
        m_out.push_back(std::make_unique<detail::AccessorField<T, V, Get, Set>>(std::move(name), get, set));
        return *this;
    }
    std::vector<std::unique_ptr<FieldInfo>>& m_out;
};

// The saved form of one component type: how to make it and its fields.
class SerializedType {
public:
    using Cloner = std::shared_ptr<Component> (*)(const Component&);
    using Creator = std::shared_ptr<Component> (*)();
    using Declare = std::function<void(std::vector<std::unique_ptr<FieldInfo>>&)>;

    SerializedType(std::string name, std::type_index type, std::vector<std::type_index> bases, Creator create,
                   Cloner cloner, bool isTransform, Declare declare);

    const std::string& name() const { return m_name; }
    std::type_index type() const { return m_type; }
    bool isTransform() const { return m_isTransform; }
    // A new instance, not attached to any scene object.
    std::shared_ptr<Component> create() const { return m_create(); }
    Cloner cloner() const { return m_cloner; }
    // Base fields first, then the type's own, in declaration order.
    const std::vector<const FieldInfo*>& fields() const;
    const FieldInfo* field(const std::string& name) const;
    // One unattached instance kept for type tests.
    const Component& prototype() const;

    // The registered type of a component's dynamic class; null when none.
    static const SerializedType* of(const Component& c);
    static const SerializedType* find(const std::string& name);
    static const SerializedType* find(std::type_index type);

private:
    std::string m_name;
    std::type_index m_type;
    std::vector<std::type_index> m_bases;
    Creator m_create;
    Cloner m_cloner;
    bool m_isTransform;
    Declare m_declare;
    // Built on first use, from any thread (bundle templates are read on workers).
    mutable std::once_flag m_builtOnce;
    mutable std::once_flag m_prototypeOnce;
    mutable std::vector<std::unique_ptr<FieldInfo>> m_own;
    mutable std::vector<const FieldInfo*> m_all;
    mutable std::shared_ptr<Component> m_prototype;
};

namespace detail {
template <typename T>
std::shared_ptr<Component> createSerialized() {
    return makeComponent<T>();
}
template <typename T>
std::shared_ptr<Component> cloneSerialized(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) return makeComponent<T>(static_cast<const T&>(c));
    else return makeComponent<T>();
}
void addSerializedType(TypeInfo info, std::shared_ptr<SerializedType> type);

template <typename T, typename... Bases>
struct SerializedRegistrar {
    static_assert(sizeof...(Bases) <= 1, "list only the direct base");
    SerializedRegistrar(const char* name, void (*declare)(FieldList<T>&)) {
        static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                      "a serialized component needs a parameterless constructor");
        std::vector<std::type_index> bases{std::type_index(typeid(Bases))...};
        auto type = std::make_shared<SerializedType>(name, typeid(T), std::move(bases), &createSerialized<T>,
                                                     &cloneSerialized<T>, std::is_base_of_v<Transform, T>,
                                                     [declare](std::vector<std::unique_ptr<FieldInfo>>& out) {
                                                         FieldList<T> list(out);
                                                         declare(list);
                                                     });
        addSerializedType(makeClassInfo<T, Component, Bases...>(name), std::move(type));
    }
};
} // namespace detail

} // namespace engine

// Declares the saved fields of a component class (in its .cpp file).
#define VESK_SERIALIZED_COMPONENT(Type, Name, ...)                                                     \
    static void VESK_TYPE_CAT(vesk_fields_, __LINE__)(::engine::FieldList<Type>&);                     \
    static const ::engine::detail::SerializedRegistrar<Type __VA_OPT__(, ) __VA_ARGS__> VESK_TYPE_CAT( \
        vesk_serialized_, __LINE__){Name, &VESK_TYPE_CAT(vesk_fields_, __LINE__)};                     \
    static void VESK_TYPE_CAT(vesk_fields_, __LINE__)([[maybe_unused]] ::engine::FieldList<Type> & fields)
