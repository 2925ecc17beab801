#pragma once
// MP4 files for the video tests, written by Python's struct module: a
// "ftyp" box, a "moov" box holding a 100-byte "mvhd" (version 0 or 1) and a
// track header, and a "mdat" box of zero bytes, in one of a few layouts.
#include "support/engine/EngineFixture.h"
#include "support/engine/Files.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace video_test {

using vesk::testing::quote;

// layout: "faststart" (ftyp moov mdat), "moovlast" (ftyp, mdat with a 64-bit
// size, moov), "tail" (ftyp moov, then a mdat of size 0 reaching the end),
// "nomoov" (ftyp mdat), "truncated" (ftyp moov with the file cut short).
inline void makeMp4(const std::string& path, unsigned timescale, unsigned long long units, int version = 0,
                    const std::string& layout = "faststart", int mdatBytes = 4096) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string py =
        "import struct,sys\n"
        "out,version,timescale,units,layout,pad=sys.argv[1],int(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4]),sys."
        "argv[5],int(sys.argv[6])\n"
        "def box(t,p): return struct.pack('>I',8+len(p))+t+p\n"
        "def bigbox(t,p): return struct.pack('>I',1)+t+struct.pack('>Q',16+len(p))+p\n"
        "if version==1: mvhd=struct.pack('>B3xQQIQ',1,0,0,timescale,units)\n"
        "else: mvhd=struct.pack('>B3xIIII',0,0,0,timescale,units)\n"
        "mvhd+=struct.pack('>IH',0x00010000,0x0100)+bytes(10)+bytes(36)+bytes(24)+struct.pack('>I',2)\n"
        "moov=box(b'moov',box(b'mvhd',mvhd)+box(b'trak',box(b'tkhd',bytes(84))))\n"
        "ftyp=box(b'ftyp',b'isom'+struct.pack('>I',512)+b'isomiso2mp41')\n"
        "mdat=bytes(pad)\n"
        "data={'faststart':ftyp+moov+box(b'mdat',mdat),'moovlast':ftyp+bigbox(b'mdat',mdat)+moov,\n"
        "      'tail':ftyp+moov+struct.pack('>I',0)+b'mdat'+mdat,'nomoov':ftyp+box(b'mdat',mdat),\n"
        "      'truncated':(ftyp+moov)[:-10]}[layout]\n"
        "open(out,'wb').write(data)\n";
    const std::string script = path + ".py";
    std::ofstream(script, std::ios::binary) << py;
    EXPECT_EQ(vesk::testing::runCommand("python3 " + quote(script) + " " + quote(path) + " " + std::to_string(version) +
                                        " " + std::to_string(timescale) + " " + std::to_string(units) + " " + layout +
                                        " " + std::to_string(mdatBytes)),
              0);
    std::filesystem::remove(script);
}

} // namespace video_test
