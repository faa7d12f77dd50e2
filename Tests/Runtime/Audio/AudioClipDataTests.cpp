// A clip's samples as floats (GetData and SetData) for every sample format against bytes written with
// python's struct, the refusals and warnings, regions wrapping past the end, and the movie sound queue.

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const std::string kFormatScript = std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/sample_formats.py";
const int kFrames = 8;

class AudioClipDataTest : public AudioManagerTest
{
protected:
    void SetUp() override { StartManager(); }
    void TearDown() override
    {
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        AudioManagerTest::TearDown();
    }
    // A stereo clip of 8 frames in `format` made by the python script; `expected` gets its 16 values.
    AudioClip* ClipOfFormat(int format, std::vector<float>& expected, int streamMode = AudioClip::kDecompressOnLoad)
    {
        PythonScriptRun run;
        EXPECT_TRUE(run.Run(kFormatScript, "wav " + std::to_string(format) + " " + run.Argument("clip.wav")));
        std::istringstream values(run.OutputText());
        expected.clear();
        for (double v; values >> v;)
            expected.push_back(float(v));
        const std::vector<uint8_t> wav = run.ReadBytes("clip.wav");
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
        clip->Reset();
        clip->SetName("formats");
        m_Clips.push_back(clip);
        EXPECT_TRUE(clip->SetAudioData(wav.data(), wav.size(), false, false, streamMode, false, kAudioKitTypeWav, 0));
        return clip;
    }
    // The sound's bytes in its own format, through a kit lock.
    std::vector<uint8_t> Bytes(AudioClip& clip)
    {
        AudioKitSystem& kit = *m_Manager->GetKitSystem();
        unsigned total = 0;
        EXPECT_EQ(kit.SoundGetLength(clip.GetSound(), &total, kAudioKitTimeUnitPcmBytes), kAudioKitOk);
        void *a = nullptr, *b = nullptr;
        unsigned la = 0, lb = 0;
        EXPECT_EQ(kit.SoundLock(clip.GetSound(), 0, total, &a, &b, &la, &lb), kAudioKitOk);
        std::vector<uint8_t> out(static_cast<const uint8_t*>(a), static_cast<const uint8_t*>(a) + la);
        EXPECT_EQ(kit.SoundUnlock(clip.GetSound(), a, b, la, lb), kAudioKitOk);
        return out;
    }

    std::vector<AudioClip*> m_Clips;
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes)
    {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}
} // namespace

TEST_F(AudioClipDataTest, GetAndSetDataConvertEveryFormatLikePythonsStruct)
{
    // Full scale and beyond clamp to the format's ends; +1.0 is the largest sample, never the most negative.
    const std::vector<float> written = {1.0F,  -1.0F,        0.5F, -0.25F,    2.0F, -3.0F,  0.75F,  0.125F,
                                        -0.0625F, 0.375F, 127.0F / 128.0F, -0.5F, 0.0F, 0.015625F, -0.875F, 0.25F};
    std::ostringstream text;
    text.precision(10);
    for (float v : written)
        text << v << " ";
    for (int format = kAudioKitFormatPcm8; format <= kAudioKitFormatPcmFloat; ++format)
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        std::vector<float> expected;
        AudioClip* clip = ClipOfFormat(format, expected);
        ASSERT_TRUE(clip->GetSound());
        ASSERT_EQ(expected.size(), size_t(2 * kFrames));
        std::vector<float> data(2 * kFrames, -7.0F);
        clip->GetData(data.data(), kFrames, 0);
        for (size_t i = 0; i < data.size(); ++i)
            EXPECT_FLOAT_EQ(data[i], expected[i]) << "value " << i;

        const std::vector<uint8_t> before = Bytes(*clip);
        clip->SetData(written.data(), kFrames, 0);
        if (format == kAudioKitFormatPcm24)
        {
            EXPECT_EQ(Bytes(*clip), before) << "24-bit samples are not written";
            continue;
        }
        const std::string input = text.str();
        PythonScriptRun run;
        ASSERT_TRUE(run.Run(kFormatScript, "pack " + std::to_string(format), std::vector<uint8_t>(input.begin(), input.end())));
        std::string want = run.OutputText();
        want.erase(want.find_last_not_of("\n") + 1);
        EXPECT_EQ(Hex(Bytes(*clip)), want);
    }
}

