// Check/Reset as methods of the transform or rect transform; the Set
// members of a scene object as its methods; the rest in the OrluHelper table.
#include "script/OrluHelper.h"

#include "engine/lua/Lua.h"

namespace {
// The functions live in OrluHelperTransform, but the table part below is registered under the
// OrluHelper name, which OrluHelperTimeLua.cpp also uses. The quoted names are what scripts call,
// so renaming a C++ function must leave its string alone.
VESK_LUA_BINDINGS(bindOrluHelperTransform) {
    using Client::Library::OrluHelper;
    using T = Client::Library::OrluHelperTransform;
    // The first parameter of each function is the object the method is called on, and the rest are
    // the script's arguments: SetScale(obj, xScale, yScale) becomes a method of the scene object
    // taking two numbers. The entries up to CheckUp and ResetUp take any transform, those from
    // CheckAnchoredPosition to ResetEulerAngles a rect transform, and the Set entries a scene
    // object. Each function's address is taken without a cast, so adding an overload in
    // OrluHelperTransform would make its entry ambiguous.
    lua.extension("CheckLocalPosition", &T::CheckLocalPosition)
        .extension("ResetLocalPosition", &T::ResetLocalPosition)
        .extension("CheckPosition", &T::CheckPosition)
        .extension("ResetPosition", &T::ResetPosition)
        .extension("CheckLocalScale", &T::CheckLocalScale)
        .extension("ResetLocalScale", &T::ResetLocalScale)
        .extension("CheckScale", &T::CheckScale)
        .extension("CheckLocalRotation", &T::CheckLocalRotation)
        .extension("ResetLocalRotation", &T::ResetLocalRotation)
        .extension("CheckRotation", &T::CheckRotation)
        .extension("ResetRotation", &T::ResetRotation)
        .extension("CheckRight", &T::CheckRight)
        .extension("ResetRight", &T::ResetRight)
        .extension("CheckUp", &T::CheckUp)
        .extension("ResetUp", &T::ResetUp)
        .extension("CheckAnchoredPosition", &T::CheckAnchoredPosition)
        .extension("ResetAnchoredPosition", &T::ResetAnchoredPosition)
        .extension("CheckAnchoredPosition3D", &T::CheckAnchoredPosition3D)
        .extension("ResetAnchoredPosition3D", &T::ResetAnchoredPosition3D)
        .extension("CheckAnchoredMax", &T::CheckAnchoredMax)
        .extension("ResetAnchoredMax", &T::ResetAnchoredMax)
        .extension("CheckAnchoredMin", &T::CheckAnchoredMin)
        .extension("ResetAnchoredMin", &T::ResetAnchoredMin)
        .extension("CheckOffsetMax", &T::CheckOffsetMax)
        .extension("ResetOffsetMax", &T::ResetOffsetMax)
        .extension("CheckOffsetMin", &T::CheckOffsetMin)
        .extension("ResetOffsetMin", &T::ResetOffsetMin)
        .extension("CheckPivot", &T::CheckPivot)
        .extension("ResetPivot", &T::ResetPivot)
        .extension("CheckSizeDelta", &T::CheckSizeDelta)
        .extension("ResetSizeDelta", &T::ResetSizeDelta)
        .extension("CheckEulerAngles", &T::CheckEulerAngles)
        .extension("ResetEulerAngles", &T::ResetEulerAngles)
        .extension("SetScale", &T::SetScale)
        .extension("SetPosition", &T::SetPosition)
        .extension("SetRotation", &T::SetRotation)
        .extension("SetGlobalPosition", &T::SetGlobalPosition)
        .extension("SetGlobalPositionY", &T::SetGlobalPositionY)
        .extension("SetTransformPosition", &T::SetTransformPosition)
        .extension("SetTransformRotation", &T::SetTransformRotation)
        .extension("SetPosToTransformXY", &T::SetPosToTransformXY);
    // Here the target is passed as an ordinary first argument. SetAnchoredPosition, SetlocalScale,
    // SetGameObjectSizeDelta and SetImageHeight take a scene object too, yet are reached through
    // this table and not as methods of the object. Moving an entry between the two groups changes
    // how scripts must call it.
    lua.bindClass<OrluHelper>("Client.Library.OrluHelper")
        .staticFunction("SetAnchoredPosition", &T::SetAnchoredPosition)
        .staticFunction("SetlocalScale", &T::SetlocalScale)
        .staticFunction("SetUIReverse", &T::SetUIReverse)
        .staticFunction("SetUILocalScale", &T::SetUILocalScale)
        .staticFunction("SetUILocalPosition", &T::SetUILocalPosition)
        .staticFunction("SetUISizeDelta", &T::SetUISizeDelta)
        .staticFunction("SetGameObjectSizeDelta", &T::SetGameObjectSizeDelta)
        .staticFunction("SetImageHeight", &T::SetImageHeight)
        .staticFunction("SetUIDefaultRectTransform", &T::SetUIDefaultRectTransform)
        .staticFunction("SetRectTransformPivot", &T::SetRectTransformPivot)
        .staticFunction("GetLocalPosition", &T::GetLocalPosition)
        .staticFunction("GetLocalEulerAngles", &T::GetLocalEulerAngles)
        .staticFunction("GetAnchoredPosition", &T::GetAnchoredPosition);
}
} // namespace
