/*
 * Numbers objects from one atomic counter, so threads creating objects at once do not draw the
 * same id, and turns mangled type names into readable ones for log text.
 */
#include "engine/core/Object.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace engine {

namespace {
std::atomic<int> g_nextId{1};
}

Object::Object() : m_instanceId(g_nextId++) {}
Object::Object(std::string name) : m_instanceId(g_nextId++), m_name(std::move(name)) {}
Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), m_instanceId(g_nextId++), m_name(other.m_name) {}
Object::~Object() { m_destroyed = true; }

std::string Object::toString() const { return m_name + " (" + typeNameOf(typeid(*this)) + ")"; }

std::string typeNameOf(const std::type_info& info) { return demangle(info.name()); }

std::string demangle(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && demangled) ? demangled : mangled;
    // The demangler allocates its result with malloc, hence free, once the text is copied; after a
    // failure the pointer is null, which free accepts.
    std::free(demangled);
    return out;
}

} // namespace engine
