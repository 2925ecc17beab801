#pragma once
// Frame-loop routines, tasks, cancellation and worker jobs in one include.
//
// Compiler caution (GCC 12): a lambda whose captures have destructors
// (strings, shared pointers, containers), written inside a co_await
// expression, is destroyed twice. Name such a lambda, or the task or wait
// built from it, before the co_await:
//   auto job = [path] { return md5OfFile(path); };   // not inside co_await
//   auto digest = co_await RunOnWorker(job);
//   auto ready = [name] { return isLoaded(name); };
//   co_await WaitUntil{ready};
// Lambdas capturing only pointers, references or numbers are safe inline.
#include "engine/async/Awaitables.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Routine.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/Worker.h"
