// The MP4 box reader over bytes in memory and over a stream: both forms give
// the same result (or the same reason), and a result has a time scale and a
// known duration.
#include "FuzzSupport.h"

#include "engine/video/Mp4Info.h"

#include <cmath>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = vesk::fuzz::text(data, size);
    std::string whyMemory, whyStream;
    const auto inMemory = engine::video::readMp4Info(std::string_view(bytes), &whyMemory);
    std::istringstream in(bytes);
    const auto fromStream = engine::video::readMp4Info(in, &whyStream);
    if (inMemory.has_value() != fromStream.has_value() || whyMemory != whyStream)
        vesk::fuzz::fail("the forms disagree: '" + whyMemory + "' and '" + whyStream + "'");
    if (!inMemory) {
        if (whyMemory.empty()) vesk::fuzz::fail("refused without a reason");
        return 0;
    }
    if (inMemory->timescale != fromStream->timescale || inMemory->units != fromStream->units)
        vesk::fuzz::fail("the forms read different headers");
    if (inMemory->timescale == 0) vesk::fuzz::fail("a result with a zero time scale");
    if (!std::isfinite(inMemory->seconds()) || inMemory->seconds() < 0)
        vesk::fuzz::fail("a running time that is no time");
    return 0;
}
