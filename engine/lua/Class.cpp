// Class registration: members, bases, names. Each class keeps its own
// members; the flattened view (own members first, then each base's in the
// order the bases were declared) is mirrored into the Lua tables that the
// instance metatable reads, and kept current for derived classes when a base
// gains a member later.
#include "engine/lua/Class.h"

#include <stdexcept>

namespace engine::lua::detail {

namespace {

// The closure carries its Member as a light userdata, so the Member must outlive it. The overload
// count is read on each call: once a second overload is added, the same closure goes through
// invoke without being rebuilt.
int memberEntry(lua_State* L) {
    const auto* m = static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Most members have one overload: called straight, with no scoring.
    if (m->overloads.size() == 1) {
        const Callable* only = m->overloads.front().get();
        return protect(L, [&] { return only->call(L, 1); });
    }
    return protect(L, [&] { return m->invoke(L, 1); });
}

// Makes one closure per Member and keeps it in the registry; a later call returns at once, so an
// entry passed then has no effect. Leaves the stack as it was, since luaL_ref pops the closure.
void makeClosure(lua_State* L, Member* m, lua_CFunction entry = nullptr) {
    if (m->luaRef != LUA_NOREF) return;
    lua_pushlightuserdata(L, m);
    lua_pushcclosure(L, entry ? entry : &memberEntry, 1);
    m->luaRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Own members win, then the first declared base that answers. Looking at direct bases is enough,
// because each base's flat map already includes what it inherits.
const Member* resolve(const ClassInfo* c, const std::string& name) {
    if (auto it = c->own.find(name); it != c->own.end()) return it->second.get();
    for (const auto& b : c->bases)
        if (auto it = b.cls->flat.find(name); it != b.cls->flat.end()) return it->second;
    return nullptr;
}

// With table and key pushed, the value sits at -3; rawset takes the key and the copy, and the
// final pop removes the table and the original value. Raw access keeps metamethods out of the
// write.
void rawSetRef(lua_State* L, int tableRef, const std::string& key) { // pops the value on top
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    lua_pushlstring(L, key.data(), key.size());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// Writes both tables every time: a method clears the name in props, a property clears it in
// methods, and a null Member clears both. Without that, a name that changes kind in a derived
// class would leave its old entry behind.
void writeEntry(lua_State* L, const ClassInfo* c, const std::string& name, const Member* m) {
    if (m && !m->property) lua_rawgeti(L, LUA_REGISTRYINDEX, m->luaRef);
    else lua_pushnil(L);
    rawSetRef(L, c->methods, name);
    if (m && m->property) lua_pushlightuserdata(L, m->property.get());
    else lua_pushnil(L);
    rawSetRef(L, c->props, name);
}

// Brings what class c (and its derived classes) answer for name up to date.
void refresh(lua_State* L, ClassInfo* c, const std::string& name) {
    const Member* m = resolve(c, name);
    auto it = c->flat.find(name);
    const Member* old = it == c->flat.end() ? nullptr : it->second;
    // An unchanged answer ends the walk, since derived classes see no difference either. A new
    // overload on a known Member stops here too: its closure is already in the tables. A class
    // reached through two bases is visited once for each, so it settles on the right answer after
    // both are updated.
    if (m == old) return;
    if (m) c->flat[name] = m;
    else c->flat.erase(it);
    writeEntry(L, c, name, m);
    for (ClassInfo* d : c->derived) refresh(L, d, name);
}

// Lists every ancestor with its casts in order from this class upward: if C has base B and B has
// base A, C reaches A by C's cast to B, then B's cast to A. It builds on the bases' own lists, so
// those must be current, and derived classes are redone last.
void rebuildAncestors(ClassInfo* c) {
    c->ancestors.clear();
    auto add = [&](const ClassInfo* cls, std::vector<CastFn> path) {
        for (const auto& a : c->ancestors)
            if (a.cls == cls) return; // first path wins
        c->ancestors.push_back({cls, std::move(path)});
    };
    for (const auto& b : c->bases) {
        add(b.cls, {b.cast});
        for (const auto& a : b.cls->ancestors) {
            std::vector<CastFn> path{b.cast};
            path.insert(path.end(), a.path.begin(), a.path.end());
            add(a.cls, std::move(path));
        }
    }
    for (ClassInfo* d : c->derived) rebuildAncestors(d);
}

// A method name may come again and gains an overload; a property never shares its name with
// another own member. Only this class's map is searched, so redefining an inherited name is
// allowed. The returned pointer stays valid as the map grows, because the Member is held by
// unique_ptr.
Member* ownMember(ClassInfo* cls, std::string_view name, bool property) {
    std::string key(name);
    if (auto it = cls->own.find(key); it != cls->own.end()) {
        if (property || it->second->property)
            throw std::logic_error(cls->name + " already has a member named '" + key + "'");
        return it->second.get();
    }
    auto m = std::make_unique<Member>();
    m->name = key;
    m->cls = cls;
    m->methodForm = !property;
    Member* raw = m.get();
    cls->own.emplace(std::move(key), std::move(m));
    return raw;
}

// Statics have a map of their own, so a static and an instance member may share a name.
Member* staticMember(ClassInfo* cls, std::string_view name, bool property) {
    std::string key(name);
    if (auto it = cls->statics.find(key); it != cls->statics.end()) {
        if (property || it->second->property)
            throw std::logic_error(cls->name + " already has a static member named '" + key + "'");
        return it->second.get();
    }
    auto m = std::make_unique<Member>();
    m->name = key;
    m->cls = cls;
    m->isStatic = true;
    Member* raw = m.get();
    cls->statics.emplace(std::move(key), std::move(m));
    return raw;
}

} // namespace

void addMethod(lua_State* L, ClassInfo* cls, std::string_view name, std::unique_ptr<Callable> c) {
    const int top = lua_gettop(L);
    Member* m = ownMember(cls, name, false);
    c->member = m;
    m->overloads.push_back(std::move(c));
    // The closure must exist before refresh, which copies its registry reference into the method
    // tables.
    makeClosure(L, m);
    refresh(L, cls, m->name);
    lua_settop(L, top);
}

void addProperty(lua_State* L, ClassInfo* cls, std::string_view name, std::unique_ptr<Property> p) {
    const int top = lua_gettop(L);
    Member* m = ownMember(cls, name, true);
    // Set before refresh, because writeEntry tells a property from a method by this pointer.
    m->property = std::move(p);
    refresh(L, cls, m->name);
    lua_settop(L, top);
}

void addStaticFunction(lua_State* L, ClassInfo* cls, std::string_view name, std::unique_ptr<Callable> c) {
    const int top = lua_gettop(L);
    Member* m = staticMember(cls, name, false);
    c->member = m;
    m->overloads.push_back(std::move(c));
    // Only the first overload publishes the closure; later ones are found through the same Member.
    // The entry goes into this class's table alone, with no walk over derived classes.
    if (m->luaRef == LUA_NOREF) {
        makeClosure(L, m);
        lua_rawgeti(L, LUA_REGISTRYINDEX, m->luaRef);
        rawSetRef(L, cls->classTable, m->name);
    }
    lua_settop(L, top);
}

void addStaticProperty(lua_State* L, ClassInfo* cls, std::string_view name, std::unique_ptr<Property> p) {
    const int top = lua_gettop(L);
    Member* m = staticMember(cls, name, true);
    m->property = std::move(p);
    lua_pushlightuserdata(L, m->property.get());
    rawSetRef(L, cls->staticProps, m->name);
    lua_pushnil(L); // a raw entry would hide the property
    rawSetRef(L, cls->classTable, m->name);
    lua_settop(L, top);
}

void addConstructor(lua_State*, ClassInfo* cls, std::unique_ptr<Callable> c) {
    // All constructors are overloads of one Member, made on first use; no Lua table is touched
    // here.
    if (!cls->constructor) {
        cls->constructor = std::make_unique<Member>();
        cls->constructor->name = "constructor";
        cls->constructor->cls = cls;
        cls->constructor->isConstructor = true;
    }
    c->member = cls->constructor.get();
    cls->constructor->overloads.push_back(std::move(c));
}

void addBase(lua_State* L, ClassInfo* cls, ClassInfo* base, CastFn cast) {
    // Declaring the same base twice is a no-op.
    for (const auto& b : cls->bases)
        if (b.cls == base) return;
    // A cycle would make refresh and rebuildAncestors recurse without end, so it is refused before
    // any link is made.
    if (base == cls || base->derivesFrom(cls))
        throw std::logic_error(base->name + " cannot be a base of " + cls->name + ": it derives from it");
    const int top = lua_gettop(L);
    cls->bases.push_back({base, cast});
    base->derived.push_back(cls);
    joinFamilies(cls, base);
    rebuildAncestors(cls);
    std::vector<std::string> names;
    names.reserve(base->flat.size());
    for (const auto& [name, m] : base->flat) names.push_back(name);
    // Own members and earlier bases still come first in resolve, so names they already answer
    // remain unchanged.
    for (const auto& name : names) refresh(L, cls, name);
    lua_settop(L, top);
}

void bindName(lua_State* L, ClassInfo* cls, std::string_view name) {
    std::string n(name);
    // Binding again under the same name is harmless, under another it is an error. Both name
    // checks run before the class is altered.
    if (cls->bound) {
        if (cls->name == n) return;
        throw std::logic_error("class " + cls->name + " is already bound; it cannot be bound again as " + n);
    }
    for (const auto& other : dataOf(L)->classes)
        if (other.get() != cls && other->bound && other->name == n)
            throw std::logic_error("another class is already bound as " + n);
    const int top = lua_gettop(L);
    cls->name = n;
    cls->bound = true;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
    lua_pushstring(L, n.c_str());
    // Lua's own library uses __name when it names a userdata's type in error messages.
    lua_setfield(L, -2, "__name");
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTable);
    setGlobalPath(L, n);
    lua_settop(L, top);
}

// Expects the value on top of the stack and pops it.
void setStaticValue(lua_State* L, ClassInfo* cls, std::string_view name) {
    rawSetRef(L, cls->classTable, std::string(name));
}

void addGlobalFunction(lua_State* L, std::string_view dottedName, std::unique_ptr<Callable> c, lua_CFunction entry) {
    const int top = lua_gettop(L);
    StateData* d = dataOf(L);
    std::string key(dottedName);
    auto it = d->functions.find(key);
    // The whole dotted name is the key, so overloads of one path share a Member. The first of them
    // fixes the entry function and publishes the closure.
    if (it == d->functions.end()) {
        auto m = std::make_unique<Member>();
        m->name = key;
        it = d->functions.emplace(key, std::move(m)).first;
    }
    Member* m = it->second.get();
    c->member = m;
    m->overloads.push_back(std::move(c));
    if (m->luaRef == LUA_NOREF) {
        makeClosure(L, m, entry);
        lua_rawgeti(L, LUA_REGISTRYINDEX, m->luaRef);
        setGlobalPath(L, key);
    }
    lua_settop(L, top);
}

// Takes the value on top of the stack and pops it. For "Client.Library.Foo" it finds or creates
// the tables Client and Library, then stores the value as Foo, replacing what was there.
void setGlobalPath(lua_State* L, std::string_view path) {
    const int value = lua_gettop(L);
    lua_pushglobaltable(L);
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string part(
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        // Catches an empty path, a leading or trailing dot and two dots in a row.
        if (part.empty()) throw std::logic_error("bad Lua name '" + std::string(path) + "'");
        lua_pushlstring(L, part.data(), part.size());
        if (dot == std::string_view::npos) {
            lua_pushvalue(L, value);
            lua_rawset(L, -3);
            break;
        }
        // rawget consumes a key, so a copy is used and the original is kept for storing a new
        // table under it.
        lua_pushvalue(L, -1);
        const int t = lua_rawget(L, -3);
        if (t == LUA_TNIL) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -2); // key
            lua_pushvalue(L, -2); // new table
            // The stack is now parent, key, table, key, table, which puts the parent at -5; one
            // new table remains on top.
            lua_rawset(L, -5);
        } else if (t != LUA_TTABLE) {
            throw std::logic_error("cannot publish '" + std::string(path) + "': '" + part + "' is not a table");
        }
        // Dropping key and parent leaves the child table right above the value, as the next round
        // expects.
        lua_remove(L, -2); // key
        lua_remove(L, -2); // parent
        start = dot + 1;
    }
    lua_settop(L, value - 1);
}

} // namespace engine::lua::detail
