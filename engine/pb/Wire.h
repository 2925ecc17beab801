#pragma once
// Protobuf wire-format primitives: varints, zig-zag, fixed-width values, a
// growable byte buffer and the "#"-prefixed 64-bit text form.
//
// Everything here is plain data and plain functions without destructors, so
// it can be used in frames that a Lua error may leave.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine::pb {

static_assert(std::endian::native == std::endian::little, "wire code assumes a little-endian host");

enum WireType : uint32_t {
    kWireVarint = 0,
    kWireFixed64 = 1,
    kWireBytes = 2,
    kWireStartGroup = 3,
    kWireEndGroup = 4,
    kWireFixed32 = 5,
};

inline constexpr int kMaxVarintBytes = 10;
// Nesting limit for messages, groups and encoded tables (also stops cyclic tables).
inline constexpr int kMaxDepth = 100;

// Reads a varint; returns the position after it, or nullptr when the input
// ends inside it or it is longer than ten bytes.
const char* readVarintSlow(const char* p, const char* end, uint64_t* out);

inline const char* readVarint(const char* p, const char* end, uint64_t* out) {
    // One and two bytes (tags, lengths, small numbers) inline.
    if (p < end) [[likely]] {
        const auto b0 = static_cast<unsigned char>(p[0]);
        if (b0 < 0x80) {
            *out = b0;
            return p + 1;
        }
        if (end - p >= 2) {
            const auto b1 = static_cast<unsigned char>(p[1]);
            if (b1 < 0x80) {
                *out = (b0 & 0x7fu) | (static_cast<uint64_t>(b1) << 7);
                return p + 2;
            }
        }
    }
    return readVarintSlow(p, end, out);
}

// Reads a varint from p, where ten bytes can be read whatever the varint's
// length (the caller checks that it ends where it may); nullptr when it is
// longer than ten bytes. The tenth byte holds bit 63 only (higher bits are
// dropped).
inline const char* readVarintTen(const char* p, uint64_t* out) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    if (b[0] < 0x80) {
        *out = b[0];
        return p + 1;
    }
    if (b[1] < 0x80) {
        *out = (b[0] & 0x7fu) | (static_cast<uint64_t>(b[1]) << 7);
        return p + 2;
    }
    // Eight bytes at once: the first byte without the high bit ends the
    // varint; the 7-bit groups up to it are packed together.
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t stops = ~w & 0x8080808080808080ULL;
    const int bits = stops ? std::countr_zero(stops) + 1 : 64; // 8 * the bytes taken
    if (bits < 64) w &= (uint64_t{1} << bits) - 1;
    w = (w & 0x007f007f007f007fULL) | ((w & 0x7f007f007f007f00ULL) >> 1);
    w = (w & 0x00003fff00003fffULL) | ((w & 0x3fff00003fff0000ULL) >> 2);
    uint64_t v = (w & 0x000000000fffffffULL) | ((w & 0x0fffffff00000000ULL) >> 4);
    if (stops) {
        *out = v;
        return p + bits / 8;
    }
    for (int i = 8; i < kMaxVarintBytes; ++i) {
        v |= static_cast<uint64_t>(b[i] & 0x7fu) << (7 * i);
        if (b[i] < 0x80) {
            *out = v;
            return p + i + 1;
        }
    }
    return nullptr;
}

// The loop of readVarint for any length, to the end of the input.
inline const char* readVarintLoop(const char* p, const char* end, uint64_t* out) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        v |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80) {
            *out = v;
            return p;
        }
    }
    return nullptr;
}

inline int varintSize(uint64_t v) {
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Writes a varint at p (room for ten bytes needed); returns the end.
inline char* putVarint(char* p, uint64_t v) {
    while (v >= 0x80) {
        *p++ = static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
}

inline uint32_t loadFixed32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint64_t loadFixed64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t zigzag32(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
inline int32_t unzigzag32(uint32_t v) { return static_cast<int32_t>(v >> 1) ^ -static_cast<int32_t>(v & 1); }
inline uint64_t zigzag64(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int64_t unzigzag64(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

inline uint32_t floatBits(float f) { return std::bit_cast<uint32_t>(f); }
inline uint64_t doubleBits(double d) { return std::bit_cast<uint64_t>(d); }
inline float bitsFloat(uint32_t v) { return std::bit_cast<float>(v); }
inline double bitsDouble(uint64_t v) { return std::bit_cast<double>(v); }

// A growable byte buffer. Plain data: whoever owns it calls byteBufFree.
struct ByteBuf {
    char* data;
    size_t len;
    size_t cap;
};

inline void byteBufInit(ByteBuf* b) {
    b->data = nullptr;
    b->len = 0;
    b->cap = 0;
}

void byteBufFree(ByteBuf* b);
// Makes room for `extra` more bytes; false when out of memory.
bool byteBufGrow(ByteBuf* b, size_t extra);

inline bool byteBufReserve(ByteBuf* b, size_t extra) { return b->cap - b->len >= extra || byteBufGrow(b, extra); }

// Inserts `count` bytes at `at` (moving the tail); false when out of memory.
bool byteBufInsert(ByteBuf* b, size_t at, const char* bytes, size_t count);

// Parses the "#"-prefixed form of a 64-bit value: "#123", "#-123",
// "#0x7fffffffffffffff" (hex digits in either case). Negative values come back
// as their two's complement bit pattern. False on anything else or overflow.
bool parseHashInt64(const char* s, size_t len, uint64_t* out);

// Formats the "#"-prefixed decimal (signed or unsigned) or hex form of v into
// buf (at least 24 bytes); returns the length.
int formatHashInt64(char* buf, uint64_t v, bool isUnsigned, bool hex);

// Hex dump "0A 03 61 62 63" of n bytes into out (3*n bytes); returns the length.
size_t formatHex(char* out, const char* bytes, size_t n);

} // namespace engine::pb
