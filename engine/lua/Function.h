#pragma once
// Calls across the border: C++ functions bound for Lua (argument conversion,
// overload scores, results), Lua functions as std::function delegates, and
// the template members of the value handles.
#include "engine/lua/Stack.h"

#include <functional>
#include <tuple>
#include <utility>

namespace engine::lua {

namespace detail {

template <typename... T>
struct TypeList {};

// Signature of a function pointer, member function pointer or functor.
template <typename F>
struct Sig : Sig<decltype(&F::operator())> {
    static constexpr bool isMember = false; // a functor's operator() is called as a plain function
};
template <typename R, typename... A>
struct FnSig {
    using Ret = R;
    using Args = TypeList<A...>;
    static constexpr bool isMember = false;
};
template <typename R, typename K, typename... A>
struct MemberSig {
    using Ret = R;
    using Args = TypeList<A...>;
    using Class = K;
    static constexpr bool isMember = true;
};
template <typename R, typename... A>
struct Sig<R (*)(A...)> : FnSig<R, A...> {};
template <typename R, typename... A>
struct Sig<R (*)(A...) noexcept> : FnSig<R, A...> {};
template <typename R, typename... A>
struct Sig<R(A...)> : FnSig<R, A...> {};
template <typename R, typename K, typename... A>
struct Sig<R (K::*)(A...)> : MemberSig<R, K, A...> {};
template <typename R, typename K, typename... A>
struct Sig<R (K::*)(A...) const> : MemberSig<R, K, A...> {};
template <typename R, typename K, typename... A>
struct Sig<R (K::*)(A...) noexcept> : MemberSig<R, K, A...> {};
template <typename R, typename K, typename... A>
struct Sig<R (K::*)(A...) const noexcept> : MemberSig<R, K, A...> {};

// For functors, Sig<decltype(&F::operator())> is a MemberSig; FunctorSig
// keeps its parameters and result as a plain function's.
template <typename F, typename = void>
struct CallSig : Sig<F> {};
template <typename F>
struct CallSig<F, std::void_t<decltype(&F::operator())>> {
    using Inner = Sig<decltype(&F::operator())>;
    using Ret = typename Inner::Ret;
    using Args = typename Inner::Args;
    static constexpr bool isMember = false;
};

template <typename T>
struct FirstOf;
template <typename A0, typename... A>
struct FirstOf<TypeList<A0, A...>> {
    using type = A0;
};
template <typename T>
struct SecondOf;
template <typename A0, typename A1, typename... A>
struct SecondOf<TypeList<A0, A1, A...>> {
    using type = A1;
};
template <typename T>
struct ListSize;
template <typename... A>
struct ListSize<TypeList<A...>> {
    static constexpr std::size_t value = sizeof...(A);
};

// The class a first parameter refers to: C&, const C&, C*, shared_ptr<C>, Ref<C>.
template <typename P>
struct ObjectClassOf {
    using type = std::remove_cvref_t<P>;
};
template <typename P>
struct ObjectClassOf<P*> {
    using type = std::remove_cv_t<P>;
};
template <typename P>
struct ObjectClassOf<P* const> {
    using type = std::remove_cv_t<P>;
};
template <typename P>
struct ObjectClassOf<std::shared_ptr<P>> {
    using type = std::remove_cv_t<P>;
};
template <typename P>
struct ObjectClassOf<engine::Ref<P>> {
    using type = P;
};
template <typename P>
using ObjectClass = typename ObjectClassOf<std::remove_cvref_t<P>>::type;

template <typename T>
inline constexpr bool isOptional = false;
template <typename T>
inline constexpr bool isOptional<std::optional<T>> = true;

// Parameters from the first of a run of trailing std::optional may be left out.
template <typename... A>
constexpr int minArgs() {
    constexpr bool opt[] = {isOptional<std::remove_cvref_t<A>>..., false};
    int n = static_cast<int>(sizeof...(A));
    while (n > 0 && opt[n - 1]) --n;
    return n;
}

// The object a member function is called on.
template <typename C>
struct SelfArg {};

// How one parameter of type P is taken from the stack and passed on.
template <typename P>
struct Arg {
    using T = std::remove_cvref_t<P>;
    using Hold = T;
    static Hold get(lua_State* L, int idx) { return Stack<T>::get(L, idx); }
    static decltype(auto) pass(Hold& h) {
        if constexpr (std::is_lvalue_reference_v<P>) return (h);
        else return std::move(h);
    }
    static int match(lua_State* L, int idx) { return Stack<T>::match(L, idx); }
};

// A bound class taken by reference: the object itself, never a copy.
template <typename P>
requires(std::is_lvalue_reference_v<P>&& UserType<std::remove_cvref_t<P>>) struct Arg<P> {
    using T = std::remove_cvref_t<P>;
    using Hold = T*;
    static Hold get(lua_State* L, int idx) { return &objectRef<T>(L, idx); }
    static T& pass(Hold h) { return *h; }
    static int match(lua_State* L, int idx) { return objectMatch<T>(L, idx, false); }
};

template <typename C>
struct Arg<SelfArg<C>> {
    using Hold = C*;
    static Hold get(lua_State* L, int idx) { return &objectRef<C>(L, idx); }
    static C& pass(Hold h) { return *h; }
    static int match(lua_State* L, int idx) { return objectMatch<C>(L, idx, false); }
};

// Pushes a function's result.
template <typename R, typename V>
void pushResult(lua_State* L, V&& v) {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && UserType<T>) {
        if constexpr (std::is_base_of_v<engine::Object, T> || requires(T * q) { q->weak_from_this(); })
            pushPointer(L, &v);
        else Stack<T>::push(L, v); // a reference without shared ownership goes as a copy
    } else {
        Stack<T>::push(L, std::forward<V>(v));
    }
}

// Pushes a value handed from C++ to Lua: objects of bound classes taken by
// reference keep their identity where they can (engine objects, shared_from_this).
template <typename V>
void pushValue(lua_State* L, const V& v) {
    if constexpr (std::is_same_v<PushAs<V>, const char*>) Stack<const char*>::push(L, v);
    else pushResult<const V&>(L, v);
}

// Error for a bad argument at position pos of callable c.
[[noreturn]] void argumentError(lua_State* L, const Callable& c, int pos, const ConversionError& e);

template <typename A>
typename Arg<A>::Hold argAt(lua_State* L, int idx, int pos, const Callable& c) {
    try {
        return Arg<A>::get(L, idx);
    } catch (const ConversionError& e) {
        argumentError(L, c, pos, e);
    }
}

template <typename R, typename... A, typename F, std::size_t... I>
int invokeWith(lua_State* L, int first, const F& fn, const Callable& c, std::index_sequence<I...>) {
    std::tuple<typename Arg<A>::Hold...> held{argAt<A>(L, first + static_cast<int>(I), static_cast<int>(I), c)...};
    (void)held;
    if constexpr (std::is_void_v<R>) {
        std::invoke(fn, Arg<A>::pass(std::get<I>(held))...);
        return 0;
    } else {
        pushResult<R>(L, std::invoke(fn, Arg<A>::pass(std::get<I>(held))...));
        return 1;
    }
}

template <typename... A, std::size_t... I>
int matchWith(lua_State* L, int first, int nargs, std::index_sequence<I...>) {
    if (nargs < minArgs<A...>() || nargs > static_cast<int>(sizeof...(A))) return -1;
    (void)L;
    (void)first;
    int score = 0;
    bool ok = true;
    ((ok = ok &&
           [&] {
               int s = Arg<A>::match(L, first + static_cast<int>(I));
               score += s;
               return s > 0;
           }()),
     ...);
    return ok ? score : -1;
}

template <typename F, typename R, typename... A>
struct FunctionCallable final : Callable {
    explicit FunctionCallable(F f) : fn(std::move(f)) {}
    int call(lua_State* L, int first) const override {
        return invokeWith<R, A...>(L, first, fn, *this, std::index_sequence_for<A...>{});
    }
    int match(lua_State* L, int first, int nargs) const override {
        return matchWith<A...>(L, first, nargs, std::index_sequence_for<A...>{});
    }
    F fn;
};

template <typename F, typename R, typename... A>
std::unique_ptr<Callable> makeCallable(F f, TypeList<A...>) {
    return std::make_unique<FunctionCallable<F, R, A...>>(std::move(f));
}

// A free function or functor: every parameter from the stack.
template <typename F>
std::unique_ptr<Callable> makeFree(F f) {
    using S = CallSig<F>;
    static_assert(!S::isMember, "a member function needs a class: bind it with ClassBuilder::method");
    return makeCallable<F, typename S::Ret>(std::move(f), typename S::Args{});
}

template <typename L1, typename L2>
struct Concat;
template <typename... A, typename... B>
struct Concat<TypeList<A...>, TypeList<B...>> {
    using type = TypeList<A..., B...>;
};

// The callable type makeFree makes for F.
template <typename F, typename R, typename L>
struct FreeCallableOf;
template <typename F, typename R, typename... A>
struct FreeCallableOf<F, R, TypeList<A...>> {
    using type = FunctionCallable<F, R, A...>;
};
template <typename F>
using FreeCallable = typename FreeCallableOf<F, typename CallSig<F>::Ret, typename CallSig<F>::Args>::type;

// The closure entry of a global function whose first overload is a C: while
// that stays the only overload (overloads are only ever appended) it is
// called directly, with no virtual call; with more, they are chosen as usual.
template <typename C>
int firstOverloadEntry(lua_State* L) {
    const auto* m = static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (m->overloads.size() == 1) [[likely]] {
        const auto* only = static_cast<const C*>(m->overloads.front().get());
        return protect(L, [&] { return only->C::call(L, 1); });
    }
    return protect(L, [&] { return m->invoke(L, 1); });
}

// A member function of C (or of a base of C) called on an object of C.
template <typename C, typename F>
std::unique_ptr<Callable> makeMember(F f) {
    using S = Sig<F>;
    static_assert(std::is_base_of_v<typename S::Class, C>, "member function of an unrelated class");
    using Args = typename Concat<TypeList<SelfArg<C>>, typename S::Args>::type;
    return makeCallable<F, typename S::Ret>(std::move(f), Args{});
}

// A Lua function seen as a C++ callable.
template <typename R, typename... A>
struct LuaDelegate {
    LuaFunction fn;
    [[gnu::flatten]] R operator()(A... args) const { return fn.template call<R>(args...); }
};

// Property accessors.
[[noreturn]] void destroyedMember(lua_State* L, int self, const char* action, const std::string& name);
[[noreturn]] void valueError(const std::string& name, const ConversionError& e);

template <typename C>
C& selfOf(lua_State* L, int self, const char* action, const std::string& name) {
    C* out = nullptr;
    Lookup r = lookupObject<C>(L, self, out);
    if (r == Lookup::Destroyed) destroyedMember(L, self, action, name);
    if (r != Lookup::Ok) throwLookup<C>(L, self, r);
    return *out;
}

template <typename V>
V valueAt(lua_State* L, int idx, const std::string& name) {
    try {
        return Stack<V>::get(L, idx);
    } catch (const ConversionError& e) {
        valueError(name, e);
    }
}

// Getter and optional setter: member functions of C (or a base), or functors
// taking the object first.
template <typename C, typename G, typename S>
struct AccessorProperty final : Property {
    AccessorProperty(std::string n, G g, S s) : name(std::move(n)), getter(std::move(g)), setter(std::move(s)) {
        writable = !std::is_same_v<S, std::nullptr_t>;
    }
    int get(lua_State* L, int self) const override {
        C& obj = selfOf<C>(L, self, "read", name);
        using R = decltype(std::invoke(getter, obj));
        pushResult<R>(L, std::invoke(getter, obj));
        return 1;
    }
    void set(lua_State* L, int self, int value) const override {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            C& obj = selfOf<C>(L, self, "write", name);
            using SS = CallSig<S>;
            using P = typename std::conditional_t<SS::isMember, FirstOf<typename SS::Args>,
                                                  SecondOf<typename SS::Args>>::type;
            using V = std::remove_cvref_t<P>;
            if constexpr (std::is_lvalue_reference_v<P> && UserType<V>) {
                V* v = nullptr;
                try {
                    v = &objectRef<V>(L, value);
                } catch (const ConversionError& e) {
                    valueError(name, e);
                }
                std::invoke(setter, obj, *v);
            } else {
                std::invoke(setter, obj, valueAt<V>(L, value, name));
            }
        }
    }
    std::string name;
    G getter;
    S setter;
};

