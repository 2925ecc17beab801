// Stored names, the descrambling stream, DecryptAll and EncryptFile, and the
// resource settings' names and paths.
#include "ResourceTestUtil.h"

#include "platform/FileTools.h"

using namespace res_test;

namespace {

using OBF = ObfuscatedAssetBundleFile;
using Bytes = OBF::Bytes;

class StorageTest : public ResourceTest {
protected:
    // A scrambled file of n payload bytes made by EncryptFile.
    std::string scrambled(std::size_t n, const std::string& key = "key-of-twenty-bytes!") {
        std::string plain(n, '\0');
        for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 7 + 3);
        writeText(m_dir.file("plain.bin"), plain);
        std::string out = m_dir.file("out/s" + std::to_string(n) + key);
        OBF::EncryptFile(m_dir.file("plain.bin"), out, key);
        return out;
    }
};

TEST_F(StorageTest, StoredNamesByMode) {
    auto none = OBF::ConvertObfuscateOption(false, "s", true, false, "k");
    auto enc = OBF::ConvertObfuscateOption(true, "s", true, false, "k");
    auto obf = OBF::ConvertObfuscateOption(true, "s", true, true, "k");
    EXPECT_EQ(obf->ObfuscateType(), ObfuscateType::Obfuscate) << "obfuscation wins";
    EXPECT_EQ(enc->EncodeSuffix(), "s");
    for (const char* n : {"a/b.asset", "fileInfos.txt"}) {
        EXPECT_EQ(OBF::ObfuscateString(n, nullptr), n);
        EXPECT_EQ(OBF::ObfuscateString(n, none), n);
    }
    std::string e = OBF::ObfuscateString("sources/product/lua/pb.asset", enc);
    EXPECT_EQ(e, VESKUtility::FileTools::GetMD5HashFromStr("sources/product/lua/pb.assets") + ".asset");
    EXPECT_EQ(e.size(), 38u);
    for (const char* plain :
         {"sources/product/movies/a.mp4", "fileInfos.txt", "LanguageConfig.txt", "x/sources/product/loginbg/y"})
        EXPECT_EQ(OBF::ObfuscateString(plain, enc), plain);
    EXPECT_NE(OBF::ObfuscateString("FileInfos.txt", enc), "FileInfos.txt") << "case-sensitive";
    std::string o = OBF::ObfuscateString("fileInfos.txt", obf);
    ASSERT_EQ(o.size(), 36u);
    EXPECT_EQ(o[2], '/');
    EXPECT_EQ(o[19], '-');
    std::string h = vesk::testing::commandOutput("printf %s fileInfos.txts | md5sum");
    std::string expect = h.substr(0, 2) + "/" + h.substr(0, 16) + "-" + h.substr(16, 16);
    for (auto& c : expect) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(o, expect) << "md5sum agrees";
    auto noSuffix = OBF::ConvertObfuscateOption(true, "", true, false, "");
    EXPECT_EQ(OBF::ObfuscateString("x", noSuffix), VESKUtility::FileTools::GetMD5HashFromStr("x") + ".asset");
}

TEST_F(StorageTest, TheStreamReadsLikeDecryptAllInAnyPieces) {
    std::string path = scrambled(1000, "abc");
    std::string file = readText(path);
    auto whole = OBF::DecryptAll(Bytes(file.begin(), file.end()));
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->size(), 1000u);
    EXPECT_EQ((*whole)[999], static_cast<std::uint8_t>(999 * 7 + 3));
    EXPECT_EQ(static_cast<std::uint8_t>(file[0]), 'a');
    EXPECT_EQ(static_cast<std::uint8_t>(file[3]), 'a') << "the key repeats to 20 bytes";
    for (int piece : {1, 3, 19, 20, 21, 64, 999, 4096}) {
        OBF s(path);
        EXPECT_EQ(s.Length(), 1000);
        Bytes got;
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(piece) + 5);
        int n;
        while ((n = s.Read(buf.data(), 5, piece)) > 0) got.insert(got.end(), buf.begin() + 5, buf.begin() + 5 + n);
        EXPECT_EQ(got, *whole) << "pieces of " << piece;
    }
    OBF s(path);
    for (std::int64_t at : {0, 1, 19, 20, 41, 500, 999}) {
        EXPECT_EQ(s.Seek(at, SeekOrigin::Begin), at);
        std::uint8_t byte = 0;
        ASSERT_EQ(s.Read(&byte, 0, 1), 1);
        EXPECT_EQ(byte, (*whole)[static_cast<std::size_t>(at)]) << at;
    }
    EXPECT_EQ(s.Seek(-10, SeekOrigin::End), 990);
    EXPECT_EQ(s.Seek(5, SeekOrigin::Current), 995);
    s.Seek(0, SeekOrigin::Begin);
    EXPECT_EQ(s.Position(), 0);
    s.Close();
    EXPECT_THROW(s.Read(nullptr, 0, 0), std::invalid_argument);
}

