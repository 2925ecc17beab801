#pragma once
// Core of the Lua binding layer: errors, the anchor shared by a state and
// every handle into it, the userdata box that carries C++ objects, class
// records, and the guard that turns C++ exceptions into Lua errors.
//
// Lua is the C build: lua_error unwinds with longjmp. Every lua_CFunction of
// this layer runs its C++ work inside protect(), so all C++ objects of a call
// are destroyed before lua_error is reached.
#include "engine/core/Object.h"

#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine::lua {

class State;
class LuaTable;

// An error raised by Lua code, or by the binding for a call into Lua.
class LuaError : public std::runtime_error {
public:
    explicit LuaError(const std::string& message, std::string traceback = {});
    const std::string& message() const noexcept { return m_message; }
    const std::string& traceback() const noexcept { return m_traceback; }

private:
    std::string m_message;
    std::string m_traceback;
};

// A Lua value that does not convert to the C++ type asked for.
class ConversionError : public LuaError {
public:
    using LuaError::LuaError;
};

// An engine object argument that has been destroyed.
class DestroyedObjectError : public ConversionError {
public:
    using ConversionError::ConversionError;
};

namespace detail {

// Programming errors (wrong thread, unbalanced stack): report and abort.
[[noreturn]] void fatal(const std::string& what);

// Cold paths of the checks below.
[[noreturn]] void wrongThread();
[[noreturn]] void throwClosed();

// Marks the calling thread: its address differs from thread to thread.
inline const void* threadMarker() {
    static thread_local __attribute__((tls_model("initial-exec"))) char marker = 0;
    return &marker;
}

// Shared by a state and every reference into it. L turns null when the state
// closes, so handles that outlive it never touch it.
struct Anchor {
    lua_State* L = nullptr;
    const void* owner = threadMarker(); // the thread that created the state
    mutable int depth = 0;              // calls from C++ into Lua in progress

    void checkThread() const {
        if (threadMarker() != owner) [[unlikely]]
            wrongThread();
    }
    lua_State* enter() const {
        checkThread();
        if (!L) [[unlikely]]
            throwClosed();
        return L;
    }
};

// One registry reference; released when the last handle goes, unless the
// state has closed.
struct RefCell {
    std::shared_ptr<Anchor> anchor;
    int ref = LUA_NOREF;
    int type = LUA_TNIL;
    RefCell(std::shared_ptr<Anchor> a, int r, int t) : anchor(std::move(a)), ref(r), type(t) {}
    RefCell(const RefCell&) = delete;
    RefCell& operator=(const RefCell&) = delete;
    ~RefCell();
};

struct ClassInfo;
struct Member;

// A bound C++ function. Arguments are the stack slots first..top.
struct Callable {
    virtual ~Callable() = default;
    // Converts the arguments, calls, pushes the result; returns the count pushed. May throw.
    virtual int call(lua_State* L, int first) const = 0;
    // How well the arguments fit: negative when they do not.
    virtual int match(lua_State* L, int first, int nargs) const = 0;

    const Member* member = nullptr; // for names in messages; null for free-standing functions
};

// A property or field: read and written through a getter and a setter.
struct Property {
    virtual ~Property() = default;
    virtual int get(lua_State* L, int self) const = 0; // pushes one value
    virtual void set(lua_State* L, int self, int value) const = 0;
    bool writable = false;
};

// A named member: a function with its overloads, or a property.
struct Member {
    std::string name;
    const ClassInfo* cls = nullptr; // null for global functions
    bool methodForm = false;        // called as obj:Name(...): argument numbers leave out self
    bool isStatic = false;
    bool isConstructor = false;
    std::vector<std::unique_ptr<Callable>> overloads;
    std::unique_ptr<Property> property;
    int luaRef = LUA_NOREF; // the Lua closure of a function member

    std::string displayName() const;
    int invoke(lua_State* L, int first) const;
};

using CastFn = void* (*)(void*);

enum class Holder : std::uint8_t {
    Engine, // engine::Object: the box holds a weak reference, liveness from the object
    Shared  // anything else: the box co-owns the object through std::shared_ptr
};

// What the binding knows of one C++ class.
struct ClassInfo {
    ClassInfo(std::type_index t, Holder h, std::string n) : type(t), holder(h), name(std::move(n)) {}

    std::type_index type;
    Holder holder;
    std::string name;   // the Lua name once bound, the C++ name before
    bool bound = false; // published under a Lua name

