/*
 * Carries the untyped half of the binding: error passing between C++ and Lua, overload choice, the
 * userdata boxes that stand for C++ objects, and the tables behind a bound class. createClass
 * builds a class's tables once and hands them to the metamethods as upvalues. The push functions
 * then wrap an object in a box with that metatable, reusing the cached box if there is one. A
 * metamethod looks the key up raw and runs the Property or Callable it finds inside protect.
 * Errors travel through StateData: stashError then raiseStashed towards Lua, messageHandler then
 * Call::raise towards C++.
 */
#include "engine/lua/Core.h"

#include "engine/lua/Stack.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>

namespace engine::lua {

namespace {
std::string joinWhat(const std::string& message, const std::string& traceback) {
    return traceback.empty() ? message : message + "\n" + traceback;
}
} // namespace

// what() gives the joined text, while message and traceback also stay apart so that stashError can
// hand Lua the bare message and pass the traceback separately.
LuaError::LuaError(const std::string& message, std::string traceback)
    : std::runtime_error(joinWhat(message, traceback)), m_message(message), m_traceback(std::move(traceback)) {}

namespace detail {

// Written into a box by newBox and zeroed by boxGc. The low bit is forced to 1, so the cookie
// can't be 0 and a finalized box can't match it.
const std::uint64_t g_boxCookie = [] {
    std::random_device rd;
    return ((static_cast<std::uint64_t>(rd()) << 32) ^ rd()) | 1u;
}();

void fatal(const std::string& what) {
    std::fprintf(stderr, "engine::lua: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void wrongThread() { fatal("a Lua state was used from a thread other than the one that created it"); }
void throwClosed() { throw LuaError("the Lua state is closed"); }
void Call::throwOverflow() { throw LuaError("Lua stack overflow"); }

// The registry slot is given back only while the anchor still has a state. The thread check comes
// first because luaL_unref changes that state.
RefCell::~RefCell() {
    if (anchor->L) {
        anchor->checkThread();
        luaL_unref(anchor->L, LUA_REGISTRYINDEX, ref);
    }
}

// For class Foo and name Bar this gives "Foo:Bar" in method form and "Foo.Bar" otherwise; without
// a class it is just "Bar", and a constructor shows as "Foo". The constructor branch reads cls
// untested, so a constructor must have its class set.
std::string Member::displayName() const {
    if (isConstructor) return cls->name;
    if (!cls) return name;
    return cls->name + (methodForm ? ":" : ".") + name;
}

// `first` is the stack index of the first argument: with first = 2 and a top of 4 there are 3
// arguments. A lone overload is called without matching, so its own conversion error can name the
// bad argument.
int Member::invoke(lua_State* L, int first) const {
    if (overloads.size() == 1) return overloads.front()->call(L, first);
    const int nargs = lua_gettop(L) - first + 1;
    const Callable* best = nullptr;
    // Starting at -1 lets a score of 0 win, while a negative score rules an overload out. The
    // strict comparison keeps the earlier entry on a tie.
    int bestScore = -1;
    for (const auto& c : overloads) {
        int s = c->match(L, first, nargs);
        if (s > bestScore) {
            best = c.get();
            bestScore = s;
        }
    }
    // A wrong or destroyed self would make each overload fail, so it is reported first, as the
    // likelier cause than the argument kinds.
    if (!best) {
        if (methodForm && cls && !isStatic) {
            const Box* b = toBox(L, first);
            if (!b || !castBox(b, cls))
                throw LuaError("bad self for '" + displayName() + "' (" + expectedMessage(L, first, cls->name) + ")");
        }
        std::string kinds;
        // Self is left out of the list in method form: obj:Bar(1, "x") with first = 1 starts at
        // index 2 and reports "number, string".
        for (int i = first + (methodForm ? 1 : 0); i <= lua_gettop(L); ++i) {
            if (!kinds.empty()) kinds += ", ";
            kinds += valueTypeName(L, i);
        }
        throw LuaError("no overload of '" + displayName() + "' takes (" + kinds + ")");
    }
    return best->call(L, first);
}

// Applies the casts of the ancestor's path in order, because each step up may shift the address
// under multiple inheritance. It searches the ancestors alone, without testing the box's own
// class, and gives null when the target is not among them.
void* castSlow(const Box* b, const ClassInfo* target) {
    for (const auto& a : b->cls->ancestors)
        if (a.cls == target) {
            void* p = b->ptr;
            for (CastFn f : a.path) p = f(p);
            return p;
        }
    return nullptr;
}

// Families form a union-find forest in which a null family marks the root. After a lookup the
// classes passed on the way point straight at the root: with A -> B -> C, familyOf(A) leaves A ->
// C.
ClassInfo* familyOf(ClassInfo* cls) {
    ClassInfo* root = cls;
    while (root->family) root = root->family;
    while (cls->family && cls->family != root) { // path compression
        ClassInfo* next = cls->family;
        cls->family = root;
        cls = next;
    }
    return root;
}

void joinFamilies(ClassInfo* a, ClassInfo* b) {
    ClassInfo* ra = familyOf(a);
    ClassInfo* rb = familyOf(b);
    // Linking a root to itself would make the loop in familyOf endless, hence the test.
    if (ra != rb) rb->family = ra;
}

// The result keeps the object alive while the caller holds it; for an engine object that has
// already gone it is null.
std::shared_ptr<void> boxOwner(const Box* b) {
    if (b->cls->holder == Holder::Shared) return b->owner;
    return b->weak.lock();
}

// The counter is shared by the whole process, so a slot number means the same type in each state.
// It is atomic because states may live on different threads.
int nextTypeSlot() {
    static std::atomic<int> next{0};
    return next++;
}

std::string valueTypeName(lua_State* L, int idx) {
    if (const Box* b = toBox(L, idx)) return boxAlive(b) ? b->cls->name : "destroyed " + b->cls->name;
    return lua_typename(L, lua_type(L, idx));
}

std::string expectedMessage(lua_State* L, int idx, const std::string& expected) {
    return expected + " expected, got " + valueTypeName(L, idx);
}

void throwExpected(lua_State* L, int idx, const char* expected) {
    throw ConversionError(expectedMessage(L, idx, expected));
}

// The view points into memory owned by Lua, so it is good only while the value stays reachable,
// for instance on the stack. A number is turned into a string in place by lua_tolstring, which
// changes the stack slot itself.
std::string_view stringAt(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) throwExpected(L, idx, "string");
    std::size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return {s, n};
}

// A real string outranks a number that would need converting, so an overload can prefer the exact
// kind; 0 means no match.
int stringMatch(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING ? 2 : t == LUA_TNUMBER ? 1 : 0;
}

void argumentError(lua_State* L, const Callable& c, int pos, const ConversionError& e) {
    const std::string name = c.member ? c.member->displayName() : std::string("function");
    const bool method = c.member && c.member->methodForm;
    if (method && pos == 0) {
        if (dynamic_cast<const DestroyedObjectError*>(&e))
            throw LuaError("attempt to call '" + name + "' on a " + valueTypeName(L, 1));
        throw LuaError("bad self for '" + name + "' (" + e.message() + ")");
    }
    // `pos` counts from 0 and includes self in method form, while Lua users count from 1 without
    // it: pos 2 is shown as #2 for a method and #3 for a plain function.
    const int shown = pos + 1 - (method ? 1 : 0);
    throw LuaError("bad argument #" + std::to_string(shown) + " to '" + name + "' (" + e.message() + ")");
}

void destroyedMember(lua_State* L, int self, const char* action, const std::string& name) {
    throw LuaError(std::string("attempt to ") + action + " '" + name + "' of a " + valueTypeName(L, self));
}

void valueError(const std::string& name, const ConversionError& e) {
    throw LuaError("bad value for '" + name + "' (" + e.message() + ")");
}

// Only stores the text; raiseStashed raises it as a separate step, since lua_error may leave by
// longjmp and must not skip C++ destructors. The old traceback is cleared first so that it can't
// be attached to this message.
void stashError(lua_State* L, const char* message) noexcept {
    StateData* d = dataOf(L);
    d->pendingTraceback.clear();
    try {
        d->pendingError = message ? message : "";
    } catch (...) {
        // No memory for the text: the Lua error goes without it.
    }
}

void stashError(lua_State* L, const LuaError& error) noexcept {
    StateData* d = dataOf(L);
    try {
        d->pendingError = error.message();
        d->pendingTraceback = error.traceback();
    } catch (...) {
        // A failed copy must not leave an earlier error's traceback beside this one.
        d->pendingTraceback.clear();
    }
}

namespace {
// The function running at the given level of L (null when there is none).
const void* functionAt(lua_State* L, int level) {
    lua_Debug ar;
    if (!lua_getstack(L, level, &ar) || !lua_getinfo(L, "f", &ar)) return nullptr;
    // The pointer serves as an identity to compare, not to call, so the function can be popped
    // right away.
    const void* fn = lua_topointer(L, -1);
    lua_pop(L, 1);
    return fn;
}
} // namespace

// Notes the thread and the running C function beside the traceback, which lets messageHandler tell
// this error from an unrelated one. An earlier record is dropped first, even when this error has
// no traceback.
void raiseStashed(lua_State* L) {
    StateData* d = dataOf(L);
    d->carried.L = nullptr;
    if (!d->pendingTraceback.empty()) {
        // The message handler that sees this error takes the traceback over.
        d->carried.traceback.swap(d->pendingTraceback);
        d->carried.L = L;
        d->carried.fn = functionAt(L, 0);
    }
    d->pendingTraceback.clear();
    const std::string& msg = d->pendingError;
    // Lua makes its own copy of the text. The locals here are plain pointers and references, so
    // leaving through lua_error skips no destructor.
    lua_pushlstring(L, msg.data(), msg.size());
    lua_error(L);
    std::abort(); // not reached
}

void stackImbalance(lua_State* L, int before, int results) {
    fatal("stack imbalance in a bound function: " + std::to_string(results) + " result(s) expected on top of " +
          std::to_string(before) + " slot(s), found " + std::to_string(lua_gettop(L)));
}

// The key must be on top; lua_gettable replaces it with the value, which becomes the single
// result. The access honours metamethods, so it can run Lua code and raise errors.
int indexThunk(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

int newindexThunk(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

// Splits at the last traceback marker: "boom\nstack traceback:\n..." becomes the message "boom"
// and a traceback starting at "stack traceback:". The newline between them is dropped, as joinWhat
// puts it back.
LuaError errorFromText(const std::string& text) {
    const auto pos = text.rfind("\nstack traceback:");
    if (pos == std::string::npos) return LuaError(text);
    return LuaError(text.substr(0, pos), text.substr(pos + 1));
}

// ---- calls from C++ into Lua ----

int messageHandler(lua_State* L) {
    // Other error objects become text: the result of __tostring if that is a string, else a fixed
    // phrase naming the type. A leftover __tostring result is dropped by the lua_settop below.
    if (!lua_isstring(L, 1)) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) lua_replace(L, 1);
        else lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1)), lua_replace(L, 1);
    }
    lua_settop(L, 1);
    StateData* d = dataOf(L);
    // Level 0 is this handler, so level 1 is the function that raised. Thread and function must
    // both match, or a record left by an error that Lua code already caught would lend its
    // traceback to a later one.
    const bool passedOn = d->carried.L == L && d->carried.fn && functionAt(L, 1) == d->carried.fn;
    d->carried.L = nullptr;
    try {
        if (passedOn) {
            d->handlerTraceback.swap(d->carried.traceback);
        } else {
            // Level 1 leaves the handler out of the trace, and the null message keeps the text to
            // the traceback alone.
            luaL_traceback(L, L, nullptr, 1);
            std::size_t n = 0;
            const char* t = lua_tolstring(L, -1, &n);
            d->handlerTraceback.assign(t, n);
            lua_pop(L, 1);
        }
    } catch (...) {
        d->handlerTraceback.clear();
    }
    d->carried.traceback.clear();
    return 1;
}

void Call::raise(lua_State* L, int status) {
    StateData* d = dataOf(L);
    std::string traceback;
    // The handler's traceback belongs to runtime errors; Lua doesn't call the handler for a memory
    // error. It is cleared in either case so the next failure can't inherit it.
    if (status == LUA_ERRRUN) traceback.swap(d->handlerTraceback);
    d->handlerTraceback.clear();
    if (status == LUA_ERRMEM) throw LuaError("not enough memory");
    std::size_t n = 0;
    const char* s = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
    throw LuaError(s ? std::string(s, n) : std::string("(error object is not a string)"), std::move(traceback));
}

// ---- userdata boxes ----

namespace {

// Leaves the box on top with ptr and the owner fields still unset, for the caller to fill. The Box
// is constructed before the metatable brings in __gc, so boxGc can't meet raw memory.
Box* newBox(lua_State* L, const ClassInfo* cls) {
    void* mem = lua_newuserdatauv(L, sizeof(Box), 0);
    Box* b = new (mem) Box();
    b->cookie = g_boxCookie;
    b->cls = cls;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
    lua_setmetatable(L, -2);
    return b;
}

// The box on top was found for an object pushed as cls: take the more derived class.
void refine(lua_State* L, Box* b, const ClassInfo* cls, void* p) {
    // An object first pushed as base Foo and later as derived Bar keeps its userdata but gains
    // Bar's pointer and metatable, so references already held in Lua see Bar's members too. A push
    // as a base leaves the box as it is.
    if (b->cls == cls || !cls->derivesFrom(b->cls)) return;
    b->cls = cls;
    b->ptr = p;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
    lua_setmetatable(L, -2);
}

// The registered class of the dynamic type, when it is known to derive from cls.
const ClassInfo* dynamicClass(StateData* d, const ClassInfo* cls, const std::type_info* dyn) {
    if (!dyn || *dyn == cls->type) return nullptr;
    auto it = d->byType.find(std::type_index(*dyn));
    // The holder must agree because it decides whether the box keeps a shared owner or a weak
    // reference.
    if (it == d->byType.end() || it->second->holder != cls->holder || !it->second->derivesFrom(cls)) return nullptr;
    return it->second;
}

// Compares ownership rather than addresses, so aliasing pointers into one owned object count as
// the same owner.
bool sameOwner(const std::shared_ptr<void>& a, const std::shared_ptr<void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

int boxGc(lua_State* L) {
    if (Box* b = toBox(L, 1)) {
        // The cookie goes first, so a second finalizer call no longer recognizes the box and the
        // destructor runs once. Lua frees the memory itself but knows nothing of the C++ members.
        b->cookie = 0;
        b->~Box();
    }
    return 0;
}

int boxToString(lua_State* L) {
    return protect(L, [&] {
        const Box* b = toBox(L, 1);
        std::string s;
        if (!b) {
            s = "userdata";
        } else if (!boxAlive(b)) {
            s = b->cls->name + " (destroyed)";
        } else if (b->cls->holder == Holder::Engine) {
            s = b->object->toString();
        } else {
            char addr[32];
            std::snprintf(addr, sizeof addr, "%p", b->ptr);
            s = b->cls->name + ": " + addr;
        }
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    });
}

std::string keyText(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING) return lua_tostring(L, idx);
    return std::string("(") + luaL_typename(L, idx) + " key)";
}

// Upvalues: methods, props, class.
int instanceIndex(lua_State* L) {
    // Methods are looked up before properties, so a method hides a property of the same name. It
    // is returned as the stored value, with no C++ call.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TLIGHTUSERDATA) return 1; // nil: no such member
    const auto* prop = static_cast<const Property*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return protect(L, [&] { return prop->get(L, 1); });
}

// Upvalues: props, methods, class.
int instanceNewindex(lua_State* L) {
    // Both lookups are popped again, which leaves object, key and value at 1, 2 and 3 as prop->set
    // expects. An unknown key is an error here, unlike on a class table, so a misspelt field name
    // doesn't pass silently.
    const Property* prop = nullptr;
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA)
        prop = static_cast<const Property*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    const bool isMethod = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
    lua_pop(L, 1);
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
    return protect(L, [&] {
        if (!prop) {
            if (isMethod) throw LuaError("cannot assign to method '" + keyText(L, 2) + "' of " + cls->name);
            throw LuaError(cls->name + " has no member '" + keyText(L, 2) + "'");
        }
        if (!prop->writable) throw LuaError("property '" + keyText(L, 2) + "' of " + cls->name + " is read-only");
        prop->set(L, 1, 3);
        return 0;
    });
}

// Class table. Upvalue: static props.
int classIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 1;
    const auto* prop = static_cast<const Property*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // A static property has no object, so 0 stands where instanceIndex passes the index of self.
    return protect(L, [&] { return prop->get(L, 0); });
}

