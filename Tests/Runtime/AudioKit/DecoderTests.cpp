#include <algorithm>
#include <atomic>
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

    // A mono 16-bit WAV file at `rate` of a loud pattern, with its 44-byte header written by hand.
    std::vector<uint8_t> MonoPcm16Wav(int rate, int frames)
    {
        std::vector<uint8_t> b;
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        b.insert(b.end(), {'R', 'I', 'F', 'F'});
        put(uint32_t(36 + frames * 2), 4);
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put(16, 4);
        put(1, 2);
        put(1, 2);
        put(uint32_t(rate), 4);
        put(uint32_t(rate * 2), 4);
        put(2, 2);
        put(16, 2);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        put(uint32_t(frames * 2), 4);
        for (int i = 0; i < frames; ++i)
            put(uint16_t(int16_t((i % 200) * 150 - 15000 + 1)), 2);
        return b;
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

namespace
{
    // A caller's file that arrives in parts, answering as a download does: nothing yet before the first
    // part, short reads at the end of what arrived, and refused seeks unless it may seek. The test grows
    // it while the kit's stream thread reads it.
    struct GrowingFile
    {
        std::vector<uint8_t> bytes;
        std::atomic<size_t> arrived{0};
        bool seekable = false;
        size_t position = 0;
        std::atomic<int> opens{0}, closes{0}, refusedSeeks{0};

        static int Open(const void* name, bool, unsigned* size, void** handle, void** userData)
        {
            auto* f = static_cast<GrowingFile*>(const_cast<void*>(name));
            if (f->arrived == 0)
                return kAudioKitErrNotReady;
            ++f->opens;
            f->position = 0;
            *size = unsigned(f->bytes.size());
            *handle = f;
            *userData = f;
            return kAudioKitOk;
        }
        static int Close(void*, void* userData)
        {
            ++static_cast<GrowingFile*>(userData)->closes;
            return kAudioKitOk;
        }
        static int Read(void*, void* buffer, unsigned size, unsigned* read, void* userData)
        {
            auto* f = static_cast<GrowingFile*>(userData);
            *read = 0;
            if (f->position > f->arrived)
                return kAudioKitErrNotReady;
            const size_t n = std::min<size_t>(f->arrived - f->position, size);
            std::memcpy(buffer, f->bytes.data() + f->position, n);
            f->position += n;
            *read = unsigned(n);
            return n < size ? kAudioKitErrFileEof : kAudioKitOk;
        }
        static int Seek(void*, unsigned position, void* userData)
        {
            auto* f = static_cast<GrowingFile*>(userData);
            if (!f->seekable || position > f->bytes.size())
            {
                ++f->refusedSeeks;
                return kAudioKitErrFileCouldNotSeek;
            }
            f->position = position;
            return kAudioKitOk;
        }
        AudioKitCreateInfo Info() const
        {
            AudioKitCreateInfo info;
            info.fileOpen = &Open;
            info.fileClose = &Close;
            info.fileRead = &Read;
            info.fileSeek = &Seek;
            return info;
        }
    };
}

// A file that arrives while it is decoded gives exactly the samples of the whole file: the decoder
// reports "not ready" where it caught up with the bytes that came, goes on once more came, and ends only
// at the file's end. It opens once its headers are there, cannot seek, and every file opened is closed.
TEST_F(AudioKitDecoders, AFileArrivingInPartsDecodesToTheWholeFilesSamples)
{
    ASSERT_TRUE(s_Made);
    for (const char* name : {"ogg_long.ogg", "long.wav", "wav_s24.wav"})
    {
        SCOPED_TRACE(name);
        GrowingFile file;
        file.bytes = s_Run->ReadBytes(name);
        ASSERT_GT(file.bytes.size(), 6000U);
        int result = -1;
        std::unique_ptr<AudioDecoder> whole = Open(file.bytes, &result);
        ASSERT_NE(whole, nullptr);
        const std::vector<float> expected = DecodeAll(*whole);

        const AudioKitCreateInfo info = file.Info();
        EXPECT_EQ(MakeCallbackSource(&file, false, info, &result), nullptr);
        EXPECT_EQ(result, kAudioKitErrNotReady) << "nothing has arrived";
        // Parts of an odd size that split frames and pages. Until the headers are there, opening is not
        // ready either, and is tried again with more, as a clip does.
        std::shared_ptr<ByteSource> source;
        std::unique_ptr<AudioDecoder> decoder;
        for (file.arrived = 1000; decoder == nullptr && file.arrived < file.bytes.size(); file.arrived += 1000)
        {
            source = MakeCallbackSource(&file, false, info, &result);
            ASSERT_NE(source, nullptr) << AudioKitErrorString(result);
            EXPECT_FALSE(source->CanSeek());
            decoder = OpenAudioDecoder(source, kAudioKitCreateStream, info, &result);
            if (decoder == nullptr)
            {
                ASSERT_EQ(result, kAudioKitErrNotReady) << "at " << file.arrived << " bytes";
            }
        }
        ASSERT_NE(decoder, nullptr) << AudioKitErrorString(result);
        ASSERT_LT(file.arrived, file.bytes.size() / 2);
        EXPECT_EQ(decoder->channels, 2);
        std::vector<float> decoded, chunk(2000);
        int waits = 0;
        for (int guard = 0; guard < 100000; ++guard)
        {
            const int64_t n = decoder->Read(chunk.data(), 1000);
            if (n == kAudioDecoderNotReady)
            {
                ASSERT_LT(file.arrived, file.bytes.size()) << "not ready with the whole file there";
                ++waits;
                file.arrived = std::min(file.bytes.size(), file.arrived.load() + 3001);
                continue;
            }
            ASSERT_GE(n, 0);
            if (n == 0)
                break;
            decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + n * 2);
        }
        EXPECT_EQ(file.arrived, file.bytes.size()) << "ended before the file did";
        EXPECT_GE(waits, 1);
        EXPECT_EQ(decoded, expected);
        EXPECT_FALSE(decoder->Seek(10)) << "the file refuses to seek";
        EXPECT_GE(file.refusedSeeks, 1);
        decoder.reset();
        source.reset();
        EXPECT_GE(file.opens, 1);
        EXPECT_EQ(file.closes, file.opens);
    }
}

