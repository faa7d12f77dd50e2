// What a player hears of a sound through a filter in a reverb zone: the manager plays through SDL's
// disk driver, which writes every mixed frame into a file, a noise clip on a source that carries a
// low-pass filter, with the listener inside a reverb zone. Python finds the low-passed clip in the
// recording and the room's tail after it (scipy's filter of the clip is the reference).
//
// The suite runs in a process of its own (one ctest entry per suite): the driver is chosen before SDL's
// audio starts.

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const int kEffectRate = 48000;
const int kNoiseFrames = kEffectRate / 2;

class AudioEffectsRecordingTest : public AudioManagerTest
{
protected:
    bool RunUntilClock(uint64_t clock)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_Manager->GetDSPClock() < clock)
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            m_Manager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void DestroyObjects()
    {
        for (Nerin::GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Objects.clear();
        if (m_Clip != nullptr)
            DestroySingleObject(m_Clip);
        m_Clip = nullptr;
    }
    void TearDown() override
    {
        DestroyObjects();
        AudioManagerTest::TearDown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    PythonScriptRun m_Run;
    std::vector<Nerin::GameObject*> m_Objects;
    AudioClip* m_Clip = nullptr;
};
} // namespace

TEST_F(AudioEffectsRecordingTest, ANoiseThroughALowPassFilterInAReverbZoneIsHeardLowPassedWithTheRoomsTail)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", m_Run.Path("output.raw").c_str(), 1);
    StartManager();
    int output = -1;
    ASSERT_EQ(m_Manager->GetKitSystem()->GetOutput(&output), kAudioKitOk);
    ASSERT_EQ(output, kAudioKitOutputSdl) << "SDL's disk driver lists a device";
    ASSERT_EQ(m_Manager->GetOutputRate(), kEffectRate);
    ASSERT_TRUE(m_Run.Run(NERIN_CLIP_STARTS, "noise " + m_Run.Argument("noise.wav") + " 5 " + std::to_string(kNoiseFrames) + " " +
                                                 std::to_string(kEffectRate)));
    const std::vector<uint8_t> wav = m_Run.ReadBytes("noise.wav");
    m_Clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
    m_Clip->Reset();
    ASSERT_TRUE(m_Clip->SetAudioData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, false, 20, 0));

    // The listener at the origin, inside a hallway's zone.
    m_Objects.push_back(CreateGameObject("ears", "Transform", "AudioListener", nullptr));
    Nerin::GameObject* room = CreateGameObject("room", "Transform", "AudioReverbZone", nullptr);
    m_Objects.push_back(room);
    room->QueryComponent<AudioReverbZone>()->SetReverbPreset(13);
    Nerin::GameObject* speaker = CreateGameObject("speaker", "Transform", "AudioSource", "AudioLowPassFilter", nullptr);
    m_Objects.push_back(speaker);
    auto* lowPass = speaker->QueryComponent<AudioLowPassFilter>();
    lowPass->SetCutoffFrequency(800.0F);
    lowPass->SetLowpassResonanceQ(1.0F);
    auto* source = speaker->QueryComponent<AudioSource>();
    source->SetPanLevel(0.0F);
    source->SetAudioClip(m_Clip);
    ASSERT_TRUE(RunUntilClock(uint64_t(kEffectRate / 10)));
    source->Play();
    ASSERT_TRUE(RunUntilClock(m_Manager->GetDSPClock() + kNoiseFrames + kEffectRate));

    DestroyObjects();
    DestroyManager();
    ASSERT_TRUE(m_Run.Run(NERIN_EFFECT_RECORDING, m_Run.Argument("output.raw") + " 2 " + m_Run.Argument("noise.wav") + " 800 1 " +
                                                      std::to_string(kEffectRate)));
    std::istringstream found(m_Run.OutputText());
    long long start = -1;
    double match = 0.0, rawMatch = 1.0, heardRatio = 1.0, clipRatio = 0.0, tail = 0.0;
    found >> start >> match >> rawMatch >> heardRatio >> clipRatio >> tail;
    ASSERT_TRUE(found) << m_Run.OutputText();
    RecordProperty("effects", m_Run.OutputText());
    EXPECT_GT(start, 0);
    // The low-passed clip explains much of what was heard while it played, the clip itself far less; the
    // rest is the room, whose send the channel takes before its group's filters.
    EXPECT_GT(match, 0.2) << m_Run.OutputText();
    EXPECT_GT(match, 2.0 * rawMatch) << m_Run.OutputText();
    // High frequencies are far weaker than in the clip itself.
    EXPECT_LT(heardRatio, clipRatio / 10.0) << m_Run.OutputText();
    // After the clip, the room's reverb still sounds.
    EXPECT_GT(tail, 1e-3) << m_Run.OutputText();
}