TEST_F(AudioClipDataTest, OverlongRequestsAreCutWithWarningsAndWrappingRegionsContinueFromTheStart)
{
    std::vector<float> expected;
    AudioClip* clip = ClipOfFormat(kAudioKitFormatPcm16, expected);
    {
        LogCapture log;
        std::vector<float> data(2 * 10, -7.0F);
        clip->GetData(data.data(), 10, 0);
        EXPECT_EQ(log.Count("Data longer than the AudioClip: formats. 8 sample(s) copied"), 1);
        for (int i = 0; i < 2 * kFrames; ++i)
            EXPECT_FLOAT_EQ(data[size_t(i)], expected[size_t(i)]);
        EXPECT_EQ(data[2 * kFrames], -7.0F) << "nothing past the clip";
    }
    // Frames 6 and 7, then 0 and 1.
    std::vector<float> wrapped(8, -7.0F);
    clip->GetData(wrapped.data(), 4, 6);
    const int order[4] = {6, 7, 0, 1};
    for (int f = 0; f < 4; ++f)
        for (int c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ(wrapped[size_t(2 * f + c)], expected[size_t(2 * order[f] + c)]) << f;
    // Writing wraps the same way; an overlong write is cut and says how much it dropped.
    const std::vector<float> quarter(2 * 10, 0.25F);
    {
        LogCapture log;
        clip->SetData(quarter.data(), 10, 0);
        EXPECT_EQ(log.Count("Data too long to fit the audioclip: formats. 2 sample(s) discarded"), 1);
    }
    const std::vector<float> half(4, 0.5F);
    clip->SetData(half.data(), 2, 7);
    std::vector<float> all(2 * kFrames);
    clip->GetData(all.data(), kFrames, 0);
    for (int f = 0; f < kFrames; ++f)
        EXPECT_EQ(all[size_t(2 * f)], f == 0 || f == 7 ? 0.5F : 0.25F) << f;
    // An offset past the clip is the kit's refusal, logged; nothing is read.
    LogCapture log;
    std::vector<float> untouched(2, -7.0F);
    clip->GetData(untouched.data(), 1, 100);
    // So is one whose byte offset does not fit the kit's 32 bits (it must not wrap round to the start).
    clip->GetData(untouched.data(), 1, 1 << 30);
    clip->SetData(untouched.data(), 1, 1 << 30);
    clip->GetData(untouched.data(), 1, -1);
    EXPECT_EQ(untouched[0], -7.0F);
    EXPECT_EQ(log.Count(AudioKitErrorString(kAudioKitErrInvalidParam)), 4);
}

TEST_F(AudioClipDataTest, StreamedClipsRefuseGetAndSetData)
{
    // An Ogg clip kept compressed in memory streams from its bytes.
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/make_ogg.py", run.Argument("tone.ogg") + " 2"));
    const std::vector<uint8_t> ogg = run.ReadBytes("tone.ogg");
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
    clip->Reset();
    m_Clips.push_back(clip);
    ASSERT_TRUE(clip->SetAudioData(ogg.data(), ogg.size(), false, false, AudioClip::kCompressedInMemory, false, kAudioKitTypeOggVorbis, 0));
    ASSERT_TRUE(clip->IsKitStream());
    LogCapture log;
    std::vector<float> data(2 * kFrames, -7.0F);
    clip->GetData(data.data(), kFrames, 0);
    clip->SetData(data.data(), kFrames, 0);
    EXPECT_EQ(log.Count("Cannot get data from streamed sample"), 1);
    EXPECT_EQ(log.Count("Cannot set data on streamed sample"), 1);
    EXPECT_EQ(data[0], -7.0F);
}

TEST_F(AudioClipDataTest, TheMovieQueueStaysBelow64KiBAndHandsOutOnlyWholeRequests)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
    m_Clips.push_back(clip);
    std::vector<uint8_t> block(40000, 0x11);
    EXPECT_TRUE(clip->QueueAudioData(block.data(), block.size()));
    EXPECT_FALSE(clip->QueueAudioData(block.data(), 30000));
    EXPECT_EQ(clip->GetQueuedAudioSize(), 40000U);
    EXPECT_TRUE(clip->QueueAudioData(block.data(), 65535 - 40000));
    EXPECT_FALSE(clip->QueueAudioData(block.data(), 1)) << "65536 bytes would be reached";
    clip->ClearQueue();
    for (int i = 0; i < 8000; ++i)
        block[size_t(i)] = uint8_t(i);
    ASSERT_TRUE(clip->QueueAudioData(block.data(), 8000));
    std::vector<uint8_t> out(8192, 0xEE);
    EXPECT_EQ(clip->ReadMovieAudio(out.data(), 8192), kAudioKitErrNotReady);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(clip->GetQueuedAudioSize(), 8000U);
    EXPECT_EQ(clip->ReadMovieAudio(out.data(), 5000), kAudioKitOk);
    EXPECT_EQ(out[4999], uint8_t(4999));
    EXPECT_EQ(clip->GetQueuedAudioSize(), 3000U);
    ASSERT_TRUE(clip->GetQueuedAudioData(out.data(), 3000));
    EXPECT_EQ(out[0], uint8_t(5000));
}