// Upvalues: static props, class. Unknown keys are stored in the table.
int classNewindex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) {
        lua_pop(L, 1);
        // lua_rawset needs key and value on top, and being raw it doesn't call this metamethod
        // again.
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    }
    const auto* prop = static_cast<const Property*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    return protect(L, [&] {
        if (!prop->writable) throw LuaError("property '" + keyText(L, 2) + "' of " + cls->name + " is read-only");
        prop->set(L, 0, 3);
        return 0;
    });
}

// Upvalue: class. Foo(...) constructs.
int classCall(lua_State* L) {
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    return protect(L, [&] {
        if (!cls->constructor) throw LuaError(cls->name + " has no constructor");
        // The class table itself sits at index 1, so the arguments start at 2.
        return cls->constructor->invoke(L, 2);
    });
}

int ownedEntry(lua_State* L) {
    // The upvalue is a userdata holding a pointer to the Callable. ownedGc nulls that pointer
    // after deleting, so a call made after finalization raises an error instead of using freed
    // memory.
    const Callable* c = *static_cast<Callable* const*>(lua_touserdata(L, lua_upvalueindex(1)));
    return protect(L, [&] {
        if (!c) throw LuaError("attempt to call a released C++ function");
        return c->call(L, 1);
    });
}

int ownedGc(lua_State* L) {
    auto** slot = static_cast<Callable**>(lua_touserdata(L, 1));
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

// The upvalues must lie on top with the table right below them; lua_pushcclosure pops them, which
// brings the table to -2.
void setField(lua_State* L, const char* name, lua_CFunction fn, int upvalues) {
    lua_pushcclosure(L, fn, upvalues);
    lua_setfield(L, -2, name);
}

} // namespace

