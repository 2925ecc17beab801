#include "resources/LoaderWatch.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::VESKUtility::LoaderWatch;
using Client::Library::VESKUtility::Stopwatch;
VESK_LUA_BINDINGS(bindLoaderWatch) {
    lua.bindClass<Stopwatch>("Client.Library.VESKUtility.Stopwatch")
        .method("Start", &Stopwatch::Start)
        .method("Stop", &Stopwatch::Stop)
        .method("Reset", &Stopwatch::Reset)
        .method("Restart", &Stopwatch::Restart)
        .property("IsRunning", &Stopwatch::IsRunning)
        .property("ElapsedMilliseconds", &Stopwatch::ElapsedMilliseconds);
    lua.bindClass<LoaderWatch>("Client.Library.VESKUtility.LoaderWatch")
        .staticFunction("Begin", &LoaderWatch::Begin)
        .staticFunction("End", &LoaderWatch::End)
        .staticFunction("GetWatchTotalMillisecondsAndEnd", &LoaderWatch::GetWatchTotalMillisecondsAndEnd)
        .staticFunction("GetWatchTotalMillisecondsAndReset", &LoaderWatch::GetWatchTotalMillisecondsAndReset)
        .staticFunction("GetWatch", &LoaderWatch::GetWatch)
        .staticFunction("Clear", &LoaderWatch::Clear);
}
} // namespace
