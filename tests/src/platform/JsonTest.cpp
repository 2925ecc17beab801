// JSON utilities: generic values for scripts and the list / dictionary wrappers.
#include "platform/JsonSerialization.h"
#include "platform/JsonUtil.h"
#include "script/Utils.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using Client::Library::JsonCastError;
using Client::Library::JsonNullReferenceError;
using Client::Library::JsonUtil;
using Client::Library::JsonValue;
using Client::Library::VESKUtility::DuplicateKeyError;
using Client::Library::VESKUtility::JsonSerialization;

namespace {
// Checks reading and writing of JSON by two routes. JsonUtil turns a text into a tree of JsonValue
// objects and back, while the Serialization wrappers store a list under m_target, or a dictionary
// as the parallel arrays m_keys and m_values. Both routes, and the Utils functions, share a
// nesting limit and refuse malformed texts on reading and NaN or infinity on writing, with a
// separate exception type for each kind of failure. FileInfo is the sample element for the wrapper
// tests; its comparison covers all fields, so a round trip can be checked in one step.
struct FileInfo {
    std::string m_fileName;
    long long m_size = 0;
    bool m_forceMd5 = false;
    // The WITH_DEFAULT form leaves fields that are absent from the JSON at their default values;
    // the plain form would throw for them.
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(FileInfo, m_fileName, m_size, m_forceMd5)
    bool operator==(const FileInfo&) const = default;
};
} // namespace

TEST(JsonUtil, DeserializeAndSerializeRoundTrip) {
    // "b" stands before "a" to show that keys are not sorted. The big number is -(2^53 + 1), which
    // a double cannot hold, so it survives only if integers stay integers.
    std::string text = R"({"b":1,"a":[1,2.5,"x",true,null,{"k":[]}],"n":null,"big":-9007199254740993})";
    JsonValue v = JsonUtil::Deserialize(text);
    EXPECT_EQ(JsonUtil::Serialize(v), text) << "key order and number kinds survive";
    EXPECT_EQ(JsonUtil::getJsonValue(v, "b").AsInt(), 1);
    EXPECT_TRUE(JsonUtil::getJsonValue(v, "n").IsNull());
    // A missing key and a stored null look the same through getJsonValue.
    EXPECT_TRUE(JsonUtil::getJsonValue(v, "missing").IsNull());
    EXPECT_DOUBLE_EQ(JsonUtil::getJsonValue(v, "a").AsList()->items[1].AsNumber(), 2.5);
    EXPECT_THROW(JsonUtil::Deserialize("{\"a\":"), nlohmann::json::parse_error);
    EXPECT_THROW(JsonUtil::Deserialize(""), nlohmann::json::parse_error);
}

TEST(JsonUtil, BuildingValuesSharesContainers) {
    JsonValue root = JsonUtil::createDictionary();
    JsonValue list = JsonUtil::createList();
    JsonUtil::addToDictionary(root, "list", list);
    // The list is already inside root when it gets its element. The output contains "late" because
    // a JsonValue refers to its container and does not copy it.
    JsonUtil::addToList(list, JsonValue("late"));
    JsonUtil::addToDictionary(root, "x", JsonValue(1));
    // A repeated key replaces the value without an error and keeps its place, so "x" stays between
    // "list" and "u".
    JsonUtil::addToDictionary(root, "x", JsonValue(2LL));
    // The largest 64-bit unsigned value, above the signed range, still counts as a number.
    JsonUtil::addToDictionary(root, "u", JsonValue(std::uint64_t(18446744073709551615ULL)));
    EXPECT_TRUE(JsonUtil::getJsonValue(root, "u").IsNumber());
    JsonUtil::addToDictionary(root, "u", JsonValue(std::size_t(7)));
    EXPECT_EQ(JsonUtil::Serialize(root), R"({"list":["late"],"x":2,"u":7})");
    // Using the wrong kind of container is a cast error; using a null value, as in the last check,
    // is a null reference error.
    EXPECT_THROW(JsonUtil::addToList(root, JsonValue(1)), JsonCastError);
    EXPECT_THROW(JsonUtil::getJsonValue(list, "k"), JsonCastError);
    EXPECT_THROW(JsonUtil::addToList(JsonValue(), JsonValue(1)), JsonNullReferenceError);
}

