// vesk-bundle-packer: packs a folder or a list file into bundles plus the
// manifest bundle, stored the way a channel reads them (plain names, Encode
// with its header, or Obfuscate with its key block); the script bundles can
// be encrypted with the bundle key (XXTEA) on top.
#include "platform/XXTEA.h"
#include "resources/ObfuscatedAssetBundleFile.h"
#include "resources/ResourceSettings.h"

#include "engine/bundle/BundlePacker.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Utf16.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Client::Library;
namespace fs = std::filesystem;

namespace {

void usage() {
    std::puts("usage: vesk-bundle-packer (--folder DIR | --list FILE) --out DIR [--platform NAME]\n"
              "                          [--mode none|encode|obfuscate] [--suffix TEXT] [--key TEXT]\n"
              "                          [--script-key-hex HEX]\n"
              "Writes each bundle under its stored name, and the manifest bundle named after the platform\n"
              "(default Android). --key is the scramble key of obfuscate mode; --script-key-hex encrypts\n"
              "the four script bundles with that bundle key.");
}

bool fromHex(const std::string& hex, std::vector<std::uint8_t>& out) {
    if (hex.size() % 2) return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string byte = hex.substr(i, 2);
        long v = std::strtol(byte.c_str(), &end, 16);
        if (*end) return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return !out.empty();
}

bool isScriptBundle(const std::string& name) {
    using N = ResourceSettings::LuaBundleNames;
    return name == N::FRAMEWORK || name == N::CODE || name == N::DATA || name == N::PB;
}

// The Encode header: the name's UTF-16 length as 4 little-endian bytes, then
// one byte per UTF-16 unit (its low byte). Readers skip it unread.
std::string encodeHeader(const std::string& logical) {
    std::u16string units = engine::toUtf16(logical);
    std::string h;
    auto n = static_cast<std::uint32_t>(units.size());
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    for (char16_t u : units) h.push_back(static_cast<char>(u & 0xFF));
    return h;
}

struct Options {
    std::string folder, list, out, platform = "Android", mode = "none", suffix, key = "vesk-bundle-key";
    std::vector<std::uint8_t> scriptKey;
};

void writeOne(const Options& o, const ObfuscateOptionPtr& option, const std::string& logical, std::string bytes) {
    const std::string stored = ObfuscatedAssetBundleFile::ObfuscateString(logical, option);
    const fs::path target = fs::path(o.out) / stored;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::remove(target, ec);
    std::string why;
    if (o.mode == "encode") bytes = encodeHeader(logical) + bytes;
    if (o.mode == "obfuscate") {
        const std::string plain = target.string() + ".plain";
        if (!engine::writeFileAtomic(plain, bytes, &why)) throw std::runtime_error(why);
        ObfuscatedAssetBundleFile::EncryptFile(plain, target.string(), o.key);
        fs::remove(plain, ec);
        auto scrambled = engine::readFile(target.string());
        if (!scrambled) throw std::runtime_error("cannot read back " + target.string());
        bytes = std::move(*scrambled);
    }
    if (!o.scriptKey.empty() && isScriptBundle(logical)) {
        XXTEA::Bytes in(bytes.begin(), bytes.end());
        XXTEA::Bytes enc = XXTEA::Encrypt(in, o.scriptKey);
        bytes.assign(enc.begin(), enc.end());
    }
    if (!engine::writeFileAtomic(target.string(), bytes, &why)) throw std::runtime_error(why);
    std::printf("%s -> %s\n", logical.c_str(), stored.c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesk-bundle-packer: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--folder") o.folder = value();
        else if (a == "--list") o.list = value();
        else if (a == "--out") o.out = value();
        else if (a == "--platform") o.platform = value();
        else if (a == "--mode") o.mode = value();
        else if (a == "--suffix") o.suffix = value();
        else if (a == "--key") o.key = value();
        else if (a == "--script-key-hex") {
            if (!fromHex(value(), o.scriptKey)) {
                std::fprintf(stderr, "vesk-bundle-packer: --script-key-hex wants hexadecimal bytes\n");
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "vesk-bundle-packer: unknown argument '%s'\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (o.folder.empty() == o.list.empty() || o.out.empty() || o.platform.empty() ||
        (o.mode != "none" && o.mode != "encode" && o.mode != "obfuscate") || o.key.empty()) {
        usage();
        return 2;
    }
    if (!engine::pack::isSafeBundleName(o.platform)) {
        std::fprintf(stderr, "vesk-bundle-packer: --platform %s would leave the output folder\n", o.platform.c_str());
        return 2;
    }
    try {
        engine::pack::PackPlan plan = o.folder.empty() ? engine::pack::planList(o.list)
                                                       : engine::pack::planFolder(o.folder);
        engine::pack::validate(plan);
        ObfuscateOptionPtr option = ObfuscatedAssetBundleFile::ConvertObfuscateOption(o.mode == "encode", o.suffix,
                                                                                      true, o.mode == "obfuscate", "");
        for (const auto& b : plan.bundles) writeOne(o, option, b.name, engine::pack::buildBundle(b));
        writeOne(o, option, o.platform, engine::pack::buildManifestBundle(plan, o.platform));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-bundle-packer: %s\n", e.what());
        return 1;
    }
    return 0;
}
