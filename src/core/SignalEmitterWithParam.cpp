#include "core/SignalEmitterWithParam.h"

SignalEmitterWithParam::~SignalEmitterWithParam() = default;
