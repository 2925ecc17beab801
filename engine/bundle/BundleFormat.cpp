#include "engine/bundle/BundleFormat.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace engine::bundle_format {

std::uint64_t checksum(const void* data, std::size_t size) { return XXH3_64bits(data, size); }

Hasher::Hasher() : m_state(XXH3_createState()) { XXH3_64bits_reset(static_cast<XXH3_state_t*>(m_state)); }
Hasher::~Hasher() { XXH3_freeState(static_cast<XXH3_state_t*>(m_state)); }
void Hasher::update(const void* data, std::size_t size) {
    XXH3_64bits_update(static_cast<XXH3_state_t*>(m_state), data, size);
}
std::uint64_t Hasher::digest() const { return XXH3_64bits_digest(static_cast<XXH3_state_t*>(m_state)); }

namespace {

class Cursor {
public:
    Cursor(std::string_view bytes, std::size_t pos) : m_bytes(bytes), m_pos(pos) {}
    std::uint64_t uint(int width) {
        need(static_cast<std::size_t>(width));
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_pos + i])) << (8 * i);
        m_pos += static_cast<std::size_t>(width);
        return v;
    }
    std::string text(std::size_t n) {
        need(n);
        std::string s(m_bytes.substr(m_pos, n));
        m_pos += n;
        return s;
    }
    std::size_t pos() const { return m_pos; }

private:
    void need(std::size_t n) const {
        if (m_pos + n > m_bytes.size()) throw BundleError("damaged bundle: the asset table is cut short");
    }
    std::string_view m_bytes;
    std::size_t m_pos;
};

void putUint(std::string& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

std::uint32_t headerSize(const void* first16, std::size_t available) {
    if (available < FixedHeader) throw BundleError("not a bundle: the file is shorter than a bundle header");
    const auto* p = static_cast<const unsigned char*>(first16);
    if (std::memcmp(p, Magic, 4) != 0) throw BundleError("not a bundle: bad signature");
    std::uint16_t version = static_cast<std::uint16_t>(p[4] | p[5] << 8);
    if (version != Version) throw BundleError("unsupported bundle version " + std::to_string(version));
    std::uint32_t h = static_cast<std::uint32_t>(p[8]) | static_cast<std::uint32_t>(p[9]) << 8 |
                      static_cast<std::uint32_t>(p[10]) << 16 | static_cast<std::uint32_t>(p[11]) << 24;
    if (h < FixedHeader + 2 + 8 || h > MaxHeader) throw BundleError("damaged bundle: bad header size");
    return h;
}

Header parseHeader(std::string_view bytes, std::uint64_t bundleSize) {
    const std::uint32_t h = headerSize(bytes.data(), bytes.size());
    if (bundleSize < h || bytes.size() < h) throw BundleError("truncated bundle: the header is cut short");
    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
        stored |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[h - 8 + i])) << (8 * i);
    if (checksum(bytes.data(), h - 8) != stored) throw BundleError("damaged bundle: header checksum mismatch");
    Header out;
    out.headerSize = h;
    std::string_view table = bytes.substr(0, h - 8);
    Cursor c(table, 12);
    std::uint32_t count = static_cast<std::uint32_t>(c.uint(4));
    out.bundleName = c.text(c.uint(2));
    if (count > (h - FixedHeader) / 28) throw BundleError("damaged bundle: bad asset count");
    out.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        e.kind = c.text(c.uint(1));
        e.name = c.text(c.uint(2));
        e.offset = c.uint(8);
        e.size = c.uint(8);
        e.checksum = c.uint(8);
        if (e.offset < h || e.offset > bundleSize || e.size > bundleSize - e.offset)
            throw BundleError("truncated bundle: asset '" + e.name + "' lies past the end of the data");
        out.entries.push_back(std::move(e));
    }
    if (c.pos() != table.size()) throw BundleError("damaged bundle: bytes left after the asset table");
    return out;
}

void Writer::add(const std::string& name, const std::string& kind, std::string data) {
    if (name.empty() || name.size() > 0xFFFF) throw BundleError("an asset name must have 1 to 65535 bytes");
    if (kind.empty() || kind.size() > 0xFF) throw BundleError("an asset kind must have 1 to 255 bytes");
    for (const auto& a : m_assets)
        if (a.name == name && a.kind == kind)
            throw BundleError("bundle '" + m_name + "' already has " + kind + " '" + name + "'");
    m_assets.push_back({name, kind, std::move(data)});
}

std::string Writer::finish() const {
    if (m_name.empty() || m_name.size() > 0xFFFF) throw BundleError("a bundle name must have 1 to 65535 bytes");
    std::size_t h = FixedHeader + 2 + m_name.size() + 8;
    for (const auto& a : m_assets) h += 1 + a.kind.size() + 2 + a.name.size() + 24;
    if (h > MaxHeader) throw BundleError("the asset table is too large");
    std::string out;
    std::size_t total = h;
    for (const auto& a : m_assets) total += a.data.size();
    out.reserve(total);
    out.append(Magic, 4);
    putUint(out, Version, 2);
    putUint(out, 0, 2);
    putUint(out, h, 4);
    putUint(out, m_assets.size(), 4);
    putUint(out, m_name.size(), 2);
    out += m_name;
    std::uint64_t offset = h;
    for (const auto& a : m_assets) {
        putUint(out, a.kind.size(), 1);
        out += a.kind;
        putUint(out, a.name.size(), 2);
        out += a.name;
        putUint(out, offset, 8);
        putUint(out, a.data.size(), 8);
        putUint(out, checksum(a.data.data(), a.data.size()), 8);
        offset += a.data.size();
    }
    putUint(out, checksum(out.data(), out.size()), 8);
    for (const auto& a : m_assets) out += a.data;
    return out;
}

} // namespace engine::bundle_format
