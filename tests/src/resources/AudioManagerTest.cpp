// The sound manager on the manual clock: ducking by priority and its
// release, stored volumes, fades (negative delays included), end callbacks,
// Stop and the ends it cancels, pooling, special-effect names, and the
// manager driven from Lua.
#include "AudioTestUtil.h"

#include "engine/lua/Lua.h"
#include "engine/tween/TweenEngine.h"

#include <fstream>

using namespace audio_test;

namespace {

// Drives the fixture's fresh manager through whole 1/8 s frames and checks what it leaves behind:
// source volumes, priority registrations, pool size and the names collected in calls. Play
// registers a source under a positive priority, runs the ducking pass, sets the source's own
// volume and schedules its end; that end, or Stop, takes the registration away and releases the
// others. InitSoundPriority has to come first wherever audible ducking is expected, because the
// factor is 1 until then. Clip lengths and waits are multiples of 1/8 s, so an end falls exactly
// on a frame and can be checked one step before and at it.
class AudioManagerTest : public AudioTest {};

// The values are read straight after Instance, before InitSoundPriority, so they are the manager's
// own defaults. With a factor of 1.0 a pass multiplies by one, and the two skill priorities start
// at 2.
TEST_F(AudioManagerTest, TheManagerHearsOnItsOwnObjectAndKeepsTheModuleDefaults) {
    ASSERT_TRUE(am);
    engine::SceneObject* go = am->CacheObject();
    ASSERT_EQ(go, am->sceneObject());
    EXPECT_TRUE(go->getComponent<engine::AudioListener>());
    EXPECT_EQ(am->Priority(), 0);
    EXPECT_EQ(am->ShutDownPriority(), 0);
    EXPECT_EQ(am->RestartPriority(), 0);
    EXPECT_FALSE(am->EnableUpdate());
    EXPECT_FALSE(am->EnableRestart());
    EXPECT_EQ(am->SoundPriorityVolume(), 1.0f) << "no audible ducking until InitSoundPriority";
    EXPECT_EQ(am->m_orgSoundVolume, 1.0f);
    EXPECT_EQ(am->SoundSkillPriority(), 2);
    EXPECT_EQ(am->SoundDriveSkillPriority(), 2);
}

// Smaller numbers win. The pass looks for the smallest priority that still has a source, puts that
// one at its type volume and multiplies the rest by the factor; 80 becomes 0.8. The search starts
// from 100, which is why 101 is ducked even when nothing else plays.
TEST_F(AudioManagerTest, TheDuckingPassLowersEveryPriorityBelowTheTopOne) {
    am->InitSoundPriority(80, 2, 2);
    EXPECT_FLOAT_EQ(am->SoundPriorityVolume(), 0.8f);
    AudioSource* p100 = am->GetFromPool();
    AudioSource* p101 = am->GetFromPool();
    am->AddSoundSource(100, p100, 3);
    am->AddSoundSource(101, p101, 3);
    am->SetSoundPriority();
    EXPECT_FLOAT_EQ(p100->volume(), 1.0f) << "nothing below 100: the top stays 100";
    EXPECT_FLOAT_EQ(p101->volume(), 0.8f) << "above 100: always ducked";

    AudioSource* p2 = am->GetFromPool();
    AudioSource* p5 = am->GetFromPool();
    am->AddSoundSource(2, p2, 3);
    am->AddSoundSource(5, p5, 3);
    // The top is now 2, so p2 stays at 1.0 while 5 and 100 both get 1.0 x 0.8. The amount does not
    // grow with the distance from the top.
    am->SetSoundPriority();
    EXPECT_FLOAT_EQ(p2->volume(), 1.0f);
    EXPECT_FLOAT_EQ(p5->volume(), 0.8f);
    EXPECT_FLOAT_EQ(p100->volume(), 0.8f);
    // Removing the source empties priority 2 but keeps its key. The pass has to skip such empty
    // entries, or p5 would stay at 0.8 with nothing playing above it.
    am->RemoveSoundSource(2, p2);
    am->SetSoundPriority();
    EXPECT_FLOAT_EQ(p5->volume(), 1.0f) << "the release: priority 5 is the top now";
    EXPECT_EQ(am->RegisteredPriorities(), (std::vector<int>{2, 5, 100, 101})) << "an emptied priority stays";

    am->AddSoundSource(0, p2, 3);
    am->AddSoundSource(-1, p2, 3);
    EXPECT_EQ(am->RegisteredPriorities(), (std::vector<int>{2, 5, 100, 101})) << "0 or less takes no part";
}

// Type 1 reads the music volume, type 2 the voice volume, and type 7 falls to the general sound
// volume. The three are registered with the same priority, so the factor of 0.5 plays no part in
// the expected numbers: music is 0.5 x 0.8 = 0.4 and voice is plainly 0.25.
TEST_F(AudioManagerTest, TypeVolumesComeFromTheStoredVolumesAndAZeroVolumeTypeIsNotRegistered) {
    engine::Prefs::setFloat("MusicVolume", 0.5f);
    engine::Prefs::setFloat("VoiceVolume", 0.25f);
    engine::Prefs::setFloat("SoundVolume", 0.0f);
    // InitSoundPriority is what reads the stored volumes, so the preferences have to be written
    // before it.
    am->InitSoundPriority(50, 3, 4);
    AudioSource* music = am->GetFromPool();
    AudioSource* voice = am->GetFromPool();
    AudioSource* sound = am->GetFromPool();
    am->AddSoundSource(1, music, 1);
    am->AddSoundSource(1, voice, 2);
    am->AddSoundSource(1, sound, 7);
    am->SetSoundPriority();
    EXPECT_FLOAT_EQ(music->volume(), 0.4f) << "music: stored music volume x 0.8";
    EXPECT_FLOAT_EQ(voice->volume(), 0.25f);
    EXPECT_FALSE(am->IsRegistered(1, sound)) << "sound volume 0: not registered";
    EXPECT_FLOAT_EQ(sound->volume(), 1.0f) << "and not ducked";
}

TEST_F(AudioManagerTest, VolumesAreStoredAndReadBackAfterARestart) {
    EXPECT_EQ(am->OrgMusicVolume(), 1.0f);
    am->SetMusicVolume(0.3f);
    am->SetVoiceVolume(0.6f);
    am->SetSoundVolume(0.9f);
    EXPECT_EQ(am->m_orgSoundVolume, 0.9f);

    engine::Prefs::reset(); // the next run reads the file
    std::ifstream in(engine::Prefs::filePath());
    std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(stored.find("MusicVolume"), std::string::npos) << stored;
    // The old manager's object is destroyed through am after the singleton is reset, so Instance
    // has to build a second manager. From here on am is only compared by address.
    AudioManager::ResetSingletonForTests();
    engine::destroyImmediate(am->sceneObject());
    AudioManager* again = AudioManager::Instance();
    ASSERT_NE(again, am);
    EXPECT_EQ(again->OrgMusicVolume(), 1.0f) << "1.0 until InitSoundPriority reads the stored ones";
    again->InitSoundPriority(80, 2, 2);
    EXPECT_FLOAT_EQ(again->OrgMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(again->OrgVoiceVolume(), 0.6f);
    EXPECT_FLOAT_EQ(again->m_orgSoundVolume, 0.9f);
}

// Two volumes compete here: the one in the config, which Play applies to its own source, and the
// type volume, which the pass applies to registered sources. A later pass therefore overwrites the
// config volume of a source that is already playing.
TEST_F(AudioManagerTest, APlayDucksLowerPrioritiesUntilItEndsAndPlayingSourcesKeepTheirVolumeUntilThePass) {
    am->InitSoundPriority(50, 2, 2);
    AudioSource* music = am->GetFromPool();
    AudioSource* voice = am->GetFromPool();
    // The pass inside this Play would give music 1.0 x 0.8, but the config volume of 1.0 is
    // written after it and wins until some other pass runs.
    am->Play(music, clip(10), config(1.0f, 5, 1, true), nullptr, 0, false);
    EXPECT_FLOAT_EQ(music->volume(), 1.0f) << "Play sets its own volume after the pass";
    // Priority 2 beats 5, so the pass drops music to 0.5 x 1.0 x 0.8 = 0.4. The voice then takes
    // 0.7 from its config.
    am->Play(voice, clip(1), config(0.7f, 2, 2), note("voice"), 0, true);
    EXPECT_FLOAT_EQ(music->volume(), 0.5f * 0.8f) << "ducked: factor x music volume";
    EXPECT_FLOAT_EQ(voice->volume(), 0.7f);
    seconds(0.875);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
    // This step reaches the 1 s length of the voice clip. Its end unregisters the voice, runs
    // another pass and calls back, so music rises to 1.0 x 0.8 and not to the 1.0 it started with.
    seconds(0.125);
    EXPECT_EQ(calls, std::vector<std::string>{"voice"});
    EXPECT_FLOAT_EQ(music->volume(), 0.8f) << "released: music at its type volume";
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->clip(), nullptr) << "the end clears the clip";
    EXPECT_FALSE(am->IsRegistered(2, voice));
    EXPECT_EQ(am->GetFromPool(), voice) << "returned to the pool";

    am->SetMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f) << "a playing source keeps its volume until the next pass";
    // Priority 5 is now the top, so no factor applies: 0.5 x 0.8 = 0.4. It equals the ducked value
    // seen earlier but comes from the halved music volume.
    am->SetSoundPriority();
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
}