TEST(JsonUtil, ResetListValAcceptsIndexZero) {
    struct Case {
        int index;
        const char* expected;
    };
    // An index from 0 to 2 replaces that element. Outside the list, as with 3 or -1, the value is
    // appended and nothing is thrown.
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
    // The fields of an element come out in alphabetical order, not in the order of declaration:
    // m_forceMd5 before m_size.
    EXPECT_EQ(
        text,
        R"({"m_target":[{"m_fileName":"a.zip","m_forceMd5":true,"m_size":10},{"m_fileName":"b.zip","m_forceMd5":false,"m_size":20}]})");
    auto back = JsonSerialization::Serialization<FileInfo>::FromJson(text);
    EXPECT_EQ(back.ToList(), s.ToList());
    auto partial = JsonSerialization::Serialization<FileInfo>::FromJson(
        R"({"other":1,"m_target":[{"m_fileName":"c","extra":[1]}]})");
    ASSERT_EQ(partial.ToList().size(), 1u);
    EXPECT_EQ(partial.ToList()[0], (FileInfo{"c", 0, false})) << "unknown fields ignored, absent ones default";
    // An absent m_target gives an empty list; only a text that is not valid JSON throws.
    EXPECT_TRUE(JsonSerialization::Serialization<int>::FromJson("{}").ToList().empty());
    EXPECT_THROW(JsonSerialization::Serialization<int>::FromJson("{"), nlohmann::json::parse_error);
}

TEST(JsonSerialization, DictionaryWrapperRoundTripKeepsOrder) {
    JsonSerialization::Serialization<std::string, FileInfo>::Dictionary d;
    // "z.zip" goes in before "a.zip", so a container that sorts its keys would fail the order
    // checks below.
    d["/zips/foredownload/z.zip"] = {"z.zip", 3, false};
    d["/zips/foredownload/a.zip"] = {"a.zip", 4, true};
    JsonSerialization::Serialization<std::string, FileInfo> s(d);
    std::string text = s.ToJson();
    EXPECT_EQ(text.substr(0, 59), R"({"m_keys":["/zips/foredownload/z.zip","/zips/foredownload/a)");
    EXPECT_EQ(s.m_keys.size(), 2u);
    auto back = JsonSerialization::Serialization<std::string, FileInfo>::FromJson(text);
    EXPECT_EQ(back.ToDictionary(), d);
    EXPECT_EQ(back.ToDictionary().begin()->first, "/zips/foredownload/z.zip");
    // Converting the wrapper through nlohmann::json has to give the same text as ToJson.
    EXPECT_EQ(nlohmann::json(s).dump(), text);
}

TEST(JsonSerialization, DictionaryWrapperEdgeCases) {
    using W = JsonSerialization::Serialization<std::string, int>;
    // Pairs are made up to the end of the shorter array, so "b", which has no value, is dropped.
    auto shorter = W::FromJson(R"({"m_keys":["a","b"],"m_values":[1]})");
    ASSERT_EQ(shorter.ToDictionary().size(), 1u);
    EXPECT_EQ(shorter.ToDictionary().at("a"), 1);
    EXPECT_TRUE(W::FromJson(R"({"m_values":[1,2]})").ToDictionary().empty());
    // A repeated key is an error on restoring, unlike addToDictionary, where the later value wins.
    EXPECT_THROW(W::FromJson(R"({"m_keys":["a","a"],"m_values":[1,2]})"), DuplicateKeyError);
    EXPECT_THROW(W::FromJson(R"({"m_keys":[1],"m_values":[1]})"), nlohmann::json::type_error);
}

// ---------------------------------------------------------------- nesting depth and ranges

namespace {
// Builds a text of the given depth: nested(2) is "[[]]", and nested(2, "{\"a\":", "}", "1") is
// {"a":{"a":1}}.
std::string nested(int levels, const char* open = "[", const char* close = "]", const char* inner = "") {
    std::string s;
    s.reserve(static_cast<std::size_t>(levels) * 2 + 8);
    for (int i = 0; i < levels; ++i) s += open;
    s += inner;
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}
} // namespace

