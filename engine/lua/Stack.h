/*
 * Conversion is chosen at compile time: the compiler picks a Stack specialisation from the C++
 * type, and a class without one falls to the primary template, which handles it as a bound class.
 * Containers, optionals and enums convert by calling the Stack of their element or underlying
 * type, so nested types compose and their errors gain a path on the way out. Object types share
 * the helpers in detail: pushPointer and pushShared decide how an object is boxed, and
 * lookupObject reads a box back. A get reads the value at idx and throws on a mismatch, while
 * match only scores it, and the two do not accept exactly the same values.
 */
#pragma once
// Stack<T>: how a C++ type goes onto the Lua stack and comes back.
//
//   static void push(lua_State*, const T&);  pushes exactly one value
//   static T get(lua_State*, int idx);       strict; throws ConversionError
//   static int match(lua_State*, int idx);   2 exact, 1 convertible, 0 no (overload choice)
//
// Booleans, integers (64-bit values as Lua integers; unsigned 64-bit keeps its
// bit pattern) and floats (numeric strings convert, as in the Lua library), enums (as numbers), strings (UTF-8 bytes), byte arrays
// (std::vector<std::uint8_t>) as Lua strings, std::optional (nil when absent),
// arrays (std::vector) and string-keyed maps as tables, LuaRef/LuaTable/
// LuaFunction, and every other class type as userdata of a bound class:
// engine objects through T*, Ref<T> or std::shared_ptr<T> (the userdata holds
// a weak reference; destroyed objects read as null and go to Lua as nil),
// other classes through std::shared_ptr<T> (the userdata co-owns the object,
// a T returned by value becomes a new object). The same object always comes
// back as the same userdata. Code outside this folder may specialise Stack
// for its own types under the same contract.
#include "engine/core/Ref.h"
#include "engine/lua/Value.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine::lua {

// Declared before the detail helpers because the UserType concept below has to name it; the
// definition follows further down.
template <typename T>
struct Stack;