// Positions stay inside the payload; a file shorter than its key block is refused.
TEST_F(StorageTest, PositionsAreClampedAndShortFilesRefused) {
    std::string path = scrambled(50);
    OBF s(path);
    s.SetPosition(-7);
    EXPECT_EQ(s.Position(), 0);
    s.SetPosition(80);
    EXPECT_EQ(s.Position(), 50);
    std::uint8_t b;
    EXPECT_EQ(s.Read(&b, 0, 1), 0);
    EXPECT_EQ(s.Seek(-100, SeekOrigin::Current), 0);
    EXPECT_EQ(s.Seek(10, SeekOrigin::End), 50);
    EXPECT_EQ(s.Seek(-60, SeekOrigin::End), 0);

    OBF empty(scrambled(0));
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.Read(&b, 0, 1), 0);
    for (std::size_t n : {0u, 1u, 19u}) {
        writeText(m_dir.file("short.bin"), std::string(n, 'k'));
        EXPECT_THROW(OBF(m_dir.file("short.bin")), std::runtime_error) << n;
    }
    EXPECT_THROW(OBF(m_dir.file("missing.bin")), std::runtime_error);
}

TEST_F(StorageTest, DecryptAllAndEncryptFileEdges) {
    Bytes b21(21);
    for (int i = 0; i < 21; ++i) b21[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    auto one = OBF::DecryptAll(b21);
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, Bytes{static_cast<std::uint8_t>(21 ^ 1)});
    EXPECT_FALSE(OBF::DecryptAll(Bytes(20)).has_value());
    EXPECT_FALSE(OBF::DecryptAll(Bytes()).has_value());

    std::string path = scrambled(10, "xyz");
    EXPECT_THROW(OBF::EncryptFile(m_dir.file("plain.bin"), path, "xyz"), std::runtime_error) << "the target exists";
    EXPECT_THROW(OBF::EncryptFile(m_dir.file("plain.bin"), m_dir.file("other"), ""), std::invalid_argument);
    EXPECT_THROW(OBF::EncryptFile(m_dir.file("none.bin"), m_dir.file("other"), "k"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("other")));
    std::string file = readText(path);
    EXPECT_EQ(file.substr(0, 20), "xyzxyzxyzxyzxyzxyzxy");
}

TEST_F(StorageTest, ResourceSettingsNamesAndPaths) {
    using RS = ResourceSettings;
    const std::string p = engine::Application::persistentDataPath(), s = engine::Application::streamingAssetsPath();
    EXPECT_EQ(RS::Platform(), "Android");
    EXPECT_EQ(RS::ResRoot(), p + "/Android");
    EXPECT_EQ(RS::ManifestFilePath(), p + "/Android/Android");
    EXPECT_EQ(RS::LocalManifestFilePath(), s + "/Android");
    EXPECT_EQ(RS::GetLocalBundlePath("sources/product/lua/pb.asset"), s + "/sources/product/lua/pb.asset");
    EXPECT_EQ(RS::GetBundlePath("/abs/x"), "/abs/x");
    EXPECT_EQ(RS::SourcesAssetMappingConf(), "sources/product/config/asset_mapping.txt");
    EXPECT_EQ(RS::SourcesSingleBuildDirConf(), "sources/product/config/single_build_directory.txt");
    EXPECT_EQ(RS::DownloadPath(), p + "/download");
    EXPECT_EQ(RS::fileName("a/b/c.txt"), "c.txt");
    EXPECT_EQ(RS::fileName("plain"), "plain");
    EXPECT_EQ(RS::fileName("a/b/"), "");
    EXPECT_EQ(RS::updatedKey("1.2"), "updated_1.2");
    EXPECT_EQ(RS::LocalResKey(""), "LocalBundleRes_");
    engine::Application::setIdentifier("com.vesk.game");
    EXPECT_EQ(RS::GetBackgroundUpdatedKey(), "hasBackUpdated_com.vesk.game");
    EXPECT_EQ(RS::Join("", "b"), "b");
    EXPECT_EQ(RS::Join("a/", "b"), "a/b");
    EXPECT_TRUE(RS::LoadFromBundle() && RS::LoadLuaFromBundle());
    EXPECT_EQ(RS::GetPlatform(RuntimePlatform::MacEditor), "iOS");
    EXPECT_EQ(RS::GetPlatform(RuntimePlatform::StoreAppARM), "WSAPlayer");
    EXPECT_EQ(RS::GetPlatform(RuntimePlatform::LinuxPlayer), std::nullopt);
    EXPECT_EQ(RS::LineDelimiters(), (std::vector<std::string>{"\r\n", "\r", "\n"}));
    engine::Application::setPlatform("");
    EXPECT_EQ(RS::Platform(), std::nullopt);
    EXPECT_THROW(RS::ResRoot(), std::invalid_argument);
    EXPECT_THROW(RS::GetBundlePath("x"), std::invalid_argument);
    EXPECT_EQ(RS::GetLocalBundlePath("x"), s + "/x") << "the other members still work";
}

} // namespace
