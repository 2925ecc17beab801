#pragma once
// OrluHelper: the static script helpers, one header per concern. Each
// concern is a base of this class, so every routine is reached as
// OrluHelper::Name.
#include "script/OrluHelperPlatform.h"
#include "script/OrluHelperTime.h"

namespace Client::Library {

class OrluHelper : public OrluHelperPlatform, public OrluHelperTime {
public:
    OrluHelper() = delete;
};

} // namespace Client::Library
