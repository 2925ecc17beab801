// The channel's bundle storage option of the device data. Apart from the
// rest of NativeDataWrapper so that programs using the device data without
// the bundle layer do not link it.
#include "platform/NativeDataWrapper.h"

#include "resources/AssetBundleManager.h"

namespace Client::Library {

ObfuscateOptionPtr NativeDataWrapper::ObfuscateOption() { return AssetBundleManager::GetObfuscateOption(); }
void NativeDataWrapper::SetObfuscateOption(ObfuscateOptionPtr value) { AssetBundleManager::SetObfuscateOption(std::move(value)); }

} // namespace Client::Library

#include "engine/lua/Lua.h"

namespace {
using Client::Library::NativeDataWrapper;
VESK_LUA_BINDINGS(bindNativeDataWrapperStorage) {
    lua.bindClass<NativeDataWrapper>("Client.Library.NativeDataWrapper")
        .staticProperty("ObfuscateOption", &NativeDataWrapper::ObfuscateOption, &NativeDataWrapper::SetObfuscateOption);
}
} // namespace
