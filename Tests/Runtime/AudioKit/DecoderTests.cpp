#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/AudioKit/AudioDecoder.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
    std::string Script(const char* name) { return std::string(NERIN_AUDIO_KIT_TEST_SCRIPTS) + "/" + name; }

    std::unique_ptr<AudioDecoder> Open(const std::vector<uint8_t>& bytes, int* result, uint32_t mode = 0)
    {
        AudioKitCreateInfo info;
        return OpenAudioDecoder(MakeMemorySource(bytes.data(), bytes.size(), false), mode, info, result);
    }

    std::vector<float> DecodeAll(AudioDecoder& decoder)
    {
        std::vector<float> out;
        std::vector<float> chunk(size_t(1000 * decoder.channels));
        for (;;)
        {
            const int64_t n = decoder.Read(chunk.data(), 1000);
            if (n <= 0)
            {
                EXPECT_EQ(n, 0) << "decoding failed";
                return out;
            }
            out.insert(out.end(), chunk.begin(), chunk.begin() + n * decoder.channels);
        }
    }

    // One shared set of files per test program run.
    class AudioKitDecoders : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_Run = new PythonScriptRun();
            s_Made = s_Run->Run(Script("make_sounds.py"), s_Run->Argument(""));
            if (!s_Made)
                ADD_FAILURE() << s_Made.message();
        }
        static void TearDownTestSuite()
        {
            delete s_Run;
            s_Run = nullptr;
        }
        static PythonScriptRun* s_Run;
        static ::testing::AssertionResult s_Made;
    };
    PythonScriptRun* AudioKitDecoders::s_Run = nullptr;
    ::testing::AssertionResult AudioKitDecoders::s_Made = ::testing::AssertionFailure();
}

TEST_F(AudioKitDecoders, WavAndAiffOfEverySampleFormatDecodeToSoxsSamplesExactly)
{
    ASSERT_TRUE(s_Made);
    struct Case
    {
        const char* file;
        int type;
        int format;
        bool floatReference;
    };
    const Case kCases[] = {
        {"wav_u8.wav", kAudioKitTypeWav, kAudioKitFormatPcm8, false},
        {"wav_s16.wav", kAudioKitTypeWav, kAudioKitFormatPcm16, false},
        {"wav_s24.wav", kAudioKitTypeWav, kAudioKitFormatPcm24, false},
        {"wav_s32.wav", kAudioKitTypeWav, kAudioKitFormatPcm32, false},
        {"wav_f32.wav", kAudioKitTypeWav, kAudioKitFormatPcmFloat, true},
        {"aiff_s8.aiff", kAudioKitTypeAiff, kAudioKitFormatPcm8, false},
        {"aiff_s16.aiff", kAudioKitTypeAiff, kAudioKitFormatPcm16, false},
        {"aiff_s24.aiff", kAudioKitTypeAiff, kAudioKitFormatPcm24, false},
        {"aiff_s32.aiff", kAudioKitTypeAiff, kAudioKitFormatPcm32, false},
        {"aifc_f32.aifc", kAudioKitTypeAiff, kAudioKitFormatPcmFloat, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.file);
        const std::string name(c.file);
        int result = -1;
        std::unique_ptr<AudioDecoder> decoder = Open(s_Run->ReadBytes(name), &result);
        ASSERT_NE(decoder, nullptr) << AudioKitErrorString(result);
        EXPECT_EQ(decoder->type, c.type);
        EXPECT_EQ(decoder->format, c.format);
        EXPECT_EQ(decoder->channels, 2);
        EXPECT_EQ(decoder->sampleRate, 22050);
        const std::vector<float> decoded = DecodeAll(*decoder);
        const std::vector<uint8_t> ref = s_Run->ReadBytes(name.substr(0, name.find('.')) + ".ref");
        ASSERT_EQ(decoded.size(), ref.size() / 4);
        EXPECT_EQ(decoder->lengthFrames, int64_t(decoded.size() / 2));
        int bad = 0;
        for (size_t i = 0; i < decoded.size() && bad < 5; ++i)
        {
            float expected;
            if (c.floatReference)
                std::memcpy(&expected, &ref[i * 4], 4);
            else
            {
                int32_t v;
                std::memcpy(&v, &ref[i * 4], 4);
                expected = float(double(v) / 2147483648.0);
            }
            if (decoded[i] != expected)
            {
                ++bad;
                ADD_FAILURE() << "sample " << i << ": " << decoded[i] << " against sox's " << expected;
            }
        }
        // Seeking back gives the same samples again.
        ASSERT_TRUE(decoder->Seek(100));
        float frame[2];
        ASSERT_EQ(decoder->Read(frame, 1), 1);
        EXPECT_EQ(frame[0], decoded[200]);
        EXPECT_EQ(frame[1], decoded[201]);
    }
}

