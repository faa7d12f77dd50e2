// The audio bindings from C#: settings, clips, the listener, the microphone, sources, reverb zones and the
// six filters, against a running audio manager (the kit's no-sound output on this machine).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
const bool s_AudioModule = AddBindingsTestModule(&kAudioModule);

// A 16-bit PCM WAV file of `frames` frames at 44100 Hz, written byte by byte; every sample is `value`.
std::vector<uint8_t> Wav(int frames, int channels, int16_t value)
{
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t data = uint32_t(frames * channels * 2);
    put(0x46464952, 4); put(36 + data, 4); put(0x45564157, 4); put(0x20746d66, 4); put(16, 4); put(1, 2);
    put(uint32_t(channels), 2); put(44100, 4); put(uint32_t(44100 * channels * 2), 4); put(uint32_t(channels * 2), 2);
    put(16, 2); put(0x61746164, 4); put(data, 4);
    for (int i = 0; i < frames * channels; ++i)
        put(uint16_t(value), 2);
    return bytes;
}

class AudioBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager), 0, kMemBaseObject, kObjectCreateDefault));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_NE(nullptr, m_Manager->GetKitSystem());
    }
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(object);
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(m_Manager);
    }
    // Filters go on a game object with a source.
    template<class T>
    T& Make(const char* component)
    {
        const bool filter = std::string(component).find("Filter") != std::string::npos;
        Nerin::GameObject* go = filter ? CreateGameObject("audio", "Transform", "AudioSource", component, nullptr)
                                       : CreateGameObject("audio", "Transform", component, nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return *static_cast<T*>(go->QueryComponentImplementation(Object::StringToClassID(component)));
    }
    MonoObject* DestroyedWrapper(const char* component)
    {
        Nerin::Component& made = Make<Nerin::Component>(component);
        MonoObject* wrapper = ObjectToScriptingObjectImpl(&made);
        DestroyObjectHighLevel(made.GetGameObjectPtr());
        return wrapper;
    }
    AudioClip& Clip(int frames, int channels, int16_t value = 8192)
    {
        auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
        clip->Reset();
        const std::vector<uint8_t> wav = Wav(frames, channels, value);
        EXPECT_TRUE(clip->SetAudioData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, false, 20, 0));
        m_Ids.push_back(clip->GetInstanceID());
        return *clip;
    }

    AudioManager* m_Manager = nullptr;
    std::vector<int> m_Ids;
};
}

TEST_F(AudioBindings, SettingsClampTheDSPBufferAndRestartTheKit)
{
    const int rate = m_Manager->GetOutputRate();
    ASSERT_GT(rate, 0);
    LogCapture log;
    ExpectChecks(CallScriptString("AudioScripts", "SettingsCalls"),
                 {
                     { "driverCaps", std::to_string(m_Manager->GetSpeakerModeCaps()) },
                     { "speakerMode", std::to_string(m_Manager->GetRequestedSpeakerMode()) },
                     { "outputSampleRate", std::to_string(rate) },
                     { "dspTime not negative", "True" },
                     { "SetDSPBufferSize 10 4", "64 x 4" },
                     { "SetDSPBufferSize 100000 4", "4096 x 4" },
                     { "SetDSPBufferSize 512 4", "512 x 4" },
                 });
    EXPECT_EQ(0u, log.Messages().size());
}

TEST_F(AudioBindings, RefusedDSPBufferLogsTheClampedSizeAndStillReloads)
{
    AudioClip& clip = Clip(4410, 1);
    ASSERT_TRUE(clip.ReadyToPlay());
    LogCapture log;
    int length = 10, count = 1;
    CallScript("AudioScripts", "SetDSPBufferSize", { &length, &count });
    EXPECT_EQ(1, log.Count("DSP ringbuffer of 64 samples (x 1) is invalid for this platform"));
    // Reloaded: the kit runs again and the clip has its sound back.
    EXPECT_TRUE(clip.ReadyToPlay());
    EXPECT_GT(m_Manager->GetOutputRate(), 0);
}

TEST_F(AudioBindings, OutputRateOfTheCurrentRateLeavesSoundsPlaying)
{
    AudioSource& source = Make<AudioSource>("AudioSource");
    source.SetAudioClip(&Clip(44100 * 5, 1));
    source.Play();
    ASSERT_TRUE(source.IsPlaying());
    const AudioKitChannel channel = source.GetMainChannel();
    int rate = m_Manager->GetOutputRate();
    CallScript("AudioScripts", "SetOutputSampleRate", { &rate });
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(channel, source.GetMainChannel());
    // Another rate restarts the kit: the source's channel is gone.
    int other = rate == 48000 ? 44100 : 48000;
    CallScript("AudioScripts", "SetOutputSampleRate", { &other });
    EXPECT_NE(channel, source.GetMainChannel());
}

