// JSON utilities: generic values for scripts and the list / dictionary wrappers.
#include "platform/JsonSerialization.h"
#include "platform/JsonUtil.h"

#include <gtest/gtest.h>

using Client::Library::JsonCastError;
using Client::Library::JsonNullReferenceError;
using Client::Library::JsonUtil;
using Client::Library::JsonValue;
using Client::Library::VESKUtility::DuplicateKeyError;
using Client::Library::VESKUtility::JsonSerialization;

namespace {
struct FileInfo {
    std::string m_fileName;
    long long m_size = 0;
    bool m_forceMd5 = false;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(FileInfo, m_fileName, m_size, m_forceMd5)
    bool operator==(const FileInfo&) const = default;
};
} // namespace

TEST(JsonUtil, DeserializeAndSerializeRoundTrip) {
    std::string text = R"({"b":1,"a":[1,2.5,"x",true,null,{"k":[]}],"n":null,"big":-9007199254740993})";
    JsonValue v = JsonUtil::Deserialize(text);
    EXPECT_EQ(JsonUtil::Serialize(v), text) << "key order and number kinds survive";
    EXPECT_EQ(JsonUtil::getJsonValue(v, "b").AsInt(), 1);
    EXPECT_TRUE(JsonUtil::getJsonValue(v, "n").IsNull());
    EXPECT_TRUE(JsonUtil::getJsonValue(v, "missing").IsNull());
    EXPECT_DOUBLE_EQ(JsonUtil::getJsonValue(v, "a").AsList()->items[1].AsNumber(), 2.5);
    EXPECT_THROW(JsonUtil::Deserialize("{\"a\":"), nlohmann::json::parse_error);
    EXPECT_THROW(JsonUtil::Deserialize(""), nlohmann::json::parse_error);
}

TEST(JsonUtil, BuildingValuesSharesContainers) {
    JsonValue root = JsonUtil::createDictionary();
    JsonValue list = JsonUtil::createList();
    JsonUtil::addToDictionary(root, "list", list);
    JsonUtil::addToList(list, JsonValue("late"));
    JsonUtil::addToDictionary(root, "x", JsonValue(1));
    JsonUtil::addToDictionary(root, "x", JsonValue(2LL));
    JsonUtil::addToDictionary(root, "u", JsonValue(std::uint64_t(18446744073709551615ULL)));
    EXPECT_TRUE(JsonUtil::getJsonValue(root, "u").IsNumber());
    JsonUtil::addToDictionary(root, "u", JsonValue(std::size_t(7)));
    EXPECT_EQ(JsonUtil::Serialize(root), R"({"list":["late"],"x":2,"u":7})");
    EXPECT_THROW(JsonUtil::addToList(root, JsonValue(1)), JsonCastError);
    EXPECT_THROW(JsonUtil::getJsonValue(list, "k"), JsonCastError);
    EXPECT_THROW(JsonUtil::addToList(JsonValue(), JsonValue(1)), JsonNullReferenceError);
}

TEST(JsonUtil, ResetListValAcceptsIndexZero) {
    struct Case {
        int index;
        const char* expected;
    };
    for (auto c : {Case{1, R"(["a","x","c"])"}, Case{0, R"(["x","b","c"])"}, Case{2, R"(["a","b","x"])"},
                   Case{3, R"(["a","b","c","x"])"}, Case{-1, R"(["a","b","c","x"])"}}) {
        JsonValue l = JsonUtil::Deserialize(R"(["a","b","c"])");
        JsonUtil::resetListVal(l, JsonValue("x"), c.index);
        EXPECT_EQ(JsonUtil::Serialize(l), c.expected) << c.index;
    }
}

TEST(JsonSerialization, ListWrapperRoundTrip) {
    JsonSerialization::Serialization<FileInfo> s({{"a.zip", 10, true}, {"b.zip", 20, false}});
    std::string text = s.ToJson();
    EXPECT_EQ(text, R"({"m_target":[{"m_fileName":"a.zip","m_forceMd5":true,"m_size":10},{"m_fileName":"b.zip","m_forceMd5":false,"m_size":20}]})");
    auto back = JsonSerialization::Serialization<FileInfo>::FromJson(text);
    EXPECT_EQ(back.ToList(), s.ToList());
    auto partial = JsonSerialization::Serialization<FileInfo>::FromJson(
        R"({"other":1,"m_target":[{"m_fileName":"c","extra":[1]}]})");
    ASSERT_EQ(partial.ToList().size(), 1u);
    EXPECT_EQ(partial.ToList()[0], (FileInfo{"c", 0, false})) << "unknown fields ignored, absent ones default";
    EXPECT_TRUE(JsonSerialization::Serialization<int>::FromJson("{}").ToList().empty());
    EXPECT_THROW(JsonSerialization::Serialization<int>::FromJson("{"), nlohmann::json::parse_error);
}

TEST(JsonSerialization, DictionaryWrapperRoundTripKeepsOrder) {
    JsonSerialization::Serialization<std::string, FileInfo>::Dictionary d;
    d["/zips/foredownload/z.zip"] = {"z.zip", 3, false};
    d["/zips/foredownload/a.zip"] = {"a.zip", 4, true};
    JsonSerialization::Serialization<std::string, FileInfo> s(d);
    std::string text = s.ToJson();
    EXPECT_EQ(text.substr(0, 59), R"({"m_keys":["/zips/foredownload/z.zip","/zips/foredownload/a)");
    EXPECT_EQ(s.m_keys.size(), 2u);
    auto back = JsonSerialization::Serialization<std::string, FileInfo>::FromJson(text);
    EXPECT_EQ(back.ToDictionary(), d);
    EXPECT_EQ(back.ToDictionary().begin()->first, "/zips/foredownload/z.zip");
    EXPECT_EQ(nlohmann::json(s).dump(), text);
}

TEST(JsonSerialization, DictionaryWrapperEdgeCases) {
    using W = JsonSerialization::Serialization<std::string, int>;
    auto shorter = W::FromJson(R"({"m_keys":["a","b"],"m_values":[1]})");
    ASSERT_EQ(shorter.ToDictionary().size(), 1u);
    EXPECT_EQ(shorter.ToDictionary().at("a"), 1);
    EXPECT_TRUE(W::FromJson(R"({"m_values":[1,2]})").ToDictionary().empty());
    EXPECT_THROW(W::FromJson(R"({"m_keys":["a","a"],"m_values":[1,2]})"), DuplicateKeyError);
    EXPECT_THROW(W::FromJson(R"({"m_keys":[1],"m_values":[1]})"), nlohmann::json::type_error);
}
