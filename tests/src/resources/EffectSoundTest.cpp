// Effect sounds through enable and disable: registration under the skill
// priorities, the special-key limit, the sound volume 0 rule, the index
// check of PlayAudioClilp, and the component reached from Lua.
#include "AudioTestUtil.h"

#include "resources/EffectSound.h"

#include "engine/lua/Lua.h"

using namespace audio_test;

namespace {

// Builds effects with their own sources on top of the audio fixture and checks them in two places:
// the manager's registry, read as pairs of source and sound type for one priority, and the
// one-shot counters of the sources. Creation decides once whether an effect may play, enable and
// disable keep the registry in step, and PlayAudioClilp starts a source by its index.
class EffectSoundTest : public AudioTest {
protected:
    // An effect built inactive (as a template is), its fields set, then
    // switched on: creation and enable run with the fields in place.
    EffectSound* effect(const std::string& key = "", bool isSkill = true, int sounds = 2, float offset = 0.1f) {
        engine::SceneObject* go = engine::SceneObject::create("effect");
        // Has to come before addComponent; on an active object the component would be created and
        // enabled with its default fields.
        go->setActive(false);
        auto* fx = go->addComponent<EffectSound>();
        fx->isSkillSound = isSkill;
        fx->soundSpecialKey = key;
        fx->soundSpecialOffset = offset;
        for (int i = 0; i < sounds; ++i) {
            auto* s = go->addComponent<AudioSource>();
            // Each clip lasts one second, and the order of creation is the index that
            // PlayAudioClilp takes.
            s->setClip(clip(1, "fx" + std::to_string(i)));
            fx->sources.emplace_back(s);
        }
        go->setActive(true);
        return fx;
    }
    AudioSource* source(EffectSound* fx, std::size_t i) { return fx->sources[i].get(); }
};

TEST_F(EffectSoundTest, EnableRegistersUnderTheSkillPriorityAndDisableUnregisters) {
    // The second argument is the priority for effects with isSkillSound off, the third for those
    // with it on. Here drive lands under 4 and skill under 3.
    am->InitSoundPriority(80, 3, 4);
    EffectSound* drive = effect("", true);
    EffectSound* skill = effect("", false, 1);
    EXPECT_EQ(am->RegisteredSources(4),
              (std::vector<std::pair<AudioSource*, int>>{{source(drive, 0), 3}, {source(drive, 1), 3}}))
        << "isSkillSound: drive-skill priority, sound type 3";
    EXPECT_EQ(am->RegisteredSources(3), (std::vector<std::pair<AudioSource*, int>>{{source(skill, 0), 3}}));
    EXPECT_FALSE(source(drive, 0)->isPlaying()) << "registration plays nothing";

    drive->sceneObject()->setActive(false);
    EXPECT_TRUE(am->RegisteredSources(4).empty());
    EXPECT_EQ(am->RegisteredSources(3).size(), 1u);
    drive->sceneObject()->setActive(true);
    EXPECT_EQ(am->RegisteredSources(4).size(), 2u) << "a pooled effect switched on again registers again";
    // Switching off the component alone must unregister just as switching off its whole object
    // does.
    skill->setEnabled(false);
    EXPECT_TRUE(am->RegisteredSources(3).empty());
}

// What enable registered is what disable removes, also when the sound
// volume or the skill priorities changed in between.
TEST_F(EffectSoundTest, DisableRemovesWhatEnableRegisteredWhateverChangedInBetween) {
    EffectSound* fx = effect();
    ASSERT_EQ(am->RegisteredSources(2).size(), 2u);
    am->m_orgSoundVolume = 0;
    am->InitSoundPriority(80, 5, 6);
    // Set again after InitSoundPriority so that the volume is 0 at the disable, whatever that call
    // did to it.
    am->m_orgSoundVolume = 0;
    fx->isSkillSound = false;
    fx->sceneObject()->setActive(false);
    // Computed afresh at this point, the choice would be priority 5, or nothing at all at volume
    // 0. The removal works because the effect goes by what it registered under 2.
    EXPECT_TRUE(am->RegisteredSources(2).empty()) << "left in the registry for good otherwise";
    EXPECT_FALSE(fx->IsRegistered());

    // The volume must be above 0 again, or the enable would register nothing. With isSkillSound
    // now off, the sources go under 5, the second argument given above.
    am->m_orgSoundVolume = 1;
    fx->sceneObject()->setActive(true);
    EXPECT_EQ(am->RegisteredSources(5).size(), 2u) << "the next enable uses the current choice";
    // The destruction takes effect with the following tick, so the registry is checked after it.
    engine::destroy(fx->sceneObject());
    tick(kStep);
    EXPECT_TRUE(am->RegisteredSources(5).empty()) << "destroying the effect disables it";
}

TEST_F(EffectSoundTest, WithSoundVolumeZeroNothingIsRegisteredOrPlayed) {
    am->SetSoundVolume(0);
    EffectSound* fx = effect();
    EXPECT_TRUE(am->RegisteredSources(2).empty());
    fx->PlayAudioClilp(0);
    EXPECT_EQ(source(fx, 0)->oneShotsStarted(), 0);

    // The effect was enabled at volume 0 and is still unregistered, yet it plays now: the volume
    // is looked at again for each play.
    am->SetSoundVolume(0.5f);
    fx->PlayAudioClilp(1);
    EXPECT_EQ(source(fx, 1)->oneShotsStarted(), 1);
    EXPECT_TRUE(source(fx, 1)->isPlaying());
    seconds(1);
    EXPECT_FALSE(source(fx, 1)->isPlaying()) << "once, for the clip's length";
}

TEST_F(EffectSoundTest, ASpecialKeySilencesASecondEffectCreatedWithinTheOffset) {
    EffectSound* first = effect("boom");
    tick(0.05);
    // 0.05 s after the first, inside the default offset of 0.1 s.
    EffectSound* second = effect("boom");
    EffectSound* other = effect("");
    EffectSound* otherKey = effect("bang");
    EXPECT_TRUE(first->CanPlay());
    EXPECT_FALSE(second->CanPlay());
    EXPECT_TRUE(other->CanPlay()) << "an empty key has no limit";
    EXPECT_TRUE(otherKey->CanPlay());
    second->PlayAudioClilp(0);
    EXPECT_EQ(source(second, 0)->oneShotsStarted(), 0) << "silent";
    first->PlayAudioClilp(0);
    EXPECT_EQ(source(first, 0)->oneShotsStarted(), 1);

    tick(0.15);
    EffectSound* later = effect("boom");
    EXPECT_TRUE(later->CanPlay()) << "0.2 s after the first";
    // By now the offset has long passed, so a fresh decision at enable would let this effect play.
    second->sceneObject()->setActive(false);
    second->sceneObject()->setActive(true);
    EXPECT_FALSE(second->CanPlay()) << "decided once, at creation";
    second->PlayAudioClilp(1);
    EXPECT_EQ(source(second, 1)->oneShotsStarted(), 0) << "silent for its whole life";
}

// The index is checked: outside the sources (or an empty slot) logs and
// plays nothing instead of reading past the array.
TEST_F(EffectSoundTest, PlayAudioClilpChecksItsIndex) {
    EffectSound* fx = effect("", true, 2);
    struct Case {
        int id;
        bool plays;
    };
    // With two sources the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (Case c : {Case{-1, false}, Case{2, false}, Case{100, false}, Case{0, true}, Case{1, true}}) {
        const int before = m_log->count(engine::LogLevel::Error);
        // Both counters are added up, so a play on either source is noticed, not just one on the
        // source asked for.
        const int started = source(fx, 0)->oneShotsStarted() + source(fx, 1)->oneShotsStarted();
        fx->PlayAudioClilp(c.id);
        const int now = source(fx, 0)->oneShotsStarted() + source(fx, 1)->oneShotsStarted();
        EXPECT_EQ(now - started, c.plays ? 1 : 0) << "id " << c.id;
        EXPECT_EQ(m_log->count(engine::LogLevel::Error) - before, c.plays ? 0 : 1) << "id " << c.id;
    }
    // The slot stays in the list while its source is gone, so index 1 passes the range check and
    // must fail on the empty slot.
    engine::destroy(source(fx, 1));
    tick(kStep);
    fx->PlayAudioClilp(1);
    // Three errors come from the refused indexes above and the fourth from this call.
    EXPECT_EQ(m_log->count(engine::LogLevel::Error), 4) << "a destroyed sound is reported too";
}