// A caller that passes a callback is answered in each of these cases, even if nothing can be
// played or stopped, so code waiting for the callback does not hang. For a loop the answer comes
// at the start, as it has no end of its own.
TEST_F(AudioManagerTest, EndCallbacksForLoopsNonLoopsAndMissingClipsOrSources) {
    AudioSource* s = am->GetFromPool();
    am->Play(s, clip(2), config(1, 3, 3, true), note("loop"), 0, false);
    EXPECT_EQ(calls, std::vector<std::string>{"loop"}) << "a loop calls back before Play returns";
    // Five seconds cover the 2 s clip more than twice, which shows that a loop does not call back
    // again on wrapping round.
    seconds(5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(calls.size(), 1u);

    AudioSource* t = am->GetFromPool();
    am->Play(t, nullptr, config(1, 3, 3), note("no clip"), 0, false);
    EXPECT_EQ(calls.back(), "no clip");
    EXPECT_FALSE(am->IsRegistered(3, t)) << "nothing registered without a clip";
    am->Play(nullptr, clip(1), config(1, 3, 3), note("no source"), 0, false);
    EXPECT_EQ(calls.back(), "no source");
    am->Stop(nullptr, 0, 3, note("stop nothing"), 0, false);
    EXPECT_EQ(calls.back(), "stop nothing");
    am->Play(t, nullptr, config(1, 3, 3), nullptr, 0, false); // no callback: nothing happens

    // Priority 0 keeps the source out of the registry, yet its end is still scheduled: nothing at
    // 1.375 s, the callback at 1.5 s.
    am->Play(t, clip(1.5f), config(1, 0, 3), note("once"), 0, false);
    seconds(1.375);
    EXPECT_EQ(calls.back(), "stop nothing");
    seconds(0.125);
    EXPECT_EQ(calls.back(), "once") << "after the clip's length";
    EXPECT_EQ(am->PoolSize(), 0u) << "returnPool false: not pooled";
}

TEST_F(AudioManagerTest, FadesInAndOutIncludingFadesLongerThanTheClip) {
    AudioSource* s = am->GetFromPool();
    // On this 2 s clip the volume rises from 0 to 0.8 during the first second, holds until 2 - 0.5
    // = 1.5 s and falls to 0 at 2 s. Inside a fade the checks only bound the volume, so they do
    // not fix the shape of the curve. Priority 0 keeps ducking passes from touching the source.
    am->Play(s, clip(2), config(0.8f, 0, 3, false, 1.0f, 0.5f), note("end"), 0, false);
    EXPECT_EQ(s->volume(), 0.0f) << "a fade-in starts from 0";
    seconds(0.5);
    EXPECT_GT(s->volume(), 0.0f);
    EXPECT_LT(s->volume(), 0.8f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(s->volume(), 0.8f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(s->volume(), 0.8f) << "the fade-out starts at length - fadeOutTime";
    seconds(0.25);
    EXPECT_LT(s->volume(), 0.8f);
    EXPECT_TRUE(calls.empty());
    seconds(0.25);
    EXPECT_EQ(calls, std::vector<std::string>{"end"});
    EXPECT_EQ(s->volume(), 0.0f);

    // A fade-out longer than the clip: the negative delay starts it part-way,
    // and the sound still ends with its clip.
    calls.clear();
    AudioSource* t = am->GetFromPool();
    // The fade-out would start at 1 - 3 = -2 s, so it enters at its 2 s mark and finishes at -2 +
    // 3 = 1 s, together with the clip. Until the first frame the volume is still the configured
    // 1.0.
    am->Play(t, clip(1), config(1.0f, 0, 3, false, 0, 3.0f), note("long fade"), 0, false);
    EXPECT_EQ(t->volume(), 1.0f);
    seconds(0.125);
    EXPECT_LT(t->volume(), 0.9f) << "already 2 s into a 3 s fade";
    seconds(0.75);
    EXPECT_TRUE(calls.empty());
    seconds(0.125);
    EXPECT_EQ(calls, std::vector<std::string>{"long fade"});

    // A negative fade-out counts as none.
    AudioSource* u = am->GetFromPool();
    // Taken literally, -2 would put the start of the fade at 1 + 2 = 3 s, after the clip is over.
    // The volume stays at 1.0 and the end still comes at 1 s.
    am->Play(u, clip(1), config(1.0f, 0, 3, false, 0, -2.0f), note("negative"), 0, false);
    seconds(0.875);
    EXPECT_EQ(u->volume(), 1.0f);
    EXPECT_EQ(calls.back(), "long fade");
    seconds(0.125);
    EXPECT_EQ(calls.back(), "negative");
}

// At scale 0.5 one second of frames is half a second of game time, so the 1 s clip on a ends after
// 2 s of frames. The one on b is started with isInBattle 1 and ends after 1 s.
TEST_F(AudioManagerTest, FadesFollowTheGameTimeScaleExceptInBattle) {
    engine::Time::setTimeScale(0.5f);
    AudioSource* a = am->GetFromPool();
    AudioSource* b = am->GetFromPool();
    am->Play(a, clip(1), config(1, 0, 3), note("scaled"), 0, false);
    am->Play(b, clip(1), config(1, 0, 3), note("battle"), 1, false);
    seconds(1.0);
    EXPECT_EQ(calls, std::vector<std::string>{"battle"}) << "isInBattle 1 ignores the time scale";
    seconds(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"battle", "scaled"}));
}

// The looping source at priority 9 serves as a probe: it sits at 0.8 while the source at priority
// 1 is registered and goes back to 1.0 as soon as that registration is gone.
TEST_F(AudioManagerTest, StopEndsTheSoundWithItsOwnCallbackAndPoolsOnlyAfterAFade) {
    am->InitSoundPriority(80, 2, 2);
    AudioSource* s = am->GetFromPool();
    AudioSource* low = am->GetFromPool();
    am->Play(low, clip(10), config(1, 9, 3, true), nullptr, 0, false);
    am->Play(s, clip(2), config(1, 1, 3), note("play"), 0, true);
    EXPECT_FLOAT_EQ(low->volume(), 0.8f);
    seconds(0.5);
    // With a fade time of 0 everything happens before Stop returns: its callback, clearing the
    // clip and the pass that releases the loop.
    am->Stop(s, 0, 1, note("stop"), 0, true);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->clip(), nullptr);
    EXPECT_FLOAT_EQ(low->volume(), 1.0f) << "released at once";
    EXPECT_EQ(am->PoolSize(), 0u) << "a stop without fade does not pool, whatever returnPool says";
    // The stopped clip would have ended 1.5 s from here, so waiting 3 s proves that its scheduled
    // end was cancelled and not merely late.
    seconds(3);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"}) << "the Play callback never runs";

    calls.clear();
    am->Play(s, clip(2), config(1, 1, 3), note("play"), 0, true);
    seconds(0.5);
    // With a fade the source keeps playing for 0.5 s, and the callback, the stop and the return to
    // the pool wait until then. The Play's own end, due 1 s after that, must not follow.
    am->Stop(s, 0.5f, 1, note("faded"), 0, true);
    EXPECT_TRUE(s->isPlaying());
    seconds(0.25);
    EXPECT_LT(s->volume(), 1.0f);
    EXPECT_GT(s->volume(), 0.0f);
    EXPECT_TRUE(calls.empty());
    seconds(0.25);
    EXPECT_EQ(calls, std::vector<std::string>{"faded"});
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(low->volume(), 1.0f);
    EXPECT_EQ(am->PoolSize(), 1u) << "pooled after the fade";
    seconds(3);
    EXPECT_EQ(calls, std::vector<std::string>{"faded"});
}

