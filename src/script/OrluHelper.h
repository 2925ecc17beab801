#pragma once
// OrluHelper: the static script helpers, one header per concern. Each
// concern is a base of this class, so every routine is reached as
// OrluHelper::Name.
#include "script/OrluHelperPlatform.h"
#include "script/OrluHelperScene.h"
#include "script/OrluHelperTime.h"
#include "script/OrluHelperTransform.h"
#include "script/OrluHelperValues.h"

namespace Client::Library {

class OrluHelper : public OrluHelperPlatform,
                   public OrluHelperTime,
                   public OrluHelperScene,
                   public OrluHelperValues,
                   public OrluHelperTransform {
public:
    OrluHelper() = delete;
};

} // namespace Client::Library
