#pragma once
// The running time of an MP4 (ISO base media) file, read from its movie
// header: the "mvhd" box inside the top-level "moov" box holds a time scale
// (units per second) and a duration in those units. Only box headers and the
// movie header are read; the media data is skipped unread.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace engine::video {

struct Mp4Info {
    std::uint32_t timescale = 0;
    std::uint64_t units = 0; // duration in timescale units
    double seconds() const { return timescale ? static_cast<double>(units) / timescale : 0.0; }
};

// nullopt (with the reason in *error when given) when the stream is no MP4
// file with a usable movie header: no "moov" or "mvhd" box, a box that
// runs past its container, a zero time scale, or an unknown duration.
std::optional<Mp4Info> readMp4Info(std::istream& in, std::string* error = nullptr);
std::optional<Mp4Info> readMp4Info(std::string_view bytes, std::string* error = nullptr);

} // namespace engine::video
