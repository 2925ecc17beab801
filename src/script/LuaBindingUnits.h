#pragma once
// Framework files that hold registrations for Lua. A static library links a
// file only when something refers to it, and many classes are used by
// scripts alone, so the Lua host refers to each of these files when it makes
// an environment (LuaHelper::Init). A new file with registrations adds its
// function here and defines it, empty, beside its registrations.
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
void LoaderWatch();
void ResourceSettings();
void TweenUtilsSequences();
void VESKBaseComponent();
void EventTriggerListener();
void SignalEmitterWithParam();
void FileTools();
void FileOperator();
void ZipTools();
void RSADecoder();
void JsonUtil();
void UtilsValues();
void UtilsRandom();
void UtilsTime();
void UtilsSend();
void Utility();
void Observables();
void AssetManager();
void LocalResManager();
void ResourcesUIManager();
void LuaBridge();
void ApplicationHelper();
void ChannelManager();
void ConfigUtil();
void MemoryManager();
void NativeDataWrapper();
void SDKHelper();
void ScreenAdapter();
void SystemConfig();
void DesktopSDK();  // development builds only
void TestWebView(); // development builds only
void OrluHelperPlatform();
void OrluHelperTime();
void UtilsFiles();
void AssetBundleManager();
void ChatManager();
void VertxBehaviour();
void CachedBundleInfo();
void Screenshot();
void AudioManager();
void EffectSound();
void VideoListener();
void GameSceneManager();
void LocalizationHelper();
void UpdateManager();
void UIUpdate();
void UpdateHelper();
void HotfixPatchManager();
void DownLoader();
void ButtonZuzeva();

void OrluHelperScene();
void OrluHelperValues();
void OrluHelperTransform();
void OrluExtension();
void UtilsScene();
void UtilsWaits();
void IHttpResp();
void HttpResp();
void ExceptionDesp();
void LuaHttpParam();
void LuaHttpResp();
void WWWAdapter();
void HttpBehaviour();

// Calls every function above.
void LinkAll();

} // namespace Client::Library::LuaBindingUnits
