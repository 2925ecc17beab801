#include "engine/bundle/AssetLoaders.h"

#include "engine/bundle/BundleManifest.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace engine {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::string, AssetLoader>> loaders; // in registration order
};

float number(const nlohmann::json& v, const char* what) {
    if (!v.is_number()) throw std::runtime_error(std::string("expected a number for ") + what);
    return v.get<float>();
}

glm::vec4 colorOf(const nlohmann::json& v) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) throw std::runtime_error("a colour is [r, g, b] or [r, g, b, a]");
    glm::vec4 c(0, 0, 0, 1);
    for (std::size_t i = 0; i < v.size(); ++i) c[static_cast<int>(i)] = number(v[i], "colour");
    return c;
}

std::shared_ptr<Asset> loadSprite(AssetLoadContext& ctx) {
    auto doc = nlohmann::json::parse(ctx.data);
    if (!doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string())
        throw std::runtime_error("a sprite names its texture");
    std::string texName = doc["texture"].get<std::string>();
    auto tex = std::dynamic_pointer_cast<Texture2D>(ctx.resolve ? ctx.resolve(texName, AssetKind::Texture) : nullptr);
    if (!tex) throw std::runtime_error("texture '" + texName + "' of the sprite is not in the bundle");
    SpriteRect rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    if (doc.contains("rect")) {
        const auto& r = doc["rect"];
        if (!r.is_array() || r.size() != 4) throw std::runtime_error("a sprite rect is [x, y, width, height]");
        rect = {number(r[0], "rect"), number(r[1], "rect"), number(r[2], "rect"), number(r[3], "rect")};
    }
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 || rect.x + rect.width > tex->width() ||
        rect.y + rect.height > tex->height())
        throw std::runtime_error("the sprite rect lies outside its texture");
    glm::vec2 pivot(0.5f, 0.5f);
    if (doc.contains("pivot")) {
        const auto& p = doc["pivot"];
        if (!p.is_array() || p.size() != 2) throw std::runtime_error("a sprite pivot is [x, y]");
        pivot = {number(p[0], "pivot"), number(p[1], "pivot")};
    }
    return std::make_shared<Sprite>(ctx.name, std::move(tex), rect, pivot);
}

std::shared_ptr<Asset> loadMaterial(AssetLoadContext& ctx) {
    auto doc = nlohmann::ordered_json::parse(ctx.data);
    if (!doc.is_object()) throw std::runtime_error("a material is a JSON object");
    std::string shader = doc.contains("shader") && doc["shader"].is_string() ? doc["shader"].get<std::string>() : "";
    auto mat = std::make_shared<Material>(ctx.name, shader);
    if (doc.contains("floats"))
        for (const auto& [k, v] : doc["floats"].items()) mat->setFloat(k, number(v, "float property"));
    if (doc.contains("colors"))
        for (const auto& [k, v] : doc["colors"].items()) mat->setColor(k, colorOf(v));
    if (doc.contains("textures"))
        for (const auto& [k, v] : doc["textures"].items()) {
            if (!v.is_string()) throw std::runtime_error("a texture property names a texture");
            std::string texName = v.get<std::string>();
            auto tex = std::dynamic_pointer_cast<Texture2D>(ctx.resolve ? ctx.resolve(texName, AssetKind::Texture) : nullptr);
            mat->setTexture(k, std::move(tex), texName);
        }
    return mat;
}

void addBuiltIns(Registry& r) {
    auto put = [&](const char* kind, AssetLoader fn) {
        auto it = std::find_if(r.loaders.begin(), r.loaders.end(), [&](const auto& p) { return p.first == kind; });
        if (it == r.loaders.end()) r.loaders.emplace_back(kind, std::move(fn));
        else it->second = std::move(fn);
    };
    put(AssetKind::Text, [](AssetLoadContext& c) { return std::make_shared<TextAsset>(c.name, std::move(c.data)); });
    put(AssetKind::Texture, [](AssetLoadContext& c) { return decode::png(c.name, c.data); });
    put(AssetKind::Sprite, loadSprite);
    put(AssetKind::Material, loadMaterial);
    put(AssetKind::Audio, [](AssetLoadContext& c) { return decode::wav(c.name, c.data); });
    put(AssetKind::ObjectTemplate,
        [](AssetLoadContext& c) { return std::make_shared<ObjectTemplate>(c.name, std::move(c.data)); });
    put(AssetKind::Manifest, [](AssetLoadContext& c) { return BundleManifest::parse(c.name, c.data); });
}

