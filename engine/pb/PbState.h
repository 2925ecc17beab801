#pragma once
// The type database behind the "pb" module: a compact copy of the message
// and enum types of the loaded schemas, with array and hash lookups of fields
// by number and by name, plus the module options.
//
// Loading reads the FileDescriptorProto records of a descriptor set with
// libprotobuf's generated descriptor classes and builds the database from
// them directly (no DescriptorPool: its checks are stricter than what the
// scripts' schemas need). Encoding and decoding only read this database.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/pb/Wire.h"

namespace engine::pb {

// Field types, numbered as in descriptor.proto.
enum FieldType : uint8_t {
    kTypeDouble = 1,
    kTypeFloat = 2,
    kTypeInt64 = 3,
    kTypeUInt64 = 4,
    kTypeInt32 = 5,
    kTypeFixed64 = 6,
    kTypeFixed32 = 7,
    kTypeBool = 8,
    kTypeString = 9,
    kTypeGroup = 10,
    kTypeMessage = 11,
    kTypeBytes = 12,
    kTypeUInt32 = 13,
    kTypeEnum = 14,
    kTypeSFixed32 = 15,
    kTypeSFixed64 = 16,
    kTypeSInt32 = 17,
    kTypeSInt64 = 18,
};

enum FieldLabel : uint8_t { kLabelOptional = 1, kLabelRequired = 2, kLabelRepeated = 3 };

enum class TypeKind : uint8_t { Message, Enum, Map };

// The name of a field type ("int32", ...), the wire type its values use, and
// its pack/unpack format letter.
const char* fieldTypeName(uint8_t type);
char fieldTypeFormat(uint8_t type);
inline uint32_t fieldWireType(uint8_t type) {
    // Indexed by FieldType.
    static constexpr uint8_t wire[] = {0,
                                       kWireFixed64,
                                       kWireFixed32,
                                       kWireVarint,
                                       kWireVarint,
                                       kWireVarint,
                                       kWireFixed64,
                                       kWireFixed32,
                                       kWireVarint,
                                       kWireBytes,
                                       kWireStartGroup,
                                       kWireBytes,
                                       kWireBytes,
                                       kWireVarint,
                                       kWireVarint,
                                       kWireFixed32,
                                       kWireFixed64,
                                       kWireVarint,
                                       kWireVarint};
    return type < sizeof(wire) ? wire[type] : static_cast<uint32_t>(kWireVarint);
}
// The field type a format letter stands for ("int32" for 'i', "bytes" for
// 's', "enum" for 'v'); nullptr for a letter that names no type.
const char* formatTypeName(char letter);
// A field type by name ("int32", "message", ...); 0 when unknown.
uint8_t fieldTypeByName(std::string_view name);
inline bool isPackable(uint8_t type) {
    return type != kTypeString && type != kTypeBytes && type != kTypeMessage && type != kTypeGroup;
}

// Open-addressing index from names to positions in an owner's array.
class NameIndex {
public:
    template <class NameAt>
    void build(size_t count, NameAt nameAt);
    template <class NameAt>
    int find(std::string_view name, NameAt nameAt) const;
    static uint32_t hash(std::string_view s);

private:
    std::vector<int32_t> m_slots; // position + 1, 0 for empty
    uint32_t m_mask = 0;
};

struct PbType;

struct PbField {
    std::string name;
    PbType* type = nullptr; // message or enum type; may be an unloaded placeholder
    int32_t number = 0;
    int32_t index = 0;    // position in the owner's fields
    uint64_t seenBit = 0; // 1 << index for positions below 64, else 0
    uint8_t ftype = 0;    // FieldType
    uint8_t label = kLabelOptional;
    bool packed = false;   // written packed
    bool presence = false; // explicit presence: written whenever it is set
    bool hasDefault = false;
    bool isMap = false;
    int16_t oneof = -1;       // index into the owner's oneofs
    uint8_t plainWire = 0xff; // a singular scalar outside oneofs: its wire type (the decoder's short path)
    union {
        int64_t i;
        uint64_t u;
        double d;
        bool b;
    } def{};
    std::string defString; // string/bytes default, or the enum default's name

