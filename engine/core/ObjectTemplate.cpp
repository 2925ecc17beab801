/*
 * Turns JSON text into a reusable object template, builds live object trees from it, and writes a
 * live tree back to JSON. Reading checks the whole document first and stores records in tree
 * order, with ready-made field values in one memory block. Instantiation walks those records,
 * creates the objects and components, and then sets the values that had to wait. References travel
 * as ids in the text, as slot numbers in the template and as pointers in a table filled for each
 * instance. Failures in the document or while building surface as TemplateError.
 */
#include "engine/core/ObjectTemplate.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

namespace engine {

using serial::Json;

namespace {
// Written into each template and the only version the reader accepts.
constexpr int kFormatVersion = 1;
// Bounds the recursion of readObject. The root has depth 0, so 257 levels pass and the next one is
// refused.
constexpr int kMaxDepth = 256;

// Finds a key without inserting it; null when it is absent. The pointer leads into the document,
// so it is usable only while that document is alive and unchanged.
const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
} // namespace

// Reads a template in two passes: the tree with its types and ids, then the
// field values (references may point forward).
class TemplateReader final : public serial::ReadContext {
public:
    TemplateReader(ObjectTemplate& out, const AssetResolver& assets, std::string source)
        : m_out(out), m_assets(assets), m_source(std::move(source)) {}

    // Runs once per reader. The pending lists hold pointers into doc, which has to stay alive
    // until the values are laid out.
    void run(const Json& doc) {
        m_where = "template";
        if (!doc.is_object()) fail("expected a JSON object");
        checkKeys(doc, {"version", "root"});
        const Json* version = member(doc, "version");
        if (!version) fail("missing \"version\"");
        // The type is tested before the value is taken, so 1.0 or "1" is refused although it looks
        // like the right version.
        if (!version->is_number_integer() || version->get<long long>() != kFormatVersion)
            fail("unsupported version (this reader knows version " + std::to_string(kFormatVersion) + ")");
        const Json* root = member(doc, "root");
        if (!root) fail("missing \"root\"");
        readObject(*root, "root", -1, 0);
        // The records are complete and stay where they are: read the fields.
        for (auto& r : m_pendingRaw) {
            auto& obj = m_out.m_objects[r.object];
            // Component index -1 stands for the object's transform. Pointers to records can be
            // taken only now, because pass 1 was still growing both vectors.
            auto* rec = r.component < 0 ? &obj.transform : &m_out.m_components[static_cast<std::size_t>(r.component)];
            m_pending.push_back({r.where, rec, r.fields, {}});
        }
        m_pendingRaw.clear();
        for (auto& p : m_pending) readFields(p);
        layOutValues();
        m_out.m_slots = m_slots;
        // An upper bound for the list instantiate fills: every component plus the transforms that
        // wait. Components with nothing to set are counted too.
        m_out.m_laterCount = m_out.m_components.size();
        for (const auto& o : m_out.m_objects) m_out.m_laterCount += o.lateTransform ? 1 : 0;
    }

    // Resolves an id from the text; null when no object or component has it. Calling it at all
    // marks the record being read as one that refers to objects, which decides in layOutValues
    // when a transform gets its values.
    const serial::Target* target(long long id) const override {
        m_readReference = true;
        auto it = m_ids.find(id);
        return it == m_ids.end() ? nullptr : &it->second;
    }

    std::shared_ptr<Object> asset(const std::string& kind, const std::string& name) const override {
        // Without a resolver each asset lookup gives null, and the field that asked decides what
        // that means.
        if (!m_assets) return nullptr;
        return m_assets(kind, name);
    }

    using serial::ReadContext::fail;
    // Puts the source name and the current m_where in front of the message. The methods update
    // m_where before they check anything, so the text names the place in the tree, such as
    // root/children[0]/transform.
    void raise(const std::string& what) const override {
        std::string msg = m_source.empty() ? std::string("object template") : "object template \"" + m_source + "\"";
        throw TemplateError(msg + ": " + m_where + ": " + what);
    }

private:
    // The fields of one record between reading and layout. The values wait here as std::any until
    // they are moved into the template's block.
    struct Pending {
        std::string where;
        ObjectTemplate::ComponentRecord* record; // stable: records are not moved after pass 1
        const Json* fields;
        std::vector<std::pair<const FieldInfo*, std::any>> values; // in the order they are set
    };