template <typename C, typename M, typename B>
struct FieldProperty final : Property {
    FieldProperty(std::string n, M B::*p) : name(std::move(n)), ptr(p) { writable = !std::is_const_v<M>; }
    int get(lua_State* L, int self) const override {
        C& obj = selfOf<C>(L, self, "read", name);
        using T = std::remove_cv_t<M>;
        if constexpr (UserType<T> && !std::is_base_of_v<engine::Object, T>) {
            // A class held by value inside the object: an aliasing reference to it.
            Box* b = toBox(L, self);
            pushShared(L, std::shared_ptr<T>(boxOwner(b), const_cast<T*>(&(obj.*ptr))));
        } else {
            pushResult<M&>(L, obj.*ptr);
        }
        return 1;
    }
    void set(lua_State* L, int self, int value) const override {
        if constexpr (!std::is_const_v<M>) {
            C& obj = selfOf<C>(L, self, "write", name);
            obj.*ptr = valueAt<M>(L, value, name);
        }
    }
    std::string name;
    M B::*ptr;
};

template <typename G, typename S>
struct StaticProperty final : Property {
    StaticProperty(std::string n, G g, S s) : name(std::move(n)), getter(std::move(g)), setter(std::move(s)) {
        writable = !std::is_same_v<S, std::nullptr_t>;
    }
    int get(lua_State* L, int) const override {
        using R = decltype(std::invoke(getter));
        pushResult<R>(L, std::invoke(getter));
        return 1;
    }
    void set(lua_State* L, int, int value) const override {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            using P = typename FirstOf<typename CallSig<S>::Args>::type;
            std::invoke(setter, valueAt<std::remove_cvref_t<P>>(L, value, name));
        }
    }
    std::string name;
    G getter;
    S setter;
};

} // namespace detail