    // As declared; the resolved members above follow from these and from the
    // types loaded (see PbState::rebuild).
    bool typeless = false; // named a type but not its kind: enum or message as the type turns out
    bool proto3 = false;   // declared in a proto3 file
    bool proto3Optional = false;
    bool extension = false;   // an `extend` field, attached to its extendee
    int8_t packedOption = -1; // [packed = ...]; -1 when not given
    int16_t oneofDecl = -1;   // oneof_index as declared (synthetic oneofs included)
};

struct PbEnumValue {
    std::string name;
    int32_t number = 0;
};

struct PbType {
    std::string name;      // full name with the leading dot
    size_t baseOffset = 0; // start of the base name in `name`
    TypeKind kind = TypeKind::Message;
    bool defined = false; // false: referenced but not (or no longer) loaded
    bool proto3 = false;
    size_t orderIndex = 0; // position in the state's load order while defined

    // Messages
    std::vector<PbField> declared;                  // own fields as loaded
    std::vector<std::string> oneofDecls;            // oneofs as declared (synthetic ones of proto3 optional included)
    std::vector<PbField> fields;                    // declared fields and attached extensions, ascending numbers
    std::vector<std::string> oneofs;                // real oneofs
    std::vector<std::vector<int32_t>> oneofMembers; // per oneof, its fields
    std::vector<const PbField*> byNumber;           // number -> field (dense tables only)
    NameIndex fieldNames;
    std::vector<int32_t> defaultable; // singular scalar fields that go into the default table
    std::vector<int32_t> containers;  // repeated and map fields
    std::vector<int32_t> messages;    // singular message fields outside oneofs
    std::vector<int32_t>
        proto3Extensions; // of a proto2 type: extensions declared in proto3 files (their defaults follow proto3)
    // The same lists as bit sets of field positions, when every position is below 64 (else 0 and `wide`).
    uint64_t defaultableBits = 0;
    uint64_t containerBits = 0;
    bool wide = false;

    // Enums
    std::vector<PbEnumValue> values;     // declaration order
    std::vector<int32_t> valuesByNumber; // positions in `values`, ordered by number; the last of aliases
    NameIndex valueNames;

    // Lua side: references into the state's reference table (LUA_NOREF when unset)
    int decodeHook = -2;
    int encodeHook = -2;
    int defaults = -2;
    int nameStrings = -2;         // array of the fields' names as Lua strings, in field order
    bool nameStringsStale = true; // the fields changed since it was made
    // fields[k]'s name is at keyBase + k + 1 in the state's array of all
    // field names when keyGen is the generation that array was made for.
    uint64_t keyGen = 0;
    int32_t keyBase = 0;
    // The message types a decode of this one may make tables of (itself
    // first) and their number of fields, as of generation closureGen; and
    // the stack slot of this type's first field name in decode call
    // keySlotCall (see PbDecode.cpp).
    std::vector<PbType*> closure;
    size_t closureKeys = 0;
    uint64_t closureGen = 0;
    uint64_t visitMark = 0;
    int keySlot = 0;
    uint64_t keySlotCall = 0;
    bool defaultsFromUser = false;
    bool defaultsCleared = false; // pb.defaults(type, nil) dropped the table
    uint8_t defaultsFlags = 0xff; // option bits the generated table was made with

    std::string_view basename() const { return std::string_view(name).substr(baseOffset); }
    const PbField* fieldByNumber(uint64_t number) const {
        if (number < byNumber.size()) return byNumber[number];
        return byNumber.empty() ? fieldByNumberSearch(number) : nullptr;
    }
    const PbField* fieldByName(std::string_view n) const {
        int i = fieldNames.find(n, [this](size_t k) -> std::string_view { return fields[k].name; });
        return i < 0 ? nullptr : &fields[i];
    }
    const PbEnumValue* valueByName(std::string_view n) const {
        int i = valueNames.find(n, [this](size_t k) -> std::string_view { return values[k].name; });
        return i < 0 ? nullptr : &values[i];
    }
    const PbEnumValue* valueByNumber(int32_t number) const;
    int fieldIndex(const PbField* f) const { return f->index; }

    // Drops the definition (the object stays: other types may point at it).
    void reset();

private:
    const PbField* fieldByNumberSearch(uint64_t number) const;
};

enum class Int64Mode : uint8_t { Number, String, HexString };
enum class DefaultsMode : uint8_t { Auto, None, Copy, Metatable };

struct PbOptions {
    bool enumAsName = true;
    Int64Mode int64Mode = Int64Mode::Number;
    DefaultsMode defaults = DefaultsMode::Auto;
    bool hooks = false;
    bool encodeHooks = false;
    bool encodeDefaults = false;
    bool decodeDefaultArray = false;
    bool encodeOrder = false;
    bool decodeDefaultMessage = false;