    // Refuses keys outside the list, so a misspelt optional key is reported instead of silently
    // leaving its default in force.
    void checkKeys(const Json& obj, std::initializer_list<const char*> allowed) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (const char* a : allowed) ok = ok || it.key() == a;
            if (!ok) fail("unknown key \"" + it.key() + "\"");
        }
    }

    // Enters an optional id for later references. Objects and components share one set of ids, so
    // the same number on an object and on one of its components is refused.
    void readId(const Json& obj, const serial::Target& t) {
        const Json* id = member(obj, "id");
        if (!id) return;
        if (!id->is_number_integer() || id->get<long long>() < 1) fail("\"id\" must be a positive integer");
        if (!m_ids.emplace(id->get<long long>(), t).second)
            fail("id " + std::to_string(id->get<long long>()) + " is used twice");
    }

    // Looks the type up by its registered name and checks that it fits its place. Only a transform
    // may leave "type" out; it is then the plain Engine.Transform registered at the end of the
    // file.
    const SerializedType* readType(const Json& obj, bool transform) const {
        const Json* type = member(obj, "type");
        if (!type) {
            if (transform) return SerializedType::find("Engine.Transform");
            fail("missing \"type\"");
        }
        if (!type->is_string()) fail("\"type\" must be a string");
        const std::string name = type->get<std::string>();
        const SerializedType* t = SerializedType::find(name);
        if (!t) fail("unknown type \"" + name + "\"");
        if (transform && !t->isTransform()) fail("\"" + name + "\" is not a transform type");
        if (!transform && t->isTransform()) fail("\"" + name + "\" is a transform; it goes in \"transform\"");
        return t;
    }

    // Fills the record except for its values. The fields are only checked to be an object here,
    // since they may refer to ids further on in the document.
    void readComponent(const Json& obj, const std::string& where, bool transform,
                       ObjectTemplate::ComponentRecord& rec) {
        m_where = where;
        if (!obj.is_object()) fail("expected an object");
        checkKeys(obj, {"id", "type", "enabled", "fields"});
        rec.type = readType(obj, transform);
        m_where = where + " (" + rec.type->name() + ")";
        // Slots follow reading order: a root with a transform and one component takes 0, 1 and 2,
        // and its first child object takes 3. An instance's pointer table is indexed by them.
        rec.slot = m_slots++;
        readId(obj, serial::Target{rec.slot, false, rec.type});
        if (const Json* en = member(obj, "enabled")) {
            if (!en->is_boolean()) fail("\"enabled\" must be true or false");
            if (transform && !en->get<bool>()) fail("a transform cannot be disabled");
            rec.enabled = en->get<bool>();
        }
        if (const Json* f = member(obj, "fields"))
            if (!f->is_object()) fail("\"fields\" must be an object");
    }

    // Reads one object, then its transform, its components and, by recursion, its children. Each
    // parent is therefore stored before its children, which layOutValues and instantiate both
    // depend on.
    void readObject(const Json& obj, const std::string& where, int parent, int depth) {
        m_where = where;
        if (depth > kMaxDepth) fail("objects nested deeper than " + std::to_string(kMaxDepth));
        if (!obj.is_object()) fail("expected an object");
        checkKeys(obj, {"id", "name", "active", "layer", "tag", "transform", "components", "children"});
        ObjectTemplate::ObjectRecord rec;
        const Json* name = member(obj, "name");
        if (!name) fail("missing \"name\"");
        if (!name->is_string()) fail("\"name\" must be a string");
        rec.name = name->get<std::string>();
        if (const Json* a = member(obj, "active")) {
            if (!a->is_boolean()) fail("\"active\" must be true or false");
            rec.active = a->get<bool>();
        }
        if (const Json* l = member(obj, "layer")) {
            if (!l->is_number_integer() || l->get<long long>() < 0 || l->get<long long>() > 31)
                fail("\"layer\" must be an integer from 0 to 31");
            rec.layer = l->get<int>();
        }
        if (const Json* t = member(obj, "tag")) {
            if (!t->is_string()) fail("\"tag\" must be a string");
            rec.tag = t->get<std::string>();
        }
        rec.parent = parent;
        rec.slot = m_slots++;
        readId(obj, serial::Target{rec.slot, true, nullptr});
        // Kept as an index, because reading the children grows the vector and would leave a
        // reference dangling.
        const std::size_t index = m_out.m_objects.size();
        m_out.m_objects.push_back(std::move(rec));
        if (parent >= 0) ++m_out.m_objects[static_cast<std::size_t>(parent)].childCount;

        // Stands in for a missing "transform", so every object still gets a transform record with
        // a type and a slot.
        static const Json emptyObject = Json::object();
        const Json* tr = member(obj, "transform");
        {
            auto& r = m_out.m_objects[index].transform;
            readComponent(tr ? *tr : emptyObject, where + "/transform", true, r);
        }
        std::vector<std::pair<std::string, const Json*>> comps;
        // The children are read only after this object's components, so its components lie side by
        // side and a first index with a count describes them.
        const std::size_t firstComponent = m_out.m_components.size();
        if (const Json* cs = member(obj, "components")) {
            m_where = where;
            if (!cs->is_array()) fail("\"components\" must be an array");
            for (std::size_t i = 0; i < cs->size(); ++i) {
                ObjectTemplate::ComponentRecord cr;
                const std::string w = where + "/components[" + std::to_string(i) + "]";
                readComponent((*cs)[i], w, false, cr);
                m_out.m_components.push_back(cr);
                comps.emplace_back(w, &(*cs)[i]);
            }
        }
        m_out.m_objects[index].firstComponent = static_cast<std::uint32_t>(firstComponent);
        m_out.m_objects[index].componentCount = static_cast<std::uint32_t>(comps.size());
        // Records of this object are complete: note their fields for pass 2.
        if (tr)
            if (const Json* f = member(*tr, "fields")) m_pendingRaw.push_back({where + "/transform", f, index, -1});
        // Notes the component by its index in the template's whole list: with firstComponent 4,
        // the second component of this object is 5.
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (const Json* f = member(*comps[i].second, "fields"))
                m_pendingRaw.push_back({comps[i].first, f, index, static_cast<int>(firstComponent + i)});
        if (const Json* ch = member(obj, "children")) {
            m_where = where;
            if (!ch->is_array()) fail("\"children\" must be an array");
            for (std::size_t i = 0; i < ch->size(); ++i)
                readObject((*ch)[i], where + "/children[" + std::to_string(i) + "]", static_cast<int>(index),
                           depth + 1);
        }
    }

    // Converts the fields of one record to values of their types. By now every id in the document
    // is known, so a reference may point forward, backward or to its own object.
    void readFields(Pending& p) {
        const SerializedType* type = p.record->type;
        m_readReference = false;
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
            m_where = p.where + " (" + type->name() + ") field \"" + it.key() + "\"";
            const FieldInfo* f = type->field(it.key());
            if (!f) fail("unknown field of " + type->name());
            p.values.emplace_back(f, f->read(*it, *this));
        }
        // Set from target(), which f->read calls back for references; the flag was cleared before
        // the loop so that it covers this record alone.
        p.record->refersToObjects = m_readReference;
        // Fields are set in declaration order, whatever the order in the file.
        const auto& order = type->fields();
        std::stable_sort(p.values.begin(), p.values.end(), [&](const auto& a, const auto& b) {
            return std::find(order.begin(), order.end(), a.first) < std::find(order.begin(), order.end(), b.first);
        });
    }

    // Puts every saved value into the template's value block in the order
    // instantiation sets them: first the transforms set while the tree is
    // built, then, object by object, a transform that waited and the
    // components.
    void layOutValues() {
        std::unordered_map<const ObjectTemplate::ComponentRecord*, Pending*> byRecord;
        // Pointers into m_pending are kept from here to the end of the method, so the list must
        // not grow in between.
        for (auto& p : m_pending) byRecord[p.record] = &p;
        auto& objects = m_out.m_objects;
        // A transform whose fields refer to objects waits for them; so do the transforms below it.
        for (auto& o : objects)
            o.lateTransform = o.transform.refersToObjects ||
                              (o.parent >= 0 && objects[static_cast<std::size_t>(o.parent)].lateTransform);
        // Records of one type whose fields have the same text hold the same
        // values: they share one copy (lists of like objects are common).
        std::unordered_map<std::string, std::size_t> byText;
        std::vector<std::vector<std::pair<const FieldInfo*, std::any>>*> distinct;
        std::vector<std::pair<ObjectTemplate::ComponentRecord*, std::size_t>> uses; // record, index in distinct
        // Queues one record for the block. A record without values keeps an empty span; one whose
        // type and field text were seen before gets the index of the earlier copy, and its own
        // values are dropped with the reader.
        auto take = [&](ObjectTemplate::ComponentRecord& rec) {
            auto it = byRecord.find(&rec);
            if (it == byRecord.end() || it->second->values.empty()) return;
            const Pending& p = *it->second;
            // Ids are unique in the whole template, so equal text also means equal references. The
            // type name is part of the key because two types may have fields with the same text.
            auto [at, added] = byText.try_emplace(rec.type->name() + '\n' + p.fields->dump(), distinct.size());
            if (added) distinct.push_back(&it->second->values);
            uses.emplace_back(&rec, at->second);
        };
        for (auto& o : objects)
            if (!o.lateTransform) take(o.transform);
        for (auto& o : objects) {
            if (o.lateTransform) take(o.transform);
            for (std::uint32_t i = 0; i < o.componentCount; ++i) take(m_out.m_components[o.firstComponent + i]);
        }
        const std::vector<ObjectTemplate::SavedValues::Span> spans = m_out.m_values.assign(distinct);
        // Spans come back in the order of distinct, so three records with the same text end up
        // with the same span.
        for (const auto& [rec, index] : uses) rec->values = spans[index];
    }

    // A note from pass 1 that a record has fields, held by indices because the record vectors may
    // still move.
    struct PendingRaw {
        std::string where;
        const Json* fields;
        std::size_t object;
        int component;
    };

    ObjectTemplate& m_out;
    const AssetResolver& m_assets;
    std::string m_source;
    // The place being read, used at the start of error messages.
    std::string m_where;
    int m_slots = 0;
    std::map<long long, serial::Target> m_ids;
    std::vector<PendingRaw> m_pendingRaw;
    std::vector<Pending> m_pending;
    mutable bool m_readReference = false; // a reference was read since readFields began
};

