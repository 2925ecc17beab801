#pragma once
// The bundle container (see docs/bundle-format.md). Little-endian:
//
//   0   magic "VBND"            4 bytes
//   4   version                 u16 (1)
//   6   flags                   u16 (0)
//   8   header size H           u32: bytes from 0 to the end of the header checksum
//   12  asset count N           u32
//   16  bundle name             u16 length + UTF-8 bytes
//       N entries               u8 kind length + kind, u16 name length + name,
//                               u64 offset, u64 size, u64 XXH3-64 of the asset bytes
//   H-8 header checksum         u64 XXH3-64 of bytes [0, H-8)
//   H   asset bytes, in table order (offsets count from byte 0 of the bundle)
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace bundle_format {

inline constexpr char Magic[4] = {'V', 'B', 'N', 'D'};
inline constexpr std::uint16_t Version = 1;
// The fixed part before the bundle name.
inline constexpr std::size_t FixedHeader = 16;
// Largest header a reader accepts (names and table).
inline constexpr std::uint32_t MaxHeader = 64u << 20;

struct Entry {
    std::string kind;
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
};

struct Header {
    std::string bundleName;
    std::vector<Entry> entries;
    std::uint32_t headerSize = 0;
};

std::uint64_t checksum(const void* data, std::size_t size);

// Incremental checksum, equal to checksum() over all the pieces.
class Hasher {
public:
    Hasher();
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    void update(const void* data, std::size_t size);
    std::uint64_t digest() const;

private:
    void* m_state;
};

// Size of the header from its first 16 bytes; throws BundleError when they
// are not a bundle header of this version.
std::uint32_t headerSize(const void* first16, std::size_t available);
// Parses and checks a whole header against the bundle's total size.
Header parseHeader(std::string_view bytes, std::uint64_t bundleSize);

// Writes a bundle: the header, then the assets in the order added.
class Writer {
public:
    explicit Writer(std::string bundleName) : m_name(std::move(bundleName)) {}
    // Throws BundleError on an empty name, an over-long name or kind, or a
    // second asset of the same name and kind.
    void add(const std::string& name, const std::string& kind, std::string data);
    std::string finish() const;
    std::size_t count() const { return m_assets.size(); }

private:
    struct Item {
        std::string name, kind, data;
    };
    std::string m_name;
    std::vector<Item> m_assets;
};

} // namespace bundle_format
} // namespace engine