const ClassInfo* classOfTable(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return nullptr;
    const ClassInfo* cls = nullptr;
    lua_pushliteral(L, "__call");
    lua_rawget(L, -2);
    // Only the tables made by createClass carry classCall with the class as its upvalue.
    if (lua_tocfunction(L, -1) == &classCall && lua_getupvalue(L, -1, 1)) {
        cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return cls;
}

// Registers the class by slot and by type, then builds its tables. The metamethods hold the
// methods and props tables themselves, so members added later show up on instances that already
// exist.
ClassInfo* createClass(lua_State* L, int slot, const std::type_info& type, Holder holder) {
    StateData* d = dataOf(L);
    auto info = std::make_unique<ClassInfo>(std::type_index(type), holder, engine::typeNameOf(type));
    ClassInfo* c = info.get();
    // The vector owns the ClassInfo through a pointer, so its growth doesn't move the object whose
    // address the closures keep as light userdata.
    d->classes.push_back(std::move(info));
    if (d->bySlot.size() <= static_cast<std::size_t>(slot))
        d->bySlot.resize(static_cast<std::size_t>(slot) + 1, nullptr);
    d->bySlot[static_cast<std::size_t>(slot)] = c;
    d->byType[c->type] = c;

    const int top = lua_gettop(L);
    lua_newtable(L);
    c->methods = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    c->props = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    c->staticProps = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L); // instance metatable
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->methods);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->props);
    lua_pushlightuserdata(L, c);
    setField(L, "__index", &instanceIndex, 3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->props);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->methods);
    lua_pushlightuserdata(L, c);
    setField(L, "__newindex", &instanceNewindex, 3);
    setField(L, "__gc", &boxGc, 0);
    setField(L, "__tostring", &boxToString, 0);
    lua_pushstring(L, c->name.c_str());
    lua_setfield(L, -2, "__name");
    c->metatable = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L); // class table
    lua_newtable(L); // its metatable
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->staticProps);
    setField(L, "__index", &classIndex, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->staticProps);
    lua_pushlightuserdata(L, c);
    setField(L, "__newindex", &classNewindex, 2);
    lua_pushlightuserdata(L, c);
    setField(L, "__call", &classCall, 1);
    lua_setmetatable(L, -2);
    c->classTable = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, top);
    return c;
}