TEST(JsonUtil, OneDepthLimitForReadingAndWriting) {
    const int limit = JsonUtil::MaxDepth;
    EXPECT_EQ(limit, 512);
    std::string deepest = nested(limit);
    // 512 levels are the deepest accepted in both directions; the next line adds one more and is
    // refused.
    EXPECT_EQ(JsonUtil::Serialize(JsonUtil::Deserialize(deepest)), deepest) << "what can be read can be written";
    EXPECT_THROW(JsonUtil::Deserialize(nested(limit + 1)), Client::Library::JsonDepthError);
    try {
        JsonUtil::Deserialize(nested(60000));
        FAIL();
    } catch (const Client::Library::JsonDepthError& e) {
        EXPECT_NE(std::string(e.what()).find("512"), std::string::npos) << e.what();
    }
    // Objects count as levels just as arrays do.
    EXPECT_THROW(JsonUtil::Deserialize(nested(100000, "{\"a\":", "}", "1")), Client::Library::JsonDepthError);
    // Brackets inside strings are text, not nesting.
    std::string brackets = "[\"" + std::string(2000, '[') + "\\\"{\"]";
    // 2000 brackets are far over the limit, so the depth count has to skip strings. It must also
    // see that the escaped quote does not end the string, or the "{" after it would count as
    // nesting.
    EXPECT_EQ(JsonUtil::Deserialize(brackets).AsList()->items[0].AsString(), std::string(2000, '[') + "\"{");

    // A value built one level too deep is refused on writing.
    JsonValue root = JsonUtil::createList(), at = root;
    // The root is level 1 and the loop adds 512 more, which makes 513. As at shares its container
    // with root, adding to at extends the tree under root.
    for (int i = 1; i < limit + 1; ++i) {
        JsonValue next = JsonUtil::createList();
        JsonUtil::addToList(at, next);
        at = next;
    }
    EXPECT_THROW(JsonUtil::Serialize(root), Client::Library::JsonDepthError);
}

TEST(JsonUtil, AVeryDeepValueIsReleasedWithoutRecursion) {
    JsonValue root = JsonUtil::createDictionary();
    {
        // The inner block ends the life of at, which leaves root as the only handle on the chain,
        // so the assignment below releases every level at once.
        JsonValue at = root;
        for (int i = 0; i < 200000; ++i) {
            // Lists and dictionaries alternate, so the release has to pass through both kinds.
            JsonValue next = (i % 2) ? JsonUtil::createDictionary() : JsonUtil::createList();
            if (at.IsList()) JsonUtil::addToList(at, next);
            else JsonUtil::addToDictionary(at, "k", next);
            at = next;
        }
    }
    root = JsonValue(); // frees all 200,001 levels
    // There is no value to compare; the test passes by getting here.
    SUCCEED();
}

TEST(JsonUtil, ReleasingKeepsContainersStillInUse) {
    for (const char* text : {R"({"x":[1,{"y":2}]})", R"([1,[2,{"y":3}]])"}) {
        JsonValue kept = JsonUtil::Deserialize(text);
        {
            // When outer goes away, its list is released while kept still refers to the value
            // inside. The release may take apart only containers that nobody else holds, or kept
            // would lose its contents.
            JsonValue outer = JsonUtil::createList();
            JsonUtil::addToList(outer, kept);
        }
        EXPECT_EQ(JsonUtil::Serialize(kept), text);
    }
}

TEST(JsonUtil, UtilsFromJsonRefusesDeepNestingBeforeCopying) {
    using Dict = std::map<std::string, nlohmann::ordered_json>;
    EXPECT_THROW(Client::Library::Utils::FromJson<Dict>("{\"a\":" + nested(100000) + "}"),
                 Client::Library::JsonDepthError);
    // The object is one level and the arrays are 511, together exactly the 512 allowed.
    EXPECT_EQ(Client::Library::Utils::FromJson<Dict>("{\"a\":" + nested(511) + "}").size(), 1u);
}

