/*
 * Plays a text back in growing stages. While typing runs, words keeps the full UTF-8 text and the
 * Text component shows only the part typed so far. update calls WriterStep, which shows the next
 * stage when the timer is due: markup takes it from the stack that Prepare fills once per text,
 * plain text is cut from words by currentPos. OnFinish restores the full text, clears the typing
 * state and starts the delayed callback.
 */
#include "ui/controls/WordOutPut.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/core/Utf16.h"
#include "engine/runtime/Time.h"

#include <regex>

namespace Client::UI {

namespace {

const std::regex& tagPattern() {
    static const std::regex re("<[^\\n]*?>", std::regex::ECMAScript | std::regex::icase);
    return re;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

} // namespace

// For "ab" inside bold tags, a search for b returns the visible one, not the b of a tag name. A
// search for ">" finds nothing, since that character opens a tag first.
long WordOutPut::GetLastIndexOf(const std::u16string& str, char16_t c) {
    bool inTag = false;
    for (std::size_t i = str.size(); i-- > 0;) {
        const char16_t ch = str[i];
        if (!inTag) {
            if (ch == u'>') inTag = true;
            else if (ch == c) return static_cast<long>(i);
        } else if (ch == u'<') {
            inTag = false;
        }
    }
    return -1;
}

void WordOutPut::ResetBackground(float height) {
    if (auto* bg = backgroundRectTrans.get()) bg->setSizeDelta({bg->sizeDelta().x, height});
}

void WordOutPut::onEnable() {
    timer = 0;
    isActive = true;
    myText = engine::Ref<engine::ui::Text>(getComponent<engine::ui::Text>());
    auto* text = myText.get();
    words = text ? text->text() : std::string();
    // The height must be measured before the text is emptied below.
    if (backgroundRectTrans) ResetBackground((text ? text->preferredHeight() : 0.0f) + backgroundOffset);
    if (text) text->setText("");
}

void WordOutPut::onDisable() {
    isActive = false;
    timer = 0;
    currentPos = 0;
    words.clear();
    if (auto* text = myText.get()) text->setText("");
    init = false;
    wordsSt.clear();
    isRichTxt = false;
    ResetBackground(backgroundOffset);
}

void WordOutPut::update() {
    if (isActive) WriterStep();
}

void WordOutPut::Prepare() {
    const std::u16string full = engine::toUtf16(words);
    wordsSt.push_back(full);
    const std::u16string stripped = engine::toUtf16(std::regex_replace(words, tagPattern(), ""));
    if (stripped.size() < full.size()) {
        isRichTxt = true;
        // Each stage erases one more visible character from a copy of the stage before, down to
        // the second, so the top of the stack still shows the first. "ab" in bold tags gives the
        // full markup and, above it, the markup around "a".
        for (std::size_t i = stripped.size(); i >= 2; --i) {
            std::u16string s = wordsSt.back();
            const long k = GetLastIndexOf(s, stripped[i - 1]);
            if (k >= 0) s.erase(static_cast<std::size_t>(k), 1);
            wordsSt.push_back(std::move(s));
        }
    }
    init = true;
}

void WordOutPut::WriterStep() {
    auto* text = myText.get();
    if (!text) return;
    if (words.empty()) {
        if (text->text().empty()) return;
        words = text->text();
        text->setText("");
    }
    if (!init) Prepare();
    timer += engine::Time::deltaTime();
    if (timer < charsPerSecond) return;
    // Time beyond the interval is dropped, so a long frame still reveals at most one stage.
    timer = 0;
    currentPos += 1;
    if (isRichTxt) {
        text->setText(engine::toUtf8(wordsSt.back()));
        wordsSt.pop_back();
    } else {
        std::u16string shown = engine::toUtf16(words).substr(0, static_cast<std::size_t>(currentPos));
        // A cut between the halves of a pair waits one step; the next step shows both.
        if (!shown.empty() && isHighSurrogate(shown.back())) shown.pop_back();
        text->setText(engine::toUtf8(shown));
    }
    // Rich text ends when its stages run out, as there are fewer of them than UTF-16 units in
    // words. Plain text never pops its single stage, so there the count decides.
    if (wordsSt.empty() || static_cast<std::size_t>(currentPos) >= engine::utf16Length(words)) OnFinish();
}

void WordOutPut::OnFinish() {
    isActive = false;
    timer = 0;
    currentPos = 0;
    if (auto* text = myText.get()) text->setText(words);
    init = false;
    wordsSt.clear();
    isRichTxt = false;
    engine::async::startRoutine(this, IECallDelegete());
}

engine::async::Routine WordOutPut::IECallDelegete() {
    co_await engine::async::WaitForSeconds{delayTime};
    // Tested after the wait, so a callback assigned during the delay still runs.
    if (WriteFinish) WriteFinish();
}

} // namespace Client::UI

VESK_SERIALIZED_COMPONENT(Client::UI::WordOutPut, "Client.UI.WordOutPut") {
    using Client::UI::WordOutPut;
    fields.add("delayTime", &WordOutPut::delayTime)
        .add("charsPerSecond", &WordOutPut::charsPerSecond)
        .add("backgroundRectTrans", &WordOutPut::backgroundRectTrans)
        .add("backgroundOffset", &WordOutPut::backgroundOffset);
}
