#include "platform/FrameTest.h"

#include "core/LogUtils.h"

#include <cfloat>

namespace Client::Library {

using VESKUtility::LogUtils;

FrameTest::FrameTest(int startFrame, int endFrame, int frameRate) {
    if (startFrame >= endFrame) {
        LogUtils::LogError("StartFrame >= EndFrame");
        return;
    }
    pointCnt = 4;
    points = {-FLT_MAX, static_cast<float>(startFrame) / frameRate, static_cast<float>(endFrame) / frameRate, FLT_MAX};
}

FrameTest::FrameTest(const std::vector<int>& startFrame, const std::vector<int>& endFrame, int frameRate) {
    if (startFrame.empty()) {
        LogUtils::LogError("StartFrame Cnt == 0");
        return;
    }
    if (startFrame.size() != endFrame.size()) {
        LogUtils::LogError("StartFrame Cnt != EndFrame Cnt");
        return;
    }
    const std::size_t n = startFrame.size();
    pointCnt = static_cast<int>(2 * n + 2);
    points.assign(pointCnt, 0.0f);
    points.front() = -FLT_MAX;
    points.back() = FLT_MAX;
    for (std::size_t k = 0; k < n; ++k) {
        points[2 * k + 1] = static_cast<float>(startFrame[k]) / frameRate;
        points[2 * k + 2] = static_cast<float>(endFrame[k]) / frameRate;
    }
}

FrameTest::Type FrameTest::Test(float nowT, bool useAniStateTime) {
    if (lastId == pointCnt - 2) return Type::Ended;
    float t = useAniStateTime ? nowT : nowT / 2;
    for (int i = lastId; i < pointCnt - 1; ++i) {
        if (points[i] <= t && t <= points[i + 1]) {
            int previous = lastId;
            lastId = i;
            if (i % 2 == 1) return previous == i ? Type::Enable : Type::FirstEnable;
            return previous == i ? Type::Disable : Type::FirstDisable;
        }
    }
    return Type::Ended;
}

} // namespace Client::Library