// Parses and reads a template from JSON text. The template is returned only when all of it was
// read; an error throws TemplateError and the partial one is freed. Without a source name it takes
// the name of its root object.
std::shared_ptr<ObjectTemplate> ObjectTemplate::read(std::string_view text, const AssetResolver& assets,
                                                     const std::string& sourceName) {
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        std::string msg = sourceName.empty() ? std::string("object template")
                                             : "object template \"" + sourceName + "\"";
        throw TemplateError(msg + ": not valid JSON: " + e.what());
    }
    auto t = std::make_shared<ObjectTemplate>();
    TemplateReader reader(*t, assets, sourceName);
    reader.run(doc);
    t->setName(sourceName.empty() ? t->rootName() : sourceName);
    return t;
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::read(const std::vector<std::uint8_t>& bytes,
                                                     const AssetResolver& assets, const std::string& sourceName) {
    // Views the bytes as text without copying them. An empty vector becomes empty text, which is
    // reported as invalid JSON.
    return read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), assets, sourceName);
}

const std::string& ObjectTemplate::rootName() const {
    // Gives the empty template something to return a reference to.
    static const std::string none;
    return m_objects.empty() ? none : m_objects.front().name;
}

ObjectTemplate::SavedValues::~SavedValues() { clear(); }

void ObjectTemplate::SavedValues::clear() {
    // The values were built by hand in raw storage, so each is destroyed by hand through its
    // field. This has to come before the layouts and the storage go, since both are needed to find
    // the values.
    for (const Span& s : m_made)
        for (const auto& [field, offset] : s.layout->fields) field->destroyStored(base() + s.at + offset);
    m_made.clear();
    m_layouts.clear();
    m_storage.reset();
    m_size = 0;
}

