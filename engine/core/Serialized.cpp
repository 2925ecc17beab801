/*
 * Implements the descriptors through which saved component fields are listed and component types
 * are looked up. A descriptor hangs on its type's entry in the type registry, and lookups by name
 * or by type go through that registry. The field list and the prototype are each built once, on
 * first use, and shared by later callers.
 */
#include "engine/core/Serialized.h"

#include "engine/core/Component.h"

namespace engine {

SerializedType::SerializedType(std::string name, std::type_index type, std::vector<std::type_index> bases,
                               Creator create, Cloner cloner, bool isTransform, Declare declare)
    : m_name(std::move(name)), m_type(type), m_bases(std::move(bases)), m_create(create), m_cloner(cloner),
      m_isTransform(isTransform), m_declare(std::move(declare)) {}

const std::vector<const FieldInfo*>& SerializedType::fields() const {
    // Bases are looked up only here, not at construction, so types can register in any order
    // before the first call; a base registered later adds nothing.
    std::call_once(m_builtOnce, [this] {
        // Base fields first; a base that is not registered adds none.
        for (const auto& b : m_bases)
            if (const SerializedType* base = find(b); base && base != this)
                for (const FieldInfo* f : base->fields()) m_all.push_back(f);
        if (m_declare) m_declare(m_own);
        for (const auto& f : m_own) {
            // A field declared again by a derived class replaces the base's.
            for (auto it = m_all.begin(); it != m_all.end(); ++it)
                if ((*it)->name() == f->name()) {
                    // The replacement goes to the end, not into the old slot: base fields a, b
                    // with own fields a, c give b, a, c.
                    m_all.erase(it);
                    break;
                }
            m_all.push_back(f.get());
        }
    });
    return m_all;
}

const FieldInfo* SerializedType::field(const std::string& name) const {
    for (const FieldInfo* f : fields())
        if (f->name() == name) return f;
    return nullptr;
}

const Component& SerializedType::prototype() const {
    std::call_once(m_prototypeOnce, [this] { m_prototype = m_create(); });
    return *m_prototype;
}

const SerializedType* SerializedType::find(const std::string& name) {
    const TypeInfo* info = TypeRegistry::instance().find(name);
    return info ? info->serialized.get() : nullptr;
}

const SerializedType* SerializedType::find(std::type_index type) {
    const TypeInfo* info = TypeRegistry::instance().find(type);
    return info ? info->serialized.get() : nullptr;
}

// typeid on the reference gives the dynamic class, so an unregistered subclass yields null, not
// its registered base.
const SerializedType* SerializedType::of(const Component& c) { return find(std::type_index(typeid(c))); }

namespace serial {
std::string typeLabel(const std::type_info& type) {
    if (const SerializedType* t = SerializedType::find(std::type_index(type))) return t->name();
    return typeNameOf(type);
}

bool typeIsA(const SerializedType& type, const std::function<bool(const Component&)>& test) {
    return test(type.prototype());
}
} // namespace serial

namespace detail {
void addSerializedType(TypeInfo info, std::shared_ptr<SerializedType> type) {
    // Must precede the add, which moves info away.
    info.serialized = std::move(type);
    TypeRegistry::instance().add(std::move(info));
}
} // namespace detail

} // namespace engine