    struct Base {
        ClassInfo* cls;
        CastFn cast;
    };
    struct Ancestor {
        const ClassInfo* cls;
        std::vector<CastFn> path; // casts from this class to the ancestor, in order
    };
    std::vector<Base> bases;
    ClassInfo* family = nullptr;     // union-find link: classes joined by base relations (null: own root)
    std::vector<Ancestor> ancestors; // every base, direct or not
    std::vector<ClassInfo*> derived; // direct

    std::map<std::string, std::unique_ptr<Member>> own;     // instance members declared here
    std::map<std::string, std::unique_ptr<Member>> statics; // members of the class table
    std::unordered_map<std::string, const Member*> flat;    // instance members seen here, own or inherited
    std::unique_ptr<Member> constructor;

    // Makes a C++ view of a Lua table for an interface class (null: none).
    std::function<std::shared_ptr<void>(const LuaTable&)> viewFactory;

    // Registry references of the Lua tables.
    int metatable = LUA_NOREF;   // of instances
    int methods = LUA_NOREF;     // name -> function, flattened
    int props = LUA_NOREF;       // name -> light userdata Property*, flattened
    int classTable = LUA_NOREF;  // static members, constructor
    int staticProps = LUA_NOREF; // name -> light userdata Property*

    bool derivesFrom(const ClassInfo* base) const {
        for (const auto& a : ancestors)
            if (a.cls == base) return true;
        return false;
    }
};

// The userdata payload of every object pushed by the binding. The cookie and
// the exact size tell our boxes from any other userdata.
struct Box {
    std::uint64_t cookie = 0;
    const ClassInfo* cls = nullptr; // class of ptr
    void* ptr = nullptr;
    engine::Object* object = nullptr;   // Engine holder
    std::weak_ptr<engine::Object> weak; // Engine holder
    std::shared_ptr<void> owner;        // Shared holder
};

extern const std::uint64_t g_boxCookie;

inline Box* toBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) != sizeof(Box)) return nullptr;
    auto* b = static_cast<Box*>(lua_touserdata(L, idx));
    return b->cookie == g_boxCookie ? b : nullptr;
}

void* castSlow(const Box* b, const ClassInfo* target);
inline void* castBox(const Box* b, const ClassInfo* target) { return b->cls == target ? b->ptr : castSlow(b, target); }

inline bool boxAlive(const Box* b) {
    return b->cls->holder == Holder::Shared || (!b->weak.expired() && !b->object->isDestroyed());
}

// Keeps the boxed object's memory alive (for aliasing pointers to its parts).
std::shared_ptr<void> boxOwner(const Box* b);

using Loader = std::function<std::optional<std::vector<std::uint8_t>>(std::string& name)>;

// Per-state data, reached from the main thread and every coroutine of the state
// through the extra space of lua_State.
struct StateData {
    std::shared_ptr<Anchor> anchor;
    std::vector<ClassInfo*> bySlot;
    std::unordered_map<std::type_index, ClassInfo*> byType;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::map<std::string, std::unique_ptr<Member>> functions; // global functions by dotted name
    std::vector<std::unique_ptr<Loader>> loaders;
    int cacheRef = LUA_NOREF;       // weak-valued table: engine object id -> userdata
    int sharedCacheRef = LUA_NOREF; // class family -> weak-valued table: address -> userdata
    int callableMeta = LUA_NOREF;   // metatable of userdata owning a Callable
    std::string pendingError;       // message of the C++ exception being turned into a Lua error
    std::string pendingTraceback;   // traceback that came with it (a LuaError from a call into Lua)
    // A traceback handed from a bound function's error to the message handler
    // that sees that very error raised (identified by thread and function).
    struct Carried {
        lua_State* L = nullptr;
        const void* fn = nullptr;
        std::string traceback;
    } carried;
    std::string handlerTraceback;  // traceback of the last error seen by messageHandler
    std::string warning;           // warning pieces being collected
    bool warningsOn = true;        // "@off" / "@on"
    bool warningContinues = false; // the last piece asked for more
};

inline StateData* dataOf(lua_State* L) { return *static_cast<StateData**>(lua_getextraspace(L)); }

int nextTypeSlot();
// The bound class whose class table is at idx; null for any other value.
const ClassInfo* classOfTable(lua_State* L, int idx);
ClassInfo* createClass(lua_State* L, int slot, const std::type_info& type, Holder holder);

template <typename T>
ClassInfo* classOf(lua_State* L) {
    static const int slot = nextTypeSlot();
    StateData* d = dataOf(L);
    if (static_cast<std::size_t>(slot) < d->bySlot.size())
        if (ClassInfo* c = d->bySlot[static_cast<std::size_t>(slot)]) return c;
    return createClass(L, slot, typeid(T), std::is_base_of_v<engine::Object, T> ? Holder::Engine : Holder::Shared);
}