    // The bits a generated default table depends on.
    uint8_t valueFlags() const {
        return static_cast<uint8_t>((enumAsName ? 1 : 0) | (static_cast<int>(int64Mode) << 1));
    }
};

struct LoadOutcome {
    bool ok;
    size_t position; // 1-based position reached (size + 1 on success)
};

class PbState {
public:
    PbState();
    ~PbState();
    PbState(const PbState&) = delete;
    PbState& operator=(const PbState&) = delete;

    // A type by name, with or without the leading dot; nullptr when unknown
    // or not loaded.
    PbType* find(std::string_view name) const;
    // The same for a NUL-terminated name whose address may be reused by the caller.
    PbType* find(const char* name, size_t len) const;
    // Loads a binary FileDescriptorSet. On failure nothing changes.
    LoadOutcome load(const char* data, size_t size) noexcept;
    // Drops every type (and every extension).
    void clear() noexcept;
    // Drops one type (its name stays known to types that refer to it; the
    // extensions of it stay, for a later load of it).
    void clearType(PbType* type) noexcept;
    // Drops one field (or attached extension) of a message type; false when
    // it has none of that name.
    bool clearField(PbType* type, std::string_view field) noexcept;

    // Loaded types in load order.
    const std::vector<PbType*>& order() const { return m_order; }

    PbOptions options;
    int busy = 0;    // encode/decode calls running on this state
    ByteBuf scratch; // encode buffer of the outermost encode
    bool scratchInUse = false;
    int arrayMeta = -2; // "*array" / "*map" tables (references)
    int mapMeta = -2;
    uint64_t generation = 1;    // counts the changes of the types' fields
    int fieldNames = -2;        // array of every loaded message type's field names (reference)
    uint64_t fieldNamesGen = 0; // the generation it was made for
    uint64_t decodeCalls = 0;   // counts the decode calls (each one's id)
    uint64_t visitMarks = 0;    // counts the walks over the types (PbType::visitMark)

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return NameIndex::hash(s); }
    };
    PbType* intern(std::string_view fullName);
    LoadOutcome loadImpl(const char* data, size_t size);
    // Recomputes the resolved fields of every loaded message type from what
    // was declared, the attached extensions and the types loaded now.
    void rebuild();
    void removeFromOrder(PbType* type);
    friend class SchemaBuilder;

    std::unordered_map<std::string, std::unique_ptr<PbType>, Hash, std::equal_to<>>
        m_types; // key: name without the dot
    std::vector<PbType*> m_order;
    // Extension fields by extendee (full name without the dot), in load order.
    std::unordered_map<std::string, std::vector<PbField>, Hash, std::equal_to<>> m_extensions;
    // Recent lookups by the address of the name (Lua strings stay put); a hit
    // is confirmed by comparing the names.
    struct CacheEntry {
        const char* key;
        PbType* type;
    };
    mutable CacheEntry m_cache[32] = {};
};

template <class NameAt>
void NameIndex::build(size_t count, NameAt nameAt) {
    size_t size = 4;
    while (size < count * 2) size *= 2;
    m_slots.assign(size, 0);
    m_mask = static_cast<uint32_t>(size - 1);
    for (size_t i = 0; i < count; ++i) {
        std::string_view n = nameAt(i);
        if (find(n, nameAt) >= 0) continue; // first one wins
        uint32_t h = hash(n) & m_mask;
        while (m_slots[h]) h = (h + 1) & m_mask;
        m_slots[h] = static_cast<int32_t>(i + 1);
    }
}

template <class NameAt>
int NameIndex::find(std::string_view name, NameAt nameAt) const {
    if (m_slots.empty()) return -1;
    uint32_t h = hash(name) & m_mask;
    while (int32_t s = m_slots[h]) {
        if (nameAt(static_cast<size_t>(s - 1)) == name) return s - 1;
        h = (h + 1) & m_mask;
    }
    return -1;
}

inline uint32_t NameIndex::hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

} // namespace engine::pb