namespace detail {

// Depends on T so that a static_assert in a discarded if constexpr branch fires only when that
// branch is really instantiated.
template <typename T>
inline constexpr bool dependentFalse = false;

// The Stack used to push a value of type T (string literals as const char*).
template <typename T>
using PushAs = std::conditional_t<std::is_same_v<std::decay_t<T>, char*>, const char*, std::decay_t<T>>;

// True only for types served by the primary template, since the specialisations here do not define
// userType. Asking about a non-class type that has no Stack fails to compile at the static_assert
// there; it does not yield false.
template <typename T>
concept UserType = requires {
    requires Stack<T>::userType;
};

// Pushes a pointer to a bound class (identity kept; nil for null).
template <typename T>
void pushPointer(lua_State* L, T* p) {
    using U = std::remove_cv_t<T>;
    // Constness is not carried into Lua: const T and T share one ClassInfo, because classOf is
    // asked for the unqualified type.
    U* q = const_cast<U*>(p);
    if (!q) {
        lua_pushnil(L);
        return;
    }
    // dyn and complete describe the whole object and not just its U part. For a polymorphic U they
    // become the run-time type and the address of the most derived object, so one object reached
    // through two different bases gives the same address. For other classes dyn stays null and
    // complete is q itself.
    ClassInfo* cls = classOf<U>(L);
    const std::type_info* dyn = nullptr;
    void* complete = q;
    if constexpr (std::is_polymorphic_v<U>) {
        dyn = &typeid(*q);
        complete = dynamic_cast<void*>(q);
    }
    // Engine objects take this branch at compile time, with no ownership check: the pointer alone
    // is enough.
    if constexpr (std::is_base_of_v<engine::Object, U>) {
        pushEngineObject(L, cls, q, static_cast<engine::Object*>(q), dyn, complete);
    } else {
        if constexpr (std::is_polymorphic_v<U>) {
            // An interface of an engine object goes as the engine object.
            if (auto* obj = dynamic_cast<engine::Object*>(q); obj && pushAsEngineObject(L, cls, obj, *dyn, complete))
                return;
        }
        // The object must already be owned by a std::shared_ptr, because the userdata will co-own
        // it. An object on the stack or held by value has an empty weak_from_this, so lock gives
        // null and the push throws.
        if constexpr (requires { q->weak_from_this(); }) {
            auto sp = q->weak_from_this().lock();
            if (!sp) throw LuaError("cannot pass " + cls->name + " to Lua: it is not owned by a std::shared_ptr");
            // The aliasing constructor shares ownership with sp but stores the address q, so the
            // count stays that of the real owner.
            pushSharedObject(L, cls, std::shared_ptr<void>(sp, static_cast<void*>(q)), q, dyn, complete);
        } else if constexpr (std::is_polymorphic_v<U>) {
            // This has to be a run-time error: whether a polymorphic U is part of an engine object
            // is known only after the dynamic_cast above. For a class without virtual functions
            // the answer is known at compile time, hence the static_assert in the next branch.
            throw LuaError("cannot pass " + cls->name +
                           " to Lua by pointer: it is not a bound engine object and "
                           "does not derive from std::enable_shared_from_this");
        } else {
            static_assert(dependentFalse<T>,
                          "a pointer to a non-engine class can go to Lua only when the class derives from "
                          "std::enable_shared_from_this; pass a std::shared_ptr instead");
        }
    }
}

// Unlike pushPointer this needs no enable_shared_from_this, as the caller already brings the
// ownership.
template <typename T>
void pushShared(lua_State* L, const std::shared_ptr<T>& sp) {
    using U = std::remove_cv_t<T>;
    if (!sp) {
        lua_pushnil(L);
        return;
    }
    if constexpr (std::is_base_of_v<engine::Object, U>) {
        // The shared_ptr is not handed on, so for an engine object the push adds no owner.
        pushPointer(L, sp.get());
    } else {
        ClassInfo* cls = classOf<U>(L);
        U* q = const_cast<U*>(sp.get());
        const std::type_info* dyn = nullptr;
        void* complete = q;
        if constexpr (std::is_polymorphic_v<U>) {
            // A class with a viewFactory can be implemented by a plain Lua table. If the object is
            // such a view, the table behind it is pushed instead of a userdata, so a table that
            // came in through Stack<std::shared_ptr<T>>::get goes back to Lua as that same table.
            if (cls->viewFactory)
                if (auto* view = dynamic_cast<const TableView*>(q)) {
                    view->table().push(L);
                    return;
                }
            // Taken only after the view check, since a view leaves the function without being
            // boxed.
            dyn = &typeid(*q);
            complete = dynamic_cast<void*>(q);
            if (auto* obj = dynamic_cast<engine::Object*>(q); obj && pushAsEngineObject(L, cls, obj, *dyn, complete))
                return;
        }
        pushSharedObject(L, cls, std::const_pointer_cast<U>(sp), q, dyn, complete);
    }
}

// Nil and Destroyed are kept apart from Mismatch because pointer types accept the first two as
// null, while objectRef refuses all three.
enum class Lookup { Ok, Nil, Destroyed, Mismatch };

// Writes out only when it returns Ok; callers preset it to null and rely on that for the other
// results.
template <typename T>
Lookup lookupObject(lua_State* L, int idx, T*& out) {
    Box* b = toBox(L, idx);
    if (!b) return lua_isnoneornil(L, idx) ? Lookup::Nil : Lookup::Mismatch;
    // The type is tested before liveness, so a destroyed object of the wrong class is reported as
    // Mismatch and not as Destroyed. castBox also supplies the address to use as T, which is why
    // its result goes into out and not a pointer taken from the box.
    void* p = castBox(b, classOf<T>(L));
    if (!p) return Lookup::Mismatch;
    if (!boxAlive(b)) return Lookup::Destroyed;
    out = static_cast<T*>(p);
    return Lookup::Ok;
}

template <typename T>
[[noreturn]] void throwLookup(lua_State* L, int idx, Lookup r) {
    // The message is built first because both exceptions carry the same text; only the type tells
    // a caller that the object existed once.
    std::string msg = expectedMessage(L, idx, classOf<T>(L)->name);
    if (r == Lookup::Destroyed) throw DestroyedObjectError(msg);
    throw ConversionError(msg);
}

// A live object of class T at idx; throws otherwise.
template <typename T>
T& objectRef(lua_State* L, int idx) {
    T* out = nullptr;
    Lookup r = lookupObject<T>(L, idx, out);
    if (r != Lookup::Ok) throwLookup<T>(L, idx, r);
    return *out;
}

// Scores by class alone and does not look at liveness: a destroyed object of the right class still
// gives 2, and the get that follows decides between null and an exception. With nilOk, nil or a
// missing argument gives 1, so an exact match elsewhere scores higher.
template <typename T>
int objectMatch(lua_State* L, int idx, bool nilOk) {
    if (Box* b = toBox(L, idx)) return castBox(b, classOf<T>(L)) ? 2 : 0;
    return nilOk && lua_isnoneornil(L, idx) ? 1 : 0;
}

// Being noreturn lets the get functions below end with this call without a return statement after
// it.
[[noreturn]] void throwExpected(lua_State* L, int idx, const char* expected);

} // namespace detail