TEST(JsonSerialization, NumbersOutOfTheElementRangeAreErrors) {
    using Ints = JsonSerialization::Serialization<int>;
    EXPECT_EQ(Ints::FromJson(R"({"m_target":[2147483647,-2147483648,0]})").ToList(),
              (std::vector<int>{2147483647, -2147483648, 0}));
    // Each value would change silently if it were just converted: 3000000000 would typically wrap
    // to -1294967296 in 32 bits, and 1.5 would lose its fraction.
    for (const char* bad :
         {R"({"m_target":[3000000000]})", R"({"m_target":[-3000000000]})", R"({"m_target":[2147483648]})",
          R"({"m_target":[18446744073709551615]})", R"({"m_target":[1.5]})", R"({"m_target":[1e300]})"})
        EXPECT_THROW(Ints::FromJson(bad), nlohmann::json::out_of_range) << bad;
    // Written as a floating value, but with no fraction to lose, so it is accepted.
    EXPECT_EQ(Ints::FromJson(R"({"m_target":[7.0]})").ToList(), std::vector<int>{7}) << "a whole number";
    // 256 is one above the largest 8-bit value and would wrap to 0.
    EXPECT_THROW(JsonSerialization::Serialization<std::uint8_t>::FromJson(R"({"m_target":[256]})"),
                 nlohmann::json::out_of_range);
    // -1 would wrap to 4294967295.
    EXPECT_THROW(JsonSerialization::Serialization<std::uint32_t>::FromJson(R"({"m_target":[-1]})"),
                 nlohmann::json::out_of_range);
    // The limit of a float is about 3.4e38, so 1e300 has no finite value there.
    EXPECT_THROW(JsonSerialization::Serialization<float>::FromJson(R"({"m_target":[1e300]})"),
                 nlohmann::json::out_of_range);
    using Dict = JsonSerialization::Serialization<std::string, int>;
    EXPECT_THROW(Dict::FromJson(R"({"m_keys":["a"],"m_values":[3000000000]})"), nlohmann::json::out_of_range);
    using ByInt = JsonSerialization::Serialization<int, std::string>;
    // Keys are checked like values: 4294967296 is 2^32 and would wrap to 0, a wrong but
    // valid-looking key.
    EXPECT_THROW(ByInt::FromJson(R"({"m_keys":[4294967296],"m_values":["x"]})"), nlohmann::json::out_of_range);
    EXPECT_EQ(ByInt::FromJson(R"({"m_keys":[-4],"m_values":["x"]})").ToDictionary().at(-4), "x");
}

TEST(JsonSerialization, WrappersShareTheDepthLimit) {
    using Docs = JsonSerialization::Serialization<nlohmann::json>;
    EXPECT_THROW(Docs::FromJson("{\"m_target\":[" + nested(100000) + "]}"), Client::Library::JsonDepthError);
    Docs deep;
    nlohmann::json j = nlohmann::json::array();
    // The empty array is level 1 and the 512 wraps bring it to 513. The wrapper's object and its
    // m_target array make 515 on writing.
    for (int i = 0; i < JsonUtil::MaxDepth; ++i) j = nlohmann::json::array({j});
    deep.ToList().push_back(j);
    EXPECT_THROW(deep.ToJson(), Client::Library::JsonDepthError) << "the wrapper adds two levels";
}

namespace {
// A key that counts how often keys are compared.
struct CountedKey {
    std::string text;
    // Shared by all keys, including temporary ones, so it has to be set to 0 right before a
    // measurement.
    static inline long comparisons = 0;
    bool operator==(const CountedKey& o) const {
        ++comparisons;
        return text == o.text;
    }
    // These two functions, found through the type of their argument, let the wrapper store the key
    // as a plain JSON string.
    friend void to_json(nlohmann::json& j, const CountedKey& k) { j = k.text; }
    friend void from_json(const nlohmann::json& j, CountedKey& k) { k.text = j.get<std::string>(); }
};
} // namespace

template <>
struct std::hash<CountedKey> {
    // Equal keys must have equal hashes; both this and operator== look only at text.
    std::size_t operator()(const CountedKey& k) const noexcept { return std::hash<std::string>()(k.text); }
};

TEST(JsonSerialization, DictionaryRestoreIsLinearAndKeepsOrder) {
    const int n = 20000;
    nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
    // Counts down from 19999 to 0, so the order of insertion differs from both numeric and
    // alphabetical order.
    for (int i = n; i-- > 0;) {
        keys.push_back("key" + std::to_string(i));
        values.push_back(i);
    }
    std::string text = nlohmann::json{{"m_keys", keys}, {"m_values", values}}.dump();
    CountedKey::comparisons = 0;
    auto w = JsonSerialization::Serialization<CountedKey, int>::FromJson(text);
    // The bound is 80000 comparisons. Comparing every pair of the 20000 keys would take about 200
    // million.
    EXPECT_LT(CountedKey::comparisons, 4L * n) << "a compare per entry, not one per pair of entries";
    ASSERT_EQ(w.ToDictionary().size(), static_cast<std::size_t>(n));
    EXPECT_EQ(w.ToDictionary().begin()->first.text, "key" + std::to_string(n - 1)) << "insertion order";
    EXPECT_EQ((w.ToDictionary().end() - 1)->first.text, "key0");
    // The two equal keys are not neighbours, so a check of adjacent entries alone would miss them.
    EXPECT_THROW((JsonSerialization::Serialization<CountedKey, int>::FromJson(
                     R"({"m_keys":["a","b","a"],"m_values":[1,2,3]})")),
                 DuplicateKeyError);
}

