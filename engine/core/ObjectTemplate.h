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

#include <any>
#include <cstddef>
#include <cstdint>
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

    // Saved field values in one block, record after record in the order
    // instantiation sets them. Records that save the same fields share one
    // layout (the fields and their values' offsets), so the block holds
    // only the values; the reader gives records with the same values one
    // span.
    class SavedValues {
    public:
        struct Layout {
            std::vector<std::pair<const FieldInfo*, std::uint32_t>> fields; // field, offset of its value
            std::uint32_t size = 0;
            std::uint32_t align = 1;
        };
        // One record's values: its layout and where they start; no layout when it saves none.
        struct Span {
            const Layout* layout = nullptr;
            std::uint32_t at = 0;
        };
        SavedValues() = default;
        SavedValues(const SavedValues&) = delete;
        SavedValues& operator=(const SavedValues&) = delete;
        ~SavedValues();
        // Lays the records' values out in the given order (moving them in); returns each record's span.
        std::vector<Span> assign(const std::vector<std::vector<std::pair<const FieldInfo*, std::any>>*>& records);
        // Sets a record's values on target, in its layout's order.
        void apply(const Span& span, Component& target, serial::ApplyContext& ctx) const {
            if (!span.layout) return;
            const std::byte* values = base() + span.at;
            for (const auto& [field, offset] : span.layout->fields) field->apply(target, values + offset, ctx);
        }
        std::size_t bytes() const { return m_size; }
        std::size_t layouts() const { return m_layouts.size(); }

    private:
        void clear();
        std::byte* base() const { return reinterpret_cast<std::byte*>(m_storage.get()); }
        std::unique_ptr<std::max_align_t[]> m_storage; // aligned for any value
        std::size_t m_size = 0;
        std::vector<std::unique_ptr<Layout>> m_layouts;
        std::vector<Span> m_made; // every record's values, for their destruction
    };

    // Parsed form (public for the reader and tools).
    struct ComponentRecord {
        const SerializedType* type = nullptr;
        int slot = -1;
        bool enabled = true;
        bool refersToObjects = false; // a field refers to an object or component of the template
        SavedValues::Span values;     // its saved fields, in the order they are set
    };
    struct ObjectRecord {
        std::string name;
        std::string tag = "Untagged";
        int layer = 0;
        int parent = -1; // index into objects
        int slot = -1;
        bool active = true;
        bool lateTransform = false; // its transform's fields are set once every object exists
        ComponentRecord transform;
        std::uint32_t firstComponent = 0; // index into the template's components
        std::uint32_t componentCount = 0;
        std::uint32_t childCount = 0;
    };

    ObjectTemplate() = default;

private:
    std::vector<ObjectRecord> m_objects;       // parents before children
    std::vector<ComponentRecord> m_components; // each object's after the previous object's
    SavedValues m_values;
    int m_slots = 0;
    std::size_t m_laterCount = 0; // at most this many records are set in the second pass of instantiate
    friend class TemplateReader;
};

} // namespace engine

VESK_ASSET_KIND(engine::ObjectTemplate, "ObjectTemplate")
