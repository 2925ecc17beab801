// The asset map text: fields by comma position, the atlas flag, line ends
// and byte-order marks, duplicates, malformed lines, and the source path rule.
#include "AssetTestUtil.h"

using namespace res_test;

namespace {

struct MapCase {
    const char* name;
    // Held as a std::string because the UTF-16 case contains zero bytes, where a C string would
    // end.
    std::string text;
    // One pair for each distinct asset, not for each line, as the count is compared with
    // AssetMapSize(). At least one is required: the test calls front() on the list.
    std::vector<std::pair<std::string, std::string>> entries; // asset -> bundle
    std::vector<std::string> atlas;
    std::vector<std::string> notAtlas;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MapCase.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// Each case runs on a new manager from the fixture. That matters for the atlas table, which a
// later BuildAssetMap does not clear.
class AssetMapTest : public AssetTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(AssetMapTest, Parses) {
    const MapCase& c = GetParam();
    am->BuildAssetMap(std::string_view(c.text));
    EXPECT_EQ(am->AssetMapSize(), c.entries.size());
    for (const auto& [asset, bundle] : c.entries) EXPECT_EQ(am->GetAssetBundleName(asset), bundle) << asset;
    for (const auto& b : c.atlas) EXPECT_TRUE(am->IsAtlasBundle(b)) << b;
    for (const auto& b : c.notAtlas) EXPECT_FALSE(am->IsAtlasBundle(b)) << b;
    EXPECT_FALSE(am->GetAssetFileExtension(c.entries.front().first)) << "extensions are kept only outside bundles";
    // The same text again gives the same tables.
    am->BuildAssetMap(std::string_view(c.text));
    EXPECT_EQ(am->AssetMapSize(), c.entries.size());
}

const std::string kBom = "\xEF\xBB\xBF";
// Text in UTF-16 little-endian with its mark.
std::string utf16le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (char16_t u : text) {
        // Low byte first: U+00E9 is written as E9 00 and a comma as 2C 00.
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}
const std::string kUtf16 = utf16le(u"\u00e9,x\n\u00fc,.,1,y");

// A line's name runs up to its first comma and its bundle starts after the last, with .asset added
// unless already there. So "j,.txt,0,k,1,deep/bundle" gives j and deep/bundle.asset, and the 1
// marks an atlas. A repeated asset keeps its first bundle, yet the repeated line's flag still
// counts for its own bundle: ui/other.asset is an atlas though no asset maps to it. Case names
// become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, AssetMapTest,
    ::testing::Values(
        MapCase{"FirstLineWinsAndEveryFlagCounts",
                "a,.png,0,ui/icons\na,.png,1,ui/other\n",
                {{"a", "ui/icons.asset"}},
                {"ui/other.asset"},
                {"ui/icons.asset"}},
        MapCase{"AssetSuffixKept", "b,,1,ui/atlas.asset\n", {{"b", "ui/atlas.asset"}}, {"ui/atlas.asset"}, {}},
        MapCase{"TwoFields", "c,x\n", {{"c", "x.asset"}}, {}, {"x.asset"}},
        // The flag is the character just before the last comma on every line:
        // the name's last character on a line of two fields, the extension's
        // on a line of three.
        MapCase{"TwoFieldsFlagIsTheNamesLastCharacter",
                "c1,x\nd2,y\n",
                {{"c1", "x.asset"}, {"d2", "y.asset"}},
                {"x.asset"},
                {"y.asset"}},
        MapCase{"ThreeFieldsFlagIsTheExtensionsLastCharacter",
                "e,.p1,z\nf,.p0,w\n",
                {{"e", "z.asset"}, {"f", "w.asset"}},
                {"z.asset"},
                {"w.asset"}},
        MapCase{"EmptyNameHasNoFlag", ",v\n", {{"", "v.asset"}}, {}, {"v.asset"}},
        MapCase{"BlankLinesAndEveryLineEnd",
                "f,.png,0,p\r\n\r\ng,,1,q\rh,,0,r\n\n",
                {{"f", "p.asset"}, {"g", "q.asset"}, {"h", "r.asset"}},
                {"q.asset"},
                {"p.asset", "r.asset"}},
        MapCase{"Utf8Mark", kBom + "i,.txt,0,s", {{"i", "s.asset"}}, {}, {"s.asset"}},
        MapCase{"Utf16Mark", kUtf16, {{"é", "x.asset"}, {"ü", "y.asset"}}, {"y.asset"}, {"x.asset"}},
        MapCase{"ExtraCommasGoToTheNameAndBundleEnds",
                "j,.txt,0,k,1,deep/bundle\n",
                {{"j", "deep/bundle.asset"}},
                {"deep/bundle.asset"},
                {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetTest, AMapReplacesTheAssetTableOnlyAndStopsAtALineWithoutAComma) {
    am->BuildAssetMap(std::string_view("old,,1,o\n"));
    am->BuildAssetMap(std::string_view("new,n\n"));
    EXPECT_EQ(am->GetAssetBundleName("old"), "") << "the asset table is cleared first";
    EXPECT_TRUE(am->IsAtlasBundle("o.asset")) << "the atlas table is not";
    // Lines take effect as they are read: "one" is stored before the bad line throws, "two" is
    // never reached, and nothing is rolled back.
    EXPECT_THROW(am->BuildAssetMap(std::string_view("one,a\nno comma here\ntwo,b\n")), std::out_of_range);
    EXPECT_EQ(am->GetAssetBundleName("one"), "a.asset");
    EXPECT_EQ(am->GetAssetBundleName("two"), "");
    AssetManager::Bytes bytes{'z', ',', 'w'};
    // The manager takes a new map after the throw, and the last line needs no line end.
    am->BuildAssetMap(bytes);
    EXPECT_EQ(am->GetAssetBundleName("z"), "w.asset");
}

TEST_F(AssetTest, SourcePathsOutsideBundles) {
    struct Case {
        const char* asset;
        const char* bundle;
        const char* path;
    };
    // The path is Assets/, the bundle, then the asset. Below sources/product/bg/ the bundle path
    // is already the whole path and the asset name is dropped. That prefix must match in full, so
    // bgm/forest and a bare bg/forest still get the name appended. No extension is recorded yet,
    // so none is expected.
    for (const Case& c : {Case{"hero_icon", "sources/product/ui/icons", "Assets/sources/product/ui/icons/hero_icon"},
                          Case{"any", "sources/product/bg/forest", "Assets/sources/product/bg/forest"},
                          Case{"x", "bg/forest", "Assets/bg/forest/x"},
                          Case{"x", "sources/product/bgm/forest", "Assets/sources/product/bgm/forest/x"},
                          Case{"x", "forest", "Assets/forest/x"}})
        EXPECT_EQ(am->GetEditorAssetPath(c.asset, c.bundle), c.path) << c.bundle;
    // The map file's own entry carries its extension.
    am->LoadAssetMap();
    EXPECT_EQ(am->GetAssetFileExtension("asset_mapping"), std::optional<std::string>(".txt"));
    EXPECT_EQ(am->GetEditorAssetPath("asset_mapping", "sources/product/config"),
              "Assets/sources/product/config/asset_mapping.txt");
    EXPECT_EQ(am->GetAssetBundleName("asset_mapping"), "sources/product/config.asset");
}

} // namespace