// Bound classes (any class type without a Stack of its own), by value.
template <typename T>
struct Stack {
    // The marker that UserType looks for; a specialisation that defines it would count as a bound
    // class.
    static constexpr bool userType = true;
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");

    // Each push by value copies into a new shared object, so later changes to v do not show in
    // Lua, and pushing the same v twice gives two separate objects.
    static void push(lua_State* L, const T& v) {
        static_assert(!std::is_base_of_v<engine::Object, T>,
                      "engine objects go to Lua by pointer, Ref or shared_ptr, not by value");
        detail::pushShared(L, std::make_shared<T>(v));
    }
    static void push(lua_State* L, T&& v) {
        static_assert(!std::is_base_of_v<engine::Object, T>,
                      "engine objects go to Lua by pointer, Ref or shared_ptr, not by value");
        detail::pushShared(L, std::make_shared<T>(std::move(v)));
    }
    // Returns a copy of the object in the box. Nil and destroyed objects throw here, since there
    // is no null to return, and match therefore passes nilOk as false.
    static T get(lua_State* L, int idx) { return detail::objectRef<T>(L, idx); }
    static int match(lua_State* L, int idx) { return detail::objectMatch<T>(L, idx, false); }
};

template <typename T>
requires std::is_class_v<T>
struct Stack<T*> {
    using U = std::remove_cv_t<T>;
    // T may be const; lookups use U, because classes are registered without the qualifier.
    static void push(lua_State* L, T* p) { detail::pushPointer(L, p); }
    static T* get(lua_State* L, int idx) {
        U* out = nullptr;
        detail::Lookup r = detail::lookupObject<U>(L, idx, out);
        // Only a wrong type is an error. For nil and for destroyed objects out is still null, so
        // callers have to test the result.
        if (r == detail::Lookup::Mismatch) detail::throwLookup<U>(L, idx, r);
        return out; // null for nil and for destroyed objects
    }
    static int match(lua_State* L, int idx) { return detail::objectMatch<U>(L, idx, true); }
};

template <typename T>
struct Stack<std::shared_ptr<T>> {
    using U = std::remove_cv_t<T>;
    static void push(lua_State* L, const std::shared_ptr<T>& p) { detail::pushShared(L, p); }
    static std::shared_ptr<T> get(lua_State* L, int idx) {
        detail::ClassInfo* cls = detail::classOf<U>(L);
        detail::Box* b = detail::toBox(L, idx);
        // Without a box three cases remain, in this order: nil or no argument gives null, a table
        // becomes a view if the class has a viewFactory, and the rest throws.
        if (!b) {
            if (lua_isnoneornil(L, idx)) return nullptr;
            if (cls->viewFactory && lua_istable(L, idx))
                return std::static_pointer_cast<T>(cls->viewFactory(LuaTable(L, idx)));
            detail::throwLookup<U>(L, idx, detail::Lookup::Mismatch);
        }
        void* p = detail::castBox(b, cls);
        if (!p) detail::throwLookup<U>(L, idx, detail::Lookup::Mismatch);
        if (!detail::boxAlive(b)) return nullptr;
        // Shares ownership with whatever boxOwner returns but points at the T part of the object,
        // which can lie at another address than the whole when T is a base class.
        return std::shared_ptr<T>(detail::boxOwner(b), static_cast<T*>(p));
    }
    static int match(lua_State* L, int idx) {
        // Tables are settled here because objectMatch knows only boxes and nil and would score a
        // table 0.
        if (lua_istable(L, idx)) return detail::classOf<U>(L)->viewFactory ? 2 : 0;
        return detail::objectMatch<U>(L, idx, true);
    }
};