void pushEngineObject(lua_State* L, ClassInfo* cls, void* p, engine::Object* obj, const std::type_info* dyn,
                      void* complete) {
    if (!obj || obj->isDestroyed()) {
        lua_pushnil(L);
        return;
    }
    std::weak_ptr<engine::Object> weak = obj->weak_from_this();
    if (weak.expired()) { // not owned by a shared_ptr: no safe handle exists
        lua_pushnil(L);
        return;
    }
    StateData* d = dataOf(L);
    const lua_Integer key = obj->instanceId();
    // Boxes are cached by instance id, so pushing an object twice gives Lua the same userdata and
    // equality and table keys work. The object pointer is compared too before a found box is
    // reused.
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->cacheRef);
    lua_rawgeti(L, -1, key);
    if (Box* b = toBox(L, -1); b && b->object == obj) {
        refine(L, b, cls, p);
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    const ClassInfo* use = cls;
    void* ptr = p;
    // A new box takes the registered dynamic class with the complete object's address, so Lua sees
    // derived members even when C++ pushed a base pointer.
    if (const ClassInfo* dc = dynamicClass(d, cls, dyn)) {
        use = dc;
        ptr = complete;
    }
    Box* b = newBox(L, use);
    b->ptr = ptr;
    b->object = obj;
    b->weak = std::move(weak);
    lua_pushvalue(L, -1);
    // The stack holds cache, box, copy: the copy goes into the cache at -3, then the cache is
    // removed and the box stays as the result.
    lua_rawseti(L, -3, key);
    lua_remove(L, -2);
}

