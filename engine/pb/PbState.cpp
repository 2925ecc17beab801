/*
 * Turns serialized FileDescriptorSet bytes into type definitions that can be looked up by name,
 * number or enum value. A load first checks the wire format of the whole input, then collects
 * every file's definitions in a SchemaBuilder, resolves the type names and commits, so a malformed
 * schema is refused before the database changes. Declarations and extension lists are the source
 * data; rebuild() derives the sorted field lists, lookup tables and default lists from them after
 * each load or removal. Types refer to each other by raw pointer, so a cleared type stays in the
 * map as an undefined entry instead of being destroyed.
 */
#include "engine/pb/PbState.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <lauxlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>
#include <unordered_set>

namespace engine::pb {

namespace gp = google::protobuf;

static_assert(LUA_NOREF == -2, "PbType reference defaults assume LUA_NOREF == -2");

namespace {

// One row per field type. A row's position is its FieldType value, so rows may not be reordered.
// The format letters are distinct, which lets formatTypeName map a letter back to exactly one row.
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
    {"string", kWireBytes, 't'},
    {"group", kWireStartGroup, 'g'},
    {"message", kWireBytes, 'S'},
    {"bytes", kWireBytes, 's'},
    {"uint32", kWireVarint, 'u'},
    {"enum", kWireVarint, 'v'},
    {"sfixed32", kWireFixed32, 'y'},
    {"sfixed64", kWireFixed64, 'Y'},
    {"sint32", kWireVarint, 'j'},
    {"sint64", kWireVarint, 'J'},
};

} // namespace

// Row 0 stands for a field without a type, so 0 gives an empty name and a zero format just as an
// out-of-range type does.
const char* fieldTypeName(uint8_t type) { return type <= kTypeSInt64 ? kTypes[type].name : ""; }
char fieldTypeFormat(uint8_t type) { return type <= kTypeSInt64 ? kTypes[type].format : 0; }

const char* formatTypeName(char letter) {
    // Starting at kTypeDouble skips the blank row 0; otherwise a zero letter would match it and
    // return an empty name instead of null.
    for (uint8_t t = kTypeDouble; t <= kTypeSInt64; ++t)
        if (kTypes[t].format == letter) return kTypes[t].name;
    return nullptr;
}

uint8_t fieldTypeByName(std::string_view name) {
    for (uint8_t t = kTypeDouble; t <= kTypeSInt64; ++t)
        if (name == kTypes[t].name) return t;
    return 0;
}

// ---------------------------------------------------------------------------

void PbType::reset() {
    // The name and baseOffset are left alone, since the object stays registered under that name
    // and may be defined again by a later load.
    defined = false;
    proto3 = false;
    declared.clear();
    oneofDecls.clear();
    fields.clear();
    oneofs.clear();
    oneofMembers.clear();
    byNumber.clear();
    fieldNames = NameIndex();
    defaultable.clear();
    proto3Extensions.clear();
    defaultableBits = containerBits = 0;
    wide = false;
    containers.clear();
    messages.clear();
    values.clear();
    valuesByNumber.clear();
    valueNames = NameIndex();
    defaultsFlags = 0xff;
}

const PbField* PbType::fieldByNumberSearch(uint64_t number) const {
    // Relies on fields being sorted by number with no duplicates, which indexFields ensures. The
    // comparison is made in 64 bits, so a number too large for int32 finds nothing instead of
    // wrapping onto a real field.
    auto it = std::lower_bound(fields.begin(), fields.end(), number,
                               [](const PbField& f, uint64_t n) { return static_cast<uint64_t>(f.number) < n; });
    return it != fields.end() && static_cast<uint64_t>(it->number) == number ? &*it : nullptr;
}

const PbEnumValue* PbType::valueByNumber(int32_t number) const {
    // With up to eight distinct numbers a plain scan is enough; larger enums use binary search
    // over the same list. Both give the same answer because valuesOrder keeps one position per
    // number, so aliases are already settled.
    if (valuesByNumber.size() <= 8) {
        for (int32_t i : valuesByNumber)
            if (values[i].number == number) return &values[i];
        return nullptr;
    }
    auto it = std::lower_bound(valuesByNumber.begin(), valuesByNumber.end(), number,
                               [this](int32_t i, int32_t n) { return values[i].number < n; });
    return it != valuesByNumber.end() && values[*it].number == number ? &values[*it] : nullptr;
}

// ---------------------------------------------------------------------------

PbState::PbState() { byteBufInit(&scratch); }

PbState::~PbState() { byteBufFree(&scratch); }

PbType* PbState::find(std::string_view name) const {
    // Map keys are stored without the leading dot, so ".game.Item" and "game.Item" find the same
    // entry. Types that were only referred to, or that were cleared, exist in the map but are
    // reported as not found.
    if (!name.empty() && name[0] == '.') name.remove_prefix(1);
    auto it = m_types.find(name);
    return it != m_types.end() && it->second->defined ? it->second.get() : nullptr;
}

