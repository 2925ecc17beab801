#pragma once
// ClassBuilder<C>: offers a C++ class to Lua (see State::bindClass).
//
// Instances are userdata of the class; their members answer as fields:
// methods (obj:Name(...)), properties (a getter and optional setter, e.g.
// X() / SetX(), seen as the field X), public fields. The class table holds
// static functions, static properties, constants, enums and the constructor
// (called as the class table: Foo(...)). Several functions under one name are
// overloads chosen by argument count and kinds. A derived class answers the
// members of its bases (declare them with base<B>()), also those added to a
// base later. Registration order does not matter: a class used before it is
// bound is known by its C++ name until then.
#include "engine/lua/Function.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace engine::lua {

class State;

namespace detail {
// Registration steps (Class.cpp). L is the state's main thread.
void addMethod(lua_State* L, ClassInfo* cls, std::string_view name, std::unique_ptr<Callable> c);
void addProperty(lua_State* L, ClassInfo* cls, std::string_view name, std::unique_ptr<Property> p);
void addStaticFunction(lua_State* L, ClassInfo* cls, std::string_view name, std::unique_ptr<Callable> c);
void addStaticProperty(lua_State* L, ClassInfo* cls, std::string_view name, std::unique_ptr<Property> p);
void addConstructor(lua_State* L, ClassInfo* cls, std::unique_ptr<Callable> c);
void addBase(lua_State* L, ClassInfo* cls, ClassInfo* base, CastFn cast);
void bindName(lua_State* L, ClassInfo* cls, std::string_view name);
// Pops the value on top into the class table under name.
void setStaticValue(lua_State* L, ClassInfo* cls, std::string_view name);
// `entry`: the C function of the name's closure when this is its first
// function (null: the generic entry that chooses among overloads).
void addGlobalFunction(lua_State* L, std::string_view dottedName, std::unique_ptr<Callable> c,
                       lua_CFunction entry = nullptr);
// Pops the value on top into the global path ("a.b.c" makes the tables a and a.b).
void setGlobalPath(lua_State* L, std::string_view dottedName);

template <typename E>
void pushEnumTable(lua_State* L, std::initializer_list<std::pair<std::string_view, E>> values) {
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const auto& [name, value] : values) {
        lua_pushlstring(L, name.data(), name.size());
        Stack<E>::push(L, value);
        lua_rawset(L, -3);
    }
}

template <typename C, typename B>
void* upcast(void* p) {
    return static_cast<B*>(static_cast<C*>(p));
}

// Checks that a function bound on C takes the object first.
template <typename C, typename F>
constexpr void checkTakesObject() {
    using Args = typename CallSig<F>::Args;
    static_assert(ListSize<Args>::value > 0, "a method needs the object as its first parameter");
    using P0 = typename FirstOf<Args>::type;
    static_assert(std::is_base_of_v<ObjectClass<P0>, C>,
                  "the first parameter must be the object (C&, const C&, C*, std::shared_ptr<C>, or a bound base)");
}
} // namespace detail

template <typename C>
class ClassBuilder {
public:
    ClassBuilder(State& state, const std::shared_ptr<detail::Anchor>& anchor, detail::ClassInfo* cls)
        : m_state(state), m_anchor(anchor), m_cls(cls) {}

    // Declares a base: instances answer its members, and convert to it.
    template <typename B>
    ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, C> && !std::is_same_v<B, C>, "not a base of this class");
        lua_State* L = enter();
        detail::addBase(L, m_cls, detail::classOf<B>(L), &detail::upcast<C, B>);
        return *this;
    }

    // A constructor of a class held by std::shared_ptr; Lua calls Foo(args).
    template <typename... A>
    ClassBuilder& constructor() {
        static_assert(!std::is_base_of_v<engine::Object, C>,
                      "engine objects are made by the engine (SceneObject::create, addComponent), not by Lua");
        auto make = [](A... a) { return std::make_shared<C>(std::forward<A>(a)...); };
        detail::addConstructor(enter(), m_cls,
                               detail::makeCallable<decltype(make), std::shared_ptr<C>>(make,
                                                                                        detail::TypeList<A...>{}));
        return *this;
    }

    // A method: a member function of C or of a base, or a function taking the object first.
    template <typename F>
    ClassBuilder& method(std::string_view name, F f) {
        lua_State* L = enter();
        if constexpr (std::is_member_function_pointer_v<F>) {
            detail::addMethod(L, m_cls, name, detail::makeMember<C>(f));
        } else {
            detail::checkTakesObject<C, F>();
            detail::addMethod(L, m_cls, name, detail::makeFree(f));
        }
        return *this;
    }

    // A read-only property: a const member function, or a function taking the object.
    template <typename G>
    ClassBuilder& property(std::string_view name, G getter) {
        detail::addProperty(enter(), m_cls, name,
                            std::make_unique<detail::AccessorProperty<C, G, std::nullptr_t>>(std::string(name), getter,
                                                                                             nullptr));
        return *this;
    }
    // A property with a setter (member function taking the value, or function taking object and value).
    template <typename G, typename S>
    ClassBuilder& property(std::string_view name, G getter, S setter) {
        detail::addProperty(enter(), m_cls, name,
                            std::make_unique<detail::AccessorProperty<C, G, S>>(std::string(name), getter, setter));
        return *this;
    }

    // A public data member; const members are read-only.
    template <typename M, typename B>
    ClassBuilder& field(std::string_view name, M B::*ptr) {
        static_assert(std::is_base_of_v<B, C>, "field of an unrelated class");
        detail::addProperty(enter(), m_cls, name,
                            std::make_unique<detail::FieldProperty<C, M, B>>(std::string(name), ptr));
        return *this;
    }

    template <typename F>
    ClassBuilder& staticFunction(std::string_view name, F f) {
        detail::addStaticFunction(enter(), m_cls, name, detail::makeFree(f));
        return *this;
    }

    template <typename G>
    ClassBuilder& staticProperty(std::string_view name, G getter) {
        detail::addStaticProperty(enter(), m_cls, name,
                                  std::make_unique<detail::StaticProperty<G, std::nullptr_t>>(std::string(name), getter,
                                                                                              nullptr));
        return *this;
    }
    template <typename G, typename S>
    ClassBuilder& staticProperty(std::string_view name, G getter, S setter) {
        detail::addStaticProperty(enter(), m_cls, name,
                                  std::make_unique<detail::StaticProperty<G, S>>(std::string(name), getter, setter));
        return *this;
    }

    // A value stored once in the class table.
    template <typename V>
    ClassBuilder& constant(std::string_view name, const V& value) {
        lua_State* L = enter();
        const int top = lua_gettop(L);
        Stack<detail::PushAs<V>>::push(L, value);
        detail::setStaticValue(L, m_cls, name);
        lua_settop(L, top);
        return *this;
    }

    // An enum as a table of numbers in the class table (Foo.Kind.A).
    template <typename E>
    ClassBuilder& enumeration(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values) {
        static_assert(std::is_enum_v<E>);
        lua_State* L = enter();
        const int top = lua_gettop(L);
        detail::pushEnumTable(L, values);
        detail::setStaticValue(L, m_cls, name);
        lua_settop(L, top);
        return *this;
    }

    // A function offered as a method of its first parameter's class (see State::extension).
    template <typename F>
    ClassBuilder& extension(std::string_view name, F f);

    State& state() const { return m_state; }

private:
    lua_State* enter() const { return m_anchor->enter(); }

    State& m_state;
    std::shared_ptr<detail::Anchor> m_anchor;
    detail::ClassInfo* m_cls;
};

} // namespace engine::lua