TEST_F(EffectSoundTest, ADisableAfterTheManagerIsGoneDoesNothing) {
    EffectSound* fx = effect();
    // Destroyed at once and not at the next tick, so the disable below already runs without a
    // manager.
    engine::destroyImmediate(am->sceneObject());
    ASSERT_TRUE(AudioManager::Destroyed());
    fx->sceneObject()->setActive(false);
    EXPECT_FALSE(fx->IsRegistered());
    EXPECT_FALSE(AudioManager::Instance()) << "no manager is made again while shutting down";
}

TEST_F(EffectSoundTest, LuaScriptsSetTheFieldsAndPlayBySoundIndex) {
    EffectSound* fx = effect();
    engine::lua::State lua;
    lua.applyBindings();
    lua.setGlobal("fx", fx);
    // The offset is compared with a tolerance because the field is a float, and 0.1 as a float
    // differs from Lua's double 0.1.
    lua.run(R"(
        assert(fx.isSkillSound == true and fx.soundSpecialKey == "" and math.abs(fx.soundSpecialOffset - 0.1) < 1e-6)
        fx.soundSpecialKey = "k"
        fx.soundSpecialOffset = 0.5
        fx.isSkillSound = false
        count = #fx.sources
        fx:PlayAudioClilp(1)
    )");
    EXPECT_EQ(fx->soundSpecialKey, "k");
    EXPECT_FLOAT_EQ(fx->soundSpecialOffset, 0.5f);
    EXPECT_FALSE(fx->isSkillSound);
    EXPECT_EQ(lua.global<int>("count"), 2);
    EXPECT_EQ(source(fx, 1)->oneShotsStarted(), 1) << "indexes count from 0, as in the component";
}

} // namespace
