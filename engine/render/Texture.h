#pragma once
// Textures of the headless renderer: pixels live in main memory.
// Texture2D is a readable image (row 0 at the bottom, as texture coordinates
// run); RenderTexture is a render target that cameras clear and draw into.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Color.h"
#include "engine/render/Rect.h"

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear };

class Texture : public Object {
public:
    using Object::Object;
    int width() const { return m_width; }
    int height() const { return m_height; }
    TextureWrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(TextureWrapMode m) { m_wrapMode = m; }
    FilterMode filterMode() const { return m_filterMode; }
    void setFilterMode(FilterMode m) { m_filterMode = m; }

protected:
    int m_width = 0;
    int m_height = 0;
    TextureWrapMode m_wrapMode = TextureWrapMode::Repeat;
    FilterMode m_filterMode = FilterMode::Bilinear;
};

enum class RenderTextureFormat { ARGB32, ARGBHalf, ARGBFloat, Default };

class RenderTexture : public Texture {
public:
    // depthBits 0 means no depth buffer. The pixel store is made by create().
    RenderTexture(int width, int height, int depthBits = 0, RenderTextureFormat format = RenderTextureFormat::Default);

    int depth() const { return m_depthBits; }
    RenderTextureFormat format() const { return m_format; }
    bool isCreated() const { return !m_pixels.empty(); }
    void create();
    void release();
    void clear(const Color& color);
    const std::vector<Color32>& pixels() const { return m_pixels; }
    Color32 pixel(int x, int y) const;

    // The render target that pixel reads come from; null is the screen.
    static std::shared_ptr<RenderTexture> active();
    static void setActive(std::shared_ptr<RenderTexture> rt);

private:
    int m_depthBits;
    RenderTextureFormat m_format;
    std::vector<Color32> m_pixels;
};

enum class TextureFormat { RGBA32, RGB24, Alpha8, ARGB32 };

class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

    TextureFormat format() const { return m_format; }
    bool mipChain() const { return m_mipChain; }

    // Pixel (x, y) with x, y wrapped or clamped by the wrap mode.
    Color getPixel(int x, int y) const;
    Color32 getPixel32(int x, int y) const;
    void setPixel(int x, int y, const Color& c);
    const std::vector<Color32>& pixels32() const { return m_pixels; }
    void setPixels32(const std::vector<Color32>& pixels);
    // Copies the rectangle of the active render target to (destX, destY);
    // parts outside either image are left out. With no active target the
    // headless screen reads as opaque black.
    void readPixels(const Rect& source, int destX, int destY);
    // Uploads to the GPU in a real renderer; here it marks the pixels applied.
    void apply() { ++m_applied; }
    int appliedCount() const { return m_applied; }
    // PNG of the pixels: RGB for RGB24, RGBA otherwise.
    std::vector<std::uint8_t> encodeToPNG() const;
    // Replaces size and pixels by a PNG image (format becomes RGBA32); false
    // (pixels unchanged, the reason in *error) when it is not a PNG.
    bool loadImage(const std::vector<std::uint8_t>& png);
    bool loadImage(const std::uint8_t* png, std::size_t size, std::string* error = nullptr);

private:
    int index(int x, int y) const;
    TextureFormat m_format;
    bool m_mipChain;
    std::vector<Color32> m_pixels;
    int m_applied = 0;
};

} // namespace engine

VESK_ASSET_KIND(engine::Texture2D, "Texture2D")
// A field holding any texture refers to a Texture2D asset.
VESK_ASSET_KIND(engine::Texture, "Texture2D")
VESK_ASSET_KIND(engine::RenderTexture, "RenderTexture")