PbType* PbState::find(const char* name, size_t len) const {
    // A small direct-mapped cache keyed by the address of the name, with 32 slots. For address
    // 0x1234 the shift gives 0x123, which is 291, and the mask picks slot 3. A colliding name
    // overwrites the slot.
    CacheEntry& e = m_cache[(reinterpret_cast<uintptr_t>(name) >> 4) & 31];
    const std::string_view query(name, len);
    if (e.key == name && e.type->defined) {
        // An equal address does not prove equal text, because the memory may since hold another
        // string, so the text is compared too. The stored name has a leading dot and the query may
        // omit it, hence the two comparisons.
        const std::string_view full = e.type->name;
        if (query == full || query == full.substr(1)) return e.type;
    }
    PbType* t = find(query);
    if (t) {
        e.key = name;
        e.type = t;
    }
    return t;
}

// Returns the entry for a name, creating an undefined one if needed, so that a field can point at
// a type that is loaded later. The map owns the object through a unique_ptr, so the returned
// pointer stays valid until clear().
PbType* PbState::intern(std::string_view fullName) {
    std::string_view key = fullName;
    if (!key.empty() && key[0] == '.') key.remove_prefix(1);
    auto it = m_types.find(key);
    if (it != m_types.end()) return it->second.get();
    auto type = std::make_unique<PbType>();
    type->name.reserve(key.size() + 1);
    type->name += '.';
    type->name += key;
    auto dot = type->name.rfind('.');
    // For ".game.Item" the last dot is at 5 and baseOffset becomes 6, the start of "Item".
    type->baseOffset = dot + 1;
    PbType* raw = type.get();
    m_types.emplace(std::string(key), std::move(type));
    return raw;
}

void PbState::clear() noexcept {
    // The cache and m_order hold raw pointers into m_types, so they have to be emptied along with
    // it; a stale cache entry would otherwise be dereferenced by the next lookup.
    for (CacheEntry& e : m_cache) e = CacheEntry{};
    m_order.clear();
    m_types.clear();
    m_extensions.clear();
}

void PbState::removeFromOrder(PbType* type) {
    m_order.erase(std::remove(m_order.begin(), m_order.end(), type), m_order.end());
    // Keeps the invariant that a type's orderIndex equals its position in m_order; commit relies
    // on it when it appends with the current size as index.
    for (size_t i = 0; i < m_order.size(); ++i) m_order[i]->orderIndex = i;
}

void PbState::clearType(PbType* type) noexcept {
    // The object is emptied but not erased, because fields of other types may still point to it;
    // with defined false, find() hides it. Its entry in m_extensions also stays, so those
    // extensions attach again if the type is reloaded.
    type->reset();
    type->decodeHook = type->encodeHook = type->defaults = type->nameStrings = LUA_NOREF;
    type->nameStringsStale = true;
    type->defaultsFromUser = false;
    removeFromOrder(type);
    try {
        rebuild(); // fields naming it by type name only may change kind
    } catch (...) {
    }
}

bool PbState::clearField(PbType* type, std::string_view field) noexcept {
    if (type->kind == TypeKind::Enum) return false;
    const PbField* f = type->fieldByName(field);
    if (!f) return false;
    // The field has to be removed from the list it came from, as rebuild() would bring it back
    // otherwise. Extensions live in m_extensions under the extended type's name without the dot,
    // while the type's own fields live in declared. Once a declared field is gone, an extension
    // with the same number that it was hiding becomes visible.
    if (f->extension) {
        auto it = m_extensions.find(std::string_view(type->name).substr(1));
        if (it != m_extensions.end()) {
            auto& list = it->second;
            const int32_t number = f->number;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const PbField& e) { return e.number == number; }),
                       list.end());
        }
    } else {
        const int32_t number = f->number;
        type->declared.erase(std::remove_if(type->declared.begin(), type->declared.end(),
                                            [&](const PbField& d) { return d.number == number; }),
                             type->declared.end());
    }
    try {
        // Replaces the type's field storage, so the field pointer obtained above may not be used
        // after this call.
        rebuild();
    } catch (...) {
        return false;
    }
    type->defaultsFlags = 0xff;
    return true;
}

