/*
 * Keeps the list of enabled colliders, answers overlap queries on it and turns overlaps into
 * begin, stay and end calls. Colliders enter and leave through add and remove, and add also sees
 * to it that contactPass is hooked into the current runtime. Each pass compares the pairs it finds
 * with those kept in m_contacts by the pass before. Listeners may change the scene during a pass,
 * so pairs are collected before anyone is told and checked again before their turn.
 */
#include "engine/physics2d/ContactWorld.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <typeinfo>

namespace engine::physics2d {

namespace {

// Two colliders that both lack an object also compare as the same, and so never pair.
bool sameObject(const Collider& a, const Collider& b) { return a.sceneObject() == b.sceneObject(); }

// Calls fn on every contact listener among the components of c's object.
void tellListeners(Collider* c, const std::function<void(ContactListener&)>& fn) {
    SceneObject* so = c ? c->sceneObject() : nullptr;
    if (!so || so->isDestroyed()) return;
    const auto components = so->components(); // a listener may add or remove components
    for (const auto& comp : components) {
        // A listener called earlier in this loop may have destroyed this component, which the copy
        // still lists.
        if (!comp || comp->isDestroyed()) continue;
        auto* listener = dynamic_cast<ContactListener*>(comp.get());
        if (!listener) continue;
        // The try sits inside the loop, so a throwing listener loses only its own call and the
        // ones after it are still told.
        try {
            fn(*listener);
        } catch (const std::exception& e) {
            Log::exception(typeNameOf(typeid(e)), e.what(), "  at contact listener of " + so->name());
        } catch (...) {
            Log::exception(std::current_exception());
        }
    }
}

enum class Phase { Begin, Stay, End };

// Tells the listeners of own's object about the contact with other.
void tell(Collider* own, Collider* other, bool trigger, Phase phase) {
    // Only the listening side has to be alive; other may be null and is handed on as it is.
    if (!own || own->isDestroyed()) return;
    const Contact contact{own, other};
    tellListeners(own, [&](ContactListener& l) {
        if (trigger) {
            if (phase == Phase::Begin) l.onTriggerBegin(contact);
            else if (phase == Phase::Stay) l.onTriggerStay(contact);
            else l.onTriggerEnd(contact);
        } else {
            if (phase == Phase::Begin) l.onCollisionBegin(contact);
            else if (phase == Phase::Stay) l.onCollisionStay(contact);
            else l.onCollisionEnd(contact);
        }
    });
}

} // namespace

bool ContactFilter::accepts(const Collider& c) const {
    if (useLayerMask) {
        const int layer = c.layer();
        // The range is checked before the shift, since shifting by a negative or too large count
        // is undefined. Layer 3 tests the bit of value 8.
        if (layer < 0 || layer >= Layers::count || !(layerMask & (1 << layer))) return false;
    }
    return includeTriggers || !c.isTrigger();
}

ContactWorld& ContactWorld::instance() {
    static ContactWorld world;
    return world;
}

int ContactWorld::layerMask(std::initializer_list<std::string> names) {
    int mask = 0;
    for (const auto& n : names) {
        const int layer = Layers::nameToLayer(n);
        // Names on layers 0 and 3 give 1 | 8 = 9; an unknown name comes back negative and must not
        // reach the shift.
        if (layer >= 0) mask |= 1 << layer;
    }
    return mask;
}

void ContactWorld::add(Collider* c) {
    if (!c) return;
    // A second entry for the same collider would make queries return it twice and the pass report
    // its pairs twice.
    for (const auto& r : m_colliders)
        if (r.get() == c) return;
    m_colliders.emplace_back(c);
    ensureAttached();
}

void ContactWorld::remove(Collider* c) {
    std::erase_if(m_colliders, [c](const Ref<Collider>& r) { return !r || r.get() == c; });
}

std::vector<Collider*> ContactWorld::overlapping(const Collider& c, const ContactFilter& filter) const {
    std::vector<Collider*> out;
    if (!c.takesPart()) return out;
    const WorldShape shape = c.worldShape();
    for (const auto& r : m_colliders) {
        Collider* o = r.get();
        // The filter looks at the candidate only, not at c. The cheap checks come first, so that
        // worldShape runs just for candidates that could count.
        if (!o || o == &c || !o->takesPart() || sameObject(*o, c) || !filter.accepts(*o)) continue;
        if (shapesOverlap(shape, o->worldShape())) out.push_back(o);
    }
    return out;
}

void ContactWorld::contactPass() {
    std::erase_if(m_colliders, [](const Ref<Collider>& r) { return !r; });
    // Every pair in contact now, in collider order.
    std::vector<Collider*> live;
    // Runs parallel to live: shapes[i] belongs to live[i]. Each shape is built once, however many
    // pairs it is tested in.
    std::vector<WorldShape> shapes;
    for (const auto& r : m_colliders)
        if (Collider* c = r.get(); c && c->takesPart()) {
            live.push_back(c);
            shapes.push_back(c->worldShape());
        }
    std::vector<Pair> now;
    for (std::size_t i = 0; i < live.size(); ++i)
        for (std::size_t j = i + 1; j < live.size(); ++j) {
            if (sameObject(*live[i], *live[j]) || !shapesOverlap(shapes[i], shapes[j])) continue;
            // The raw pointers are stored beside the handles as keys, because a handle reads null
            // once its collider is destroyed.
            now.push_back({Ref<Collider>(live[i]), Ref<Collider>(live[j]), live[i], live[j],
                           live[i]->isTrigger() || live[j]->isTrigger()});
        }
    // Order is ignored: a collider that was disabled and enabled again moves to the end of the
    // list, which can swap the sides of a pair.
    auto samePair = [](const Pair& p, const Pair& q) {
        return (p.keyA == q.keyA && p.keyB == q.keyB) || (p.keyA == q.keyB && p.keyB == q.keyA);
    };
    auto inContact = [](const Pair& p) { return p.a && p.b && p.a->takesPart() && p.b->takesPart(); };
    // The colliders' memory stays while the pairs refer to them, so a key
    // cannot come back as another collider.
    std::vector<Pair> previous = std::move(m_contacts);
    m_contacts.clear();
    for (const Pair& p : now) {
        // The trigger flag has to match too. When it changes on a lasting pair, the pair begins as
        // the new kind here and ends as the old kind in the last loop.
        const bool known = std::any_of(previous.begin(), previous.end(),
                                       [&](const Pair& q) { return samePair(p, q) && q.trigger == p.trigger; });
        if (!inContact(p)) continue; // a listener of an earlier pair took a side away
        m_contacts.push_back(p);
        const Phase phase = known ? Phase::Stay : Phase::Begin;
        tell(p.a.get(), p.b.get(), p.trigger, phase);
        tell(p.b.get(), p.a.get(), p.trigger, phase);
    }
    for (const Pair& q : previous) {
        // Compares with m_contacts rather than now, so a known pair dropped above because a
        // listener took a side away gets its end call in this same pass.
        const bool still = std::any_of(m_contacts.begin(), m_contacts.end(),
                                       [&](const Pair& p) { return samePair(p, q) && q.trigger == p.trigger; });
        if (still) continue;
        tell(q.a.get(), q.b.get(), q.trigger, Phase::End);
        tell(q.b.get(), q.a.get(), q.trigger, Phase::End);
    }
}

// Listeners get no end calls for the contacts dropped here, and the runtime hook stays in place.
void ContactWorld::reset() {
    m_colliders.clear();
    m_contacts.clear();
}

void ContactWorld::ensureAttached() {
    Runtime* current = Runtime::current();
    // The token is checked as well as the pointer, since a new runtime could sit at the address of
    // an old one.
    if (!current || (current == m_runtime && !m_attachToken.expired())) return;
    // An expired token means the hook is gone, perhaps with its runtime, so m_runtime must not be
    // used then.
    if (m_runtime && !m_attachToken.expired()) m_runtime->removeHook(m_hook);
    auto token = std::make_shared<int>(0);
    m_attachToken = token;
    m_runtime = current;
    // The hook's closure holds the token and the world only a weak reference, so the token expires
    // when the runtime lets go of the hook.
    m_hook = current->addHook(FramePhase::AfterFixedUpdate, [this, token] { contactPass(); });
}

} // namespace engine::physics2d
