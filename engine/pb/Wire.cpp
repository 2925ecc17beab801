/*
 * Backs the wire format code with a growable malloc-based byte buffer, conversions between 64-bit
 * integers and '#'-prefixed text, a hex dump and the out-of-line varint read. Buffer calls report
 * a failed allocation by returning false, with the existing contents intact. The integer parser
 * writes its result only on success, as a 64-bit pattern that serves signed and unsigned values
 * alike.
 */
#include "engine/pb/Wire.h"

#include <cstdio>
#include <cstdlib>

namespace engine::pb {

void byteBufFree(ByteBuf* b) {
    std::free(b->data);
    byteBufInit(b);
}

bool byteBufGrow(ByteBuf* b, size_t extra) {
    if (b->cap - b->len >= extra) return true;
    // Keeps the wanted size within SIZE_MAX / 2, so neither the sum nor the doubling below can
    // wrap.
    if (extra > SIZE_MAX / 2 - b->len) return false;
    size_t want = b->len + extra;
    size_t cap = b->cap < 64 ? 64 : b->cap;
    while (cap < want) cap *= 2;
    void* p = std::realloc(b->data, cap);
    if (!p) return false;
    b->data = static_cast<char*>(p);
    b->cap = cap;
    return true;
}

// The source must not lie inside this buffer: reserving may move the block, and the tail shifts
// before the copy.
bool byteBufInsert(ByteBuf* b, size_t at, const char* bytes, size_t count) {
    if (at > b->len || !byteBufReserve(b, count)) return false;
    std::memmove(b->data + at + count, b->data + at, b->len - at);
    std::memcpy(b->data + at, bytes, count);
    b->len += count;
    return true;
}

bool parseHashInt64(const char* s, size_t len, uint64_t* out) {
    const char* p = s;
    const char* end = s + len;
    if (p == end || *p != '#') return false;
    ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    uint64_t v = 0;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        if (p == end) return false;
        for (; p < end; ++p) {
            int d;
            if (*p >= '0' && *p <= '9') d = *p - '0';
            else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
            else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
            else return false;
            // A nonzero top digit would be shifted out; leading zeros are unlimited.
            if (v >> 60) return false;
            v = (v << 4) | static_cast<uint64_t>(d);
        }
    } else {
        if (p == end) return false;
        for (; p < end; ++p) {
            if (*p < '0' || *p > '9') return false;
            const auto d = static_cast<uint64_t>(*p - '0');
            // Tests before multiplying: with v at 1844674407370955161, a next digit of 5 gives
            // UINT64_MAX and 6 is refused.
            if (v > (UINT64_MAX - d) / 10) return false;
            v = v * 10 + d;
        }
    }
    if (negative) {
        // Allows a magnitude of 2^63, the lowest int64; negation then wraps, so "#-1" yields all
        // bits set.
        if (v > (uint64_t{1} << 63)) return false;
        v = ~v + 1;
    }
    *out = v;
    return true;
}

int formatHashInt64(char* buf, uint64_t v, bool isUnsigned, bool hex) {
    if (hex) return std::snprintf(buf, 24, "#0x%llX", static_cast<unsigned long long>(v));
    if (isUnsigned) return std::snprintf(buf, 24, "#%llu", static_cast<unsigned long long>(v));
    return std::snprintf(buf, 24, "#%lld", static_cast<long long>(static_cast<int64_t>(v)));
}

// Writes 3n - 1 characters for nonzero n, without a terminator: bytes 10 and 255 give "0A FF".
size_t formatHex(char* out, const char* bytes, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    char* o = out;
    for (size_t i = 0; i < n; ++i) {
        if (i) *o++ = ' ';
        const auto c = static_cast<unsigned char>(bytes[i]);
        *o++ = digits[c >> 4];
        *o++ = digits[c & 15];
    }
    return static_cast<size_t>(o - out);
}

const char* readVarintSlow(const char* p, const char* end, uint64_t* out) {
    if (end - p < kMaxVarintBytes) return readVarintLoop(p, end, out);
    return readVarintTen(p, out); // ten bytes at hand: no end checks
}

} // namespace engine::pb