TEST_F(AudioBindings, ClipMembersReadWholeFrames)
{
    AudioClip& clip = Clip(1000, 2);
    LogCapture log;
    ExpectChecks(CallScriptString("AudioScripts", "ClipCalls", { ObjectToScriptingObjectImpl(&clip) }),
                 {
                     // The clip's length is whole milliseconds.
                     { "length", "0.022" },
                     { "samples", "1000" },
                     { "channels", "2" },
                     { "frequency", "44100" },
                     { "isReadyToPlay", "True" },
                     // 1001 floats on a stereo clip: 500 frames, the odd float stays.
                     { "GetData 1001 last touched", "False" },
                     { "GetData 1001 frame 499 touched", "True" },
                     { "SetData then GetData", "0.5 -0.5 0.25 -0.25 0.75" },
                     { "SetData 5 floats ignores the half frame", "True" },
                     { "GetData null", "ok" },
                     { "GetData on null clip", "NullReferenceException" },
                     { "samples of null clip", "NullReferenceException" },
                     { "Create", "True" },
                 });
}

TEST_F(AudioBindings, ListenerVolumePauseAndReads)
{
    AudioListener& listener = Make<AudioListener>("AudioListener");
    MonoObject* destroyed = DestroyedWrapper("AudioListener");
    ExpectChecks(CallScriptString("AudioScripts", "ListenerCalls", { ObjectToScriptingObjectImpl(&listener), destroyed }),
                 {
                     { "volume", "0.5" },
                     { "pause", "True" },
                     { "dspTime frozen while paused", "True" },
                     { "pause after false", "False" },
                     { "velocityUpdateMode", "Dynamic" },
                     { "velocityUpdateMode destroyed", "NullReferenceException" },
                     // Nothing plays: the output so far is silence.
                     { "GetOutputData of the output so far", "0 0" },
                     { "GetSpectrumData of 2 refused", "3 3" },
                     { "GetOutputData null", "done" },
                 });
    EXPECT_FLOAT_EQ(0.5F, m_Manager->GetVolume());
    EXPECT_FALSE(m_Manager->IsPaused());
    EXPECT_EQ(2, listener.GetUpdateMode());
}

// SDL lists no capture device on this machine: nothing is listed and nothing records.
TEST_F(AudioBindings, MicrophoneWithoutRecordingDevices)
{
    LogCapture log;
    ExpectChecks(CallScriptString("AudioScripts", "MicrophoneCalls"),
                 {
                     { "devices", "0" },
                     { "Start", "null" },
                     { "Start length 0", "null" },
                     { "Start frequency 0", "null" },
                     { "IsRecording", "False" },
                     { "GetPosition", "0" },
                     { "GetDeviceCaps", "0 0" },
                     { "End", "done" },
                 });
    // The start and the caps query ask for device 0's caps.
    EXPECT_EQ(2, log.Count("Failed to get record driver caps. result=71 (The recording device is missing or could not be opened.)"));
    EXPECT_EQ(1, log.Count("Length of the recording must be greater than zero (0)"));
    EXPECT_EQ(1, log.Count("Frequency must be greater than zero (0)"));
}

TEST_F(AudioBindings, SourcePropertiesReachTheSource)
{
    AudioSource& source = Make<AudioSource>("AudioSource");
    AudioClip& clip = Clip(44100, 1);
    ExpectChecks(CallScriptString("AudioScripts", "SourceProperties", { ObjectToScriptingObjectImpl(&source), ObjectToScriptingObjectImpl(&clip) }),
                 {
                     { "volume", "0.25" }, { "pitch", "1.5" }, { "loop", "True" }, { "ignoreListenerVolume", "True" },
                     { "playOnAwake", "False" }, { "ignoreListenerPause", "True" }, { "velocityUpdateMode", "Fixed" },
                     { "panLevel", "0.75" }, { "bypassEffects", "True" }, { "bypassListenerEffects", "True" },
                     { "bypassReverbZones", "True" }, { "dopplerLevel", "2" }, { "spread", "90" }, { "priority", "7" },
                     { "mute", "True" }, { "minDistance", "2" }, { "maxDistance", "300" }, { "pan", "-0.5" },
                     { "rolloffMode", "Linear" }, { "clip", "True" }, { "timeSamples", "4410" }, { "time", "0.5" },
                     { "clip after null", "True" },
                 });
    EXPECT_EQ(nullptr, source.GetAudioClip());
    EXPECT_EQ(1, source.GetRolloffMode());
    EXPECT_FLOAT_EQ(1.5F, source.GetPitch());
}