// Stop always ends what the earlier Play scheduled, also when the source no
// longer plays: the source reused afterwards is not stopped by that Play's
// end, and its callback does not run.
TEST_F(AudioManagerTest, StopOfASourceThatIsNotPlayingCancelsTheEarlierPlaysEnd) {
    AudioSource* s = am->GetFromPool();
    am->Play(s, clip(1), config(1, 2, 3), note("first play"), 0, false);
    seconds(0.25);
    am->Pause(s);
    EXPECT_FALSE(s->isPlaying());
    // Pause has made isPlaying false, so the 0.5 s fade is ignored: the callback comes at once
    // and, as in a stop without fade, returnPool has no effect.
    am->Stop(s, 0.5f, 2, note("stop"), 0, true);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    EXPECT_FALSE(am->IsRegistered(2, s));
    EXPECT_EQ(am->PoolSize(), 0u) << "not pooled";
    am->UnPause(s);
    EXPECT_FALSE(s->isPlaying()) << "a stopped source stays silent";

    // Played directly afterwards (as a script may): the first play's end,
    // due at 1 s, neither stops it nor calls back.
    s->setClip(clip(3));
    s->play();
    // This runs to 1.75 s after the first Play, past the 1 s at which its clip would have ended.
    // The 3 s clip set by hand must still be playing.
    seconds(1.5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NE(s->clip(), nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    s->stop();

    // A 2 s clip checked at 1 s and at 2 s: one callback, at its own length, and the registration
    // holds until then.
    am->Play(s, clip(2), config(1, 2, 3), note("second play"), 0, false);
    seconds(1.0);
    EXPECT_TRUE(s->isPlaying()) << "nothing of the first play is left to stop the second";
    EXPECT_TRUE(am->IsRegistered(2, s));
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    seconds(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "second play"}));
}