template <typename T>
struct Stack<engine::Ref<T>> {
    static_assert(std::is_base_of_v<engine::Object, T>);
    static void push(lua_State* L, const engine::Ref<T>& r) { detail::pushPointer(L, r.get()); }
    // Goes through the raw pointer conversion, so nil and a destroyed object both arrive as a null
    // pointer and a wrong class throws.
    static engine::Ref<T> get(lua_State* L, int idx) { return engine::Ref<T>(Stack<T*>::get(L, idx)); }
    static int match(lua_State* L, int idx) { return Stack<T*>::match(L, idx); }
};

template <>
struct Stack<bool> {
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    // Stricter than Lua's own truth test: nil and a missing argument read as false, but numbers
    // and strings throw, so 0 or "false" cannot pass as true by accident.
    static bool get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TBOOLEAN) return lua_toboolean(L, idx) != 0;
        if (t == LUA_TNIL || t == LUA_TNONE) return false;
        detail::throwExpected(L, idx, "boolean");
    }
    static int match(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        return t == LUA_TBOOLEAN ? 2 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
    }
};

template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Stack<T> {
    static void push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    // Floats with an integral value pass, so 3.0 reads as 3. The number 3.5 fails with its own
    // message, while the string "3.5" gets the general one, because its Lua type is string.
    static T get(lua_State* L, int idx) {
        int ok = 0;
        const lua_Integer v = lua_tointegerx(L, idx, &ok); // numbers, and strings that read as numbers
        if (!ok) {
            if (lua_type(L, idx) == LUA_TNUMBER) throw ConversionError("number has no integer representation");
            detail::throwExpected(L, idx, "number");
        }
        // Narrower types are range checked against T: for std::uint8_t, 255 passes while 256 and
        // -1 throw. The check is compiled out for 64-bit types, where casting the limit of an
        // unsigned T to lua_Integer would give -1. There -1 reads as 18446744073709551615 and is
        // pushed back as -1.
        if constexpr (sizeof(T) < sizeof(lua_Integer)) {
            if (v < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
                v > static_cast<lua_Integer>(std::numeric_limits<T>::max()))
                throw ConversionError("integer " + std::to_string(v) + " out of range");
        } // unsigned 64-bit values keep their bit pattern
        return static_cast<T>(v);
    }
    // For an integer parameter 3 scores 2, 3.0 scores 1 and 3.5 scores 0. The string "3" scores 0
    // although get would convert it, so a string is not drawn to a numeric overload. The range of
    // T is not looked at.
    static int match(lua_State* L, int idx) {
        if (lua_isinteger(L, idx)) return 2;
        if (lua_type(L, idx) != LUA_TNUMBER) return 0;
        int ok = 0;
        lua_tointegerx(L, idx, &ok);
        return ok ? 1 : 0;
    }
};

template <std::floating_point T>
struct Stack<T> {
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static T get(lua_State* L, int idx) {
        int ok = 0;
        const lua_Number v = lua_tonumberx(L, idx, &ok);
        if (!ok) detail::throwExpected(L, idx, "number");
        return static_cast<T>(v);
    }
    // The mirror image of the integer scores: 3.5 and 3.0 give 2, the integer 3 gives 1. With an
    // integer and a floating overload, 3 thus fits the first better and 3.0 the second.
    static int match(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) return 0;
        return lua_isinteger(L, idx) ? 1 : 2;
    }
};