TEST_F(AudioBindings, NonFinitePitchWarnsAndRemovedPropertiesLog)
{
    AudioSource& source = Make<AudioSource>("AudioSource");
    MonoObject* destroyed = DestroyedWrapper("AudioSource");
    LogCapture log(LogCapture::kConsoleEntries);
    ExpectChecks(CallScriptString("AudioScripts", "SourcePitchAndRemoved", { ObjectToScriptingObjectImpl(&source), destroyed }),
                 {
                     { "pitch after NaN", "2" },
                     { "pitch after +infinity", "2" },
                     { "pitch after -infinity", "2" },
                     // A destroyed source: the warning carries instance ID 0 and nothing is raised.
                     { "pitch NaN on destroyed", "ok" },
                     { "pitch 1 on destroyed", "NullReferenceException" },
                     { "minVolume", "0" },
                     { "maxVolume", "0" },
                     { "rolloffFactor", "0" },
                 });
    int nanWarnings = 0, infiniteWarnings = 0;
    for (const CapturedLogEntry& entry : log.Entries())
    {
        if (entry.message.find("Attempt to set pitch to NaN value from script ignored!") != std::string::npos)
        {
            EXPECT_EQ(nanWarnings++ == 0 ? source.GetInstanceID() : 0, entry.instanceID);
        }
        if (entry.message.find("Attempt to set pitch to infinite value from script ignored!") != std::string::npos)
        {
            EXPECT_EQ(source.GetInstanceID(), entry.instanceID);
            ++infiniteWarnings;
        }
    }
    EXPECT_EQ(2, nanWarnings);
    EXPECT_EQ(2, infiniteWarnings);
    EXPECT_EQ(2, log.Count("minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead."));
    EXPECT_EQ(2, log.Count("maxVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead."));
    EXPECT_EQ(2, log.Count("rolloffFactor is not supported anymore. Use min-, maxDistance and rolloffMode instead."));
}

// The delay each play form hands to the source, read before the next audio update turns it into a start clock.
TEST_F(AudioBindings, PlayFormsAndTheirDelays)
{
    AudioSource& source = Make<AudioSource>("AudioSource");
    source.SetAudioClip(&Clip(44100 * 3, 1));
    MonoObject* wrapper = ObjectToScriptingObjectImpl(&source);
    const struct
    {
        const char* method;
        double argument;
        double scheduled;
        int deprecationWarnings;
    } cases[] = {
        { "Play", 44100, -1.0, 1 },
        { "Play", 0, 0.0, 0 },
        { "Play", 22050, -0.5, 1 },
        { "PlayDelayed", -1, 0.0, 0 },
        { "PlayDelayed", 2, -2.0, 0 },
        { "PlayScheduled", -5, 0.0, 0 },
        { "PlayScheduled", 3, 3.0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.argument));
        source.Stop(true);
        source.SetScheduledTime(99.0);
        LogCapture log(LogCapture::kConsoleEntries);
        int64_t samples = int64_t(c.argument);
        float seconds = float(c.argument);
        double time = c.argument;
        void* argument = std::string(c.method) == "Play" ? static_cast<void*>(&samples)
                         : std::string(c.method) == "PlayDelayed" ? static_cast<void*>(&seconds) : static_cast<void*>(&time);
        CallScript("AudioScripts", c.method, { wrapper, argument });
        EXPECT_DOUBLE_EQ(c.scheduled, source.GetScheduledTime());
        EXPECT_EQ(c.deprecationWarnings, log.Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
        ASSERT_EQ(size_t(c.deprecationWarnings), log.Entries().size());
        for (const CapturedLogEntry& entry : log.Entries())
            EXPECT_EQ(source.GetInstanceID(), entry.instanceID);
        EXPECT_TRUE(source.IsPlaying());
    }
}

