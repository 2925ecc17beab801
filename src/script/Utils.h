#pragma once
// Utils: the static script utilities, one header per concern. Each concern
// is a base of this class, so every routine is reached as Utils::Name.
#include "script/UtilsFiles.h"
#include "script/UtilsGeneric.h"
#include "script/UtilsJson.h"
#include "script/UtilsRandom.h"
#include "script/UtilsScene.h"
#include "script/UtilsSend.h"
#include "script/UtilsTime.h"
#include "script/UtilsValues.h"
#include "script/UtilsWaits.h"

namespace Client::Library {

class Utils : public UtilsValues,
              public UtilsRandom,
              public UtilsTime,
              public UtilsSend,
              public UtilsGeneric,
              public UtilsJson,
              public UtilsFiles,
              public UtilsScene,
              public UtilsWaits {
public:
    Utils() = delete;
};

} // namespace Client::Library
