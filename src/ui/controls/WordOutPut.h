#pragma once
// Typewriter text: reveals the text of the UI text on its object one
// character per charsPerSecond seconds of game time (despite its name, a
// duration), then calls WriteFinish delayTime seconds later. Rich-text tags
// are never shown half-typed: with markup, every stage is the full markup
// with some of the last visible characters taken out, so the n-th of n
// stages is the whole text. Characters are counted in UTF-16 units, as the
// scripts count them; a plain stage never ends inside a surrogate pair.
//
// Typing starts when the object becomes active (or, when the text is empty
// then, in the frame after the scripts put text in); deactivating resets
// everything, empties the text and drops a pending WriteFinish. Once typing
// has finished, later text shows at once until the object is activated
// again. An optional background rectangle gets the text's preferred height
// plus backgroundOffset when activated and backgroundOffset when
// deactivated; its width is never changed.
//
// Tags are found with "<", the shortest run of characters other than a line
// feed, ">". Markup whose brackets do not pair up can leave a visible
// character that the backward scan does not find outside tags: that stage
// then repeats the one before, so typing still ends with the whole text.
#include "ui/controls/UIDelegates.h"

#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace Client::UI {

class WordOutPut : public engine::Component {
public:
    float delayTime = 0.2f;
    NoneParamDelegate WriteFinish;
    float charsPerSecond = 0.2f;
    engine::Ref<engine::ui::RectTransform> backgroundRectTrans;
    float backgroundOffset = 32;

    void onEnable() override;
    void update() override;
    void onDisable() override;

    // The last index of c in str outside tags, scanning backwards (where ">"
    // opens a tag and "<" closes it); -1 when there is none.
    static long GetLastIndexOf(const std::u16string& str, char16_t c);

    const std::string& Words() const { return words; }
    bool IsActive() const { return isActive; }
    int CurrentPos() const { return currentPos; }
    bool IsRichTxt() const { return isRichTxt; }
    // Stages prepared and not shown yet (rich text), or 1 (plain text).
    std::size_t PendingStages() const { return wordsSt.size(); }

private:
    void WriterStep();
    void Prepare();
    void OnFinish();
    void ResetBackground(float height);
    engine::async::Routine IECallDelegete();

    std::string words;
    bool isActive = false;
    float timer = 0;
    engine::Ref<engine::ui::Text> myText;
    int currentPos = 0;
    bool init = false;
    std::vector<std::u16string> wordsSt; // a stack: the back is the top
    bool isRichTxt = false;
};

} // namespace Client::UI
