// The one guard around callbacks that scripts hand over: whatever a callback
// throws is caught at the call, logged as "<where>: <message>", and the
// caller goes on with the empty answer.
#include "engine/lua/CallbackGuard.h"

#include "engine/core/Log.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using engine::LogCapture;
using engine::LogLevel;
using engine::lua::CallbackGuard;
using engine::lua::LuaError;
using engine::lua::LuaFunction;
using engine::lua::State;

namespace {

struct Thrown {
    const char* name;
    std::function<void()> raise;
    const char* logged; // the whole error line
};

const std::vector<Thrown>& thrownKinds() {
    static const std::vector<Thrown> kinds = {
        {"LuaError", [] { throw LuaError("attempt to call a nil value", "stack traceback:\n\t[C]: in ?"); },
         "Button.onClick: attempt to call a nil value\nstack traceback:\n\t[C]: in ?"},
        {"std::exception", [] { throw std::out_of_range("index 3 of 2"); }, "Button.onClick: index 3 of 2"},
        {"other", [] { throw 7; }, "Button.onClick: unknown exception"},
    };
    return kinds;
}

TEST(CallbackGuard, EveryKindOfErrorIsLoggedAndTheCallerGoesOn) {
    for (const auto& kind : thrownKinds()) {
        LogCapture log;
        std::function<int(int)> fn = [&](int v) -> int {
            kind.raise();
            return v;
        };
        auto guarded = CallbackGuard::wrap(fn, "Button.onClick");
        EXPECT_NO_THROW(EXPECT_EQ(guarded(5), 0) << "the empty answer") << kind.name;
        EXPECT_NO_THROW(CallbackGuard::call([&] { kind.raise(); }, "Button.onClick")) << kind.name;
        EXPECT_EQ(log.messages(LogLevel::Error), (std::vector<std::string>{kind.logged, kind.logged})) << kind.name;
    }
}

TEST(CallbackGuard, WordsGivenAsAFunctionAreMadeOnlyOnAFailure) {
    LogCapture log;
    int made = 0;
    auto where = [&made] {
        ++made;
        return std::string("Shop.onBuy");
    };
    CallbackGuard::call([] {}, where);
    EXPECT_EQ(made, 0);
    CallbackGuard::call([] { throw std::runtime_error("sold out"); }, where);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log.messages(LogLevel::Error), (std::vector<std::string>{"Shop.onBuy: sold out"}));
}

TEST(CallbackGuard, AnswersAndArgumentsPassThroughWhenNothingFails) {
    LogCapture log;
    std::string seen;
    std::function<std::string(const std::string&, int)> fn = [&](const std::string& s, int n) {
        seen = s + "/" + std::to_string(n);
        return std::string(static_cast<std::size_t>(n), s[0]);
    };
    EXPECT_EQ(CallbackGuard::wrap(fn, "fmt")("xy", 3), "xxx");
    EXPECT_EQ(seen, "xy/3");
    int calls = 0;
    CallbackGuard::call([&](int a, int b) { calls += a * b; }, "sum", 4, 6);
    EXPECT_EQ(calls, 24);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(CallbackGuard, AnEmptyCallbackStaysEmptyAndIsNotCalled) {
    LogCapture log;
    std::function<void(bool)> none;
    EXPECT_FALSE(CallbackGuard::wrap(none, "none"));
    EXPECT_NO_THROW(CallbackGuard::call(none, "none", true));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(CallbackGuard, ALuaFunctionThatRaisesIsLoggedWithItsTraceback) {
    LogCapture log;
    State lua;
    auto fn = lua.run("return function(n) if n > 1 then error('too many: ' .. n) end return n * 10 end", "=cb")[0]
                  .as<std::function<int(int)>>();
    auto guarded = CallbackGuard::wrap(fn, "Http.onResponse");
    EXPECT_EQ(guarded(1), 10);
    EXPECT_EQ(guarded(2), 0);
    auto errors = log.messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Http.onResponse: cb:1: too many: 2", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos) << errors[0];
}

} // namespace
