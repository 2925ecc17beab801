// libprotobuf's own log lines reach the engine log from the start of every
// process that links the engine, before any Lua state or pb module exists.
#include "test3.pb.h"

#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A proto3 string field (Scalars.s, field 9) holding bytes that are not UTF-8:
// libprotobuf refuses the message and logs why.
const std::string kInvalidUtf8 = std::string("\x4a\x02\xff\xfe", 4);

} // namespace

// In a fresh process (the test program started again for this test alone),
// so that nothing the other tests did has touched libprotobuf's logging.
TEST(ProtobufLogs, LinesOfAFreshProcessGoToTheEngineLogNotToStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            engine::LogCapture capture;
            vesk::test3::Scalars m;
            const bool parsed = m.ParseFromString(kInvalidUtf8);
            const bool routed = capture.count(engine::LogLevel::Error, "protobuf: String field 'vesk.test3.Scalars.s' "
                                                                       "contains invalid UTF-8 data") == 1;
            std::fflush(stderr);
            std::_Exit(!parsed && routed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("libprotobuf")));
}