template <typename T>
requires std::is_enum_v<T>
struct Stack<T> {
    using I = std::underlying_type_t<T>;
    static void push(lua_State* L, T v) { Stack<I>::push(L, static_cast<I>(v)); }
    // Checked against the range of the underlying type only; a number that no enumerator has is
    // still accepted.
    static T get(lua_State* L, int idx) { return static_cast<T>(Stack<I>::get(L, idx)); }
    static int match(lua_State* L, int idx) { return Stack<I>::match(L, idx); }
};

template <>
struct Stack<std::nullptr_t> {
    static void push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
    // Does not look at the value; only match tells nil from other values.
    static std::nullptr_t get(lua_State*, int) { return nullptr; }
    static int match(lua_State* L, int idx) { return lua_isnoneornil(L, idx) ? 2 : 0; }
};

namespace detail {
// A string, or a number converted to text; throws otherwise.
std::string_view stringAt(lua_State* L, int idx);
int stringMatch(lua_State* L, int idx);
} // namespace detail

template <>
struct Stack<std::string> {
    static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string get(lua_State* L, int idx) { return std::string(detail::stringAt(L, idx)); }
    static int match(lua_State* L, int idx) { return detail::stringMatch(L, idx); }
};

// Views into Lua strings: valid while the value stays on the stack (arguments).
template <>
struct Stack<std::string_view> {
    static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    // For a number the view refers to the converted text, not to the original value.
    static std::string_view get(lua_State* L, int idx) { return detail::stringAt(L, idx); }
    static int match(lua_State* L, int idx) { return detail::stringMatch(L, idx); }
};

template <>
struct Stack<const char*> {
    // Null goes to Lua as nil, but get does not mirror this: nil throws there. Text is pushed up
    // to the first zero byte, unlike the two string types above, which keep embedded zeros.
    static void push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
    }
    // The result ends in a zero byte because Lua terminates its strings. It points into the Lua
    // string and needs that value to stay reachable, as a string_view does.
    static const char* get(lua_State* L, int idx) { return detail::stringAt(L, idx).data(); }
    static int match(lua_State* L, int idx) { return detail::stringMatch(L, idx); }
};

// Byte arrays travel as Lua strings.
template <>
struct Stack<std::vector<std::uint8_t>> {
    static void push(lua_State* L, const std::vector<std::uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static std::vector<std::uint8_t> get(lua_State* L, int idx) {
        // Numbers are refused before lua_tolstring, which would otherwise turn them into text in
        // place and hand that text over as bytes.
        if (lua_type(L, idx) != LUA_TSTRING) detail::throwExpected(L, idx, "string");
        std::size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s),
                                         reinterpret_cast<const std::uint8_t*>(s) + n);
    }
    static int match(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING ? 2 : 0; }
};

template <typename T>
struct Stack<std::optional<T>> {
    static void push(lua_State* L, const std::optional<T>& v) {
        if (v) Stack<T>::push(L, *v);
        else lua_pushnil(L);
    }
    static std::optional<T> get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Stack<T>::get(L, idx);
    }
    // Nil is an exact match here, against 1 for pointers and handles; other values score as T
    // does.
    static int match(lua_State* L, int idx) { return lua_isnoneornil(L, idx) ? 2 : Stack<T>::match(L, idx); }
};

template <typename T, typename A>
struct Stack<std::vector<T, A>> {
    static void push(lua_State* L, const std::vector<T, A>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        lua_Integer i = 0;
        // The element sits above the table when rawseti runs, hence -2, and the call pops it. An
        // element that converts to nil, such as a null pointer, leaves a hole, after which the
        // length Lua reports may stop short of the vector's size.
        for (const auto& e : v) {
            Stack<T>::push(L, e);
            lua_rawseti(L, -2, ++i);
        }
    }
    static std::vector<T, A> get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) detail::throwExpected(L, idx, "table");
        // A relative index would shift with each push: -1 would mean the element and not the table
        // as soon as rawgeti has run.
        idx = lua_absindex(L, idx);
        // The raw length ignores a __len metamethod, and rawgeti ignores __index, so only values
        // stored in the table itself are read.
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
        std::vector<T, A> out;
        out.reserve(static_cast<std::size_t>(n));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            try {
                // The position is put in front of the inner message. Nested containers build up a
                // path this way, for example "element [2]: field 'x': " followed by the reason.
                out.push_back(Stack<T>::get(L, -1));
            } catch (const ConversionError& e) {
                throw ConversionError("element [" + std::to_string(i) + "]: " + e.message());
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static int match(lua_State* L, int idx) { return lua_istable(L, idx) ? 2 : 0; }
};

