#include "platform/FrameTest.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindFrameTest) {
    using Client::Library::FrameTest;
    using T = FrameTest::Type;
    lua.bindClass<FrameTest>("Client.Library.FrameTest")
        .constructor<int, int, int>()
        .constructor<std::vector<int>, std::vector<int>, int>()
        .enumeration<T>("Type", {{"FirstEnable", T::FirstEnable},
                                 {"FirstDisable", T::FirstDisable},
                                 {"Enable", T::Enable},
                                 {"Disable", T::Disable},
                                 {"Ended", T::Ended}})
        .field("points", &FrameTest::points)
        .field("pointCnt", &FrameTest::pointCnt)
        .field("lastId", &FrameTest::lastId)
        .method("Test",
                [](FrameTest& f, float nowT, std::optional<bool> useAniStateTime) {
                    return f.Test(nowT, useAniStateTime.value_or(true));
                })
        .method("Clear", &FrameTest::Clear);
}
} // namespace
