// The filter components, the reverb filter and reverb zones on the real kit: their clamps and defaults,
// the units they make and the parameters they send, their place on a source's wet group and the
// listener's FX group, the low-pass level curve driven by the source, the preset table against OpenAL's
// reverb presets, and what survives a kit restart.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
class AudioFilterTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        StartManager();
        m_Clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
        m_Clip->Reset();
        const std::vector<uint8_t> wav = MonoWav(44100 * 10, 44100);
        EXPECT_TRUE(m_Clip->SetAudioData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, false, 20, 0));
    }
    void TearDown() override
    {
        for (Nerin::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        DestroySingleObject(m_Clip);
        AudioManagerTest::TearDown();
    }
    Nerin::GameObject* Make(const char* name, const char* a, const char* b = nullptr, const char* c = nullptr)
    {
        TestGameObjectDesc desc = { .name = name };
        for (const char* component : { a, b, c })
            if (component != nullptr)
                desc.components.push_back(component);
        Nerin::GameObject& go = MakeGameObject(desc);
        m_Objects.push_back(&go);
        return &go;
    }
    AudioKitSystem& Kit() { return *m_Manager->GetKitSystem(); }
    std::vector<AudioKitDSP> Chain(AudioKitChannelGroup group)
    {
        int count = 0;
        EXPECT_EQ(Kit().ChannelGroupGetNumDSPs(group, &count), kAudioKitOk);
        std::vector<AudioKitDSP> units(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(Kit().ChannelGroupGetDSP(group, i, &units[size_t(i)]), kAudioKitOk);
        return units;
    }
    float Parameter(AudioKitDSP dsp, int index)
    {
        float value = -12345.0F;
        EXPECT_EQ(Kit().DSPGetParameter(dsp, index, &value), kAudioKitOk);
        return value;
    }
    bool Bypassed(AudioKitDSP dsp)
    {
        bool bypass = false;
        EXPECT_EQ(Kit().DSPGetBypass(dsp, &bypass), kAudioKitOk);
        return bypass;
    }

    AudioClip* m_Clip = nullptr;
    std::vector<Nerin::GameObject*> m_Objects;
};

AnimationCurve LevelLine(float from, float to)
{
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0F, from), AnimationCurve::Keyframe(1.0F, to)};
    keys[0].outSlope = keys[1].inSlope = to - from;
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    return curve;
}
} // namespace

TEST_F(AudioFilterTest, CheckConsistencyClampsEachFieldIntoItsRange)
{
    Nerin::GameObject* go = Make("filters", "AudioSource", "AudioEchoFilter", "AudioChorusFilter");
    AddComponents(*go, "AudioLowPassFilter", nullptr);
    auto* echo = go->QueryComponent<AudioEchoFilter>();
    auto* chorus = go->QueryComponent<AudioChorusFilter>();
    auto* lowPass = go->QueryComponent<AudioLowPassFilter>();
    struct EchoCase
    {
        uint32_t delay, expected;
    };
    const EchoCase kEcho[] = {{3, 10}, {9000, 5000}, {0x80000000U, 10}, {0xFFFFFFFFU, 10}, {700, 700}};
    for (const EchoCase& c : kEcho)
    {
        echo->SetDelay(c.delay);
        EXPECT_EQ(echo->GetDelay(), c.delay) << "a script's value is stored unclamped";
        echo->CheckConsistency();
        EXPECT_EQ(echo->GetDelay(), c.expected) << c.delay;
    }
    chorus->SetDelay(0.0F);
    chorus->SetRate(25.0F);
    chorus->SetDepth(-1.0F);
    chorus->CheckConsistency();
    EXPECT_FLOAT_EQ(chorus->GetDelay(), 0.1F);
    EXPECT_EQ(chorus->GetRate(), 20.0F);
    EXPECT_EQ(chorus->GetDepth(), 0.0F);
    chorus->SetFeedback(0.7F);
    EXPECT_EQ(chorus->GetFeedback(), 0.0F);
    lowPass->SetCutoffFrequency(5.0F);
    lowPass->SetLowpassResonanceQ(11.0F);
    lowPass->CheckConsistency();
    EXPECT_EQ(lowPass->GetCutoffFrequency(), 10.0F);
    EXPECT_EQ(lowPass->GetLowpassResonanceQ(), 10.0F);
    // Reset: one key at time 0 of 1 - 5000 / 22000.
    lowPass->Reset();
    ASSERT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    EXPECT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKey(0).time, 0.0F);
    EXPECT_FLOAT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKey(0).value, 1.0F - 5000.0F / 22000.0F);
}

