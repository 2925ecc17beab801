// Numbers in the update server's answer and in the saved archive lists: a
// value the field's type cannot hold is refused as a malformed answer, never
// wrapped, cut or converted out of range.
#include "platform/JsonSerialization.h"
#include "update/CDownLoadList.h"
#include "update/UpdateProtocol.h"

#include <gtest/gtest.h>

#include <string>

using namespace Client::Library;
using namespace Client::Library::DownLoader;

namespace {
struct NumberCase {
    const char* text;
    bool accepted;
    std::int64_t value; // when accepted
};
// For a 32-bit field, then a 64-bit one.
const NumberCase kInt32[] = {
    {"3", true, 3},
    {"-2147483648", true, INT32_MIN},
    {"2147483647", true, INT32_MAX},
    {"3.0", true, 3},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"4294967297", false, 0}, // would wrap to 1
    {"2.5", false, 0},
    {"1e300", false, 0},
    {"-1e300", false, 0},
    {"666666666666666666666666666666666666", false, 0},
};
const NumberCase kInt64[] = {
    {"1024", true, 1024},
    {"9223372036854775807", true, INT64_MAX},
    {"-9223372036854775808", true, INT64_MIN},
    {"9223372036854775808", false, 0}, // would wrap to the most negative
    {"18446744073709551615", false, 0},
    {"9.3e18", false, 0},
    {"1e300", false, 0},
    {"0.5", false, 0},
};
} // namespace

TEST(UpdateProtocol, AnAnswerWithANumberItsFieldCannotHoldIsRefused) {
    for (const auto& c : kInt32) {
        const std::string text = std::string(R"({"status":)") + c.text + "}";
        if (c.accepted) {
            std::shared_ptr<CheckResourceResp> r;
            ASSERT_NO_THROW(r = CheckResourceResp::FromJson(text)) << text;
            EXPECT_EQ(r->status, c.value) << text;
        } else {
            EXPECT_THROW(CheckResourceResp::FromJson(text), std::exception) << text;
        }
        const std::string entry = std::string(R"({"updateSavedFiles":[{"filePath":"a","resStep":)") + c.text + "}]}";
        if (c.accepted) {
            EXPECT_EQ(CheckResourceResp::FromJson(entry)->updateSavedFiles.at(0)->resStep, c.value) << entry;
        } else {
            EXPECT_THROW(CheckResourceResp::FromJson(entry), std::exception) << entry;
        }
    }
    for (const auto& c : kInt64) {
        for (const std::string& text : {std::string(R"({"noHintSize":)") + c.text + "}",
                                        std::string(R"({"updateFiles":[{"url":"u","size":)") + c.text + "}]}"}) {
            if (c.accepted) {
                std::shared_ptr<CheckResourceResp> r;
                ASSERT_NO_THROW(r = CheckResourceResp::FromJson(text)) << text;
                EXPECT_EQ(r->updateFiles.empty() ? r->noHintSize : r->updateFiles.at(0)->size, c.value) << text;
            } else {
                EXPECT_THROW(CheckResourceResp::FromJson(text), std::exception) << text;
            }
        }
    }
}

TEST(UpdateProtocol, ASavedArchiveListWithANumberItsFieldCannotHoldIsRefused) {
    using List = VESKUtility::JsonSerialization::Serialization<std::string, CDownLoadFileInfo>;
    auto list = [](const char* field, const char* number) {
        return std::string(
                   R"({"m_keys":["/zips/foredownload/a.zip"],"m_values":[{"m_fileName":"/zips/foredownload/a.zip",")") +
               field + "\":" + number + "}]}";
    };
    for (const char* field : {"m_version", "m_downLoadPos", "m_optionalTag"})
        for (const auto& c : kInt32) {
            if (c.accepted) {
                List l;
                ASSERT_NO_THROW(l = List::FromJson(list(field, c.text))) << field << " " << c.text;
                const CDownLoadFileInfo& e = l.ToDictionary().begin()->second;
                const std::int64_t got = std::string(field) == "m_version"       ? e.m_version
                                         : std::string(field) == "m_downLoadPos" ? e.m_downLoadPos
                                                                                 : e.m_optionalTag;
                EXPECT_EQ(got, c.value) << field << " " << c.text;
            } else {
                EXPECT_THROW(List::FromJson(list(field, c.text)), std::exception) << field << " " << c.text;
            }
        }
    for (const auto& c : kInt64) {
        if (c.accepted) {
            EXPECT_EQ(List::FromJson(list("m_size", c.text)).ToDictionary().begin()->second.m_size, c.value) << c.text;
        } else {
            EXPECT_THROW(List::FromJson(list("m_size", c.text)), std::exception) << c.text;
        }
    }
}
