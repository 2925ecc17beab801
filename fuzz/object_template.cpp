// Object templates (JSON text): a template that reads instantiates, and the
// instance goes again without leaving objects behind.
#include "FuzzSupport.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    std::shared_ptr<engine::ObjectTemplate> t;
    try {
        t = engine::ObjectTemplate::read(std::string_view(reinterpret_cast<const char*>(data), size), {}, "fuzz");
    } catch (const std::exception&) {
        return 0;
    }
    try {
        engine::SceneObject* a = t->instantiate();
        if (a) engine::destroyImmediate(a);
    } catch (const std::exception&) {
    }
    eng.tick();
    return 0;
}