TEST_F(AudioFilterTest, EachFilterSendsItsFieldsToItsUnitByIndex)
{
    Nerin::GameObject* go = Make("filters", "AudioSource", "AudioEchoFilter", "AudioChorusFilter");
    AddComponents(*go, "AudioHighPassFilter", "AudioDistortionFilter", "AudioLowPassFilter", nullptr);
    auto* echo = go->QueryComponent<AudioEchoFilter>();
    echo->SetDelay(250);
    echo->SetDecayRatio(0.25F);
    echo->SetWetMix(0.75F);
    echo->SetDryMix(0.5F);
    const AudioKitDSP echoUnit = echo->GetDSP();
    ASSERT_TRUE(echoUnit);
    echo->Update();
    int type = 0;
    ASSERT_EQ(Kit().DSPGetType(echoUnit, &type), kAudioKitOk);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(Parameter(echoUnit, 0), 250.0F);
    EXPECT_EQ(Parameter(echoUnit, 1), 0.25F);
    EXPECT_EQ(Parameter(echoUnit, 2), 0.0F) << "the channel count is never set";
    EXPECT_EQ(Parameter(echoUnit, 3), 0.5F);
    EXPECT_EQ(Parameter(echoUnit, 4), 0.75F);

    auto* chorus = go->QueryComponent<AudioChorusFilter>();
    const float chorusValues[7] = {0.1F, 0.2F, 0.3F, 0.4F, 12.0F, 3.0F, 0.6F};
    chorus->SetDryMix(chorusValues[0]);
    chorus->SetWetMix1(chorusValues[1]);
    chorus->SetWetMix2(chorusValues[2]);
    chorus->SetWetMix3(chorusValues[3]);
    chorus->SetDelay(chorusValues[4]);
    chorus->SetRate(chorusValues[5]);
    chorus->SetDepth(chorusValues[6]);
    const AudioKitDSP chorusUnit = chorus->GetDSP();
    chorus->Update();
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(Parameter(chorusUnit, i), chorusValues[i]) << "chorus " << i;

    auto* highPass = go->QueryComponent<AudioHighPassFilter>();
    highPass->SetCutoffFrequency(1234.0F);
    highPass->SetHighpassResonanceQ(2.5F);
    const AudioKitDSP highPassUnit = highPass->GetDSP();
    highPass->Update();
    EXPECT_EQ(Parameter(highPassUnit, 0), 1234.0F);
    EXPECT_EQ(Parameter(highPassUnit, 1), 2.5F);
    auto* distortion = go->QueryComponent<AudioDistortionFilter>();
    distortion->SetDistortionLevel(0.8F);
    const AudioKitDSP distortionUnit = distortion->GetDSP();
    distortion->Update();
    EXPECT_FLOAT_EQ(Parameter(distortionUnit, 0), 0.8F);
    ASSERT_EQ(Kit().DSPGetType(go->QueryComponent<AudioLowPassFilter>()->GetDSP(), &type), kAudioKitOk);
    EXPECT_EQ(type, 3);
}

