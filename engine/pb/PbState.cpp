#include "engine/pb/PbState.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <lauxlib.h>

#include <algorithm>
#include <climits>
#include <map>

namespace engine::pb {

namespace gp = google::protobuf;

static_assert(LUA_NOREF == -2, "PbType reference defaults assume LUA_NOREF == -2");

namespace {

struct TypeInfo {
    const char* name;
    uint32_t wire;
    char format;
};

// Indexed by FieldType.
const TypeInfo kTypes[] = {
    {"", 0, 0},
    {"double", kWireFixed64, 'F'},
    {"float", kWireFixed32, 'f'},
    {"int64", kWireVarint, 'I'},
    {"uint64", kWireVarint, 'U'},
    {"int32", kWireVarint, 'i'},
    {"fixed64", kWireFixed64, 'X'},
    {"fixed32", kWireFixed32, 'x'},
    {"bool", kWireVarint, 'b'},
    {"string", kWireBytes, 's'},
    {"group", kWireStartGroup, 's'},
    {"message", kWireBytes, 's'},
    {"bytes", kWireBytes, 's'},
    {"uint32", kWireVarint, 'u'},
    {"enum", kWireVarint, 'i'},
    {"sfixed32", kWireFixed32, 'y'},
    {"sfixed64", kWireFixed64, 'Y'},
    {"sint32", kWireVarint, 'j'},
    {"sint64", kWireVarint, 'J'},
};

} // namespace

const char* fieldTypeName(uint8_t type) { return type <= kTypeSInt64 ? kTypes[type].name : ""; }
char fieldTypeFormat(uint8_t type) { return type <= kTypeSInt64 ? kTypes[type].format : 0; }

uint8_t fieldTypeByName(std::string_view name)
{
    for (uint8_t t = kTypeDouble; t <= kTypeSInt64; ++t)
        if (name == kTypes[t].name)
            return t;
    return 0;
}

// ---------------------------------------------------------------------------

void PbType::reset()
{
    defined = false;
    proto3 = false;
    fields.clear();
    oneofs.clear();
    oneofMembers.clear();
    byNumber.clear();
    fieldNames = NameIndex();
    defaultable.clear();
    containers.clear();
    messages.clear();
    values.clear();
    valuesByNumber.clear();
    valueNames = NameIndex();
    defaultsFlags = 0xff;
}

const PbField* PbType::fieldByNumberSearch(uint64_t number) const
{
    auto it = std::lower_bound(fields.begin(), fields.end(), number,
        [](const PbField& f, uint64_t n) { return static_cast<uint64_t>(f.number) < n; });
    return it != fields.end() && static_cast<uint64_t>(it->number) == number ? &*it : nullptr;
}

const PbEnumValue* PbType::valueByNumber(int32_t number) const
{
    if (valuesByNumber.size() <= 8) {
        for (int32_t i : valuesByNumber)
            if (values[i].number == number)
                return &values[i];
        return nullptr;
    }
    auto it = std::lower_bound(valuesByNumber.begin(), valuesByNumber.end(), number,
        [this](int32_t i, int32_t n) { return values[i].number < n; });
    return it != valuesByNumber.end() && values[*it].number == number ? &values[*it] : nullptr;
}

// ---------------------------------------------------------------------------

PbState::PbState() { byteBufInit(&scratch); }

PbState::~PbState() { byteBufFree(&scratch); }

PbType* PbState::find(std::string_view name) const
{
    if (!name.empty() && name[0] == '.')
        name.remove_prefix(1);
    auto it = m_types.find(name);
    return it != m_types.end() && it->second->defined ? it->second.get() : nullptr;
}

PbType* PbState::find(const char* name, size_t len) const
{
    CacheEntry& e = m_cache[(reinterpret_cast<uintptr_t>(name) >> 4) & 31];
    const std::string_view query(name, len);
    if (e.key == name && e.type->defined) {
        const std::string_view full = e.type->name;
        if (query == full || query == full.substr(1))
            return e.type;
    }
    PbType* t = find(query);
    if (t) {
        e.key = name;
        e.type = t;
    }
    return t;
}

PbType* PbState::intern(std::string_view fullName)
{
    std::string_view key = fullName;
    if (!key.empty() && key[0] == '.')
        key.remove_prefix(1);
    auto it = m_types.find(key);
    if (it != m_types.end())
        return it->second.get();
    auto type = std::make_unique<PbType>();
    type->name.reserve(key.size() + 1);
    type->name += '.';
    type->name += key;
    auto dot = type->name.rfind('.');
    type->baseOffset = dot + 1;
    PbType* raw = type.get();
    m_types.emplace(std::string(key), std::move(type));
    return raw;
}

void PbState::clear() noexcept
{
    for (CacheEntry& e : m_cache)
        e = CacheEntry{};
    m_order.clear();
    m_types.clear();
}

void PbState::clearType(PbType* type) noexcept
{
    type->reset();
    type->decodeHook = type->encodeHook = type->defaults = LUA_NOREF;
    type->defaultsFromUser = false;
    m_order.erase(std::remove(m_order.begin(), m_order.end(), type), m_order.end());
}

LoadOutcome PbState::load(const char* data, size_t size) noexcept
{
    try {
        return loadImpl(data, size);
    } catch (...) {
        return {false, 1};
    }
}

// ---------------------------------------------------------------------------
// Schema loading

namespace {

// Walks wire-format fields along a descriptor (nullptr: content unknown),
// from p to end or, inside a group, to just after its end tag. False with
// *bad set to the first malformed position.
bool walkWire(const gp::Descriptor* d, const char*& p, const char* end, int depth, uint64_t endGroup,
    const char** bad)
{
    if (depth > kMaxDepth) {
        *bad = p;
        return false;
    }
    while (p < end) {
        const char* start = p;
        uint64_t tag, v;
        if (!(p = readVarint(p, end, &tag)) || tag > UINT32_MAX || (tag >> 3) == 0) {
            *bad = start;
            return false;
        }
        const uint32_t wire = tag & 7;
        const uint64_t number = tag >> 3;
        const gp::FieldDescriptor* f = d ? d->FindFieldByNumber(static_cast<int>(number)) : nullptr;
        bool ok = true;
        switch (wire) {
        case kWireVarint:
            ok = (p = readVarint(p, end, &v)) != nullptr;
            break;
        case kWireFixed64:
            ok = end - p >= 8;
            p += ok ? 8 : 0;
            break;
        case kWireFixed32:
            ok = end - p >= 4;
            p += ok ? 4 : 0;
            break;
        case kWireBytes: {
            if (!(p = readVarint(p, end, &v)) || v > static_cast<uint64_t>(end - p)) {
                ok = false;
                break;
            }
            const char* sub = p;
            p += v;
            if (f && f->type() == gp::FieldDescriptor::TYPE_MESSAGE) {
                if (!walkWire(f->message_type(), sub, p, depth + 1, 0, bad))
                    return false;
            } else if (f && f->is_packable()) {
                const uint32_t elem = fieldWireType(static_cast<uint8_t>(f->type()));
                while (sub < p) {
                    const char* at = sub;
                    if (elem == kWireVarint)
                        sub = readVarint(sub, p, &v);
                    else
                        sub = p - sub >= (elem == kWireFixed64 ? 8 : 4) ? sub + (elem == kWireFixed64 ? 8 : 4) : nullptr;
                    if (!sub) {
                        *bad = at;
                        return false;
                    }
                }
            }
            break;
        }
        case kWireStartGroup: {
            const gp::Descriptor* gd = f && f->type() == gp::FieldDescriptor::TYPE_GROUP ? f->message_type() : nullptr;
            if (!walkWire(gd, p, end, depth + 1, number, bad))
                return false;
            break;
        }
        case kWireEndGroup:
            if (endGroup && number == endGroup)
                return true;
            ok = false;
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) {
            *bad = start;
            return false;
        }
    }
    if (endGroup) { // input ended inside the group
        *bad = end;
        return false;
    }
    return true;
}

class SilentErrors : public gp::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string&, const std::string&, const gp::Message*, ErrorLocation, const std::string&) override
    {
        failed = true;
    }
    bool failed = false;
};

} // namespace

