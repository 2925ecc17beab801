/*
 * Converts hot-fix patches to bytes and back. Reading moves one cursor through the file and throws
 * PatchError at the first check that fails; the entries are parsed only once the digest over the
 * body has matched. Writing applies the same name, length and duplicate rules, builds the body
 * first and then sets the header and digest before it. Numbers are taken apart and put together
 * byte by byte, so the host's byte order plays no part.
 */
#include "engine/hotfix/PatchFile.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>

namespace engine::hotfix {

namespace {

using Digest = std::array<unsigned char, 16>;

// The unique_ptr frees the context on the throwing path too. A missing context or a failed step
// ends as PatchError, so no caller receives a partly filled digest.
Digest md5(std::string_view data) {
    Digest out{};
    unsigned int n = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), out.data(), &n) != 1)
        throw PatchError("patch file: digest could not be computed");
    return out;
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t left() const { return m_bytes.size() - m_pos; }
    std::size_t pos() const { return m_pos; }
    // Compares n with what is left instead of adding it to the position, so a huge length cannot
    // wrap the sum. The result points into the caller's bytes and lives no longer than they do.
    std::string_view take(std::size_t n, const char* what) {
        if (left() < n) throw PatchError(std::string("patch file: truncated ") + what);
        std::string_view v = m_bytes.substr(m_pos, n);
        m_pos += n;
        return v;
    }
    std::uint16_t u16(const char* what) {
        auto v = take(2, what);
        // The unsigned char casts stop bytes from 0x80 up from sign-extending: 80 01 gives 0x80 |
        // 0x100 = 384.
        return static_cast<std::uint16_t>(static_cast<unsigned char>(v[0]) | static_cast<unsigned char>(v[1]) << 8);
    }
    std::uint32_t u32(const char* what) {
        auto v = take(4, what);
        std::uint32_t r = 0;
        // Runs from the last byte to the first, so 01 02 00 00 becomes 0x0201 = 513.
        for (int i = 3; i >= 0; --i) r = r << 8 | static_cast<unsigned char>(v[static_cast<std::size_t>(i)]);
        return r;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Keeps just the low 16 bits; the name limits of 255 and 1024 hold the lengths passed here within
// them.
void put16(std::string& out, std::size_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8 & 0xff));
}
void put32(std::string& out, std::size_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xff));
}

} // namespace

bool PatchFile::isValidName(std::string_view name, std::size_t maxLength) {
    if (name.empty() || name.size() > maxLength) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                  c == '-' || c == ':';
        if (!ok) return false;
    }
    return true;
}

PatchFile PatchFile::read(std::string_view bytes) {
    Reader r(bytes);
    if (r.take(4, "header") != std::string_view(Magic, 4)) throw PatchError("patch file: not a patch file (bad magic)");
    const std::uint16_t version = r.u16("header");
    if (version != FormatVersion)
        throw PatchError("patch file: format version " + std::to_string(version) + " is not supported");
    PatchFile patch;
    const std::uint16_t moduleLength = r.u16("header");
    patch.module = std::string(r.take(moduleLength, "module name"));
    if (!isValidName(patch.module, MaxModuleLength)) throw PatchError("patch file: bad module name");
    const std::string_view digest = r.take(16, "digest");
    // The cursor stands just past the digest, so the body is the whole rest of the file, trailing
    // bytes included.
    const std::string_view body = bytes.substr(r.pos());
    const Digest actual = md5(body);
    if (std::memcmp(actual.data(), digest.data(), actual.size()) != 0)
        throw PatchError("patch file of module " + patch.module + ": digest mismatch");

    const std::uint32_t count = r.u32("entry count");
    // Each entry takes at least 8 bytes: a count beyond that is a lie.
    if (count > r.left() / 8) throw PatchError("patch file: entry count larger than the file");
    std::set<std::string, std::less<>> seen;
    patch.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        PatchEntry e;
        const std::uint16_t nameLength = r.u16("entry");
        e.point = std::string(r.take(nameLength, "entry name"));
        if (!isValidName(e.point, MaxPointLength))
            throw PatchError("patch file: bad patch-point name in entry " + std::to_string(i));
        const std::uint32_t sourceLength = r.u32("entry");
        // Tested before take, so an oversized length is reported as such and not as a truncated
        // file.
        if (sourceLength > MaxSourceLength) throw PatchError("patch file: source of " + e.point + " too long");
        e.source = std::string(r.take(sourceLength, "entry source"));
        // Has to precede the move below, which takes the name out of e.
        if (!seen.insert(e.point).second) throw PatchError("patch file: patch point " + e.point + " given twice");
        patch.entries.push_back(std::move(e));
    }
    if (r.left() != 0) throw PatchError("patch file: bytes after the last entry");
    return patch;
}

std::string PatchFile::write(const PatchFile& patch) {
    if (!isValidName(patch.module, MaxModuleLength)) throw PatchError("patch file: bad module name");
    // The digest stands ahead of the body in the file but is computed from it, so the body is
    // gathered separately first.
    std::string body;
    put32(body, patch.entries.size());
    std::set<std::string, std::less<>> seen;
    for (const auto& e : patch.entries) {
        if (!isValidName(e.point, MaxPointLength)) throw PatchError("patch file: bad patch-point name " + e.point);
        if (e.source.size() > MaxSourceLength) throw PatchError("patch file: source of " + e.point + " too long");
        if (!seen.insert(e.point).second) throw PatchError("patch file: patch point " + e.point + " given twice");
        put16(body, e.point.size());
        body += e.point;
        put32(body, e.source.size());
        body += e.source;
    }
    std::string out(Magic, 4);
    put16(out, FormatVersion);
    put16(out, patch.module.size());
    out += patch.module;
    const Digest d = md5(body);
    out.append(reinterpret_cast<const char*>(d.data()), d.size());
    out += body;
    return out;
}

} // namespace engine::hotfix