// Through the system: a stream of a file that stops arriving plays what came, is silent and still
// playing while it waits, plays the rest once it comes, and ends at the file's end; its file is closed
// when the sound goes. A sample of a file that has not all arrived is not ready.
TEST_F(AudioKitDecoders, AStreamOfAFileArrivingWaitsSilentlyAndEndsAtItsEnd)
{
    ASSERT_TRUE(s_Made);
    GrowingFile file;
    file.bytes = MonoPcm16Wav(48000, 20000);
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    ASSERT_EQ(system->SetOutput(kAudioKitOutputWavWriter), kAudioKitOk);
    ASSERT_EQ(system->SetWavOutputPath(s_Run->Path("arriving.wav").c_str()), kAudioKitOk);
    ASSERT_EQ(system->Init(4, 0), kAudioKitOk);
    const AudioKitCreateInfo info = file.Info();
    AudioKitSound sound;
    EXPECT_EQ(system->CreateSound(&file, kAudioKitCreateStream, &info, &sound), kAudioKitErrNotReady);
    file.arrived = 44 + 2 * 1500; // 1500 frames
    EXPECT_EQ(system->CreateSound(&file, kAudioKitCreateSample, &info, &sound), kAudioKitErrNotReady) << "a sample needs the whole file";
    EXPECT_EQ(file.closes, file.opens);
    ASSERT_EQ(system->CreateSound(&file, kAudioKitCreateStream, &info, &sound), kAudioKitOk);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOk);
    ASSERT_EQ(system->MixOutputBlocks(3), kAudioKitOk);
    bool playing = false;
    ASSERT_EQ(system->ChannelIsPlaying(channel, &playing), kAudioKitOk);
    EXPECT_TRUE(playing) << "waiting is not the end";
    file.arrived = file.bytes.size();
    ASSERT_EQ(system->MixOutputBlocks(20), kAudioKitOk);
    EXPECT_EQ(system->ChannelIsPlaying(channel, &playing), kAudioKitErrInvalidHandle) << "the stream ended";
    ASSERT_EQ(system->SoundRelease(sound), kAudioKitOk);
    system->Close();
    EXPECT_EQ(file.closes, file.opens);
    const std::vector<uint8_t> mixed = s_Run->ReadBytes("arriving.wav");
    ASSERT_EQ(mixed.size(), size_t(44 + 23 * 1024 * 2 * 4));
    auto left = [&](size_t frame) {
        float v;
        std::memcpy(&v, &mixed[44 + frame * 8], 4);
        return v;
    };
    auto source = [&](size_t frame) { return float(int16_t(uint16_t(file.bytes[44 + frame * 2] | file.bytes[45 + frame * 2] << 8))) / 32768.0F; };
    // Frames 0 to 1499, silence to the end of block 3, then the rest of the file from frame 1500 on, late
    // by the frames of silence the resampler still held when the stream went on.
    for (size_t i = 0; i < 1500; i += 37)
        EXPECT_FLOAT_EQ(left(i), source(i)) << "frame " << i;
    for (size_t i = 1500; i < 3 * 1024; ++i)
        ASSERT_EQ(left(i), 0.0F) << "frame " << i;
    size_t resumed = 3 * 1024;
    while (resumed < 3 * 1024 + 8 && left(resumed) == 0.0F)
        ++resumed;
    EXPECT_LE(resumed, 3U * 1024U + 2U);
    for (size_t i = 0; i < 20000 - 1500; i += 37)
        EXPECT_FLOAT_EQ(left(resumed + i), source(1500 + i)) << "frame " << i;
    for (size_t i = resumed + 20000 - 1500; i < 23 * 1024; i += 37)
        EXPECT_EQ(left(i), 0.0F) << "after the end, frame " << i;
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