class SchemaBuilder {
public:
    SchemaBuilder(PbState& state) : m_state(state) {}

    // Copies one message or enum (and its nested types) into `out`.
    void collect(const gp::Descriptor* d, bool proto3)
    {
        auto def = std::make_unique<PbType>();
        def->name = "." + d->full_name();
        def->baseOffset = def->name.rfind('.') + 1;
        def->kind = d->options().map_entry() ? TypeKind::Map : TypeKind::Message;
        def->defined = true;
        def->proto3 = proto3;
        for (int i = 0; i < d->real_oneof_decl_count(); ++i)
            def->oneofs.push_back(d->oneof_decl(i)->name());
        for (int i = 0; i < d->field_count(); ++i) {
            const gp::FieldDescriptor* fd = d->field(i);
            PbField f;
            f.name = fd->name();
            f.number = fd->number();
            f.ftype = static_cast<uint8_t>(fd->type());
            f.label = static_cast<uint8_t>(fd->label());
            f.packed = fd->is_packed();
            f.presence = fd->has_presence();
            f.isMap = fd->is_map();
            if (const gp::OneofDescriptor* o = fd->real_containing_oneof())
                f.oneof = static_cast<int16_t>(o->index());
            if (fd->type() == gp::FieldDescriptor::TYPE_MESSAGE || fd->type() == gp::FieldDescriptor::TYPE_GROUP)
                f.type = m_state.intern(fd->message_type()->full_name());
            else if (fd->type() == gp::FieldDescriptor::TYPE_ENUM)
                f.type = m_state.intern(fd->enum_type()->full_name());
            f.hasDefault = fd->has_default_value();
            switch (fd->cpp_type()) {
            case gp::FieldDescriptor::CPPTYPE_INT32: f.def.i = fd->default_value_int32(); break;
            case gp::FieldDescriptor::CPPTYPE_INT64: f.def.i = fd->default_value_int64(); break;
            case gp::FieldDescriptor::CPPTYPE_UINT32: f.def.u = fd->default_value_uint32(); break;
            case gp::FieldDescriptor::CPPTYPE_UINT64: f.def.u = fd->default_value_uint64(); break;
            case gp::FieldDescriptor::CPPTYPE_DOUBLE: f.def.d = fd->default_value_double(); break;
            case gp::FieldDescriptor::CPPTYPE_FLOAT: f.def.d = fd->default_value_float(); break;
            case gp::FieldDescriptor::CPPTYPE_BOOL: f.def.b = fd->default_value_bool(); break;
            case gp::FieldDescriptor::CPPTYPE_STRING: f.defString = fd->default_value_string(); break;
            case gp::FieldDescriptor::CPPTYPE_ENUM:
                if (f.hasDefault) {
                    if (const gp::EnumValueDescriptor* ev = fd->default_value_enum()) {
                        f.def.i = ev->number();
                        f.defString = ev->name();
                    } else {
                        f.hasDefault = false;
                    }
                }
                break;
            default: break;
            }
            def->fields.push_back(std::move(f));
        }
        finishMessage(*def);
        m_defs.push_back(std::move(def));
        for (int i = 0; i < d->nested_type_count(); ++i)
            collect(d->nested_type(i), proto3);
        for (int i = 0; i < d->enum_type_count(); ++i)
            collect(d->enum_type(i));
    }