TEST_F(AudioFilterTest, FiltersChainOnThePlayingSourcesWetGroupAndDisablingOnlyBypassesInPlace)
{
    Nerin::GameObject* go = Make("speaker", "AudioSource", "AudioLowPassFilter", "AudioEchoFilter");
    auto* source = go->QueryComponent<AudioSource>();
    source->SetAudioClip(m_Clip);
    source->Play();
    auto* lowPass = go->QueryComponent<AudioLowPassFilter>();
    auto* echo = go->QueryComponent<AudioEchoFilter>();
    std::vector<AudioKitDSP> chain = Chain(source->GetWetGroup());
    ASSERT_EQ(chain.size(), 2U);
    EXPECT_EQ(chain[0], lowPass->GetDSP());
    EXPECT_EQ(chain[1], echo->GetDSP());
    EXPECT_FALSE(Bypassed(chain[0]));

    lowPass->SetEnabled(false);
    EXPECT_EQ(Chain(source->GetWetGroup()), chain) << "a disabled filter keeps its place";
    EXPECT_TRUE(Bypassed(chain[0]));
    EXPECT_FALSE(Bypassed(chain[1]));
    lowPass->SetEnabled(true);
    EXPECT_EQ(Chain(source->GetWetGroup()), chain);
    EXPECT_FALSE(Bypassed(chain[0]));

    // A filter added while the source plays joins the chain at once, last.
    AddComponents(*go, "AudioDistortionFilter", nullptr);
    chain = Chain(source->GetWetGroup());
    ASSERT_EQ(chain.size(), 3U);
    EXPECT_EQ(chain[2], go->QueryComponent<AudioDistortionFilter>()->GetDSP());

    // Stopping takes the units off; playing again puts them back in component order.
    source->Stop(true);
    EXPECT_TRUE(Chain(source->GetWetGroup()).empty());
    source->Play();
    EXPECT_EQ(Chain(source->GetWetGroup()), chain);
}

TEST_F(AudioFilterTest, ListenerFiltersRunOnTheFXGroupAndAreReleasedWhenTheKitCloses)
{
    Nerin::GameObject* ears = Make("ears", "AudioListener", "AudioHighPassFilter", "AudioReverbFilter");
    const AudioKitChannelGroup fx = m_Manager->GetChannelGroup(AudioManager::kGroupFXIgnoreVolume);
    auto* highPass = ears->QueryComponent<AudioHighPassFilter>();
    auto* reverb = ears->QueryComponent<AudioReverbFilter>();
    const std::vector<AudioKitDSP> chain = Chain(fx);
    ASSERT_EQ(chain.size(), 2U);
    EXPECT_EQ(chain[0], highPass->GetDSP());
    EXPECT_EQ(chain[1], reverb->GetDSP());
    ears->QueryComponent<AudioListener>()->ApplyFilters();
    EXPECT_EQ(Chain(fx), chain) << "applying again moves the units, never doubles them";

    // A restart releases every unit and connects new ones; the old handles are stale.
    m_Manager->ReloadKitSounds();
    const std::vector<AudioKitDSP> after = Chain(m_Manager->GetChannelGroup(AudioManager::kGroupFXIgnoreVolume));
    ASSERT_EQ(after.size(), 2U);
    EXPECT_EQ(after[0], highPass->GetDSP());
    for (AudioKitDSP old : chain)
    {
        bool bypass = false;
        EXPECT_EQ(Kit().DSPGetBypass(old, &bypass), kAudioKitErrInvalidHandle);
    }
}

TEST_F(AudioFilterTest, TheLowPassCutoffFollowsItsLevelCurveOverTheSourcesDistance)
{
    Make("ears", "AudioListener");
    Nerin::GameObject* go = Make("speaker", "AudioSource", "AudioLowPassFilter");
    auto* source = go->QueryComponent<AudioSource>();
    auto* lowPass = go->QueryComponent<AudioLowPassFilter>();
    source->SetAudioClip(m_Clip);
    source->SetMaxDistance(500.0F);
    source->Play();
    // The default curve of one key leaves the cutoff alone.
    go->GetComponent<Transform>().SetPosition(Vector3f(0.0F, 0.0F, 250.0F));
    m_Manager->Update();
    EXPECT_EQ(lowPass->GetCutoffFrequency(), 5000.0F);

    lowPass->SetCustomLowpassLevelCurve(LevelLine(0.0F, 1.0F));
    struct Case
    {
        float z, cutoff;
    };
    const Case kCases[] = {{250.0F, 11005.0F}, {500.0F, 10.0F}, {0.0F, 22000.0F}, {900.0F, 10.0F}};
    for (const Case& c : kCases)
    {
        go->GetComponent<Transform>().SetPosition(Vector3f(0.0F, 0.0F, c.z));
        m_Manager->Update();
        EXPECT_NEAR(lowPass->GetCutoffFrequency(), c.cutoff, 0.01F) << "at " << c.z;
        EXPECT_NEAR(Parameter(lowPass->GetDSP(), 0), c.cutoff, 0.01F) << "the unit gets it at " << c.z;
    }
}

