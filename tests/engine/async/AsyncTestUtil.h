#pragma once
#include "engine/async/Async.h"
#include "engine/core/SceneObject.h"
#include "support/engine/EngineFixture.h"

#include <string>
#include <vector>

namespace asynctest {

// A component that records its Update calls in a shared trace.
class Host : public engine::Component {
public:
    std::vector<std::string>* trace = nullptr;
    void update() override {
        if (trace) trace->push_back("update");
    }
};

// Sets a flag when destroyed (to see a routine's locals go away).
struct Sentinel {
    bool* flag;
    explicit Sentinel(bool* f) : flag(f) {}
    ~Sentinel() { *flag = true; }
};

inline Host* makeHost(const std::string& name = "host") {
    return engine::SceneObject::create(name)->addComponent<Host>();
}

} // namespace asynctest
