#include "engine/bundle/AssetLoaders.h"

#include "engine/bundle/BundleManifest.h"
#include "engine/render/Shader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace engine {

namespace {

struct Entry {
    std::string kind;
    AssetLoader loader;
    std::vector<std::string> extensions;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries; // in registration order
};

template <typename T>
const char* kindOf() {
    return AssetKind<T>::name;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

std::string extensionOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return lower(path.substr(dot));
}

bool isPng(const std::string& data) { return data.size() >= 8 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

// Templates over the JSON type read values where they lie: a conversion
// would copy the whole value, however deep.
template <typename Json>
float number(const Json& v, const char* what) {
    if (!v.is_number()) throw std::runtime_error(std::string("expected a number for ") + what);
    return v.template get<float>();
}

template <typename Json>
Color colorOf(const Json& v) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4)
        throw std::runtime_error("a colour is [r, g, b] or [r, g, b, a]");
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size(); ++i) c[i] = number(v[i], "colour");
    return {c[0], c[1], c[2], c[3]};
}

std::shared_ptr<Texture2D> textureNamed(AssetLoadContext& ctx, const std::string& name) {
    return std::dynamic_pointer_cast<Texture2D>(ctx.resolve ? ctx.resolve(name, kindOf<Texture2D>()) : nullptr);
}

std::shared_ptr<Object> loadSprite(AssetLoadContext& ctx) {
    if (isPng(ctx.data)) {
        // A picture as a sprite: the whole texture of the same name.
        auto tex = textureNamed(ctx, ctx.name);
        if (!tex) tex = decode::png(ctx.name, ctx.data);
        auto sprite = Sprite::fromTexture(std::move(tex));
        sprite->setName(ctx.name);
        return sprite;
    }
    auto doc = nlohmann::json::parse(ctx.data);
    if (!doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string())
        throw std::runtime_error("a sprite names its texture");
    std::string texName = doc["texture"].get<std::string>();
    auto tex = textureNamed(ctx, texName);
    if (!tex) throw std::runtime_error("texture '" + texName + "' of the sprite is not in the bundle");
    Rect rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height()));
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
    auto sprite = Sprite::create(std::move(tex), rect, pivot);
    sprite->setName(ctx.name);
    return sprite;
}

std::shared_ptr<Object> loadMaterial(AssetLoadContext& ctx) {
    auto doc = nlohmann::ordered_json::parse(ctx.data);
    if (!doc.is_object()) throw std::runtime_error("a material is a JSON object");
    std::string shader = doc.contains("shader") && doc["shader"].is_string() ? doc["shader"].get<std::string>() : "";
    auto mat = std::make_shared<Material>(shader);
    mat->setName(ctx.name);
    if (doc.contains("floats"))
        for (const auto& [k, v] : doc["floats"].items()) mat->setFloat(k, number(v, "float property"));
    if (doc.contains("colors"))
        for (const auto& [k, v] : doc["colors"].items()) mat->setColor(k, colorOf(v));
    if (doc.contains("textures"))
        for (const auto& [k, v] : doc["textures"].items()) {
            if (!v.is_string()) throw std::runtime_error("a texture property names a texture");
            std::string texName = v.get<std::string>();
            mat->setTexture(k, textureNamed(ctx, texName), texName);
        }
    return mat;
}

// A shader file (docs/shaders.md): a JSON object with its name, render
// queue and properties. Every fault names the property it lies in.
std::shared_ptr<Object> loadShader(AssetLoadContext& ctx) {
    auto doc = nlohmann::ordered_json::parse(ctx.data);
    if (!doc.is_object()) throw std::runtime_error("a shader is a JSON object");
    if (!doc.contains("name") || !doc["name"].is_string() || doc["name"].get<std::string>().empty())
        throw std::runtime_error("a shader has a name");
    int queue = 3000;
    if (doc.contains("queue")) {
        if (!doc["queue"].is_number_integer()) throw std::runtime_error("a shader queue is an integer");
        queue = doc["queue"].get<int>();
    }
    std::vector<ShaderProperty> props;
    if (doc.contains("properties")) {
        if (!doc["properties"].is_array()) throw std::runtime_error("shader properties are a list");
        for (const auto& p : doc["properties"]) {
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
                throw std::runtime_error("a shader property is an object with a name");
            ShaderProperty prop;
            prop.name = p["name"].get<std::string>();
            std::string where = " (shader property " + prop.name + ")";
            if (std::any_of(props.begin(), props.end(), [&](const ShaderProperty& q) { return q.name == prop.name; }))
                throw std::runtime_error("a shader property is named twice" + where);
            std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
            bool hasDefault = p.contains("default");
            const auto& d = hasDefault ? p["default"] : p;
            if (type == "Float" || type == "Range" || type == "Int") {
                prop.type = type == "Float"   ? ShaderPropertyType::Float
                            : type == "Range" ? ShaderPropertyType::Range
                                              : ShaderPropertyType::Int;
                if (hasDefault) prop.floatValue = number(d, ("the default" + where).c_str());
                if (prop.type == ShaderPropertyType::Int &&
                    prop.floatValue != static_cast<float>(static_cast<int>(prop.floatValue)))
                    throw std::runtime_error("an Int default is a whole number" + where);
                if (prop.type == ShaderPropertyType::Range) {
                    if (!p.contains("range") || !p["range"].is_array() || p["range"].size() != 2)
                        throw std::runtime_error("a Range property has \"range\": [minimum, maximum]" + where);
                    prop.range = {number(p["range"][0], "range"), number(p["range"][1], "range")};
                    if (prop.range.x > prop.range.y)
                        throw std::runtime_error("a range's minimum exceeds its maximum" + where);
                }
            } else if (type == "Color") {
                prop.type = ShaderPropertyType::Color;
                prop.colorValue = hasDefault ? colorOf(d) : Color(0, 0, 0, 0);
            } else if (type == "Vector") {
                prop.type = ShaderPropertyType::Vector;
                if (hasDefault) {
                    if (!d.is_array() || d.size() != 4)
                        throw std::runtime_error("a Vector default is [x, y, z, w]" + where);
                    for (int i = 0; i < 4; ++i) prop.vectorValue[i] = number(d[static_cast<std::size_t>(i)], "vector");
                }
            } else if (type == "Texture") {
                prop.type = ShaderPropertyType::Texture;
                if (hasDefault) {
                    if (!d.is_string()) throw std::runtime_error("a Texture default names a texture" + where);
                    prop.textureName = d.get<std::string>();
                }
            } else {
                throw std::runtime_error("a shader property type is Float, Range, Int, Color, Vector or Texture" +
                                         where);
            }
            props.push_back(std::move(prop));
        }
    }
    auto shader = std::make_shared<Shader>(doc["name"].get<std::string>(), std::move(props), queue);
    return shader;
}

