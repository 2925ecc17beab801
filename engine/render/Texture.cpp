#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/Png.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::shared_ptr<RenderTexture>& activeTarget() {
    static std::shared_ptr<RenderTexture> rt;
    return rt;
}
int checkedSize(int v) { return std::max(0, v); }
} // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture("RenderTexture"), m_depthBits(depthBits), m_format(format) {
    m_width = checkedSize(width);
    m_height = checkedSize(height);
}

void RenderTexture::create() {
    if (m_pixels.empty())
        m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), Color32{});
}

void RenderTexture::release() { std::vector<Color32>().swap(m_pixels); }

void RenderTexture::clear(const Color& color) {
    create();
    std::fill(m_pixels.begin(), m_pixels.end(), toColor32(color));
}

Color32 RenderTexture::pixel(int x, int y) const {
    if (m_pixels.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

std::shared_ptr<RenderTexture> RenderTexture::active() { return activeTarget(); }
void RenderTexture::setActive(std::shared_ptr<RenderTexture> rt) { activeTarget() = std::move(rt); }

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture("Texture2D"), m_format(format), m_mipChain(mipChain) {
    m_width = checkedSize(width);
    m_height = checkedSize(height);
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height),
                    Color32{205, 205, 205, 255});
}

int Texture2D::index(int x, int y) const {
    auto wrap = [this](int v, int n) {
        if (m_wrapMode == TextureWrapMode::Clamp) return std::clamp(v, 0, n - 1);
        int m = v % n;
        return m < 0 ? m + n : m;
    };
    return wrap(y, m_height) * m_width + wrap(x, m_width);
}

Color32 Texture2D::getPixel32(int x, int y) const {
    if (m_pixels.empty()) return {};
    return m_pixels[static_cast<std::size_t>(index(x, y))];
}

Color Texture2D::getPixel(int x, int y) const { return toColor(getPixel32(x, y)); }

void Texture2D::setPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<std::size_t>(y * m_width + x)] = toColor32(c);
}

void Texture2D::setPixels32(const std::vector<Color32>& pixels) {
    if (pixels.size() != m_pixels.size()) {
        Log::error("Texture2D.SetPixels32: the pixel count does not match the texture size.");
        return;
    }
    m_pixels = pixels;
}

void Texture2D::readPixels(const Rect& source, int destX, int destY) {
    auto rt = RenderTexture::active();
    const int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int tx = destX + x, ty = destY + y;
            if (tx < 0 || ty < 0 || tx >= m_width || ty >= m_height) continue;
            Color32 c{0, 0, 0, 255};
            if (rt) {
                int rx = sx + x, ry = sy + y;
                if (rx < 0 || ry < 0 || rx >= rt->width() || ry >= rt->height()) continue;
                c = rt->pixel(rx, ry);
            }
            if (m_format == TextureFormat::RGB24) c.a = 255;
            m_pixels[static_cast<std::size_t>(ty * m_width + tx)] = c;
        }
}

std::vector<std::uint8_t> Texture2D::encodeToPNG() const {
    if (m_width == 0 || m_height == 0) return {};
    const int channels = m_format == TextureFormat::RGB24 ? 3 : 4;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) *
                                   static_cast<std::size_t>(channels));
    std::size_t o = 0;
    for (int y = m_height - 1; y >= 0; --y) // PNG rows run top to bottom
        for (int x = 0; x < m_width; ++x) {
            const Color32& c = m_pixels[static_cast<std::size_t>(y * m_width + x)];
            rows[o++] = c.r;
            rows[o++] = c.g;
            rows[o++] = c.b;
            if (channels == 4) rows[o++] = c.a;
        }
    return encodePng(m_width, m_height, channels, rows.data());
}

bool Texture2D::loadImage(const std::vector<std::uint8_t>& png) { return loadImage(png.data(), png.size()); }

bool Texture2D::loadImage(const std::uint8_t* png, std::size_t size, std::string* error) {
    auto img = decodePng(png, size, error);
    if (!img) return false;
    m_width = img->width;
    m_height = img->height;
    m_format = TextureFormat::RGBA32;
    m_pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t* p = &img->rgba[(static_cast<std::size_t>(m_height - 1 - y) * m_width + x) * 4];
            m_pixels[static_cast<std::size_t>(y * m_width + x)] = {p[0], p[1], p[2], p[3]};
        }
    return true;
}

} // namespace engine
