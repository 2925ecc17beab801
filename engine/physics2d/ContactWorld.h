#pragma once
// The 2D contact world: overlap queries for one collider, and a contact pass
// after every fixed step that tells both objects of each pair of colliders
// when they begin to overlap, go on overlapping and stop.
//
// Pairs whose shapes overlap (Collider.h) are in contact; colliders of the
// same object never pair. A pair with a trigger among its two colliders is a
// trigger contact, otherwise a collision contact. Every component of either
// object that implements ContactListener hears of it, with its own side's
// collider first: begin in the first pass that finds the pair, stay in each
// later one, end in the first pass that finds it apart or finds one of its
// colliders gone (disabled, inactive or destroyed; only live sides hear
// that). A listener's exception is logged and the pass goes on.
//
// The world hooks itself into the current engine::Runtime when the first
// collider takes part. Main thread only.
#include "engine/physics2d/Collider.h"

#include "engine/core/Ref.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace engine::physics2d {

// Which colliders a query counts.
struct ContactFilter {
    // Count only colliders whose layer has its bit in layerMask.
    bool useLayerMask = false;
    int layerMask = ~0;
    // Count trigger colliders too.
    bool includeTriggers = true;

    bool accepts(const Collider& c) const;
};

// One contact as an object's listener sees it.
struct Contact {
    Collider* own = nullptr;   // the listening object's collider
    Collider* other = nullptr; // the other object's collider; null at the end when it was destroyed
};

// A contact as a listener may keep it past the call: both colliders by
// handle, each reading null once its collider is destroyed.
struct CollisionRecord {
    CollisionRecord() = default;
    explicit CollisionRecord(const Contact& c) : own(c.own), other(c.other) {}
    Ref<Collider> own;
    Ref<Collider> other;
};

class ContactListener {
public:
    virtual ~ContactListener() = default;
    virtual void onCollisionBegin(const Contact&) {}
    virtual void onCollisionStay(const Contact&) {}
    virtual void onCollisionEnd(const Contact&) {}
    virtual void onTriggerBegin(const Contact&) {}
    virtual void onTriggerStay(const Contact&) {}
    virtual void onTriggerEnd(const Contact&) {}
};

class ContactWorld {
public:
    static ContactWorld& instance();
    ContactWorld(const ContactWorld&) = delete;
    ContactWorld& operator=(const ContactWorld&) = delete;

    // The mask of the named layers; a name that is no layer adds nothing.
    static int layerMask(std::initializer_list<std::string> names);

    // Colliders taking part that overlap c under the filter, in the order
    // they began to take part; c itself and colliders of its object are
    // never counted. Empty when c does not take part.
    std::vector<Collider*> overlapping(const Collider& c, const ContactFilter& filter = {}) const;

    // One contact pass (the runtime runs it after every fixed step).
    void contactPass();

    // Colliders taking part or waiting to be dropped (tests).
    std::size_t colliderCount() const { return m_colliders.size(); }

    // Forgets every collider and contact.
    void reset();

    // Bookkeeping of Collider.
    void add(Collider* c);
    void remove(Collider* c);

private:
    ContactWorld() = default;
    void ensureAttached();

    struct Pair {
        Ref<Collider> a;
        Ref<Collider> b;
        const Collider* keyA = nullptr; // identity of the pair, also once a side is gone
        const Collider* keyB = nullptr;
        bool trigger = false;
    };
    std::vector<Ref<Collider>> m_colliders;
    std::vector<Pair> m_contacts; // pairs in contact after the last pass, in the order found
    Runtime* m_runtime = nullptr;
    int m_hook = 0;
    std::weak_ptr<int> m_attachToken;
};

} // namespace engine::physics2d
