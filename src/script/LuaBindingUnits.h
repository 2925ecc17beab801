#pragma once
// Files of this folder that hold nothing but registrations for Lua. A static
// library links a file only when something refers to it, so the Lua host
// refers to each of these when it makes an environment (LuaHelper::Init).
namespace Client::Library::LuaBindingUnits {

void Vector2ForLua();
void Vector3ForLua();
void Vector4ForLua();
void QuaternionForLua();
void ColorForLua();
void Color32ForLua();
void Color2ForLua();
void LuaCallCsCountManager();
void EventReceiver();
void FsmComponent();
void InternalTime();
void FrameTest();
void PausableFPSDetector();
void TimeManager();
void ThreadPool();
void EngineTypes();
void EngineValues();

// Calls every function above.
void LinkAll();

} // namespace Client::Library::LuaBindingUnits
