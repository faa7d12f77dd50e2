// The audio clock on a real output: the manager plays through SDL's disk driver, which writes every mixed
// frame into a file, while two sources are scheduled on the audio time and all audio is paused for a
// second in between. Python finds each clip in the recording by cross-correlation. The driver's own
// offset (the silence it writes before the mix starts) is measured in the same run by a reference clip
// whose start clock is known, so the check does not depend on the driver's timing.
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
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const int kRate = 48000;
const int kReferenceFrames = kRate / 4;
const int kScheduledFrames = kRate / 2;

class AudioClockRecordingTest : public AudioManagerTest
{
protected:
    // A 2D clip of the noise the script wrote at the output rate, so the mixer copies its samples.
    AudioClip* NoiseClip(const std::string& name, int seed, int frames)
    {
        EXPECT_TRUE(m_Run.Run(NERIN_CLIP_STARTS, "noise " + m_Run.Argument(name) + " " + std::to_string(seed) + " " + std::to_string(frames) + " " +
                                                     std::to_string(kRate)));
        const std::vector<uint8_t> wav = m_Run.ReadBytes(name);
        auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
        clip->Reset();
        EXPECT_TRUE(clip->SetAudioData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, false, 20, 0));
        m_Clips.push_back(clip);
        return clip;
    }
    AudioSource* Source(const char* name, AudioClip* clip)
    {
        Nerin::GameObject* object = CreateGameObject(name, "Transform", "AudioSource", nullptr);
        m_Objects.push_back(object);
        auto* source = object->QueryComponent<AudioSource>();
        source->SetPanLevel(0.0F);
        source->SetAudioClip(clip);
        return source;
    }
    // Runs frames (the manager's update every 5 ms) until the output's clock reaches `clock`; false when
    // the output stalls for 10 s.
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
        m_Manager->Update();
        return true;
    }
    void DestroyObjects()
    {
        for (Nerin::GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Objects.clear();
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        m_Clips.clear();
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
    std::vector<AudioClip*> m_Clips;
};
} // namespace

TEST_F(AudioClockRecordingTest, AStartScheduledTwoSecondsAheadWithAOneSecondPauseBeforeItIsHeardTwoSecondsOfAudioTimeLater)
{
    const std::string recording = m_Run.Path("output.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    StartManager();
    int output = -1;
    ASSERT_EQ(m_Manager->GetKitSystem()->GetOutput(&output), kAudioKitOk);
    ASSERT_EQ(output, kAudioKitOutputSdl) << "SDL's disk driver lists a device";
    ASSERT_EQ(m_Manager->GetOutputRate(), kRate);
    AudioClip* referenceClip = NoiseClip("reference.wav", 1, kReferenceFrames);
    AudioClip* scheduledClip = NoiseClip("scheduled.wav", 2, kScheduledFrames);
    AudioSource* reference = Source("reference", referenceClip);
    AudioSource* scheduled = Source("scheduled", scheduledClip);
    ASSERT_TRUE(RunUntilClock(uint64_t(kRate / 10)));

    // The reference a quarter of a second ahead, the clip under test two seconds ahead, both on the audio time.
    const double scheduledAt = m_Manager->GetDSPTime();
    reference->Play(scheduledAt + 0.25);
    scheduled->Play(scheduledAt + 2.0);
    m_Manager->Update();
    uint64_t referenceStart = 0, startBeforePause = 0;
    ASSERT_EQ(m_Manager->GetKitSystem()->ChannelGetDelay(reference->GetMainChannel(), kAudioKitDelayDSPClockStart, &referenceStart), kAudioKitOk);
    ASSERT_EQ(m_Manager->GetKitSystem()->ChannelGetDelay(scheduled->GetMainChannel(), kAudioKitDelayDSPClockStart, &startBeforePause),
              kAudioKitOk);
    ASSERT_EQ(m_Manager->GetAccumulatedPauseTicks(), 0U);

    // Once the reference has played, one second of pause (on the output's clock) before the start is reached.
    ASSERT_TRUE(RunUntilClock(referenceStart + kReferenceFrames + kRate / 10));
    m_Manager->SetPause(true);
    const uint64_t pauseStart = m_Manager->GetDSPClock();
    ASSERT_LT(pauseStart, startBeforePause);
    const double frozen = m_Manager->GetDSPTime();
    ASSERT_TRUE(RunUntilClock(pauseStart + kRate));
    EXPECT_EQ(m_Manager->GetDSPTime(), frozen);
    m_Manager->SetPause(false);
    const uint64_t pause = m_Manager->GetAccumulatedPauseTicks();
    EXPECT_GE(pause, uint64_t(kRate));
    EXPECT_LT(pause, uint64_t(kRate) * 2);
    EXPECT_LT(m_Manager->GetDSPTime(), scheduledAt + 2.0) << "the pause ended before the start";
    uint64_t start = 0;
    ASSERT_EQ(m_Manager->GetKitSystem()->ChannelGetDelay(scheduled->GetMainChannel(), kAudioKitDelayDSPClockStart, &start), kAudioKitOk);
    EXPECT_EQ(start, startBeforePause + pause);
    ASSERT_TRUE(RunUntilClock(start + kScheduledFrames + kRate / 5));

    // Closing the kit closes SDL's device, which finishes the file.
    DestroyObjects();
    DestroyManager();
    ASSERT_TRUE(m_Run.Run(NERIN_CLIP_STARTS, "find " + m_Run.Argument("output.raw") + " 2 " + m_Run.Argument("reference.wav") + " " +
                                                 m_Run.Argument("scheduled.wav")));
    std::istringstream found(m_Run.OutputText());
    long long referenceFrame = -1, scheduledFrame = -1;
    double referenceResidual = 1.0, scheduledResidual = 1.0;
    found >> referenceFrame >> referenceResidual >> scheduledFrame >> scheduledResidual;
    ASSERT_TRUE(found) << m_Run.OutputText();
    RecordProperty("clip_starts", m_Run.OutputText());
    // Each clip is in the recording whole and unchanged but for its gain (off by one frame, noise leaves
    // a residual near 2).
    EXPECT_LT(referenceResidual, 1e-4) << m_Run.OutputText();
    EXPECT_LT(scheduledResidual, 1e-4) << m_Run.OutputText();
    // The driver's offset, from the reference, maps recorded frames to the output's clock.
    const long long offset = referenceFrame - (long long)referenceStart;
    EXPECT_GE(offset, 0);
    const long long heardAt = scheduledFrame - offset;
    EXPECT_EQ(heardAt, (long long)start) << m_Run.OutputText();
    // On the audio time (the clock less the pause) the start is 2 s after scheduling, to the sample: the
    // time's clock is truncated to a whole frame, so the start is up to one frame early, never late.
    EXPECT_EQ(uint64_t(heardAt) - pause, uint64_t((scheduledAt + 2.0) * kRate));
    const double after = double(uint64_t(heardAt) - pause) / kRate - scheduledAt;
    EXPECT_LE(after, 2.0 + 1e-9);
    EXPECT_GT(after, 2.0 - 1.0 / kRate - 1e-9);
}