TEST_F(AudioBindings, SourcePlaybackAndOneShots)
{
    AudioSource& source = Make<AudioSource>("AudioSource");
    AudioClip& clip = Clip(44100 * 3, 1);
    MonoObject* destroyed = DestroyedWrapper("AudioSource");
    AudioClip& gone = Clip(100, 1);
    MonoObject* destroyedClip = ObjectToScriptingObjectImpl(&gone);
    DestroySingleObject(&gone);
    LogCapture log;
    ExpectChecks(CallScriptString("AudioScripts", "SourcePlayback",
                                  { ObjectToScriptingObjectImpl(&source), ObjectToScriptingObjectImpl(&clip), destroyed, destroyedClip }),
                 {
                     { "isPlaying after Play", "True" },
                     { "isPlaying after Pause", "False" },
                     { "isPlaying after Stop", "False" },
                     { "GetOutputData stopped untouched", "3 3" },
                     { "GetSpectrumData stopped untouched", "3 3" },
                     { "PlayOneShot null clip destroyed source", "ok" },
                     { "PlayOneShot destroyed clip destroyed source", "ok" },
                     { "PlayOneShot clip destroyed source", "NullReferenceException" },
                     { "PlayOneShot null clip", "ok" },
                     { "PlayOneShot clip", "ok" },
                     { "Play on destroyed", "NullReferenceException" },
                     { "isPlaying on destroyed", "NullReferenceException" },
                 });
    ASSERT_EQ(1u, source.GetOneShots().size());
    EXPECT_EQ(&clip, source.GetOneShots()[0]->clip);
    EXPECT_FLOAT_EQ(0.5F, source.GetOneShots()[0]->volumeScale);
}

TEST_F(AudioBindings, ReverbZoneStoresAndClampsItsParameters)
{
    AudioReverbZone& zone = Make<AudioReverbZone>("AudioReverbZone");
    ExpectChecks(CallScriptString("AudioScripts", "ReverbZoneCalls", { ObjectToScriptingObjectImpl(&zone) }),
                 {
                     { "minDistance", "5" }, { "maxDistance", "20" }, { "reverbPreset", "User" }, { "room", "-500" },
                     { "roomHF", "-200" }, { "roomLF", "-100" }, { "decayTime", "2.5" }, { "decayHFRatio", "0.5" },
                     { "reflections", "-300" }, { "reflectionsDelay 0.25", "0.25" }, { "reflectionsDelay 2", "0.3" },
                     { "reverb", "100" }, { "reverbDelay", "0.05" }, { "reverbDelay 1", "0.1" }, { "HFReference", "4000" },
                     { "LFReference", "200" }, { "roomRolloffFactor", "3" }, { "diffusion", "50" }, { "density", "60" },
                     { "room clamped", "0" }, { "room on null", "NullReferenceException" },
                 });
    EXPECT_EQ(27, zone.GetReverbPreset());
}

TEST_F(AudioBindings, FiltersStoreTheirParametersUnclamped)
{
    MonoObject* destroyed = DestroyedWrapper("AudioChorusFilter");
    auto wrap = [this](const char* component) { return ObjectToScriptingObjectImpl(&Make<Nerin::Component>(component)); };
    AudioEchoFilter& echo = Make<AudioEchoFilter>("AudioEchoFilter");
    ExpectChecks(CallScriptString("AudioScripts", "FilterCalls",
                                  { wrap("AudioLowPassFilter"), wrap("AudioHighPassFilter"), wrap("AudioDistortionFilter"),
                                    ObjectToScriptingObjectImpl(&echo), wrap("AudioChorusFilter"), wrap("AudioReverbFilter"), destroyed }),
                 {
                     { "low cutoffFrequency", "1234.5" }, { "low lowpassResonaceQ", "20" }, { "high cutoffFrequency", "-5" },
                     { "high highpassResonaceQ", "3" }, { "distortionLevel", "2" }, { "echo delay 499.9", "499" },
                     { "echo decayRatio", "0.25" }, { "echo dryMix", "0.75" }, { "echo wetMix", "0.5" },
                     { "chorus dryMix", "0.1" }, { "chorus wetMix1", "0.2" }, { "chorus wetMix2", "0.3" },
                     { "chorus wetMix3", "0.4" }, { "chorus delay", "50" }, { "chorus rate", "1.5" }, { "chorus depth", "0.6" },
                     { "chorus feedback", "0" }, { "destroyed chorus feedback", "0" },
                     { "destroyed chorus dryMix", "NullReferenceException" },
                     { "reverb reverbPreset", "User" }, { "reverb dryLevel", "-100" }, { "reverb room", "-1000" },
                     { "reverb roomHF", "-200" }, { "reverb roomRolloff", "2" }, { "reverb decayTime", "3" },
                     { "reverb decayHFRatio", "0.7" }, { "reverb reflectionsLevel", "-500" }, { "reverb reflectionsDelay", "0.1" },
                     { "reverb reverbLevel", "50" }, { "reverb reverbDelay", "0.05" }, { "reverb diffusion", "80" },
                     { "reverb density", "90" }, { "reverb hfReference", "5000" }, { "reverb roomLF", "-50" },
                     { "reverb lFReference", "250" },
                 });
    EXPECT_EQ(499u, echo.GetDelay());
}