// Delegates: a Lua function becomes a std::function holding a registry
// reference and calling protected; nil becomes an empty std::function.
// A std::function goes to Lua as the original Lua function when it wraps
// one, else as a C closure that owns a copy.
template <typename R, typename... A>
struct Stack<std::function<R(A...)>> {
    using F = std::function<R(A...)>;
    using Delegate = detail::LuaDelegate<R, A...>;
    using Owned = detail::FunctionCallable<F, R, A...>;

    static void push(lua_State* L, const F& f) {
        if (!f) {
            lua_pushnil(L);
            return;
        }
        if (const Delegate* d = f.template target<Delegate>(); d && d->fn.belongsTo(L)) {
            d->fn.push(L);
            return;
        }
        detail::pushOwnedCallable(L, std::make_unique<Owned>(f));
    }
    static F get(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE: return {};
        case LUA_TFUNCTION:
            if (auto* owned = dynamic_cast<const Owned*>(detail::ownedCallable(L, idx))) return owned->fn;
            return Delegate{LuaFunction(L, idx)};
        default: detail::throwExpected(L, idx, "function");
        }
    }
    static int match(lua_State* L, int idx) { return lua_isfunction(L, idx) ? 2 : lua_isnoneornil(L, idx) ? 1 : 0; }
};