// A Play on a source that still plays replaces the earlier play: the earlier
// end and callback go, and so does its registration under another priority.
TEST_F(AudioManagerTest, PlayingASourceAgainReplacesItsEarlierPlay) {
    am->InitSoundPriority(50, 2, 2);
    AudioSource* other = am->GetFromPool();
    // Registered by hand at priority 4 and type 3, this source shows which priority is the top:
    // 0.5 while the other plays at 2, and 1.0 once it has moved to 6.
    am->AddSoundSource(4, other, 3);
    AudioSource* s = am->GetFromPool();
    am->Play(s, clip(1), config(1, 2, 3), note("a"), 0, false);
    EXPECT_FLOAT_EQ(other->volume(), 0.5f);
    seconds(0.5);
    // The registration under 2 has to go before 6 is added. Left behind, it would keep 2 as the
    // top and hold the source at priority 4 down for good.
    am->Play(s, clip(2), config(0.9f, 6, 3), note("b"), 0, false);
    EXPECT_FALSE(am->IsRegistered(2, s)) << "the earlier registration goes";
    EXPECT_TRUE(am->IsRegistered(6, s));
    EXPECT_FLOAT_EQ(other->volume(), 1.0f);
    // Now 1.5 s after the first Play, past the end of its 1 s clip. The replacement started at 0.5
    // s and ends at 2.5 s, and the replaced callback is dropped rather than called early.
    seconds(1.0);
    EXPECT_TRUE(s->isPlaying()) << "not stopped at the first clip's end";
    EXPECT_TRUE(calls.empty());
    seconds(1.0);
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
}

