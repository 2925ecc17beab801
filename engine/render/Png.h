#pragma once
// PNG encoding and decoding through libpng.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom, 4 bytes a pixel
};

// channels 3 (RGB) or 4 (RGBA); rows top to bottom. Empty on failure.
std::vector<std::uint8_t> encodePng(int width, int height, int channels, const std::uint8_t* pixels);
// Any PNG as 8-bit RGBA; nullopt (with a reason in *error) when it is not a
// PNG or is wider or higher than MaxPngSide pixels.
inline constexpr int MaxPngSide = 16384;
std::optional<PngImage> decodePng(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

} // namespace engine