TEST_F(AudioFilterTest, TheReverbFiltersPresetCopyReplacesTheRoomButKeepsDryLevelRolloffAndReflectionsDelay)
{
    Nerin::GameObject* go = Make("room", "AudioSource", "AudioReverbFilter");
    auto* reverb = go->QueryComponent<AudioReverbFilter>();
    EXPECT_EQ(reverb->GetReverbPreset(), 27);
    EXPECT_EQ(reverb->GetReflectionsLevel(), -10000.0F);
    EXPECT_EQ(reverb->GetRoom(), 0.0F);
    EXPECT_EQ(reverb->GetRoomRolloff(), 10.0F);
    reverb->CheckConsistency();
    EXPECT_EQ(reverb->GetRoomRolloff(), 0.0F);

    reverb->SetDryLevel(-300.0F);
    reverb->SetReflectionsDelay(0.05F);
    reverb->SetRoom(-123.0F);
    EXPECT_EQ(reverb->GetRoom(), -123.0F) << "preset 27 keeps its own values";
    reverb->SetReverbPreset(0);
    EXPECT_EQ(reverb->GetRoom(), -10000.0F);
    EXPECT_EQ(reverb->GetRoomHF(), -10000.0F);
    EXPECT_EQ(reverb->GetDryLevel(), -300.0F);
    EXPECT_FLOAT_EQ(reverb->GetReflectionsDelay(), 0.05F);
    reverb->SetRoom(-50.0F);
    EXPECT_EQ(reverb->GetRoom(), -10000.0F) << "a copied field is replaced at once";

    reverb->SetReverbPreset(7);
    const AudioKitReverbProperties& row = *GetReverbPreset(7);
    const AudioKitDSP unit = reverb->GetDSP();
    reverb->Update();
    const float expected[14] = {-300.0F,         float(row.room), float(row.roomHF), row.decayTime, row.decayHFRatio, float(row.reflections),
                                0.05F,           float(row.reverb), row.reverbDelay, row.diffusion, row.density,      row.hfReference,
                                float(row.roomLF), row.lfReference};
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(Parameter(unit, i), expected[i]) << "parameter " << i;

    // A negative preset selects no row and reads before none: the fields stay the component's own.
    reverb->SetReverbPreset(-3);
    reverb->SetRoom(-222.0F);
    EXPECT_EQ(reverb->GetRoom(), -222.0F);
    EXPECT_EQ(GetReverbPreset(-1), nullptr);
    EXPECT_EQ(GetReverbPreset(27), nullptr);
}

TEST_F(AudioFilterTest, PresetsOneToTwentySixAreOpenALsReverbPresets)
{
    std::ostringstream rows;
    for (int p = 1; p < kReverbPresetCount; ++p)
    {
        const AudioKitReverbProperties& r = *GetReverbPreset(p);
        EXPECT_EQ(r.instance, 0);
        EXPECT_EQ(r.decayLFRatio, 1.0F);
        rows << p << " " << r.environment << " " << r.environmentDiffusion << " " << r.room << " " << r.roomHF << " " << r.roomLF << " "
             << r.decayTime << " " << r.decayHFRatio << " " << r.decayLFRatio << " " << r.reflections << " " << r.reflectionsDelay << " "
             << r.reverb << " " << r.reverbDelay << " " << r.modulationTime << " " << r.modulationDepth << " " << r.hfReference << " "
             << r.lfReference << "\n";
    }
    const std::string text = rows.str();
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/reverb_presets.py", "", std::vector<uint8_t>(text.begin(), text.end())));
    // Row 0 is "off": no room at all, the user record's flags.
    EXPECT_EQ(GetReverbPreset(0)->room, -10000);
    EXPECT_EQ(GetReverbPreset(0)->flags, 0x33FU);
}

