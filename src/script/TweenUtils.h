#pragma once
// TweenUtils: the tween helpers of the scripts, one header per concern. Each
// concern is a base of this class, so every routine is reached as
// TweenUtils::Name.
#include "script/TweenUtilsBeats.h"
#include "script/TweenUtilsCount.h"
#include "script/TweenUtilsMotion.h"
#include "script/TweenUtilsPath.h"
#include "script/TweenUtilsRotation.h"
#include "script/TweenUtilsSequences.h"

namespace Client::Library {

class TweenUtils : public TweenUtilsSequences,
                   public TweenUtilsMotion,
                   public TweenUtilsRotation,
                   public TweenUtilsPath,
                   public TweenUtilsBeats,
                   public TweenUtilsCount {
public:
    TweenUtils() = delete;
};

} // namespace Client::Library
