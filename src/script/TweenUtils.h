#pragma once
// TweenUtils: the tween helpers of the scripts, one header per concern. Each
// concern is a base of this class, so every routine is reached as
// TweenUtils::Name.
#include "script/TweenUtilsSequences.h"

namespace Client::Library {

class TweenUtils : public TweenUtilsSequences {
public:
    TweenUtils() = delete;
};

} // namespace Client::Library