TEST_F(AudioKitDecoders, OggVorbisDecodesWithinOneSixteenBitStepOfOggdec)
{
    ASSERT_TRUE(s_Made);
    for (const char* name : {"ogg_mono", "ogg_stereo"})
    {
        SCOPED_TRACE(name);
        int result = -1;
        std::unique_ptr<AudioDecoder> decoder = Open(s_Run->ReadBytes(std::string(name) + ".ogg"), &result);
        ASSERT_NE(decoder, nullptr) << AudioKitErrorString(result);
        EXPECT_EQ(decoder->type, kAudioKitTypeOggVorbis);
        const std::vector<float> decoded = DecodeAll(*decoder);
        const std::vector<uint8_t> ref = s_Run->ReadBytes(std::string(name) + ".ref");
        ASSERT_EQ(decoded.size(), ref.size() / 2);
        EXPECT_EQ(decoder->lengthFrames * decoder->channels, int64_t(decoded.size()));
        int bad = 0;
        for (size_t i = 0; i < decoded.size() && bad < 5; ++i)
        {
            int16_t v;
            std::memcpy(&v, &ref[i * 2], 2);
            if (std::fabs(decoded[i] * 32768.0F - float(v)) > 1.0F)
            {
                ++bad;
                ADD_FAILURE() << "sample " << i << ": " << decoded[i] * 32768.0F << " against oggdec's " << v;
            }
        }
    }
}

TEST_F(AudioKitDecoders, VorbisStreamsFromAFileWindowThroughTheSystem)
{
    ASSERT_TRUE(s_Made);
    // The Ogg file inside a larger file, as a resource file holds it.
    const std::vector<uint8_t> ogg = s_Run->ReadBytes("ogg_mono.ogg");
    std::vector<uint8_t> resource(1000, 0xAB);
    resource.insert(resource.end(), ogg.begin(), ogg.end());
    resource.resize(resource.size() + 333, 0xCD);
    s_Run->Write("resource.res", std::string(resource.begin(), resource.end()));
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    ASSERT_EQ(system->SetOutput(kAudioKitOutputWavWriter), kAudioKitOk);
    ASSERT_EQ(system->SetWavOutputPath(s_Run->Path("stream.wav").c_str()), kAudioKitOk);
    ASSERT_EQ(system->Init(4, 0), kAudioKitOk);
    AudioKitCreateInfo info;
    info.fileOffset = 1000;
    info.length = uint32_t(ogg.size());
    AudioKitSound sound;
    ASSERT_EQ(system->CreateSound(s_Run->Path("resource.res").c_str(), kAudioKitCreateStream, &info, &sound), kAudioKitOk);
    unsigned length = 0;
    ASSERT_EQ(system->SoundGetLength(sound, &length, kAudioKitTimeUnitPcm), kAudioKitOk);
    EXPECT_EQ(length, 22050U);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOk);
    // A stream has one channel: playing it again takes the old channel away.
    AudioKitChannel again;
    ASSERT_EQ(system->PlaySound(sound, false, &again), kAudioKitOk);
    bool playing = false;
    EXPECT_EQ(system->ChannelIsPlaying(channel, &playing), kAudioKitErrInvalidHandle);
    ASSERT_EQ(system->ChannelSetFrequency(again, 48000.0F), kAudioKitOk);
    ASSERT_EQ(system->MixOutputBlocks(4), kAudioKitOk);
    system->Close();
    const std::vector<uint8_t> mixed = s_Run->ReadBytes("stream.wav");
    const std::vector<uint8_t> ref = s_Run->ReadBytes("ogg_mono.ref");
    ASSERT_EQ(mixed.size(), size_t(44 + 4 * 1024 * 2 * 4));
    for (size_t i = 0; i < 4 * 1024; i += 97)
    {
        float left;
        std::memcpy(&left, &mixed[44 + i * 8], 4);
        int16_t v;
        std::memcpy(&v, &ref[i * 2], 2);
        EXPECT_NEAR(left * 32768.0F, float(v), 1.0F) << "frame " << i;
    }
}