Registry& registry() {
    static Registry* r = [] {
        auto* reg = new Registry();
        addBuiltIns(*reg);
        return reg;
    }();
    return *r;
}

} // namespace

void AssetLoaders::registerLoader(const std::string& kind, AssetLoader loader) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.loaders.begin(), r.loaders.end(), [&](const auto& p) { return p.first == kind; });
    if (it == r.loaders.end()) r.loaders.emplace_back(kind, std::move(loader));
    else it->second = std::move(loader);
}

AssetLoader AssetLoaders::find(const std::string& kind) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [k, fn] : r.loaders)
        if (k == kind) return fn;
    return {};
}

std::vector<std::string> AssetLoaders::kinds() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (const auto& p : r.loaders) out.push_back(p.first);
    return out;
}

void AssetLoaders::restoreBuiltIns() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    addBuiltIns(r);
}

std::string AssetLoaders::kindForFile(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (ext == ".png") return AssetKind::Texture;
    if (ext == ".sprite") return AssetKind::Sprite;
    if (ext == ".mat") return AssetKind::Material;
    if (ext == ".wav") return AssetKind::Audio;
    if (ext == ".prefab") return AssetKind::ObjectTemplate;
    return AssetKind::Text;
}

// ---- PNG ----

namespace decode {

namespace {
struct PngReader {
    const std::string* data;
    std::size_t pos = 0;
};
void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (r->pos + n > r->data->size()) png_error(png, "PNG data ends early");
    std::memcpy(out, r->data->data() + r->pos, n);
    r->pos += n;
}
void pngError(png_structp png, png_const_charp msg) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = msg;
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}
} // namespace

std::shared_ptr<Texture2D> png(const std::string& name, const std::string& data) {
    if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8) != 0)
        throw std::runtime_error("not a PNG image");
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!png) throw std::runtime_error("PNG reader cannot start");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("PNG reader cannot start");
    }
    PngReader reader{&data};
    // Everything with a destructor lives outside the jump target's frame.
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("bad PNG image: " + (error.empty() ? std::string("decode failed") : error));
    }
    png_set_read_fn(png, &reader, pngRead);
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "unexpected row size");
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::make_shared<Texture2D>(name, static_cast<int>(width), static_cast<int>(height), std::move(pixels));
}

// ---- WAV ----

namespace {
std::uint32_t le32(const std::string& d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24;
}
std::uint16_t le16(const std::string& d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8);
}
} // namespace

std::shared_ptr<AudioClip> wav(const std::string& name, const std::string& data) {
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("not a WAV file");
    int channels = 0, frequency = 0, bits = 0, blockAlign = 0;
    bool haveFormat = false;
    std::size_t pos = 12;
    while (pos + 8 <= data.size()) {
        std::string id = data.substr(pos, 4);
        std::uint64_t size = le32(data, pos + 4);
        std::size_t body = pos + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > data.size()) throw std::runtime_error("WAV format chunk is cut short");
            channels = le16(data, body + 2);
            frequency = static_cast<int>(le32(data, body + 4));
            blockAlign = le16(data, body + 12);
            bits = le16(data, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) throw std::runtime_error("WAV data chunk before its format chunk");
            if (channels <= 0 || frequency <= 0 || blockAlign <= 0) throw std::runtime_error("WAV format is invalid");
            std::uint64_t available = data.size() - body;
            std::uint64_t bytes = std::min<std::uint64_t>(size, available);
            return std::make_shared<AudioClip>(name, channels, frequency, bits,
                                               static_cast<std::int64_t>(bytes / static_cast<std::uint64_t>(blockAlign)));
        }
        pos = body + size + (size & 1);
    }
    throw std::runtime_error("WAV file has no data chunk");
}

} // namespace decode

} // namespace engine
