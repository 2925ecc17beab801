// Typewriter text: stages at a fixed time per character on the manual clock
// (frames of 1/16 s, 0.25 s per character: one stage every 4 frames), rich
// text never shown half-tagged, the finish callback after its delay, the
// background's height, and text whose brackets do not pair up.
#include "support/framework/LuaHostFixture.h"

#include "ui/controls/WordOutPut.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using Client::UI::WordOutPut;
using engine::SceneObject;

namespace {

class Typewriter : public vesk::testing::LuaHostTest {
protected:
    Typewriter() {
        initHost();
        so = SceneObject::create<engine::ui::RectTransform>("Words");
        so->setActive(false);
        engine::ui::asRect(so->transform())->setSizeDelta({2000, 400});
        text = so->addComponent<engine::ui::Text>();
        text->setFontSize(20);
        writer = so->addComponent<WordOutPut>();
        background = SceneObject::create<engine::ui::RectTransform>("Background");
        engine::ui::asRect(background->transform())->setSizeDelta({300, 10});
        lua().setGlobal("w", writer);
        lua().setGlobal("bg", background->transform());
        check(R"(
            finishes = 0
            w.charsPerSecond = 0.25
            w.delayTime = 0.25
            w.WriteFinish = function() finishes = finishes + 1 end
        )");
    }
    // Shows text on the object and activates it.
    void start(const std::string& t) {
        text->setText(t);
        so->setActive(true);
    }
    void frames(int n) { ticks(n, 1.0 / 16); }
    // What the text shows after each of n stages of 4 frames.
    std::vector<std::string> stages(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            frames(3);
            EXPECT_EQ(text->text(), out.empty() ? "" : out.back()) << "before stage " << i + 1;
            frames(1);
            out.push_back(text->text());
        }
        return out;
    }
    int finishes() { return std::stoi(resultText("return finishes")); }

    SceneObject* so;
    engine::ui::Text* text;
    WordOutPut* writer;
    SceneObject* background;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(Typewriter, PlainTextOneCharacterAtATimeThenTheCallback) {
    start("你好吗");
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(stages(3), (Strings{"你", "你好", "你好吗"}));
    EXPECT_FALSE(writer->IsActive());
    frames(3);
    EXPECT_EQ(finishes(), 0);
    frames(1); // 0.25 s after the last stage
    EXPECT_EQ(finishes(), 1);
    frames(20);
    EXPECT_EQ(finishes(), 1);
    EXPECT_EQ(text->text(), "你好吗");
}

TEST_F(Typewriter, TagsAreNeverShownHalfTyped) {
    // The letters of the tags ("r", "e" in "color", "red") are not the visible ones.
    start("<color=red>er</color>r");
    EXPECT_EQ(stages(3), (Strings{"<color=red>e</color>", "<color=red>er</color>", "<color=red>er</color>r"}));
    EXPECT_FALSE(writer->IsActive());
    frames(4);
    EXPECT_EQ(finishes(), 1);
}

TEST_F(Typewriter, MarkupThatDoesNotPairUpStillEndsWithTheWholeText) {
    // "<y>" is a tag, so the visible characters are x, z, >, w; scanning back
    // from the end, ">" opens a tag, so ">" and "z" are not found: those
    // stages repeat the one before.
    start("x<y>z>w");
    EXPECT_EQ(stages(4), (Strings{"x<y>z>", "x<y>z>", "x<y>z>", "x<y>z>w"}));
    EXPECT_FALSE(writer->IsActive());
    EXPECT_EQ(WordOutPut::GetLastIndexOf(u"a<b>a", u'a'), 4);
    EXPECT_EQ(WordOutPut::GetLastIndexOf(u"a<ab>", u'a'), 0);
    EXPECT_EQ(WordOutPut::GetLastIndexOf(u"<b>", u'b'), -1);
}

TEST_F(Typewriter, TextArrivingLaterStartsTypingInTheNextFrame) {
    start("");
    frames(10);
    EXPECT_EQ(finishes(), 0);
    lua().setGlobal("label", text);
    check("label.text = 'ab'"); // the scripts put text in
    frames(1);
    EXPECT_EQ(text->text(), ""); // taken, and typing begins
    EXPECT_EQ(writer->Words(), "ab");
    frames(3);
    EXPECT_EQ(text->text(), "a");
    frames(4);
    EXPECT_EQ(text->text(), "ab");
    // Finished: later text shows at once, without typing.
    text->setText("cd");
    frames(8);
    EXPECT_EQ(text->text(), "cd");
    frames(4);
    EXPECT_EQ(finishes(), 1);
}

TEST_F(Typewriter, AnEmptyTextNeverFinishes) {
    start("");
    frames(40);
    EXPECT_EQ(finishes(), 0);
    EXPECT_TRUE(writer->IsActive());
}

TEST_F(Typewriter, TheBackgroundFollowsTheTextsHeight) {
    check("w.backgroundRectTrans = bg\nw.backgroundOffset = 32");
    start("第一行\n第二行"); // two lines of font size 20
    auto* bg = engine::ui::asRect(background->transform());
    EXPECT_EQ(bg->sizeDelta(), glm::vec2(300, 40 + 32));
    so->setActive(false);
    EXPECT_EQ(bg->sizeDelta(), glm::vec2(300, 32));
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(luaTrue("w.delayTime == 0.25 and w.backgroundOffset == 32 and w.backgroundRectTrans ~= nil"));
}

TEST_F(Typewriter, DeactivatingResetsAndDropsThePendingCallback) {
    start("ab");
    frames(8);
    EXPECT_EQ(text->text(), "ab");
    so->setActive(false); // the callback was due 0.25 s later
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(writer->Words(), "");
    frames(10);
    EXPECT_EQ(finishes(), 0);
    // Activated again it types again, and the callback stays assigned.
    text->setText("xy");
    so->setActive(true);
    EXPECT_EQ(stages(2), (Strings{"x", "xy"}));
    frames(4);
    EXPECT_EQ(finishes(), 1);
    so->setActive(false);
    start("z");
    frames(8);
    EXPECT_EQ(finishes(), 2);
}

TEST_F(Typewriter, DefaultsAsTheTemplateGivesThem) {
    auto* fresh = SceneObject::create("Fresh")->addComponent<WordOutPut>();
    EXPECT_FLOAT_EQ(fresh->delayTime, 0.2f);
    EXPECT_FLOAT_EQ(fresh->charsPerSecond, 0.2f);
    EXPECT_FLOAT_EQ(fresh->backgroundOffset, 32);
    fresh->charsPerSecond = 0.5f;
    frames(4); // no text component: nothing to do
    EXPECT_FALSE(fresh->IsActive() && !fresh->Words().empty());
}
