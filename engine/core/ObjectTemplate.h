#pragma once
// Object templates: a saved scene-object tree (names, active flags, layers,
// tags, transforms or rect transforms, and each component by its registered
// type name with its serialized fields) that can be instantiated any number
// of times. References between objects and components of the template are
// saved as ids and point into each new instance; assets are saved by kind
// and name and looked up through a resolver when the template is read.
// The text form (JSON) is described in docs/object-templates.md.
//
//   auto t = ObjectTemplate::read(text, resolver, "Prefabs/UI/UIUpdate");   // checks everything
//   SceneObject* a = t->instantiate(canvas);   // "UIUpdate(Clone)" under canvas
//   std::string saved = ObjectTemplate::write(*root);
//
// Reading checks the whole template first (JSON, known types, known fields,
// value kinds, references, assets) and throws TemplateError naming the
// place; instantiating builds the tree inactive, sets every field, then
// activates it, so awake and onEnable see the fields set. A failure leaves
// no object behind.
#include "engine/core/Object.h"
#include "engine/core/Serialized.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class Transform;

class ObjectTemplate : public Object {
public:
    // Reads a template from its text; sourceName names it in errors and becomes its name.
    static std::shared_ptr<ObjectTemplate> read(std::string_view text, const AssetResolver& assets = {},
                                                const std::string& sourceName = {});
    static std::shared_ptr<ObjectTemplate> read(const std::vector<std::uint8_t>& bytes,
                                                const AssetResolver& assets = {}, const std::string& sourceName = {});
    // Saves the tree under root (root included) as template text.
    static std::string write(const SceneObject& root);
    // As write, also listing references that could not be kept (outside the tree).
    static std::string write(const SceneObject& root, std::vector<std::string>& warnings);

    // A new instance, named after the root with "(Clone)" appended, under
    // parent (its saved values taken as local ones) or as a root of the
    // active scene. Throws TemplateError when a field cannot be set.
    SceneObject* instantiate(Transform* parent = nullptr) const;

    const std::string& rootName() const;
    // Scene objects in the template.
    std::size_t objectCount() const { return m_objects.size(); }

    // Parsed form (public for the reader and tools).
    struct ComponentRecord {
        const SerializedType* type = nullptr;
        bool enabled = true;
        int slot = -1;
        std::vector<std::pair<const FieldInfo*, std::any>> values;
        bool refersToObjects = false; // a field refers to an object or component of the template
    };
    struct ObjectRecord {
        std::string name;
        bool active = true;
        int layer = 0;
        std::string tag = "Untagged";
        int parent = -1; // index into objects
        int slot = -1;
        ComponentRecord transform;
        std::vector<ComponentRecord> components;
    };

    ObjectTemplate() = default;

private:
    std::vector<ObjectRecord> m_objects; // parents before children
    int m_slots = 0;
    friend class TemplateReader;
};

} // namespace engine

VESK_ASSET_KIND(engine::ObjectTemplate, "ObjectTemplate")