// ---- template members of the value handles ----

namespace detail {
template <typename T>
inline constexpr bool isSharedPtr = false;
template <typename T>
inline constexpr bool isSharedPtr<std::shared_ptr<T>> = true;
template <typename T>
inline constexpr bool isFunction = false;
template <typename T>
inline constexpr bool isFunction<std::function<T>> = true;
template <typename T>
inline constexpr bool isRef = false;
template <typename T>
inline constexpr bool isRef<engine::Ref<T>> = true;
// Types that a nil converts to (as their empty value).
template <typename T>
inline constexpr bool nilConvertible = isOptional<T> || isSharedPtr<T> || isFunction<T> || isRef<T> ||
                                       std::is_pointer_v<T> || std::is_same_v<T, bool> ||
                                       std::is_same_v<T, std::nullptr_t> || std::is_base_of_v<LuaRef, T>;

// Converts the result of a call from Lua; a mismatch is a LuaError naming it.
// Inline in every call: GCC keeps a function with a handler out of line,
// and the call costs as much as the conversion of a number.
template <typename T>
[[gnu::always_inline]] inline T resultAt(lua_State* L, int idx, const char* what) {
    static_assert(!std::is_same_v<T, std::string_view> && !std::is_same_v<T, const char*>,
                  "a view into a Lua string does not outlive the call; take std::string");
    try {
        return Stack<T>::get(L, idx);
    } catch (const ConversionError& e) {
        throw ConversionError(std::string("bad ") + what + " (" + e.message() + ")");
    }
}
// "field 'name'" or "field [3]" for messages about a table read.
template <typename K>
std::string fieldName(const K& key) {
    if constexpr (std::is_convertible_v<const K&, std::string_view>)
        return "field '" + std::string(std::string_view(key)) + "'";
    else if constexpr (std::is_integral_v<K>) return "field [" + std::to_string(key) + "]";
    else return "field";
}
int indexThunk(lua_State* L);    // (t, k) -> t[k]
int newindexThunk(lua_State* L); // (t, k, v) -> t[k] = v
} // namespace detail

