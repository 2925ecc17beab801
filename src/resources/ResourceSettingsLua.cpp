// Offered to Lua: every member under its own name.
#include "resources/ResourceSettings.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ResourceSettings;
using Client::Library::RuntimePlatform;
using OptText = std::optional<std::string>;

VESK_LUA_BINDINGS(bindResourceSettings) {
    using RS = ResourceSettings;
    lua.bindClass<RS>("Client.Library.ResourceSettings")
        .constant("__SINGLE_BUILD_DIR_CONF", std::string(RS::SINGLE_BUILD_DIR_CONF))
        .constant("ASSET_MAPPING_CONF", std::string(RS::ASSET_MAPPING_CONF))
        .constant("FILEINFO_CONF", std::string(RS::FILEINFO_CONF))
        .constant("FULLFILEINFO_CONF", std::string(RS::FULLFILEINFO_CONF))
        .constant("BackUpdateFileInfoConf", std::string(RS::BackUpdateFileInfoConf))
        .constant("MD5LIST_PATH", std::string(RS::MD5LIST_PATH))
        .constant("BundleMapFileName", std::string(RS::BundleMapFileName))
        .constant("RESTABLE_NAME", std::string(RS::RESTABLE_NAME))
        .constant("CONFIG_NAME", std::string(RS::CONFIG_NAME))
        .constant("THIRDPARTY_CONFIG_NAME", std::string(RS::THIRDPARTY_CONFIG_NAME))
        .constant("LANGUAGE_CONFIG_NAME", std::string(RS::LANGUAGE_CONFIG_NAME))
        .constant("HINTINFO_NAME", std::string(RS::HINTINFO_NAME))
        .constant("LINE_SPERATOR", std::string(RS::LINE_SPERATOR))
        .constant("LineDelimiters", RS::LineDelimiters())
        .constant("FOLDER_BUNDLE_BY_FILE", std::string(RS::FOLDER_BUNDLE_BY_FILE))
        .constant("MARK_ATLAS", std::string(1, RS::MARK_ATLAS))
        .constant("PRODUCT_PATH_SOURCES", std::string(RS::PRODUCT_PATH_SOURCES))
        .enumeration<RuntimePlatform>("RuntimePlatform", {{"MacEditor", RuntimePlatform::MacEditor},
                                                          {"MacPlayer", RuntimePlatform::MacPlayer},
                                                          {"WindowsPlayer", RuntimePlatform::WindowsPlayer},
                                                          {"WindowsEditor", RuntimePlatform::WindowsEditor},
                                                          {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
                                                          {"AndroidPlayer", RuntimePlatform::AndroidPlayer},
                                                          {"WebGLPlayer", RuntimePlatform::WebGLPlayer},
                                                          {"StoreAppX86", RuntimePlatform::StoreAppX86},
                                                          {"StoreAppX64", RuntimePlatform::StoreAppX64},
                                                          {"StoreAppARM", RuntimePlatform::StoreAppARM},
                                                          {"LinuxPlayer", RuntimePlatform::LinuxPlayer}})
        .staticProperty("LoadFromBundle", &RS::LoadFromBundle)
        .staticProperty("LoadLuaFromBundle", &RS::LoadLuaFromBundle)
        .staticProperty("Platform", &RS::Platform)
        .staticFunction("GetPlatform", &RS::GetPlatform)
        .staticProperty("LocalResPath", &RS::LocalResPath)
        .staticProperty("ResRoot", &RS::ResRoot)
        .staticProperty("ResUnzipPath", &RS::ResUnzipPath)
        .staticProperty("ManifestFilePath", &RS::ManifestFilePath)
        .staticProperty("LocalManifestFilePath", &RS::LocalManifestFilePath)
        .staticFunction("GetBundlePath", &RS::GetBundlePath)
        .staticFunction("GetLocalBundlePath", &RS::GetLocalBundlePath)
        .staticProperty("SourcesGlobalConf", &RS::SourcesGlobalConf)
        .staticProperty("AssetsGlobalConf", &RS::AssetsGlobalConf)
        .staticProperty("SourcesSingleBuildDirConf", &RS::SourcesSingleBuildDirConf)
        .staticProperty("AssetsSingleBuildDirConf", &RS::AssetsSingleBuildDirConf)
        .staticProperty("SourcesAssetMappingConf", &RS::SourcesAssetMappingConf)
        .staticProperty("FileInfoConf", &RS::FileInfoConf)
        .staticProperty("DownloadPath", &RS::DownloadPath)
        .staticProperty("BackUpdatePath", &RS::BackUpdatePath)
        .staticFunction("fileName", &RS::fileName)
        .staticProperty("versionKey", &RS::versionKey)
        .staticFunction("GetBackgroundUpdatedKey", &RS::GetBackgroundUpdatedKey)
        .staticFunction("hasBackUpdated", [](const OptText& v) { return RS::hasBackUpdated(v.value_or("")); })
        .staticFunction("backUpdateKey", [](const OptText& v) { return RS::backUpdateKey(v.value_or("")); })
        .staticFunction("updatedKey", [](const OptText& v) { return RS::updatedKey(v.value_or("")); })
        .staticFunction("unzipUpdateKey", [](const OptText& v) { return RS::unzipUpdateKey(v.value_or("")); })
        .staticFunction("unzipBackUpdateKey", [](const OptText& v) { return RS::unzipBackUpdateKey(v.value_or("")); })
        .staticFunction("LocalResKey", [](const OptText& v) { return RS::LocalResKey(v.value_or("")); });
    lua.bindClass<RS::LuaBundleNames>("Client.Library.ResourceSettings.LuaBundleNames")
        .constant("FRAMEWORK", std::string(RS::LuaBundleNames::FRAMEWORK))
        .constant("CODE", std::string(RS::LuaBundleNames::CODE))
        .constant("DATA", std::string(RS::LuaBundleNames::DATA))
        .constant("PB", std::string(RS::LuaBundleNames::PB));
    lua.bindClass<RS::ResourceGroups>("Client.Library.ResourceSettings.ResourceGroups")
        .constant("LUA", std::string(RS::ResourceGroups::LUA))
        .constant("BUNDLE_MANIFEST", std::string(RS::ResourceGroups::BUNDLE_MANIFEST))
        .constant("CONFIG", std::string(RS::ResourceGroups::CONFIG));
    lua.bindClass<RS::AtlasGroups>("Client.Library.ResourceSettings.AtlasGroups")
        .constant("_ATLAS_GROUP", std::string(RS::AtlasGroups::ATLAS_GROUP))
        .constant("_ATLAS_RESNAME", RS::AtlasGroups::ATLAS_RESNAME());
    lua.bindClass<RS::AssetNames>("Client.Library.ResourceSettings.AssetNames")
        .constant("BUNDLE_MANIFEST", std::string(RS::AssetNames::BUNDLE_MANIFEST))
        .constant("ASSET_MAP", std::string(RS::AssetNames::ASSET_MAP))
        .constant("CONFIG", std::string(RS::AssetNames::CONFIG));
}
} // namespace
