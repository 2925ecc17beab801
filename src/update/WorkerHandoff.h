#pragma once
// Runs a job on a new worker thread and hands its end back to the main
// thread: `done` runs in a frame-start hook of the current frame loop, at the
// earliest in the frame after the call, with the job's error (null when it
// succeeded). This is the one place to switch over to the async layer's
// worker pool.
#include <exception>
#include <functional>

namespace Client::Library::detail {

void RunOnWorkerThenMain(std::function<void()> work, std::function<void(std::exception_ptr)> done);

} // namespace Client::Library::detail