TEST_F(AudioManagerTest, ThePoolHandsOutTheLastReturnedSourceAndGetTakesFromIt) {
    AudioSource* a = am->GetFromPool();
    AudioSource* b = am->Get(7);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->sceneObject(), am->sceneObject()) << "sources live on the manager's object";
    a->setVolume(0.2f);
    a->setPitch(2.0f);
    // Volume and pitch go back to 1 on return, not on the next handout, so a pooled source carries
    // nothing over to its next user. The second return of b must not add it again, or two callers
    // could be given the same source.
    am->ReturnToPool(a);
    am->ReturnToPool(b);
    am->ReturnToPool(b);
    EXPECT_EQ(am->PoolSize(), 2u) << "a source is pooled once";
    EXPECT_EQ(a->volume(), 1.0f);
    EXPECT_EQ(a->pitch(), 1.0f);
    EXPECT_EQ(am->Get(1), b) << "Get takes from the pool, last in first out";
    EXPECT_EQ(am->GetFromPool(), a);
    // Both pooled sources have been taken out, so the next request has to add a component to the
    // manager's object.
    const std::size_t before = am->sceneObject()->getComponents<AudioSource>().size();
    AudioSource* fresh = am->GetFromPool();
    EXPECT_NE(fresh, a);
    EXPECT_EQ(am->sceneObject()->getComponents<AudioSource>().size(), before + 1) << "an empty pool adds a source";

    am->ReturnToPool(fresh);
    // Destroyed while still in the pool. The frame that follows lets the destruction take effect;
    // GetFromPool then drops the dead entry and makes a new source, leaving the pool empty.
    engine::destroy(fresh);
    tick(kStep);
    const std::size_t left = am->sceneObject()->getComponents<AudioSource>().size();
    AudioSource* next = am->GetFromPool();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isDestroyed()) << "a destroyed pooled source is not handed out";
    EXPECT_EQ(am->sceneObject()->getComponents<AudioSource>().size(), left + 1) << "a new one is made instead";
    EXPECT_EQ(am->PoolSize(), 0u);
}

