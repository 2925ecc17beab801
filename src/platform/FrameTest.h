#pragma once
// Frame windows of a playing time: whether a time lies inside one of a
// list of windows, and whether the window was just entered or left.
#include <vector>

namespace Client::Library {

class FrameTest {
public:
    enum class Type { FirstEnable = 0, FirstDisable = 1, Enable = 2, Disable = 3, Ended = 4 };

    // One window [startFrame, endFrame] at frameRate frames per second.
    FrameTest(int startFrame, int endFrame, int frameRate);
    // Several windows, used as given.
    FrameTest(const std::vector<int>& startFrame, const std::vector<int>& endFrame, int frameRate);

    // Where nowT lies (nowT / 2 when useAniStateTime is false); the search
    // only moves forward from the last segment found.
    Type Test(float nowT, bool useAniStateTime = true);
    void Clear() { lastId = 0; }

    std::vector<float> points; // [-max, start0, end0, start1, end1, ..., +max]
    int pointCnt = 0;
    int lastId = 0;
};

} // namespace Client::Library