// Moves the prepared values of each record into one new block and returns where each record's
// values start, in the order given. Earlier contents are cleared first, and the std::any values
// passed in are left moved-from.
std::vector<ObjectTemplate::SavedValues::Span> ObjectTemplate::SavedValues::assign(
    const std::vector<std::vector<std::pair<const FieldInfo*, std::any>>*>& records) {
    clear();
    // Rounds n up to a multiple of align: up(5, 4) = (5 + 3) / 4 * 4 = 8.
    auto up = [](std::size_t n, std::size_t align) { return (n + align - 1) / align * align; };
    // One layout for each list of fields; the values' offsets follow their alignment.
    std::map<std::vector<const FieldInfo*>, const Layout*> byFields;
    std::vector<Span> spans(records.size());
    std::size_t size = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (records[r]->empty()) continue;
        std::vector<const FieldInfo*> fields;
        for (const auto& v : *records[r]) fields.push_back(v.first);
        // A reference into the map, so setting it below also stores the new layout for later
        // records with the same fields in the same order.
        const Layout*& layout = byFields[fields];
        if (!layout) {
            auto made = std::make_unique<Layout>();
            std::size_t at = 0;
            for (const FieldInfo* f : fields) {
                // A 4-byte value followed by an 8-byte one aligned to 8 gives offsets 0 and up(4,
                // 8) = 8, and a layout size of 16.
                at = up(at, f->storedAlign());
                made->fields.emplace_back(f, static_cast<std::uint32_t>(at));
                at += f->storedSize();
                made->align = std::max(made->align, static_cast<std::uint32_t>(f->storedAlign()));
            }
            made->size = static_cast<std::uint32_t>(at);
            layout = made.get();
            // The layout is held by pointer, so the addresses in the map and in the spans stay
            // good when this vector grows.
            m_layouts.push_back(std::move(made));
        }
        size = up(size, layout->align);
        // Offsets are kept in 32 bits, so the limit is checked before the size is narrowed.
        if (size + layout->size > std::numeric_limits<std::uint32_t>::max())
            throw TemplateError("object template too large");
        spans[r] = Span{layout, static_cast<std::uint32_t>(size)};
        size += layout->size;
    }
    constexpr std::size_t unit = alignof(std::max_align_t);
    // Offsets are aligned relative to the start of the block, so the block itself is made of
    // max_align_t units. Its bytes are left unset, as store() builds each value in place.
    m_storage = std::make_unique_for_overwrite<std::max_align_t[]>(up(size, unit) / unit);
    m_size = size;
    // Reserved ahead so that recording a finished record below cannot fail and leave its values
    // without an owner.
    m_made.reserve(records.size());
    for (std::size_t r = 0; r < records.size(); ++r) {
        const Span& s = spans[r];
        if (!s.layout) continue;
        // Moving a prepared value does not throw (numbers, strings, vectors, shared pointers).
        for (std::size_t i = 0; i < s.layout->fields.size(); ++i) {
            const auto& [field, offset] = s.layout->fields[i];
            field->store(std::move((*records[r])[i].second), base() + s.at + offset);
        }
        m_made.push_back(s); // destroyed by clear() from here on
    }
    return spans;
}