TEST_F(AudioManagerTest, DestroyAudioDestroysEverySourceAndEmptiesRegistryAndPool) {
    AudioSource* a = am->GetFromPool();
    AudioSource* b = am->GetFromPool();
    // This source sits on another object but is registered with the manager. It drops out of the
    // registry with the rest, yet it is not destroyed.
    AudioSource* own = ownSource();
    am->AddSoundSource(3, a, 3);
    am->AddSoundSource(3, own, 3);
    am->ReturnToPool(b);
    EXPECT_TRUE(am->AddSpecialEffectSound("boom", 10));
    am->Play(a, clip(1), config(1, 3, 3), note("a"), 0, false);
    am->DestroyAudio();
    tick(kStep);
    EXPECT_TRUE(am->sceneObject()->getComponents<AudioSource>().empty());
    EXPECT_FALSE(own->isDestroyed()) << "only the manager's own sources";
    EXPECT_TRUE(am->RegisteredPriorities().empty());
    EXPECT_EQ(am->PoolSize(), 0u);
    EXPECT_EQ(am->SpecialSoundList(), std::vector<std::string>{"boom"}) << "special names stay";
    // Two seconds run past the end of the 1 s clip, so an end left scheduled would show up in
    // calls.
    seconds(2);
    EXPECT_TRUE(calls.empty()) << "a destroyed source's end never comes";
    EXPECT_TRUE(am->sceneObject()->getComponent<engine::AudioListener>());
}