    void collect(const gp::EnumDescriptor* e)
    {
        auto def = std::make_unique<PbType>();
        def->name = "." + e->full_name();
        def->baseOffset = def->name.rfind('.') + 1;
        def->kind = TypeKind::Enum;
        def->defined = true;
        def->proto3 = e->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3;
        for (int i = 0; i < e->value_count(); ++i)
            def->values.push_back({e->value(i)->name(), e->value(i)->number()});
        std::vector<int32_t> order(def->values.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int32_t>(i);
        std::stable_sort(order.begin(), order.end(),
            [&](int32_t a, int32_t b) { return def->values[a].number < def->values[b].number; });
        for (int32_t i : order)
            if (def->valuesByNumber.empty() || def->values[def->valuesByNumber.back()].number != def->values[i].number)
                def->valuesByNumber.push_back(i);
        const PbType* raw = def.get();
        def->valueNames.build(def->values.size(), [raw](size_t k) -> std::string_view { return raw->values[k].name; });
        m_defs.push_back(std::move(def));
    }

    void collect(const gp::FileDescriptor* file)
    {
        const bool proto3 = file->syntax() == gp::FileDescriptor::SYNTAX_PROTO3;
        for (int i = 0; i < file->message_type_count(); ++i)
            collect(file->message_type(i), proto3);
        for (int i = 0; i < file->enum_type_count(); ++i)
            collect(file->enum_type(i));
    }

    // Moves the collected definitions into the database.
    void commit()
    {
        std::vector<PbType*> targets;
        targets.reserve(m_defs.size());
        for (auto& def : m_defs)
            targets.push_back(m_state.intern(def->name));
        m_state.m_order.reserve(m_state.m_order.size() + m_defs.size());
        // From here on nothing allocates.
        for (size_t i = 0; i < m_defs.size(); ++i) {
            PbType& t = *targets[i];
            PbType& d = *m_defs[i];
            const bool wasDefined = t.defined;
            t.kind = d.kind;
            t.defined = true;
            t.proto3 = d.proto3;
            t.fields.swap(d.fields);
            t.oneofs.swap(d.oneofs);
            t.oneofMembers.swap(d.oneofMembers);
            t.byNumber.swap(d.byNumber);
            std::swap(t.fieldNames, d.fieldNames);
            t.defaultable.swap(d.defaultable);
            t.containers.swap(d.containers);
            t.messages.swap(d.messages);
            t.values.swap(d.values);
            t.valuesByNumber.swap(d.valuesByNumber);
            std::swap(t.valueNames, d.valueNames);
            t.defaultsFlags = 0xff;
            if (!wasDefined)
                m_state.m_order.push_back(&t);
        }
    }

private:
    static void finishMessage(PbType& t)
    {
        std::stable_sort(t.fields.begin(), t.fields.end(),
            [](const PbField& a, const PbField& b) { return a.number < b.number; });
        const size_t n = t.fields.size();
        for (size_t i = 0; i < n; ++i)
            t.fields[i].index = static_cast<int32_t>(i);
        const int32_t maxNumber = n ? t.fields.back().number : 0;
        if (static_cast<size_t>(maxNumber) <= 4 * n + 64) {
            t.byNumber.assign(static_cast<size_t>(maxNumber) + 1, nullptr);
            for (size_t i = 0; i < n; ++i)
                t.byNumber[t.fields[i].number] = &t.fields[i];
        }
        const PbType* raw = &t;
        t.fieldNames.build(n, [raw](size_t k) -> std::string_view { return raw->fields[k].name; });
        t.oneofMembers.resize(t.oneofs.size());
        for (size_t i = 0; i < n; ++i) {
            const PbField& f = t.fields[i];
            const auto k = static_cast<int32_t>(i);
            if (f.oneof >= 0 && static_cast<size_t>(f.oneof) < t.oneofMembers.size())
                t.oneofMembers[static_cast<size_t>(f.oneof)].push_back(k);
            if (f.label == kLabelRepeated)
                t.containers.push_back(k);
            else if (f.ftype == kTypeMessage || f.ftype == kTypeGroup) {
                if (f.oneof < 0)
                    t.messages.push_back(k);
            } else if (f.oneof < 0 && !(t.proto3 && f.presence))
                t.defaultable.push_back(k);
        }
    }

    PbState& m_state;
    std::vector<std::unique_ptr<PbType>> m_defs;
};

LoadOutcome PbState::loadImpl(const char* data, size_t size)
{
    const char* end = data + size;
    const char* bad = nullptr;
    const char* walk = data;
    if (!walkWire(gp::FileDescriptorSet::descriptor(), walk, end, 0, 0, &bad))
        return {false, static_cast<size_t>(bad - data) + 1};
    // FileDescriptorSet { repeated FileDescriptorProto file = 1; }: find the
    // records (the bytes are known to be well formed now).
    std::vector<std::pair<const char*, const char*>> records;
    for (const char* p = data; p < end;) {
        const char* start = p;
        uint64_t tag = 0, v = 0;
        p = readVarint(p, end, &tag);
        switch (tag & 7) {
        case kWireVarint: p = readVarint(p, end, &v); break;
        case kWireFixed64: p += 8; break;
        case kWireFixed32: p += 4; break;
        case kWireBytes:
            p = readVarint(p, end, &v);
            p += v;
            if ((tag >> 3) == 1)
                records.emplace_back(start, p);
            break;
        default: walkWire(nullptr, p, end, 1, tag >> 3, &bad); break;
        }
    }

    std::vector<gp::FileDescriptorProto> files(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const char* p = records[i].first;
        uint64_t tag = 0, len = 0;
        p = readVarint(p, end, &tag);
        p = readVarint(p, end, &len);
        if (len > INT_MAX || !files[i].ParsePartialFromArray(p, static_cast<int>(len)))
            return {false, static_cast<size_t>(records[i].first - data) + 1};
    }

    gp::DescriptorPool pool;
    pool.AllowUnknownDependencies();
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < files.size(); ++i)
        byName.emplace(files[i].name(), i);
    std::vector<int> stateOf(files.size(), 0); // 0 new, 1 building, 2 built
    std::vector<const gp::FileDescriptor*> built(files.size(), nullptr);
    size_t failedAt = SIZE_MAX;
    // Builds a file after the files of this set that it imports.
    auto build = [&](auto& self, size_t i) -> bool {
        if (stateOf[i] == 2)
            return built[i] != nullptr;
        if (stateOf[i] == 1) { // import cycle
            failedAt = i;
            return false;
        }
        stateOf[i] = 1;
        for (const std::string& dep : files[i].dependency()) {
            auto it = byName.find(dep);
            if (it != byName.end() && !self(self, it->second))
                return false;
        }
        SilentErrors errors;
        built[i] = pool.BuildFileCollectingErrors(files[i], &errors);
        stateOf[i] = 2;
        if (!built[i]) {
            failedAt = i;
            return false;
        }
        return true;
    };
    for (size_t i = 0; i < files.size(); ++i) {
        if (!build(build, i))
            return {false, static_cast<size_t>(records[failedAt].first - data) + 1};
    }

    SchemaBuilder builder(*this);
    for (const gp::FileDescriptor* f : built)
        builder.collect(f);
    builder.commit();
    return {true, size + 1};
}

} // namespace engine::pb
