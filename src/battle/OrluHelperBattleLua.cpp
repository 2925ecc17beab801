// The battle geometry in the OrluHelper table, the routines taking a
// transform first also as methods of the transform.
#include "battle/OrluHelperBattle.h"
#include "script/OrluHelper.h"

#include "engine/lua/Lua.h"

namespace {
// The table entries and the transform methods point at the same C++ functions, so both ways of
// calling run the same checks and raise the same errors. The names are plain strings that scripts
// look up at run time, so changing one here breaks its callers without any complaint from the C++
// compiler.
VESK_LUA_BINDINGS(bindOrluHelperBattle) {
    using Client::Library::OrluHelper;
    using T = Client::Library::OrluHelperBattle;
    // Bound on OrluHelper and not on OrluHelperBattle, so scripts find these routines under the
    // OrluHelper name.
    lua.bindClass<OrluHelper>("Client.Library.OrluHelper")
        .staticFunction("CalcTrapezoidsCenterWithTransforms", &T::CalcTrapezoidsCenterWithTransforms)
        .staticFunction("CalcFaceCenterOfTransforms", &T::CalcFaceCenterOfTransforms)
        .staticFunction("CalcFaceCenterOfTransforms1", &T::CalcFaceCenterOfTransforms1)
        .staticFunction("CalcFaceCenterOfTransforms2", &T::CalcFaceCenterOfTransforms2)
        .staticFunction("CalcFaceCenterOfTransforms3", &T::CalcFaceCenterOfTransforms3)
        .staticFunction("CalcFaceCenterOfTransforms4", &T::CalcFaceCenterOfTransforms4)
        .staticFunction("CalcFaceCenterOfTransforms5", &T::CalcFaceCenterOfTransforms5)
        .staticFunction("CalcCenterPosByTransform", &T::CalcCenterPosByTransform)
        .staticFunction("GetDistance", &T::GetDistance)
        .staticFunction("GetUIRightAngle", &T::GetUIRightAngle)
        .staticFunction("ConvertGoRS", &T::ConvertGoRS)
        .staticFunction("CircleColliderIntersects", &T::CircleColliderIntersects);
    // The transform a method is called on becomes the first parameter, such as p or t1, and the
    // remaining arguments follow in order. GetUIRightAngle and ConvertGoRS are absent because they
    // take vectors first.
    lua.extension("CalcTrapezoidsCenterWithTransforms", &T::CalcTrapezoidsCenterWithTransforms)
        .extension("CalcFaceCenterOfTransforms", &T::CalcFaceCenterOfTransforms)
        .extension("CalcFaceCenterOfTransforms1", &T::CalcFaceCenterOfTransforms1)
        .extension("CalcFaceCenterOfTransforms2", &T::CalcFaceCenterOfTransforms2)
        .extension("CalcFaceCenterOfTransforms3", &T::CalcFaceCenterOfTransforms3)
        .extension("CalcFaceCenterOfTransforms4", &T::CalcFaceCenterOfTransforms4)
        .extension("CalcFaceCenterOfTransforms5", &T::CalcFaceCenterOfTransforms5)
        .extension("CalcCenterPosByTransform", &T::CalcCenterPosByTransform)
        .extension("GetDistance", &T::GetDistance)
        .extension("CircleColliderIntersects", &T::CircleColliderIntersects);
}
} // namespace