// Builds a new tree below parent, or without one when it is null, and returns its root. The
// template is only read, so it can be instantiated again. Each object is created, linked and given
// its components in tree order; fields that may refer to other objects are set in a second pass.
SceneObject* ObjectTemplate::instantiate(Transform* parent) const {
    if (m_objects.empty()) throw TemplateError("object template \"" + name() + "\" is empty");
    serial::ApplyContext ctx;
    // Indexed by slot; the stored values find the objects and components of this instance through
    // it.
    ctx.objects.assign(static_cast<std::size_t>(m_slots), nullptr);
    std::vector<SceneObject*> made(m_objects.size(), nullptr);
    // What the second pass sets, in its order, with the component made for it.
    std::vector<std::pair<Component*, const ComponentRecord*>> later;
    later.reserve(m_laterCount);
    SceneObject* root = nullptr;
    const ComponentRecord* current = nullptr;
    // Sets the saved values first and disables the component afterwards. It also notes the record,
    // so that a failure can name its type.
    auto apply = [&](Component* comp, const ComponentRecord& c) {
        current = &c;
        m_values.apply(c.values, *comp, ctx);
        if (!c.enabled) comp->setEnabled(false);
    };
    // Lets the second pass skip components that have neither saved values nor a disabled state.
    auto sets = [](const ComponentRecord& c) { return c.values.layout || !c.enabled; };
    try {
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const ObjectRecord& o = m_objects[i];
            SceneObject* so = detail::registerSceneObject(std::make_shared<SceneObject>(o.name));
            made[i] = so;
            if (!root) {
                root = so;
                so->setActive(false); // the tree wakes when it is complete
            } else if (!o.active) {
                so->setActive(false);
            }
            so->setLayer(o.layer);
            if (so->tag() != o.tag) so->setTag(o.tag);
            so->reserveComponents(1 + o.componentCount);
            so->addComponentShared(o.transform.type->create(), o.transform.type->cloner());
            if (o.childCount) so->transform()->reserveChildren(o.childCount);
            ctx.objects[static_cast<std::size_t>(o.slot)] = so;
            ctx.objects[static_cast<std::size_t>(o.transform.slot)] = so->transform();
            // The parent's index is lower than i, so its entry in made is already filled. Only the
            // root goes below the caller's parent.
            if (o.parent >= 0) so->transform()->setParent(made[static_cast<std::size_t>(o.parent)]->transform(), false);
            else if (parent) so->transform()->setParent(parent, false);
            // A transform whose fields are plain values takes them before its
            // children exist (as a tree built in code does), so a change of
            // its rectangle has no children to pass on to; one that refers to
            // objects waits for them, and so do the transforms below it.
            if (o.lateTransform) later.emplace_back(so->transform(), &o.transform);
            for (std::uint32_t k = 0; k < o.componentCount; ++k) {
                const ComponentRecord& c = m_components[o.firstComponent + k];
                auto comp = c.type->create();
                Component* raw = comp.get();
                so->addComponentShared(std::move(comp), c.type->cloner());
                ctx.objects[static_cast<std::size_t>(c.slot)] = raw;
                if (sets(c)) later.emplace_back(raw, &c);
            }
            if (!o.lateTransform) apply(so->transform(), o.transform);
        }
        // The other fields in tree order, once every object and component
        // they may refer to exists: a parent's rectangle is set before its
        // children's.
        for (const auto& [comp, record] : later) apply(comp, *record);
    } catch (const std::exception& e) {
        // A failed instance does not stay behind: the root is destroyed at once, not at the end of
        // the frame, before the error is passed on.
        if (root) destroyImmediate(root);
        std::string where = current ? " (" + current->type->name() + ")" : std::string();
        throw TemplateError("object template \"" + name() + "\": cannot instantiate" + where + ": " + e.what());
    }
    root->setName(m_objects.front().name + "(Clone)");
    // In edit mode every component checks the fields it was given.
    if (Component::editMode())
        for (SceneObject* so : made) {
            auto comps = so->components();
            for (auto& comp : comps) comp->validate();
        }
    // Last on purpose: the root was inactive during the build, so with an active template the tree
    // wakes with its fields set. An inactive root simply stays so.
    root->setActive(m_objects.front().active);
    return root;
}