TEST_F(AudioManagerTest, DestroyedSourcesStayRegisteredAndTheDuckingPassSkipsThem) {
    am->InitSoundPriority(50, 2, 2);
    AudioSource* gone = ownSource("gone");
    AudioSource* low = ownSource("low");
    am->AddSoundSource(1, gone, 3);
    am->AddSoundSource(8, low, 3);
    // Destroying the object does not unregister the source. Its entry reads back as null and still
    // counts as priority 1, so the source at 8 gets 0.5 x 1.0. Only RemoveSoundSource frees the
    // priority, as the earlier release from 2 to 5 shows.
    engine::destroy(gone->sceneObject());
    tick(kStep);
    am->SetSoundPriority();
    auto entries = am->RegisteredSources(1);
    ASSERT_EQ(entries.size(), 1u) << "left in place";
    EXPECT_EQ(entries[0].first, nullptr);
    EXPECT_FLOAT_EQ(low->volume(), 0.5f) << "the destroyed entry still holds the top";
}

TEST_F(AudioManagerTest, SkillSoundsRegisterUnderTheirPriorityWithoutAPass) {
    // The second and third arguments are the priorities for skills and drive skills: true in
    // AddSkillSounds selects 4, false selects 3. One source may be registered under both, and the
    // null in the list is skipped.
    am->InitSoundPriority(50, 3, 4);
    // AddSoundSource would refuse type 3 at sound volume 0. AddSkillSounds registers it all the
    // same.
    am->SetSoundVolume(0);
    AudioSource* a = ownSource("a");
    AudioSource* b = ownSource("b");
    am->AddSkillSounds(true, {a, nullptr, b});
    am->AddSkillSounds(false, {a});
    EXPECT_EQ(am->RegisteredSources(4), (std::vector<std::pair<AudioSource*, int>>{{a, 3}, {b, 3}}))
        << "drive skill, type 3, no volume test";
    EXPECT_TRUE(am->IsRegistered(3, a));
    EXPECT_EQ(a->volume(), 1.0f) << "no ducking pass";
    am->RemoveSkillSounds(true, {a});
    // Only a was registered under 3, so removing b there changes nothing: b stays under 4 and a
    // under 3.
    am->RemoveSkillSounds(false, {b});
    EXPECT_EQ(am->RegisteredSources(4), (std::vector<std::pair<AudioSource*, int>>{{b, 3}}));
    EXPECT_TRUE(am->IsRegistered(3, a));
}