TEST_F(AudioKitDecoders, OnePatternModuleLastsSixtyFourRowsOfSixTicks)
{
    ASSERT_TRUE(s_Made);
    ASSERT_TRUE(s_Run->Run(Script("make_mod.py"), s_Run->Argument("one.mod")));
    int result = -1;
    std::unique_ptr<AudioDecoder> decoder = Open(s_Run->ReadBytes("one.mod"), &result);
    ASSERT_NE(decoder, nullptr) << AudioKitErrorString(result);
    EXPECT_EQ(decoder->type, kAudioKitTypeMod);
    EXPECT_NEAR(double(decoder->lengthFrames) / decoder->sampleRate, 64 * 6 * 0.02, 0.001);
    const std::vector<float> decoded = DecodeAll(*decoder);
    EXPECT_NEAR(double(decoded.size() / 2) / decoder->sampleRate, 64 * 6 * 0.02, 0.001);
    bool sounds = false;
    for (float v : decoded)
        sounds = sounds || std::fabs(v) > 0.01F;
    EXPECT_TRUE(sounds);
}

TEST_F(AudioKitDecoders, TruncatedLyingAndRandomFilesGiveAnError)
{
    ASSERT_TRUE(s_Made);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    for (const char* name : {"wav_s16.wav", "aiff_s24.aiff", "aifc_f32.aifc"})
    {
        const std::vector<uint8_t> whole = s_Run->ReadBytes(name);
        for (size_t cut : {size_t(5), size_t(20), size_t(50), whole.size() / 2, whole.size() - 1})
            bad.emplace_back(std::string(name) + " cut at " + std::to_string(cut), std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
    }
    // A data chunk that claims more bytes than the file holds, and one with zero channels.
    std::vector<uint8_t> lying = s_Run->ReadBytes("wav_s16.wav");
    ASSERT_GT(lying.size(), 44U);
    lying[40] = 0xFF;
    lying[41] = 0xFF;
    lying[42] = 0xFF;
    lying[43] = 0x7F;
    bad.emplace_back("wav with a lying data size", lying);
    std::vector<uint8_t> noChannels = s_Run->ReadBytes("wav_s16.wav");
    noChannels[22] = 0;
    noChannels[23] = 0;
    bad.emplace_back("wav without channels", noChannels);
    const std::vector<uint8_t> ogg = s_Run->ReadBytes("ogg_stereo.ogg");
    bad.emplace_back("ogg cut in its headers", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 100));
    std::mt19937 random(1234);
    for (const char* magic : {"RIFF\x10\0\0\0WAVE", "FORM\x10\0\0\0AIFF", "OggS", ""})
        for (int i = 0; i < 20; ++i)
        {
            std::vector<uint8_t> bytes(size_t(64 + random() % 4000));
            for (uint8_t& b : bytes)
                b = uint8_t(random());
            std::memcpy(bytes.data(), magic, std::strlen(magic) > 4 ? 12 : std::strlen(magic));
            bad.emplace_back(std::string("random after '") + magic + "'", bytes);
        }
    for (const auto& [what, bytes] : bad)
    {
        int result = kAudioKitOk;
        std::unique_ptr<AudioDecoder> decoder = Open(bytes, &result);
        EXPECT_EQ(decoder, nullptr) << what;
        EXPECT_NE(result, kAudioKitOk) << what;
    }
    // Through the system: no sound and the error.
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    ASSERT_EQ(system->SetOutput(kAudioKitOutputNoSound), kAudioKitOk);
    ASSERT_EQ(system->Init(4, 0), kAudioKitOk);
    AudioKitCreateInfo info;
    info.length = uint32_t(lying.size());
    AudioKitSound sound;
    EXPECT_EQ(system->CreateSound(lying.data(), kAudioKitOpenMemory, &info, &sound), kAudioKitErrFormat);
    EXPECT_FALSE(sound);
    info.suggestedSoundType = kAudioKitTypeMpeg;
    EXPECT_EQ(system->CreateSound(lying.data(), kAudioKitOpenMemory, &info, &sound), kAudioKitErrUnsupported);
}