namespace {
// Writes a live tree in two walks, number() and then object(). The ids must all exist before the
// first field is written, because a reference may point to an object later in the tree.
class TemplateWriter final : public serial::WriteContext {
public:
    explicit TemplateWriter(std::vector<std::string>& warnings) : m_warnings(warnings) {}

    // Gives ids from 1 up in tree order: an object with two components takes 1, 2 and 3, and its
    // first child 4. Destroyed objects and components get none.
    void number(const SceneObject& so) {
        m_ids[&so] = ++m_next;
        for (const auto& c : so.components())
            if (!c->isDestroyed()) m_ids[c.get()] = ++m_next;
        for (Transform* ch : so.transform()->children())
            if (SceneObject* cso = ch->sceneObject(); cso && !cso->isDestroyed()) number(*cso);
    }

    // Builds the JSON of one object and its subtree. It skips the same destroyed parts as
    // number(), so everything written has an id, and it leaves out empty component and child
    // lists.
    Json object(const SceneObject& so) {
        Json j = Json::object();
        j["id"] = idOf(&so);
        j["name"] = so.name();
        j["active"] = so.activeSelf();
        j["layer"] = so.layer();
        j["tag"] = so.tag();
        Json comps = Json::array();
        for (const auto& c : so.components()) {
            if (c->isDestroyed()) continue;
            Json cj = component(*c);
            // The transform is one of the components but has its own key, and the reader refuses
            // it inside "components".
            if (c.get() == so.transform()) j["transform"] = std::move(cj);
            else comps.push_back(std::move(cj));
        }
        if (!comps.empty()) j["components"] = std::move(comps);
        Json children = Json::array();
        for (Transform* ch : so.transform()->children())
            if (SceneObject* cso = ch->sceneObject(); cso && !cso->isDestroyed()) children.push_back(object(*cso));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

    // Gives 0 for anything outside the numbered tree. No object has that id, since numbering
    // starts at 1.
    int idOf(const Object* obj) const override {
        auto it = m_ids.find(obj);
        return it == m_ids.end() ? 0 : it->second;
    }
    // Collects the warning with its place and lets writing go on, whereas raise() ends it with an
    // exception.
    void warn(const std::string& what) override { m_warnings.push_back(m_where + ": " + what); }
    void raise(const std::string& what) const override {
        throw TemplateError("cannot write object template: " + m_where + ": " + what);
    }

private:
    Json component(const Component& c) {
        m_where = c.toString();
        const SerializedType* type = SerializedType::of(c);
        if (!type) fail("its type " + typeNameOf(typeid(c)) + " has no serialized fields registered");
        Json j = Json::object();
        j["id"] = idOf(&c);
        j["type"] = type->name();
        // Written only when false, as the reader takes a missing key for enabled.
        if (!c.enabled()) j["enabled"] = false;
        Json fields = Json::object();
        for (const FieldInfo* f : type->fields()) {
            // Moved on for each field, so a warning or error from write() names the field it came
            // from.
            m_where = c.toString() + " field \"" + f->name() + "\"";
            fields[f->name()] = f->write(c, *this);
        }
        j["fields"] = std::move(fields);
        return j;
    }

    std::vector<std::string>& m_warnings;
    std::unordered_map<const Object*, int> m_ids;
    int m_next = 0;
    std::string m_where;
};
} // namespace

// Returns the tree as JSON indented by two spaces. Warnings are added to the caller's list, which
// is not cleared first.
std::string ObjectTemplate::write(const SceneObject& root, std::vector<std::string>& warnings) {
    TemplateWriter w(warnings);
    w.number(root);
    Json doc = Json::object();
    doc["version"] = kFormatVersion;
    doc["root"] = w.object(root);
    return doc.dump(2);
}

// For callers that do not look at warnings: they go to the log instead, once the text is complete.
std::string ObjectTemplate::write(const SceneObject& root) {
    std::vector<std::string> warnings;
    std::string text = write(root, warnings);
    for (const auto& w : warnings) Log::warning("Object template: " + w);
    return text;
}

} // namespace engine

// Registers the transform under the name stored in templates. The reader falls back to the same
// name when "type" is missing, so changing it here alone would break that and the templates
// already written.
VESK_SERIALIZED_COMPONENT(engine::Transform, "Engine.Transform") {
    using engine::Transform;
    // The order of the fields is also the order in which loaded values are set: position,
    // rotation, scale. Each is read and written through its accessors.
    fields.add("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .add("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .add("localScale", &Transform::localScale, &Transform::setLocalScale);
}