TEST_F(AudioManagerTest, ASpecialEffectNameBlocksTheSameEffectForItsDurationOfGameTime) {
    EXPECT_TRUE(am->AddSpecialEffectSound("thunder", 0.1f));
    EXPECT_FALSE(am->AddSpecialEffectSound("thunder", 0.1f)) << "same frame: refused";
    EXPECT_TRUE(am->AddSpecialEffectSound("rain", 0.5f));
    // One frame of 0.125 s is longer than the 0.1 s given for thunder and shorter than the 0.5 s
    // for rain, so just the first name is free again.
    tick(0.125);
    EXPECT_TRUE(am->AddSpecialEffectSound("thunder", 0.1f)) << "after 0.1 s of game time";
    EXPECT_FALSE(am->AddSpecialEffectSound("rain", 0.5f));

    engine::Time::setTimeScale(0.5f);
    seconds(0.625); // 0.3125 s of game time since rain
    EXPECT_FALSE(am->AddSpecialEffectSound("rain", 0.5f)) << "game time, not real time";
    // This adds 0.25 s of game time and takes rain past its 0.5 s. The refused attempts have not
    // prolonged the block: counted from the last refusal, only 0.25 s would have passed.
    seconds(0.5);
    EXPECT_TRUE(am->AddSpecialEffectSound("rain", 0.5f));
    EXPECT_EQ(m_log->count(engine::LogLevel::Warning) + m_log->count(engine::LogLevel::Error), 0) << "no log";
}

TEST_F(AudioManagerTest, LuaScriptsPlayStopAndSetVolumes) {
    auto beep = clip(1, "beep");
    auto theme = clip(10, "theme");
    engine::lua::State lua;
    lua.applyBindings();
    lua.setGlobal("beep", beep);
    lua.setGlobal("theme", theme);
    // Names without local are Lua globals, so music and log outlive this chunk and can be used by
    // the second script and read from C++. The theme is a loop and logs at once, while the beep
    // logs when it ends.
    lua.run(R"(
        local AM = Client.Library.AudioManager.Instance
        AM:InitSoundPriority(60, 2, 3)
        AM:SetMusicVolume(0.5)
        AM.m_orgSoundVolume = 0.75
        log = {}
        music = AM:GetFromPool()
        local cfg = Client.Library.AudioConfig()
        cfg.volume = 1; cfg.isLoop = true; cfg.priority = 5; cfg.type = 1
        AM:Play(music, theme, cfg, function() log[#log + 1] = "music" end, 0, false)
        sfx = AM:Get(0)
        local one = Client.Library.AudioConfig()
        one.priority = 1; one.type = 3; one.volume = 0.5; one.fadeOutTime = 0.25
        AM:Play(sfx, beep, one, function() log[#log + 1] = "beep" end, 1, true)
        firstSpecial = AM:AddSpecialEffectSound("fx", 1)
        secondSpecial = AM:AddSpecialEffectSound("fx", 1)
    )");
    EXPECT_FLOAT_EQ(am->SoundPriorityVolume(), 0.6f);
    EXPECT_EQ(am->m_orgSoundVolume, 0.75f);
    EXPECT_TRUE(lua.global<bool>("firstSpecial"));
    EXPECT_FALSE(lua.global<bool>("secondSpecial"));
    auto* music = lua.global<AudioSource*>("music");
    ASSERT_TRUE(music);
    // The three factors are the ducking of 60 / 100, the stored music volume and the fixed 0.8 for
    // music: 0.6 x 0.5 x 0.8 = 0.24. The config volume of 1 was overwritten by the beep's pass.
    EXPECT_FLOAT_EQ(music->volume(), 0.6f * 0.5f * 0.8f) << "ducked by the beep's priority 1";
    seconds(1.0);
    EXPECT_FLOAT_EQ(music->volume(), 0.5f * 0.8f) << "released when the beep ended";
    lua.run(R"(
        local AM = Client.Library.AudioManager.Instance
        AM:Stop(music, 0, 5, function() log[#log + 1] = "stopped" end, 0, false)
        result = table.concat(log, ",")
    )");
    EXPECT_EQ(lua.global<std::string>("result"), "music,beep,stopped");
    EXPECT_FALSE(music->isPlaying());
    // Of the two sources only the beep's was played with returnPool true; the music was stopped
    // without a fade.
    EXPECT_EQ(am->PoolSize(), 1u) << "the beep's source went back to the pool";
}

} // namespace