TEST_F(AudioFilterTest, AZoneSendsItsPresetsRowOrItsOwnRecordAndCheckesItsDistances)
{
    Nerin::GameObject* go = Make("cave", "AudioReverbZone");
    go->GetComponent<Transform>().SetPosition(Vector3f(3.0F, 4.0F, 5.0F));
    auto* zone = go->QueryComponent<AudioReverbZone>();
    ASSERT_TRUE(zone->GetKitReverb());
    EXPECT_EQ(zone->GetReverbPreset(), 1);
    EXPECT_EQ(zone->GetRoom(), -1000) << "made with preset 1's values";

    zone->SetRoom(-5);
    zone->SetRoomRolloffFactor(4.0F);
    zone->SetReverbPreset(5);
    const AudioKitReverbProperties& row = *GetReverbPreset(5);
    EXPECT_EQ(zone->GetRoom(), row.room);
    EXPECT_EQ(zone->GetReverb(), row.reverb);
    EXPECT_EQ(zone->GetDecayTime(), row.decayTime);
    EXPECT_EQ(zone->GetRoomRolloffFactor(), 0.0F);
    zone->SetReflections(-20);
    AudioKitReverbProperties sent;
    ASSERT_EQ(Kit().ReverbGetProperties(zone->GetKitReverb(), &sent), kAudioKitOk);
    EXPECT_EQ(sent.reflections, row.reflections) << "row 5 whatever the fields say";
    EXPECT_EQ(sent.environment, 4);
    EXPECT_EQ(sent.flags, 0x3FU);

    // The same preset again does nothing: the changed field stays.
    zone->SetReverbPreset(5);
    EXPECT_EQ(zone->GetReflections(), -20);

    // A user preset sends the fields; so does a negative one, which no row matches.
    for (int preset : {27, -1})
    {
        zone->SetReverbPreset(preset);
        zone->SetRoom(-700);
        zone->SetDecayTime(30.0F);
        ASSERT_EQ(Kit().ReverbGetProperties(zone->GetKitReverb(), &sent), kAudioKitOk);
        EXPECT_EQ(sent.environment, -1) << preset;
        EXPECT_EQ(sent.room, -700) << preset;
        EXPECT_EQ(sent.decayTime, 20.0F) << preset << ": VerifyValues clamps";
        EXPECT_EQ(sent.modulationTime, 0.25F);
        EXPECT_EQ(sent.flags, 0x33FU);
    }

    zone->SetMinDistance(8.0F);
    zone->SetMaxDistance(2.0F);
    EXPECT_EQ(zone->GetMaxDistance(), 8.0F);
    zone->SetMinDistance(-1.0F);
    EXPECT_EQ(zone->GetMinDistance(), 0.0F);
    go->GetComponent<Transform>().SetPosition(Vector3f(-1.0F, 0.0F, 2.0F));
    m_Manager->Update();
    AudioKitVector position;
    float minDistance = -1.0F, maxDistance = -1.0F;
    ASSERT_EQ(Kit().ReverbGet3DAttributes(zone->GetKitReverb(), &position, &minDistance, &maxDistance), kAudioKitOk);
    EXPECT_EQ(position.x, -1.0F);
    EXPECT_EQ(position.z, 2.0F);
    EXPECT_EQ(minDistance, 0.0F);
    EXPECT_EQ(maxDistance, 8.0F);

    // Disabling deactivates; a restart makes a new reverb with the zone's values.
    bool active = false;
    zone->SetEnabled(false);
    ASSERT_EQ(Kit().ReverbGetActive(zone->GetKitReverb(), &active), kAudioKitOk);
    EXPECT_FALSE(active);
    zone->SetEnabled(true);
    const AudioKitReverb old = zone->GetKitReverb();
    m_Manager->ReloadKitSounds();
    ASSERT_TRUE(zone->GetKitReverb());
    EXPECT_EQ(Kit().ReverbGetActive(old, &active), kAudioKitErrInvalidHandle);
    ASSERT_EQ(Kit().ReverbGetProperties(zone->GetKitReverb(), &sent), kAudioKitOk);
    EXPECT_EQ(sent.room, -700);
}