// Pushes an engine object (nil when null, destroyed or not owned by a shared_ptr).
// dyn/complete: dynamic type and complete-object address, when polymorphic.
void pushEngineObject(lua_State* L, ClassInfo* cls, void* p, engine::Object* obj, const std::type_info* dyn,
                      void* complete);
// Pushes an object seen through a non-engine class (an interface) that is an
// engine object underneath, as the engine object of its bound dynamic class.
// False when its dynamic class is not bound as deriving from cls.
bool pushAsEngineObject(lua_State* L, ClassInfo* cls, engine::Object* obj, const std::type_info& dyn, void* complete);
// Pushes a co-owned object (nil when owner is null).
void pushSharedObject(lua_State* L, ClassInfo* cls, std::shared_ptr<void> owner, void* p, const std::type_info* dyn,
                      void* complete);

// Pushes a closure that owns c (for C++ functions handed to Lua as values).
void pushOwnedCallable(lua_State* L, std::unique_ptr<Callable> c);
// The Callable behind a closure made by pushOwnedCallable, else null.
const Callable* ownedCallable(lua_State* L, int idx);

// "Foo expected, got Bar" for the value at idx.
std::string expectedMessage(lua_State* L, int idx, const std::string& expected);
// Lua-facing name of the value's type ("nil", "number", a class name, "destroyed Foo").
std::string valueTypeName(lua_State* L, int idx);

// The root of a class's family (classes joined by base relations).
ClassInfo* familyOf(ClassInfo* cls);
void joinFamilies(ClassInfo* a, ClassInfo* b);

// Error plumbing of protect().
void stashError(lua_State* L, const char* message) noexcept;
void stashError(lua_State* L, const LuaError& error) noexcept;
[[noreturn]] void raiseStashed(lua_State* L);
[[noreturn]] void stackImbalance(lua_State* L, int before, int results);

// Runs a bound function's C++ work. C++ exceptions become Lua errors raised
// only after every C++ object of the call is gone. Debug builds check that
// the work pushed exactly its results.
template <typename Fn>
inline int protect(lua_State* L, Fn&& fn) {
#ifndef NDEBUG
    const int top = lua_gettop(L);
#endif
    int n = -1;
    try {
        n = fn();
    } catch (const LuaError& e) {
        stashError(L, e); // its own message; its traceback goes along apart
    } catch (const std::exception& e) {
        stashError(L, e.what());
    } catch (...) {
        stashError(L, "unknown C++ exception");
    }
    if (n < 0) raiseStashed(L);
#ifndef NDEBUG
    if (lua_gettop(L) != top + n) stackImbalance(L, top, n);
#endif
    return n;
}

// Message handler of every protected call: leaves the message as it is and
// records the traceback of where the error was raised (StateData::handlerTraceback);
// an error passed on by a bound function keeps the traceback it came with.
int messageHandler(lua_State* L);

// One call from C++ into Lua: checks the thread, pushes the message handler,
// counts the depth, and restores the stack top when it ends.
class Call {
public:
    explicit Call(const Anchor& anchor, int slots = 8) : L(anchor.enter()), m_anchor(anchor) {
        m_base = lua_gettop(L);
        // Lua gives every C function (and a new state) room for LUA_MINSTACK
        // values above its arguments, so a stack that holds fewer than that
        // less the slots needed has the room without asking.
        if (m_base + slots + 2 > LUA_MINSTACK && !lua_checkstack(L, slots + 2)) [[unlikely]]
            throwOverflow();
        lua_pushcfunction(L, &messageHandler);
        ++m_anchor.depth;
    }
    ~Call() {
        lua_settop(L, m_base);
        --m_anchor.depth;
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Calls the function below its nargs arguments; throws LuaError on error.
    void pcall(int nargs, int nresults) {
        const int status = lua_pcall(L, nargs, nresults, m_base + 1);
        if (status != LUA_OK) [[unlikely]]
            raise(L, status);
    }
    // Throws the LuaError for a failed load or call status (error value on top).
    [[noreturn]] void fail(int status) { raise(L, status); }
    // The same for a thread of the state (static: the call's fields stay in
    // registers in the caller).
    [[noreturn]] static void raise(lua_State* L, int status);
    [[noreturn]] static void throwOverflow();

    lua_State* const L;

private:
    const Anchor& m_anchor;
    int m_base;
};

// Splits "message\nstack traceback:\n..." into a LuaError.
LuaError errorFromText(const std::string& text);

} // namespace detail
} // namespace engine::lua
