#pragma once
// Base of every engine object: instance id, name and liveness.
// Objects are held by std::shared_ptr; Ref<T> is the non-owning handle that
// reads as null once the object is destroyed (even while something still
// keeps its memory alive).
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: fresh id, same name, alive.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int instanceId() const { return m_instanceId; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // True once the object has been destroyed for good.
    bool isDestroyed() const { return m_destroyed; }
    // The flag isDestroyed() reads, for loops that keep its address (valid
    // while the object's memory is).
    const bool& destroyedFlag() const { return m_destroyed; }

    // Text form used in logs: "name (TypeName)".
    virtual std::string toString() const;

    // Called once when the object is destroyed (components: their lifecycle hook).
    virtual void onDestroy() {}

    // Marks the object destroyed. Scene objects and components are destroyed
    // through engine::destroy(), which defers this to the end of the frame.
    void markDestroyed() { m_destroyed = true; }

private:
    int m_instanceId;
    bool m_destroyed = false; // beside the vtable pointer: liveness checks read one cache line
    std::string m_name;
};

// Demangled C++ type name of a value's dynamic type.
std::string typeNameOf(const std::type_info& info);
// Demangled form of a mangled C++ type name (std::type_index::name()).
std::string demangle(const char* mangled);

} // namespace engine
