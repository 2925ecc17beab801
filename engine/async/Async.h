#pragma once
// Frame-loop routines, tasks, cancellation and worker jobs in one include.
#include "engine/async/Awaitables.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Routine.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/Worker.h"