// Template text through the template reader; the assets it names come from
// the same bundle or folder.
std::shared_ptr<Object> loadTemplate(AssetLoadContext& ctx) {
    auto resolve = ctx.resolve;
    AssetResolver assets = [resolve](const std::string& kind, const std::string& name) -> std::shared_ptr<Object> {
        return resolve ? resolve(name, kind) : nullptr;
    };
    return ObjectTemplate::read(std::string_view(ctx.data), assets, ctx.name);
}

void put(Registry& r, const std::string& kind, AssetLoader fn, std::vector<std::string> extensions,
         bool keepExtensions) {
    for (auto& e : extensions) e = lower(std::move(e));
    auto it = std::find_if(r.entries.begin(), r.entries.end(), [&](const Entry& e) { return e.kind == kind; });
    if (it == r.entries.end()) {
        r.entries.push_back({kind, std::move(fn), std::move(extensions)});
        return;
    }
    it->loader = std::move(fn);
    if (!keepExtensions || !extensions.empty()) it->extensions = std::move(extensions);
}

void addBuiltIns(Registry& r) {
    put(
        r, kindOf<TextAsset>(),
        [](AssetLoadContext& c) { return std::make_shared<TextAsset>(c.name, std::move(c.data)); }, {}, false);
    put(
        r, kindOf<Texture2D>(), [](AssetLoadContext& c) { return decode::png(c.name, c.data); }, {".png"}, false);
    put(r, kindOf<Sprite>(), loadSprite, {".sprite", ".png"}, false);
    put(r, kindOf<Material>(), loadMaterial, {".mat"}, false);
    put(r, kindOf<Shader>(), loadShader, {".shader"}, false);
    put(
        r, kindOf<AudioClip>(), [](AssetLoadContext& c) { return decode::wav(c.name, c.data); }, {".wav"}, false);
    put(r, kindOf<ObjectTemplate>(), loadTemplate, {".prefab"}, false);
    put(
        r, kindOf<BundleManifest>(), [](AssetLoadContext& c) { return BundleManifest::parse(c.name, c.data); }, {},
        false);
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

void AssetLoaders::registerLoader(const std::string& kind, AssetLoader loader, std::vector<std::string> extensions) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    put(r, kind, std::move(loader), std::move(extensions), true);
}

AssetLoader AssetLoaders::find(const std::string& kind) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& e : r.entries)
        if (e.kind == kind) return e.loader;
    return {};
}

std::vector<std::string> AssetLoaders::kinds() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (const auto& e : r.entries) out.push_back(e.kind);
    return out;
}

std::vector<std::string> AssetLoaders::extensions(const std::string& kind) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& e : r.entries)
        if (e.kind == kind) return e.extensions;
    return {};
}

void AssetLoaders::restoreBuiltIns() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    addBuiltIns(r);
}

std::string AssetLoaders::kindForFile(const std::string& path) {
    const std::string ext = extensionOf(path);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!ext.empty())
        for (const auto& e : r.entries)
            if (std::find(e.extensions.begin(), e.extensions.end(), ext) != e.extensions.end()) return e.kind;
    return kindOf<TextAsset>();
}

// ---- PNG ----

namespace decode {

std::shared_ptr<Texture2D> png(const std::string& name, const std::string& data) {
    if (!isPng(data)) throw std::runtime_error("not a PNG image");
    auto tex = std::make_shared<Texture2D>(0, 0);
    std::string error;
    if (!tex->loadImage(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &error))
        throw std::runtime_error("bad PNG image: " + (error.empty() ? std::string("decode failed") : error));
    tex->setName(name);
    return tex;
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
                                               static_cast<std::int64_t>(bytes /
                                                                         static_cast<std::uint64_t>(blockAlign)));
        }
        pos = body + size + (size & 1);
    }
    throw std::runtime_error("WAV file has no data chunk");
}

} // namespace decode

} // namespace engine