namespace {
using namespace std::string_literals;
// Texts with a raw NUL byte: the reader would stop at it and take what came
// before as the whole text.
const std::vector<std::string>& textsWithNul() {
    // The s suffix keeps the full length; a plain literal turned into a string would end at the
    // first NUL. The byte stands after, before, between and inside the JSON tokens, and between
    // two documents.
    static const std::vector<std::string> texts = {
        "{\"a\":1}\0x"s, "{\"a\":1}\0"s, "\0{\"a\":1}"s, "[1,\0 2]"s, "{\"a\":\"b\0c\"}"s, "{\"a\":1}\0{\"b\":2}"s,
    };
    return texts;
}
} // namespace

TEST(JsonUtil, ATextWithANulByteOrTrailingBytesIsMalformed) {
    using Client::Library::Utils;
    using Dict = std::map<std::string, nlohmann::ordered_json>;
    using Ints = JsonSerialization::Serialization<int>;
    using Pairs = JsonSerialization::Serialization<std::string, int>;
    // A copy, so the additions do not change the shared static list.
    std::vector<std::string> bad = textsWithNul();
    bad.push_back("{\"a\":1} x");
    bad.push_back("{\"m_target\":[1]}\0{"s);
    // Cut at the NUL, the first text would be the valid {"a":1}, and the list wrapper would return
    // an empty list for it. Every reader therefore has to look at the whole text.
    for (const std::string& text : bad) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_THROW(JsonUtil::Deserialize(text), nlohmann::json::parse_error);
        EXPECT_THROW(Utils::FromJson<nlohmann::ordered_json>(text), nlohmann::json::parse_error);
        EXPECT_THROW(Utils::FromJson<Dict>(text), nlohmann::json::parse_error);
        EXPECT_THROW(Ints::FromJson(text), nlohmann::json::parse_error);
        EXPECT_THROW(Pairs::FromJson(text), nlohmann::json::parse_error);
    }
    // The byte offset names the NUL (1-based, as the reader counts).
    try {
        JsonUtil::Deserialize("{\"a\":1}\0x"s);
        ADD_FAILURE() << "no error";
    } catch (const nlohmann::json::parse_error& e) {
        // {"a":1} fills bytes 1 to 7, so the NUL is byte 8.
        EXPECT_EQ(e.byte, 8u) << e.what();
    }
    // An escaped NUL is a character of a string like any other.
    EXPECT_EQ(JsonUtil::getJsonValue(JsonUtil::Deserialize(R"({"a":"x\u0000y"})"), "a").AsString(), "x\0y"s);
}

TEST(JsonUtil, NaNAndInfinitiesAreRefusedOnWriting) {
    using Client::Library::JsonNumberError;
    using Client::Library::Utils;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The JSON library by itself writes such numbers as null, which would lose the value without
    // an error.
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(JsonUtil::Serialize(JsonValue(bad)), JsonNumberError);
        JsonValue dict = JsonUtil::createDictionary(), list = JsonUtil::createList();
        JsonUtil::addToList(list, 1);
        JsonUtil::addToList(list, bad);
        // Puts the bad number two containers deep and after a good one, so a check of the top
        // level or of first elements would not find it.
        JsonUtil::addToDictionary(dict, "deep", list);
        EXPECT_THROW(JsonUtil::Serialize(dict), JsonNumberError);
        EXPECT_THROW(Utils::ToJson(std::vector<double>{1.0, bad}), JsonNumberError);
        EXPECT_THROW(Utils::ToJson(nlohmann::ordered_json{{"x", {{"y", bad}}}}), JsonNumberError);
        EXPECT_THROW(JsonSerialization::Serialization<double>(std::vector<double>{bad}).ToJson(), JsonNumberError);
        JsonSerialization::Serialization<std::string, float> pairs;
        // NaN and the infinities stay what they are when narrowed to float, so the float wrapper
        // meets the same three cases.
        pairs.ToDictionary()["f"] = static_cast<float>(bad);
        EXPECT_THROW(pairs.ToJson(), JsonNumberError);
    }
    // Every finite number is written, the extremes too.
    EXPECT_EQ(JsonUtil::Serialize(JsonValue(std::numeric_limits<double>::max())), "1.7976931348623157e+308");
    // The sign of negative zero and the mark of a floating value are both kept.
    EXPECT_EQ(JsonUtil::Serialize(JsonValue(-0.0)), "-0.0");
    // 5e-324 is the smallest positive double; it must not be written as 0.
    EXPECT_EQ(Utils::ToJson(std::vector<double>{5e-324}), "[5e-324]");
}