namespace
{
std::vector<uint8_t> PythonFilterBytes(const char* kind)
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/make_filters.py", kind));
    return run.Output();
}

template<class T>
T* Standalone()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault));
    object->Reset();
    return object;
}

TypeTree TreeOf(Object& object, const char* className, int version)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, reinterpret_cast<char*>(&object), 4096);
    proxy.BeginTransfer("Base", className, reinterpret_cast<char*>(&object), kNoTransferFlags);
    static_cast<AudioLowPassFilter&>(object).Transfer(proxy);
    proxy.EndTransfer();
    tree.m_Version = version;
    return tree;
}
} // namespace

TEST_F(AudioFilterTest, StoredLayoutsMatchBytesWrittenWithPythonsStruct)
{
    auto* lowPass = Standalone<AudioLowPassFilter>();
    lowPass->SetCutoffFrequency(1234.5F);
    lowPass->SetLowpassResonanceQ(2.5F);
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0F, 0.0F), AnimationCurve::Keyframe(250.0F, 1.0F)};
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = 1.0F;
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    lowPass->SetCustomLowpassLevelCurve(curve);
    auto* echo = Standalone<AudioEchoFilter>();
    echo->SetDelay(750);
    echo->SetDecayRatio(0.25F);
    echo->SetWetMix(0.5F);
    echo->SetDryMix(0.75F);
    auto* chorus = Standalone<AudioChorusFilter>();
    chorus->SetDryMix(0.1F);
    chorus->SetWetMix1(0.2F);
    chorus->SetWetMix2(0.3F);
    chorus->SetWetMix3(0.4F);
    chorus->SetDelay(12.0F);
    chorus->SetRate(3.0F);
    chorus->SetDepth(0.6F);
    auto* reverb = Standalone<AudioReverbFilter>();
    reverb->SetDryLevel(-100);
    reverb->SetRoom(-200);
    reverb->SetRoomHF(-300);
    reverb->SetRoomRolloff(-1);
    reverb->SetDecayTime(2.5F);
    reverb->SetDecayHFRatio(0.75F);
    reverb->SetReflectionsLevel(-400);
    reverb->SetReverbLevel(500);
    reverb->SetReverbDelay(0.05F);
    reverb->SetDiffusion(90);
    reverb->SetDensity(80);
    reverb->SetHFReference(4000);
    reverb->SetRoomLF(-600);
    reverb->SetLFReference(300);
    reverb->SetReflectionsDelay(0.02F);
    auto* zone = Standalone<AudioReverbZone>();
    zone->SetReverbPreset(30);
    zone->SetMinDistance(2);
    zone->SetMaxDistance(20);
    zone->SetRoom(-100);
    zone->SetRoomHF(-200);
    zone->SetDecayTime(3.5F);
    zone->SetDecayHFRatio(0.5F);
    zone->SetReflections(-300);
    zone->SetReflectionsDelay(0.1F);
    zone->SetReverb(400);
    zone->SetReverbDelay(0.05F);
    zone->SetHFReference(6000);
    zone->SetRoomRolloffFactor(2);
    zone->SetDiffusion(70);
    zone->SetDensity(60);
    zone->SetLFReference(500);
    zone->SetRoomLF(-700);
    const std::pair<Object*, const char*> kCases[] = {
        {lowPass, "lowpass"}, {echo, "echo"}, {chorus, "chorus"}, {reverb, "reverbfilter"}, {zone, "zone"}};
    for (const auto& [object, kind] : kCases)
    {
        const std::vector<uint8_t> bytes = PythonFilterBytes(kind);
        EXPECT_EQ(WriteObjectBytes(*object), bytes) << kind;
        Object* read = Object::Produce(object->GetClassID(), 0, kMemBaseObject, kObjectCreateDefault);
        read->Reset();
        EXPECT_TRUE(ReadAllObjectBytes(*read, bytes, false)) << kind;
        EXPECT_EQ(WriteObjectBytes(*read), bytes) << kind << " read back";
        DestroySingleObject(read);
        DestroySingleObject(object);
    }
}

