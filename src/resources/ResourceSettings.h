#pragma once
// Names of the resource layer's folders, files, bundles, groups and stored
// keys. Stateless: path members are computed on each call from the engine's
// folders and platform.
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

// Engine platform identifiers that have a platform folder.
enum class RuntimePlatform {
    MacEditor,
    MacPlayer,
    WindowsPlayer,
    WindowsEditor,
    IPhonePlayer,
    AndroidPlayer,
    WebGLPlayer,
    StoreAppX86,
    StoreAppX64,
    StoreAppARM,
    LinuxPlayer,
};

class ResourceSettings {
public:
    // Offered to scripts as "__SINGLE_BUILD_DIR_CONF".
    static constexpr const char* SINGLE_BUILD_DIR_CONF = "single_build_directory.txt";
    static constexpr const char* ASSET_MAPPING_CONF = "asset_mapping.txt";
    static constexpr const char* FILEINFO_CONF = "fileInfos.txt";
    static constexpr const char* FULLFILEINFO_CONF = "fullFileInfos.txt";
    static constexpr const char* BackUpdateFileInfoConf = "backFileInfos.txt";
    static constexpr const char* MD5LIST_PATH = "Md5.txt";
    static constexpr const char* BundleMapFileName = "bundleMap.map";
    static constexpr const char* RESTABLE_NAME = "resTable";
    static constexpr const char* CONFIG_NAME = "appConfig";
    static constexpr const char* THIRDPARTY_CONFIG_NAME = "thirdpartyConfig";
    static constexpr const char* LANGUAGE_CONFIG_NAME = "LanguageConfig";
    static constexpr const char* HINTINFO_NAME = "UnzipHint";
    static constexpr const char* LINE_SPERATOR = "\r\n";
    static const std::vector<std::string>& LineDelimiters();
    static constexpr const char* FOLDER_BUNDLE_BY_FILE = "bg";
    static constexpr char MARK_ATLAS = '1';
    static constexpr const char* PRODUCT_PATH_SOURCES = "sources/product";

    class LuaBundleNames {
    public:
        static constexpr const char* FRAMEWORK = "sources/product/lua/luaframework.asset";
        static constexpr const char* CODE = "sources/product/lua/luacode.asset";
        static constexpr const char* DATA = "sources/product/lua/luadata.asset";
        static constexpr const char* PB = "sources/product/lua/pb.asset";
    };
    class ResourceGroups {
    public:
        static constexpr const char* LUA = "lua";
        static constexpr const char* BUNDLE_MANIFEST = "assetBundleManifest";
        static constexpr const char* CONFIG = "config";
    };
    class AtlasGroups {
    public:
        // Offered to scripts as "_ATLAS_GROUP" and "_ATLAS_RESNAME".
        static constexpr const char* ATLAS_GROUP = "PublicAtlasGroup";
        static const std::vector<std::string>& ATLAS_RESNAME();
    };
    class AssetNames {
    public:
        // The name the bundle container gives the manifest asset.
        static constexpr const char* BUNDLE_MANIFEST = "BundleManifest";
        static constexpr const char* ASSET_MAP = "asset_mapping";
        static constexpr const char* CONFIG = "appConfig";
    };

    static bool LoadFromBundle() { return true; }
    static bool LoadLuaFromBundle() { return true; }

    // The running platform's folder name; nullopt on a platform without one.
    static std::optional<std::string> Platform();
    static std::optional<std::string> GetPlatform(RuntimePlatform _platform);

    static std::string LocalResPath();
    // The members below that join the platform folder throw
    // std::invalid_argument on a platform without a folder name.
    static std::string ResRoot();
    static std::string ResUnzipPath() { return ResRoot(); }
    static std::string ManifestFilePath();
    static std::string LocalManifestFilePath();
    static std::string GetBundlePath(const std::string& _bundleName);
    static std::string GetLocalBundlePath(const std::string& _bundleName);

    static std::string SourcesGlobalConf() { return std::string(PRODUCT_PATH_SOURCES) + "/config"; }
    static std::string AssetsGlobalConf() { return SourcesGlobalConf(); }
    static std::string SourcesSingleBuildDirConf() { return SourcesGlobalConf() + "/" + SINGLE_BUILD_DIR_CONF; }
    static std::string AssetsSingleBuildDirConf() { return AssetsGlobalConf() + "/" + SINGLE_BUILD_DIR_CONF; }
    static std::string SourcesAssetMappingConf() { return SourcesGlobalConf() + "/" + ASSET_MAPPING_CONF; }
    static std::string FileInfoConf() { return FILEINFO_CONF; }
    static std::string DownloadPath();
    static std::string BackUpdatePath();
    static std::string fileName(const std::string& _fullPath);

    static std::string versionKey() { return "resVersion"; }
    static std::string GetBackgroundUpdatedKey();
    static std::string hasBackUpdated(const std::string& _installVersion) {
        return "hasBackUpdated_" + _installVersion;
    }
    static std::string backUpdateKey(const std::string& _installVersion) { return "backUpdated_" + _installVersion; }
    static std::string updatedKey(const std::string& _version) { return "updated_" + _version; }
    static std::string unzipUpdateKey(const std::string& _version) { return "unzipupdate_" + _version; }
    static std::string unzipBackUpdateKey(const std::string& _installVersion) {
        return "unzipbackupdate_" + _installVersion;
    }
    static std::string LocalResKey(const std::string& _installVersion) { return "LocalBundleRes_" + _installVersion; }

    // The platform's path join: b alone when b is absolute or a is empty,
    // else a and b with exactly one "/" between them.
    static std::string Join(const std::string& _a, const std::string& _b);
};

} // namespace Client::Library
