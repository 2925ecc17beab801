#pragma once
// Helpers of the bundle tests: source files made by real tools (Python's
// zlib and wave modules), and frame pumping while workers run.
#include "support/engine/EngineFixture.h"
#include "support/engine/Files.h"

#include "engine/async/Task.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace bundle_test {

using vesk::testing::quote;
using vesk::testing::readText;
using vesk::testing::writeText;

// An RGBA PNG whose pixel (x, y) is (x, y, x ^ y, 255), written by Python's zlib.
inline void makePng(const std::string& path, int w, int h) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string py =
        "import zlib,struct,sys\n"
        "w,h=" +
        std::to_string(w) + "," + std::to_string(h) +
        "\n"
        "raw=b''.join(b'\\0'+bytes(v for x in range(w) for v in (x&255,y&255,(x^y)&255,255)) for y in range(h))\n"
        "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
        "png=b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,6,0,0,0))+chunk(b'IDAT',zlib."
        "compress(raw))+chunk(b'IEND',b'')\n"
        "open(sys.argv[1],'wb').write(png)\n";
    writeText(path + ".py", py);
    EXPECT_EQ(vesk::testing::runCommand("python3 " + quote(path + ".py") + " " + quote(path)), 0);
    std::filesystem::remove(path + ".py");
}

// A 16-bit PCM WAV of the given shape, written by Python's wave module.
inline void makeWav(const std::string& path, int channels, int rate, int frames) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string py = "import wave,sys\n"
                     "f=wave.open(sys.argv[1],'wb'); f.setnchannels(" +
                     std::to_string(channels) +
                     "); f.setsampwidth(2); "
                     "f.setframerate(" +
                     std::to_string(rate) + "); f.writeframes(b'\\0\\1'*" + std::to_string(channels * frames) +
                     "); f.close()\n";
    writeText(path + ".py", py);
    EXPECT_EQ(vesk::testing::runCommand("python3 " + quote(path + ".py") + " " + quote(path)), 0);
    std::filesystem::remove(path + ".py");
}

// Runs frames without moving the clock until pred holds (workers and
// sockets need real time); false when it never did.
template <typename Step>
bool pumpUntil(Step step, const std::function<bool()>& pred, long maxFrames = 2000000) {
    for (long i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        step();
        if (i > 1000) std::this_thread::yield();
    }
    return pred();
}

} // namespace bundle_test