TEST_F(AudioFilterTest, AVersionTwoLowPassCurveIsRescaledByItsSourcesMaxDistance)
{
    Nerin::GameObject* go = Make("speaker", "AudioSource", "AudioLowPassFilter");
    go->QueryComponent<AudioSource>()->SetMaxDistance(500.0F);
    auto* lowPass = go->QueryComponent<AudioLowPassFilter>();
    lowPass->SetCustomLowpassLevelCurve(LevelLine(0.0F, 1.0F));
    lowPass->GetCustomLowpassLevelCurve().GetKey(1).time = 250.0F;
    const std::vector<uint8_t> bytes = WriteObjectBytes(*lowPass);
    for (int version : {3, 2})
    {
        ASSERT_TRUE(SafeReadObjectBytes(*lowPass, TreeOf(*lowPass, "AudioLowPassFilter", version), bytes));
        lowPass->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(lowPass->NeedsCurveRescaling(), version == 2);
        EXPECT_FLOAT_EQ(lowPass->GetCustomLowpassLevelCurve().GetKey(1).time, version == 2 ? 0.5F : 250.0F) << version;
    }
    // Without a source on the game object the curve stays as stored.
    Nerin::GameObject* ears = Make("ears", "AudioListener", "AudioLowPassFilter");
    auto* alone = ears->QueryComponent<AudioLowPassFilter>();
    alone->SetCustomLowpassLevelCurve(LevelLine(0.0F, 1.0F));
    alone->GetCustomLowpassLevelCurve().GetKey(1).time = 250.0F;
    const std::vector<uint8_t> aloneBytes = WriteObjectBytes(*alone);
    ASSERT_TRUE(SafeReadObjectBytes(*alone, TreeOf(*alone, "AudioLowPassFilter", 2), aloneBytes));
    alone->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(alone->GetCustomLowpassLevelCurve().GetKey(1).time, 250.0F);
}

TEST_F(AudioFilterTest, BypassingEffectsLeavesTheFiltersOnTheLooseWetGroup)
{
    Nerin::GameObject* go = Make("speaker", "AudioSource", "AudioHighPassFilter");
    auto* source = go->QueryComponent<AudioSource>();
    source->SetAudioClip(m_Clip);
    source->Play();
    const std::vector<AudioKitDSP> chain = Chain(source->GetWetGroup());
    ASSERT_EQ(chain.size(), 1U);
    source->SetBypassEffects(true);
    EXPECT_EQ(Chain(source->GetWetGroup()), chain) << "the filters stay attached";
    AudioKitChannelGroup parent;
    ASSERT_EQ(Kit().ChannelGroupGetParentGroup(source->GetWetGroup(), &parent), kAudioKitOk);
    EXPECT_FALSE(parent) << "no sound passes through them";
    ASSERT_EQ(Kit().ChannelGroupGetParentGroup(source->GetDryGroup(), &parent), kAudioKitOk);
    EXPECT_EQ(parent, m_Manager->GetChannelGroup(AudioManager::kGroupFXUseVolume));
    source->SetBypassEffects(false);
    ASSERT_EQ(Kit().ChannelGroupGetParentGroup(source->GetDryGroup(), &parent), kAudioKitOk);
    EXPECT_EQ(parent, source->GetWetGroup());
    EXPECT_EQ(Chain(source->GetWetGroup()), chain);
}
