#pragma once
// A sequencing-track signal that carries a text parameter; receivers read
// param. The engine has no sequencing tracks, so it stands on its own
// marker fields (time on the track, retroactive, emit once, signal name).
#include "engine/core/Object.h"

#include <string>

class SignalEmitterWithParam : public engine::Object {
public:
    SignalEmitterWithParam() : engine::Object("SignalEmitterWithParam") {}
    ~SignalEmitterWithParam() override;

    std::string param;
    double time = 0;
    bool retroactive = false;
    bool emitOnce = false;
    std::string asset; // name of the signal asset
};