// Pushes nothing when it returns false, which leaves the caller to choose another way. On success
// the class already is the dynamic one, so no type is passed on for a second lookup.
bool pushAsEngineObject(lua_State* L, ClassInfo* cls, engine::Object* obj, const std::type_info& dyn, void* complete) {
    StateData* d = dataOf(L);
    auto it = d->byType.find(std::type_index(dyn));
    if (it == d->byType.end() || it->second->holder != Holder::Engine || !it->second->derivesFrom(cls)) return false;
    pushEngineObject(L, it->second, complete, obj, nullptr, nullptr);
    return true;
}

void pushSharedObject(lua_State* L, ClassInfo* cls, std::shared_ptr<void> owner, void* p, const std::type_info* dyn,
                      void* complete) {
    if (!owner || !p) {
        lua_pushnil(L);
        return;
    }
    StateData* d = dataOf(L);
    // One cache per class family: a member at offset 0 of an unrelated class
    // shares the address of its owner but not its entry.
    ClassInfo* family = familyOf(cls);
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->sharedCacheRef);
    if (lua_rawgetp(L, -1, family) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        // Weak values let an unused box be collected; a strong entry would hold its shared owner
        // for as long as the state lives.
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, family);
    }
    lua_remove(L, -2);
    // The key is the complete object's address, so one object pushed through different bases finds
    // one box. The owner and class relation are checked as well, since an address alone doesn't
    // prove it is the same object.
    lua_rawgetp(L, -1, complete);
    if (Box* b = toBox(L, -1);
        b && sameOwner(b->owner, owner) && (b->cls == cls || b->cls->derivesFrom(cls) || cls->derivesFrom(b->cls))) {
        refine(L, b, cls, p);
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    const ClassInfo* use = cls;
    void* ptr = p;
    if (const ClassInfo* dc = dynamicClass(d, cls, dyn)) {
        use = dc;
        ptr = complete;
    }
    Box* b = newBox(L, use);
    b->ptr = ptr;
    b->owner = std::move(owner);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, complete);
    lua_remove(L, -2);
}

// Ownership passes to a userdata captured by the closure, so the Callable lives as long as the Lua
// function. The slot is filled before the metatable is set, so ownedGc can't read an unset
// pointer. One metatable, made on first use, serves these userdata.
void pushOwnedCallable(lua_State* L, std::unique_ptr<Callable> c) {
    StateData* d = dataOf(L);
    auto** slot = static_cast<Callable**>(lua_newuserdatauv(L, sizeof(Callable*), 0));
    *slot = c.release();
    if (d->callableMeta == LUA_NOREF) {
        lua_newtable(L);
        lua_pushcfunction(L, &ownedGc);
        lua_setfield(L, -2, "__gc");
        d->callableMeta = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->callableMeta);
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &ownedEntry, 1);
}

// Recognizes functions made by pushOwnedCallable by their C entry point. The returned pointer is
// borrowed: it stays good only while the Lua function is alive, and it is null after finalization.
const Callable* ownedCallable(lua_State* L, int idx) {
    if (lua_tocfunction(L, idx) != &ownedEntry) return nullptr;
    if (!lua_getupvalue(L, idx, 1)) return nullptr;
    auto* const* slot = static_cast<Callable* const*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return slot ? *slot : nullptr;
}

} // namespace detail
} // namespace engine::lua