namespace detail {
// Shared by the ordered and unordered map specialisations, which differ only in the container M.
template <typename M>
struct StringMapStack {
    using T = typename M::mapped_type;
    static void push(lua_State* L, const M& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            lua_pushlstring(L, k.data(), k.size());
            Stack<T>::push(L, v);
            // Key and value lie above the table, hence -3; rawset pops both. A value that goes to
            // Lua as nil leaves no entry, so its key is missing when the table is read back.
            lua_rawset(L, -3);
        }
    }
    static M get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) throwExpected(L, idx, "table");
        idx = lua_absindex(L, idx);
        M out;
        // lua_next starts from a nil key, then replaces the key on top with the next key and its
        // value. The loop must therefore pop only the value and leave the key in place.
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            // Tested before lua_tolstring, which would change a number key into a string in place
            // and confuse the following lua_next. A table like {10, 20} is thus refused at its key
            // 1.
            if (lua_type(L, -2) != LUA_TSTRING)
                throw ConversionError(std::string("string key expected, got ") + luaL_typename(L, -2));
            std::size_t n = 0;
            const char* k = lua_tolstring(L, -2, &n);
            try {
                out.emplace(std::string(k, n), Stack<T>::get(L, -1));
            } catch (const ConversionError& e) {
                throw ConversionError("field '" + std::string(k, n) + "': " + e.message());
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static int match(lua_State* L, int idx) { return lua_istable(L, idx) ? 2 : 0; }
};
} // namespace detail

template <typename T, typename C, typename A>
struct Stack<std::map<std::string, T, C, A>> : detail::StringMapStack<std::map<std::string, T, C, A>> {};
template <typename T, typename H, typename E, typename A>
struct Stack<std::unordered_map<std::string, T, H, E, A>>
    : detail::StringMapStack<std::unordered_map<std::string, T, H, E, A>> {};

template <>
struct Stack<LuaRef> {
    static void push(lua_State* L, const LuaRef& v) { v.push(L); }
    static LuaRef get(lua_State* L, int idx) { return LuaRef(L, idx); }
    // Accepts every value but only as convertible, so an overload that names the exact type scores
    // higher.
    static int match(lua_State*, int) { return 1; }
};

template <>
struct Stack<LuaTable> {
    static void push(lua_State* L, const LuaTable& v) { v.push(L); }
    static LuaTable get(lua_State* L, int idx) {
        // Nil and a missing argument give an empty handle and no error; callers check isNil where
        // a table is required.
        if (lua_isnoneornil(L, idx)) return {};
        if (!lua_istable(L, idx)) detail::throwExpected(L, idx, "table");
        return LuaTable(L, idx);
    }
    static int match(lua_State* L, int idx) { return lua_istable(L, idx) ? 2 : lua_isnoneornil(L, idx) ? 1 : 0; }
};

template <>
struct Stack<LuaFunction> {
    static void push(lua_State* L, const LuaFunction& v) { v.push(L); }
    static LuaFunction get(lua_State* L, int idx) {
        // Nil gives an empty handle, as for tables. Only real functions pass: a table or userdata
        // with a __call metamethod throws.
        if (lua_isnoneornil(L, idx)) return {};
        if (!lua_isfunction(L, idx)) detail::throwExpected(L, idx, "function");
        return LuaFunction(L, idx);
    }
    static int match(lua_State* L, int idx) { return lua_isfunction(L, idx) ? 2 : lua_isnoneornil(L, idx) ? 1 : 0; }
};

} // namespace engine::lua