template <typename T>
T LuaRef::as() const {
    if (!m_cell) {
        // A nil handle belongs to no state: only types that take nil convert.
        if constexpr (detail::nilConvertible<T>) return T{};
        else throw ConversionError("value expected, got nil");
    }
    detail::Call call(*m_cell->anchor);
    push(call.L);
    return detail::resultAt<T>(call.L, -1, "value");
}

template <typename T, typename K>
T LuaTable::get(const K& key) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    detail::Call call(*m_cell->anchor);
    lua_State* L = call.L;
    lua_pushcfunction(L, &detail::indexThunk);
    push(L);
    Stack<detail::PushAs<K>>::push(L, key);
    call.pcall(2, 1);
    return detail::resultAt<T>(L, -1, detail::fieldName(key).c_str());
}

template <typename K, typename V>
void LuaTable::set(const K& key, const V& value) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    detail::Call call(*m_cell->anchor);
    lua_State* L = call.L;
    lua_pushcfunction(L, &detail::newindexThunk);
    push(L);
    Stack<detail::PushAs<K>>::push(L, key);
    detail::pushValue(L, value);
    call.pcall(3, 0);
}

template <typename T, typename K>
T LuaTable::rawGet(const K& key) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    detail::Call call(*m_cell->anchor);
    lua_State* L = call.L;
    push(L);
    Stack<detail::PushAs<K>>::push(L, key);
    lua_rawget(L, -2);
    return detail::resultAt<T>(L, -1, detail::fieldName(key).c_str());
}

template <typename K, typename V>
void LuaTable::rawSet(const K& key, const V& value) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    detail::Call call(*m_cell->anchor);
    lua_State* L = call.L;
    push(L);
    Stack<detail::PushAs<K>>::push(L, key);
    detail::pushValue(L, value);
    lua_rawset(L, -3);
}

template <typename R, typename... A>
R LuaTable::callMethod(std::string_view name, const A&... args) const {
    if (!m_cell) throw LuaError("attempt to index a nil table");
    detail::Call call(*m_cell->anchor, static_cast<int>(sizeof...(A)) + 8);
    lua_State* L = call.L;
    lua_pushcfunction(L, &detail::indexThunk);
    push(L);
    lua_pushlstring(L, name.data(), name.size());
    call.pcall(2, 1);
    if (lua_type(L, -1) != LUA_TFUNCTION) throw LuaError("no such function " + std::string(name));
    push(L);
    (detail::pushValue(L, args), ...);
    if constexpr (std::is_void_v<R>) {
        call.pcall(static_cast<int>(sizeof...(A)) + 1, 0);
    } else {
        call.pcall(static_cast<int>(sizeof...(A)) + 1, 1);
        return detail::resultAt<std::remove_cvref_t<R>>(L, -1, "result");
    }
}

template <typename R, typename... A>
R LuaFunction::call(const A&... args) const {
    if (!m_cell) throw LuaError("attempt to call a nil value");
    detail::Call call(*m_cell->anchor, static_cast<int>(sizeof...(A)) + 4);
    lua_State* L = call.L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_cell->ref);
    (detail::pushValue(L, args), ...);
    if constexpr (std::is_void_v<R>) {
        call.pcall(static_cast<int>(sizeof...(A)), 0);
    } else {
        call.pcall(static_cast<int>(sizeof...(A)), 1);
        return detail::resultAt<std::remove_cvref_t<R>>(L, -1, "result");
    }
}

template <typename... A>
std::vector<LuaRef> LuaFunction::callMulti(const A&... args) const {
    if (!m_cell) throw LuaError("attempt to call a nil value");
    detail::Call call(*m_cell->anchor, static_cast<int>(sizeof...(A)) + 4);
    lua_State* L = call.L;
    const int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_cell->ref);
    (detail::pushValue(L, args), ...);
    call.pcall(static_cast<int>(sizeof...(A)), LUA_MULTRET);
    std::vector<LuaRef> out;
    const int top = lua_gettop(L);
    out.reserve(static_cast<std::size_t>(top - base));
    for (int i = base + 1; i <= top; ++i) out.emplace_back(L, i);
    return out;
}

} // namespace engine::lua