LoadOutcome PbState::load(const char* data, size_t size) noexcept {
    try {
        return loadImpl(data, size);
    } catch (...) {
        // An exception, such as a failed allocation, is reported as a failure at position 1.
        // Positions in a LoadOutcome are 1-based offsets into the input.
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
              const char** bad) {
    // Depth counts nested messages and groups alike, so hostile or broken nesting ends in an error
    // instead of exhausting the stack.
    if (depth > kMaxDepth) {
        *bad = p;
        return false;
    }
    while (p < end) {
        const char* start = p;
        uint64_t tag, v;
        // A tag must fit in 32 bits, which leaves at most 29 bits for the field number and makes
        // the cast to int below lossless. Number 0 is refused here, which frees endGroup == 0 to
        // mean "not inside a group".
        if (!(p = readVarint(p, end, &tag)) || tag > UINT32_MAX || (tag >> 3) == 0) {
            *bad = start;
            return false;
        }
        const uint32_t wire = tag & 7;
        const uint64_t number = tag >> 3;
        const gp::FieldDescriptor* f = d ? d->FindFieldByNumber(static_cast<int>(number)) : nullptr;
        const char* value = p; // a bad length or value is reported where it starts
        bool ok = true;
        switch (wire) {
        case kWireVarint: ok = (p = readVarint(p, end, &v)) != nullptr; break;
        case kWireFixed64:
            ok = end - p >= 8;
            p += ok ? 8 : 0;
            break;
        case kWireFixed32:
            ok = end - p >= 4;
            p += ok ? 4 : 0;
            break;
        case kWireBytes: {
            // The length is compared with the bytes that remain before p moves, so p + v cannot
            // pass the end. On failure p may be null, which is why errors are reported through
            // value or start.
            if (!(p = readVarint(p, end, &v)) || v > static_cast<uint64_t>(end - p)) {
                ok = false;
                break;
            }
            const char* sub = p;
            p += v;
            if (f && f->type() == gp::FieldDescriptor::TYPE_MESSAGE) {
                if (!walkWire(f->message_type(), sub, p, depth + 1, 0, bad)) return false;
            } else if (f && f->is_packable()) {
                // A packed run is checked element by element, since its length alone does not show
                // that it ends on an element boundary. Six bytes of packed fixed32 hold one
                // element and two spare bytes, so the error is placed four bytes into the run.
                const uint32_t elem = fieldWireType(static_cast<uint8_t>(f->type()));
                while (sub < p) {
                    const char* at = sub;
                    if (elem == kWireVarint) sub = readVarint(sub, p, &v);
                    else
                        sub = p - sub >= (elem == kWireFixed64 ? 8 : 4) ? sub + (elem == kWireFixed64 ? 8 : 4)
                                                                        : nullptr;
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
            // p is passed by reference, so the nested call leaves it just after the matching end
            // tag and the loop carries on from there. Unlike a length-delimited message, a group's
            // end is unknown beforehand, so the outer end is the limit.
            if (!walkWire(gd, p, end, depth + 1, number, bad)) return false;
            break;
        }
        case kWireEndGroup:
            if (endGroup && number == endGroup) return true;
            value = start; // the tag itself is wrong
            ok = false;
            break;
        default:
            value = start;
            ok = false;
            break;
        }
        if (!ok) {
            *bad = value;
            return false;
        }
    }
    if (endGroup) { // input ended inside the group
        *bad = end;
        return false;
    }
    return true;
}

// Declared default values, as descriptor.proto writes them down.
bool parseUnsigned(std::string_view s, uint64_t* out) {
    int base = 10;
    // "0x1F" reads as 31. A bare "0x" is too short for this branch, is read as decimal, stops at
    // the x and fails the full-length check below. A leading zero does not mean octal: "010" is
    // 10.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out, base);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseSigned(std::string_view s, int64_t* out) {
    const bool negative = !s.empty() && s[0] == '-';
    if (negative || (!s.empty() && s[0] == '+')) s.remove_prefix(1);
    uint64_t v;
    if (!parseUnsigned(s, &v)) return false;
    if (negative) {
        // The magnitude is parsed unsigned because the negative range reaches one further than the
        // positive one: 2^63 is accepted with a minus sign only. Negating as ~v + 1 in unsigned
        // arithmetic avoids signed overflow for that value. The sign is already removed, so "--5"
        // fails in parseUnsigned.
        if (v > (uint64_t{1} << 63)) return false;
        *out = static_cast<int64_t>(~v + 1);
    } else {
        if (v > static_cast<uint64_t>(INT64_MAX)) return false;
        *out = static_cast<int64_t>(v);
    }
    return true;
}

bool parseDouble(std::string_view s, double* out) {
    if (s == "inf" || s == "+inf") {
        *out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (s == "-inf") {
        *out = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (s == "nan" || s == "-nan") {
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // std::from_chars does not accept a leading plus, so it is dropped first. It also reports
    // values outside the range of double, such as "1e999", as errors, and those defaults are then
    // discarded.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The C escapes protoc writes for bytes defaults.
bool unescapeBytes(std::string_view s, std::string* out) {
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            *out += s[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has nothing to
        // escape and makes the text invalid. On failure the output may be partly filled, and
        // readDefault clears it.
        if (++i == s.size()) return false;
        const char c = s[i];
        switch (c) {
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'a': *out += '\a'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'v': *out += '\v'; break;
        case '\\':
        case '\'':
        case '"':
        case '?': *out += c; break;
        case 'x': {
            int v = 0, n = 0;
            // Takes one or two hex digits, so "\x41" gives byte 65 and a third digit would be an
            // ordinary character. The digit count is kept apart from the value because "\x0" is
            // valid while "\x" alone is not.
            while (n < 2 && i + 1 < s.size() && hexDigit(s[i + 1]) >= 0) {
                v = v * 16 + hexDigit(s[++i]);
                ++n;
            }
            if (n == 0) return false;
            *out += static_cast<char>(v);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                int v = c - '0', n = 1;
                // Up to three octal digits: "\101" gives 64 + 1 = 65. Three digits can exceed a
                // byte, as "\400" is 256, and such text is refused.
                while (n < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
                    v = v * 8 + (s[++i] - '0');
                    ++n;
                }
                if (v > 255) return false;
                *out += static_cast<char>(v);
                break;
            }
            return false;
        }
    }
    return true;
}

// Sets f's declared default from its text; a text that does not read as a
// value of the field's type leaves the field without a default.
void readDefault(const std::string& text, PbField* f) {
    bool ok = false;
    switch (f->ftype) {
    case kTypeInt32:
    case kTypeSInt32:
    case kTypeSFixed32: ok = parseSigned(text, &f->def.i) && f->def.i >= INT32_MIN && f->def.i <= INT32_MAX; break;
    case kTypeInt64:
    case kTypeSInt64:
    case kTypeSFixed64: ok = parseSigned(text, &f->def.i); break;
    case kTypeUInt32:
    case kTypeFixed32: ok = parseUnsigned(text, &f->def.u) && f->def.u <= UINT32_MAX; break;
    case kTypeUInt64:
    case kTypeFixed64: ok = parseUnsigned(text, &f->def.u); break;
    case kTypeDouble: ok = parseDouble(text, &f->def.d); break;
    case kTypeFloat:
        ok = parseDouble(text, &f->def.d);
        // Rounding through float gives the value a decoded field would have: "0.1" becomes about
        // 0.10000000149 as a double.
        f->def.d = static_cast<double>(static_cast<float>(f->def.d)); // the value a float field holds
        break;
    case kTypeBool:
        ok = text == "true" || text == "false";
        f->def.b = text == "true";
        break;
    case kTypeString:
        f->defString = text;
        ok = true;
        break;
    case kTypeBytes: ok = unescapeBytes(text, &f->defString); break;
    case kTypeEnum: // the value's name; its number is looked up once the enum is loaded
        f->defString = text;
        ok = !text.empty();
        break;
    default: break;
    }
    if (!ok) {
        // A parser may have stored a value before the range check failed, as with "3000000000" for
        // an int32, so the leftovers are wiped rather than kept beside hasDefault == false.
        f->def.u = 0;
        f->defString.clear();
    }
    f->hasDefault = ok;
}

constexpr int32_t kMaxFieldNumber = (1 << 29) - 1;

// Positions in `values` ordered by number, one per number: the last of aliases.
std::vector<int32_t> valuesOrder(const std::vector<PbEnumValue>& values) {
    std::vector<int32_t> order(values.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    // The sort must be stable so that aliases keep their declaration order, which lets the loop
    // below replace an earlier alias by a later one. With A=0, B=1, C=1 the sorted positions are
    // 0, 1, 2 and the result is 0, 2, so number 1 maps to C.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return values[a].number < values[b].number; });
    std::vector<int32_t> out;
    out.reserve(order.size());
    for (int32_t i : order) {
        if (!out.empty() && values[out.back()].number == values[i].number) out.back() = i;
        else out.push_back(i);
    }
    return out;
}

} // namespace

// Reads FileDescriptorProto records into definitions, resolves the type names
// they use, and moves them into the database.
class SchemaBuilder {
public:
    // Expected order of calls: addFile for each file, then resolveNames, then commit. Up to commit
    // the state is only read, so dropping the builder after a failed addFile leaves the database
    // as it was.
    explicit SchemaBuilder(PbState& state) : m_state(state) {}

    // False when the file is malformed.
    bool addFile(const gp::FileDescriptorProto& file) {
        const bool proto3 = file.syntax() == "proto3";
        const std::string& scope = file.package();
        for (const auto& m : file.message_type())
            if (!addMessage(m, scope, proto3)) return false;
        for (const auto& e : file.enum_type())
            if (!addEnum(e, scope, proto3)) return false;
        for (const auto& x : file.extension())
            if (!addExtension(x, scope, proto3)) return false;
        return true;
    }

    // Type names as written become full names (with the leading dot).
    void resolveNames() {
        // Runs after every file has been added, so types may be used before they are defined and
        // files may come in any order.
        for (Def& d : m_defs)
            for (std::string& n : d.typeNames) n = resolve(d.scope, n);
        for (Ext& x : m_exts) {
            x.typeName = resolve(x.scope, x.typeName);
            x.extendee = resolve(x.scope, x.extendee);
        }
    }

    void commit() {
        PbState& S = m_state;
        // First everything that allocates: the types defined and named, the
        // extension lists as they will be.
        std::vector<PbType*> targets;
        targets.reserve(m_defs.size());
        for (Def& d : m_defs) {
            // If something throws in this stage, the loaded types are unchanged; what may remain
            // are undefined entries, which find() hides, and empty extension lists.
            targets.push_back(S.intern(d.type->name));
            for (size_t k = 0; k < d.type->declared.size(); ++k)
                if (!d.typeNames[k].empty()) d.type->declared[k].type = S.intern(d.typeNames[k]);
        }
        std::vector<std::pair<std::vector<PbField>*, std::vector<PbField>>> extLists;
        for (Ext& x : m_exts) {
            if (!x.typeName.empty()) x.field.type = S.intern(x.typeName);
            std::vector<PbField>* slot = &S.m_extensions[x.extendee.substr(1)];
            // Several extensions of the same type have to end up in one edited copy. Lists are
            // therefore matched by the address of the stored list, and a copy of the current
            // content is made only on the first match.
            auto it = std::find_if(extLists.begin(), extLists.end(), [&](const auto& e) { return e.first == slot; });
            if (it == extLists.end()) {
                extLists.emplace_back(slot, *slot);
                it = extLists.end() - 1;
            }
            auto& list = it->second;
            const int32_t number = x.field.number;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const PbField& e) { return e.number == number; }),
                       list.end());
            list.push_back(std::move(x.field)); // a later load of an extension replaces it
        }
        // Reserves room for the case that every definition is new, so the push_back below cannot
        // reallocate and throw halfway through the swaps.
        S.m_order.reserve(S.m_order.size() + m_defs.size());
        // From here on nothing allocates until the rebuild.
        for (size_t i = 0; i < m_defs.size(); ++i) {
            PbType& t = *targets[i];
            PbType& d = *m_defs[i].type;
            // Reloading a type reuses its object and its place in m_order, so pointers from other
            // types and its hooks stay valid. A name defined twice in one load is added to the
            // order once, and the later definition wins.
            const bool wasDefined = t.defined;
            t.kind = d.kind;
            t.defined = true;
            t.proto3 = d.proto3;
            t.declared.swap(d.declared);
            t.oneofDecls.swap(d.oneofDecls);
            t.values.swap(d.values);
            t.valuesByNumber.swap(d.valuesByNumber);
            std::swap(t.valueNames, d.valueNames);
            t.defaultsFlags = 0xff;
            if (!wasDefined) {
                t.orderIndex = S.m_order.size();
                S.m_order.push_back(&t);
            }
        }
        for (auto& [slot, list] : extLists) slot->swap(list);
        S.rebuild();
    }

private:
    // A message or enum collected from the input but not yet visible in the database. typeNames
    // runs parallel to the type's declared fields, with an empty entry for fields that name no
    // type.
    struct Def {
        std::unique_ptr<PbType> type;
        std::string scope;                  // full name without the dot
        std::vector<std::string> typeNames; // per declared field: the type name as written
    };
    // An extension waiting to be attached. Its scope is the message or package that declares it,
    // not the extended type, because its names are looked up from there.
    struct Ext {
        PbField field;
        std::string scope;
        std::string extendee;
        std::string typeName;
    };

    static std::string join(const std::string& scope, const std::string& name) {
        return scope.empty() ? name : scope + "." + name;
    }

    static std::unique_ptr<PbType> newType(const std::string& full, TypeKind kind, bool proto3) {
        auto t = std::make_unique<PbType>();
        t->name = "." + full;
        t->baseOffset = t->name.rfind('.') + 1;
        t->kind = kind;
        t->defined = true;
        t->proto3 = proto3;
        return t;
    }

    static bool readField(const gp::FieldDescriptorProto& fd, bool proto3, PbField* f) {
        // Field numbers run from 1 to 536870911, the 29 bits left in a 32-bit tag beside the three
        // wire-type bits.
        if (fd.name().empty() || fd.number() < 1 || fd.number() > kMaxFieldNumber) return false;
        f->name = fd.name();
        f->number = fd.number();
        f->label = static_cast<uint8_t>(fd.has_label() ? fd.label() : gp::FieldDescriptorProto::LABEL_OPTIONAL);
        f->proto3 = proto3;
        f->proto3Optional = fd.proto3_optional();
        if (fd.has_type()) {
            f->ftype = static_cast<uint8_t>(fd.type());
            const bool named = f->ftype == kTypeMessage || f->ftype == kTypeGroup || f->ftype == kTypeEnum;
            if (named && fd.type_name().empty()) return false;
        } else {
            // A type by name only: its kind is what the named type turns out
            // to be. Neither a type nor a name: the field loads with no type
            // (ftype 0) and using it raises.
            if (!fd.type_name().empty()) {
                f->typeless = true;
                // Only provisional: resolveField changes it to an enum if the named type turns out
                // to be one, and does so again on each rebuild.
                f->ftype = kTypeMessage;
            }
        }
        if (fd.has_oneof_index())
            f->oneofDecl = static_cast<int16_t>(fd.oneof_index() >= 0 && fd.oneof_index() < INT16_MAX ? fd.oneof_index()
                                                                                                      : -1);
        if (fd.has_options() && fd.options().has_packed()) f->packedOption = fd.options().packed() ? 1 : 0;
        // Without a known type the text cannot be interpreted, so a default on a field typed by
        // name only is ignored.
        if (fd.has_default_value() && !f->typeless) readDefault(fd.default_value(), f);
        return true;
    }

    bool addMessage(const gp::DescriptorProto& m, const std::string& scope, bool proto3) {
        if (m.name().empty()) return false;
        const std::string full = join(scope, m.name());
        Def def;
        def.type = newType(full, m.options().map_entry() ? TypeKind::Map : TypeKind::Message, proto3);
        // Names used inside the message are resolved from the message's own scope, so its nested
        // types are tried before those of the surrounding package.
        def.scope = full;
        for (const auto& o : m.oneof_decl()) def.type->oneofDecls.push_back(o.name());
        std::vector<int32_t> numbers;
        for (const auto& fd : m.field()) {
            PbField f;
            if (!readField(fd, proto3, &f)) return false;
            // A oneof index past the message's declarations makes the file malformed. Negative
            // indexes were already turned into -1, meaning no oneof.
            if (f.oneofDecl >= static_cast<int>(def.type->oneofDecls.size())) return false;
            numbers.push_back(f.number);
            def.typeNames.push_back(fd.type_name());
            def.type->declared.push_back(std::move(f));
        }
        std::sort(numbers.begin(), numbers.end());
        // Sorting brings equal numbers together, so comparing neighbours finds a duplicate.
        // Sorting the separate list leaves the declaration order of the fields untouched.
        if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end())
            return false; // two fields with one number
        m_names.insert(full);
        m_defs.push_back(std::move(def));
        for (const auto& n : m.nested_type())
            if (!addMessage(n, full, proto3)) return false;
        for (const auto& e : m.enum_type())
            if (!addEnum(e, full, proto3)) return false;
        for (const auto& x : m.extension())
            if (!addExtension(x, full, proto3)) return false;
        return true;
    }

    bool addEnum(const gp::EnumDescriptorProto& e, const std::string& scope, bool proto3) {
        if (e.name().empty()) return false;
        const std::string full = join(scope, e.name());
        Def def;
        def.type = newType(full, TypeKind::Enum, proto3);
        def.scope = full;
        PbType* t = def.type.get();
        for (const auto& v : e.value()) {
            if (v.name().empty()) return false;
            t->values.push_back({v.name(), v.number()});
        }
        t->valuesByNumber = valuesOrder(t->values);
        t->valueNames.build(t->values.size(), [t](size_t k) -> std::string_view { return t->values[k].name; });
        m_names.insert(full);
        m_defs.push_back(std::move(def));
        return true;
    }

    bool addExtension(const gp::FieldDescriptorProto& fd, const std::string& scope, bool proto3) {
        Ext x;
        if (fd.extendee().empty() || !readField(fd, proto3, &x.field)) return false;
        x.field.extension = true;
        // Extensions do not take part in oneofs, whatever index the descriptor carries.
        x.field.oneofDecl = -1;
        x.scope = scope;
        x.extendee = fd.extendee();
        x.typeName = fd.type_name();
        m_exts.push_back(std::move(x));
        return true;
    }

    bool known(const std::string& fullNoDot) const {
        // Counts types of this load as well as defined ones from earlier loads, so a schema can
        // build on one loaded before.
        return m_names.count(fullNoDot) != 0 || m_state.find(fullNoDot) != nullptr;
    }

    // A name as protobuf scoping finds it: innermost scope first; a name that
    // nothing matches is taken from the root.
    std::string resolve(const std::string& scope, const std::string& name) const {
        if (name.empty() || name[0] == '.') return name;
        std::string s = scope;
        // From scope "game.ui" the name "Item" is tried as "game.ui.Item", "game.Item" and "Item",
        // and the first known one is taken. The join is made on the whole name, so a dotted name
        // has to match completely at one level.
        for (;;) {
            std::string candidate = join(s, name);
            if (known(candidate)) return "." + candidate;
            if (s.empty()) break;
            const auto dot = s.rfind('.');
            s = dot == std::string::npos ? std::string() : s.substr(0, dot);
        }
        return "." + name;
    }

    PbState& m_state;
    std::vector<Def> m_defs;
    std::vector<Ext> m_exts;
    std::unordered_set<std::string> m_names; // full names (no dot) this load defines
};

namespace {

// The resolved members of a field, from its declaration and the types loaded now.
void resolveField(PbField& f, const std::vector<int16_t>& realOneof) {
    // The type pointer can lead to an entry that is not defined yet, so its kind counts only once
    // it is loaded. Until then a typeless field is treated as a message and a map entry as an
    // ordinary repeated message; the rebuild after the missing type arrives corrects both.
    const bool typeLoaded = f.type && f.type->defined;
    if (f.typeless) f.ftype = typeLoaded && f.type->kind == TypeKind::Enum ? kTypeEnum : kTypeMessage;
    const bool repeated = f.label == kLabelRepeated;
    f.isMap = repeated && f.ftype == kTypeMessage && typeLoaded && f.type->kind == TypeKind::Map;
    // An explicit packed option wins either way; without one, repeated packable fields are packed
    // in proto3 and unpacked in proto2.
    f.packed = repeated && !f.isMap && isPackable(f.ftype) && (f.packedOption >= 0 ? f.packedOption == 1 : f.proto3);
    f.oneof = !f.extension && f.oneofDecl >= 0 && static_cast<size_t>(f.oneofDecl) < realOneof.size()
                  ? realOneof[static_cast<size_t>(f.oneofDecl)]
                  : int16_t{-1};
    // Tests oneofDecl and not oneof: a proto3 optional field sits in a synthetic oneof that is
    // mapped to -1, and it must still count as having presence.
    f.presence = !repeated &&
                 (!f.proto3 || f.ftype == kTypeMessage || f.ftype == kTypeGroup || f.oneofDecl >= 0 || f.extension);
    const bool scalar = f.ftype != 0 && f.ftype != kTypeMessage && f.ftype != kTypeGroup;
    // Holds a wire type only for single scalar fields outside real oneofs. 0xff is not a wire
    // type, so comparing it with a tag's wire type fails for the other fields.
    f.plainWire = !repeated && scalar && f.oneof < 0 ? static_cast<uint8_t>(fieldWireType(f.ftype)) : uint8_t{0xff};
    if (f.ftype == kTypeEnum && f.hasDefault && typeLoaded && f.type->kind == TypeKind::Enum) {
        // The default was stored as a name because the enum may be loaded later than the field. If
        // the name is not among the values, the number keeps what it had before.
        if (const PbEnumValue* ev = f.type->valueByName(f.defString)) f.def.i = ev->number;
    }
}

// The derived data of one type, built aside so that a failure leaves the live type alone. byNumber
// points into the storage of fields; moving or swapping the vectors keeps that storage, so the
// pointers survive the trip into the PbType.
struct Rebuilt {
    PbType* type;
    std::vector<PbField> fields;
    std::vector<std::string> oneofs;
    std::vector<std::vector<int32_t>> oneofMembers;
    std::vector<const PbField*> byNumber;
    NameIndex fieldNames;
    std::vector<int32_t> defaultable;
    std::vector<int32_t> containers;
    std::vector<int32_t> messages;
    std::vector<int32_t> proto3Extensions;
};

void indexFields(Rebuilt& r, bool proto3) {
    auto& fields = r.fields;
    // The caller puts declared fields before extensions. The stable sort keeps that order among
    // equal numbers and std::unique keeps the first of them, which is how the declared field wins.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const PbField& a, const PbField& b) { return a.number < b.number; });
    // A number declared by the type wins over an extension of it.
    fields.erase(std::unique(fields.begin(), fields.end(),
                             [](const PbField& a, const PbField& b) { return a.number == b.number; }),
                 fields.end());
    const size_t n = fields.size();
    for (size_t i = 0; i < n; ++i) {
        fields[i].index = static_cast<int32_t>(i);
        // Only the first 64 fields get a bit; the others have 0, and types that large are marked
        // wide in rebuild().
        fields[i].seenBit = i < 64 ? uint64_t{1} << i : 0;
    }
    const int32_t maxNumber = n ? fields.back().number : 0;
    // Builds the direct table only when the numbers are dense enough to be worth the memory. With
    // three fields the limit is 4 * 3 + 64 = 76, so a highest number of 76 gives a table of 77
    // entries and 77 leaves it empty.
    if (static_cast<size_t>(maxNumber) <= 4 * n + 64) {
        r.byNumber.assign(static_cast<size_t>(maxNumber) + 1, nullptr);
        for (size_t i = 0; i < n; ++i) r.byNumber[fields[i].number] = &fields[i];
    }
    const std::vector<PbField>* raw = &fields;
    r.fieldNames.build(n, [raw](size_t k) -> std::string_view { return (*raw)[k].name; });
    r.oneofMembers.resize(r.oneofs.size());
    for (size_t i = 0; i < n; ++i) {
        const PbField& f = fields[i];
        const auto k = static_cast<int32_t>(i);
        if (f.oneof >= 0) r.oneofMembers[static_cast<size_t>(f.oneof)].push_back(k);
        // An extension follows the default rule of the file that declares it.
        const bool zeroDefault = f.extension ? f.proto3 : proto3;
        if (f.label == kLabelRepeated) {
            r.containers.push_back(k);
            if (f.extension && f.proto3 && !proto3) r.proto3Extensions.push_back(k);
        } else if (f.ftype == kTypeMessage || f.ftype == kTypeGroup) {
            if (f.oneof < 0) r.messages.push_back(k);
        } else if (f.ftype != 0 && f.oneof < 0 && (zeroDefault ? !f.presence || f.extension : f.hasDefault)) {
            r.defaultable.push_back(k); // proto3: the zero values; proto2: declared defaults only
            // Recorded only for extensions from a proto3 file on a message that is not proto3,
            // where the two default rules differ.
            if (f.extension && f.proto3 && !proto3) r.proto3Extensions.push_back(k);
        }
    }
}

} // namespace

void PbState::rebuild() {
    // Raised before the work starts, so it changes even when staging throws and the old tables
    // remain in use.
    ++generation;
    std::vector<Rebuilt> staged;
    staged.reserve(m_order.size());
    for (PbType* t : m_order) {
        if (t->kind == TypeKind::Enum) continue;
        Rebuilt r;
        r.type = t;
        // Works on a copy: declared keeps the fields as loaded, so each rebuild resolves them
        // afresh. Types outside the latest load are redone as well, because a newly loaded or
        // cleared type can change what their fields resolve to.
        r.fields = t->declared;
        auto ext = m_extensions.find(std::string_view(t->name).substr(1));
        if (ext != m_extensions.end()) r.fields.insert(r.fields.end(), ext->second.begin(), ext->second.end());
        std::vector<bool> synthetic(t->oneofDecls.size(), false);
        for (const PbField& f : t->declared)
            if (f.oneofDecl >= 0 && f.proto3Optional && static_cast<size_t>(f.oneofDecl) < synthetic.size())
                synthetic[static_cast<size_t>(f.oneofDecl)] = true;
        // Maps declared oneof indexes to the ones kept. If the declarations are "choice" and the
        // synthetic "_hp", the map is 0, -1 and only "choice" remains, so proto3 optional fields
        // do not show up as members of a oneof.
        std::vector<int16_t> realOneof(t->oneofDecls.size(), -1);
        for (size_t k = 0; k < t->oneofDecls.size(); ++k) {
            if (synthetic[k]) continue;
            realOneof[k] = static_cast<int16_t>(r.oneofs.size());
            r.oneofs.push_back(t->oneofDecls[k]);
        }
        for (PbField& f : r.fields) resolveField(f, realOneof);
        indexFields(r, t->proto3);
        staged.push_back(std::move(r));
    }
    // Nothing allocates from here on.
    for (Rebuilt& r : staged) {
        PbType& t = *r.type;
        // The old storage moves into staged and is freed when this function returns, so PbField
        // pointers obtained before a rebuild are no longer valid after it.
        t.fields.swap(r.fields);
        t.oneofs.swap(r.oneofs);
        t.oneofMembers.swap(r.oneofMembers);
        t.byNumber.swap(r.byNumber);
        std::swap(t.fieldNames, r.fieldNames);
        t.defaultable.swap(r.defaultable);
        t.containers.swap(r.containers);
        t.messages.swap(r.messages);
        t.proto3Extensions.swap(r.proto3Extensions);
        t.wide = t.fields.size() > 64;
        t.defaultableBits = t.containerBits = 0;
        // The masks use field indexes as bit positions, and shifting by 64 or more is undefined,
        // so wide types keep both masks at zero.
        if (!t.wide) {
            for (int32_t k : t.defaultable) t.defaultableBits |= uint64_t{1} << k;
            for (int32_t k : t.containers) t.containerBits |= uint64_t{1} << k;
        }
        t.nameStringsStale = true;
        t.defaultsFlags = 0xff;
    }
}

LoadOutcome PbState::loadImpl(const char* data, size_t size) {
    const char* end = data + size;
    const char* bad = nullptr;
    const char* walk = data;
    // This pass settles the well-formedness of the entire input. The scan below depends on it,
    // since it moves p without checking for null or for the end.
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
            if ((tag >> 3) == 1) records.emplace_back(start, p);
            break;
        // Only a group start can arrive here, as a stray end tag or an unknown wire type has
        // already failed the first pass. The walk is used just to move p past the group.
        default: walkWire(nullptr, p, end, 1, tag >> 3, &bad); break;
        }
    }

    SchemaBuilder builder(*this);
    for (const auto& [recordStart, recordEnd] : records) {
        const char* p = recordStart;
        uint64_t tag = 0, len = 0;
        p = readVarint(p, end, &tag);
        p = readVarint(p, end, &len);
        gp::FileDescriptorProto file;
        // A record that does not parse or holds a bad definition is reported at its own tag, since
        // no finer position is known by then.
        const auto failed = LoadOutcome{false, static_cast<size_t>(recordStart - data) + 1};
        // The parser takes its size as an int, so longer records are refused first. The partial
        // variant accepts messages whose required fields are missing.
        if (len > INT_MAX || !file.ParsePartialFromArray(p, static_cast<int>(len))) return failed;
        if (!builder.addFile(file)) return failed;
    }
    builder.resolveNames();
    builder.commit();
    // Success reports the position just after the input. Empty input has no records and also
    // succeeds, with position 1.
    return {true, size + 1};
}

} // namespace engine::pb
