// Audio clips: the stored layout of version 4 (inline and in a resource file) and of versions 1 to 3,
// the mode rules, extensions, what loading does with the bytes, streamed clips' sounds per channel, lengths.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
AudioClip* NewClip()
{
    auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
    clip->Reset();
    return clip;
}

// Name "clip", then the clip's own fields; the bytes 1 to 5 inline, or the resource file's size and offset.
std::vector<uint8_t> StoredClip(bool big, int stream, bool inResourceFile)
{
    ByteTable t;
    t.big = big;
    t.At(0, 4, 4).At(4, 0x70696c63, 4); // "clip" as bytes c l i p
    if (big)
        std::memcpy(&t.out[4], "clip", 4);
    t.At(8, 2, 4).At(12, 20, 4).At(16, 1, 1).At(17, 0, 1).At(20, uint64_t(stream), 4);
    if (inResourceFile)
        return t.At(24, 4096, 4).At(28, 777, 4).out;
    t.At(24, 5, 4);
    for (int i = 0; i < 5; ++i)
        t.At(28 + size_t(i), uint64_t(i + 1), 1);
    return t.Size(36).out;
}


// Name "clip", 2D, then the given bytes inline.
std::vector<uint8_t> StoredClipWithAudio(const std::vector<uint8_t>& audio, int type, int stream)
{
    ByteTable t;
    t.At(0, 4, 4).Size(8);
    std::memcpy(&t.out[4], "clip", 4);
    t.At(8, 2, 4).At(12, uint64_t(type), 4).At(16, 0, 1).At(17, 0, 1).At(20, uint64_t(stream), 4).At(24, audio.size(), 4);
    t.Size(28 + audio.size());
    std::memcpy(&t.out[28], audio.data(), audio.size());
    return t.Size((t.out.size() + 3) / 4 * 4).out;
}

class RecordingReloads : public IPersistentManager
{
public:
    RecordingReloads() : m_Previous(GetIPersistentManager()) { SetIPersistentManager(this); }
    ~RecordingReloads() override { SetIPersistentManager(m_Previous); }
    Object* ReadObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool IsObjectAvailable(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    void InstanceIDToLocalSerializedObjectIdentifier(int, LocalSerializedObjectIdentifier&) override {}
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&, int&) override {}
    bool ReloadFromDisk(Object* object) override
    {
        m_Reloaded.push_back(object);
        return true;
    }
    std::vector<Object*> m_Reloaded;

private:
    IPersistentManager* m_Previous;
};

// Ogg Vorbis bytes made by oggenc from a wave-module file.
std::vector<uint8_t> OggBytes(PythonScriptRun& run, int channels)
{
    EXPECT_TRUE(run.Run(std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/make_ogg.py", run.Argument("tone.ogg") + " " + std::to_string(channels)));
    return run.ReadBytes("tone.ogg");
}

// The layouts of versions 1 to 3, as stand-ins for the stored type tree.
struct OldClipLayout
{
    int version = 1;
    std::string name;
    int32_t format = 0, frequency = 0, type = 0;
    uint32_t size = 0;
    bool threeD = false, decompress = false;
    std::vector<uint8_t> audio;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(format, "m_Format");
        if (version == 3)
        {
            transfer.Transfer(type, "m_Type");
            transfer.Transfer(threeD, "m_3D");
            transfer.Transfer(audio, "m_AudioData");
        }
        else
        {
            transfer.Transfer(frequency, version == 2 ? "m_Frequency" : "m_Freq");
            transfer.Transfer(size, "m_Size");
            int32_t length = 0;
            transfer.TransferTypeless(&length, "audio data");
        }
        transfer.Transfer(decompress, "m_DecompressOnLoad");
    }
};

TypeTree OldTree(OldClipLayout& layout)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &layout, int(sizeof(layout)));
    proxy.BeginTransfer("Base", "AudioClip", reinterpret_cast<char*>(&layout), kNoTransferFlags);
    layout.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}
} // namespace

TEST(AudioClipLayout, VersionFourInlineBytesReadInBothByteOrdersAndWriteBack)
{
    for (bool big : {false, true})
    {
        AudioClip* clip = NewClip();
        ASSERT_TRUE(ReadAllObjectBytes(*clip, StoredClip(big, 1, false), big)) << big;
        EXPECT_STREQ(clip->GetName(), "clip");
        EXPECT_EQ(clip->GetFormat(), 2);
        EXPECT_EQ(clip->GetType(), 20);
        EXPECT_TRUE(clip->Is3D());
        EXPECT_EQ(clip->GetStreamMode(), 1);
        ASSERT_EQ(clip->GetAudioData().size(), 5U);
        EXPECT_EQ(clip->GetAudioData()[4], 5);
        EXPECT_TRUE(clip->GetStreamingInfo().path.empty());
        EXPECT_EQ(WriteObjectBytes(*clip), StoredClip(false, 1, false));
        DestroySingleObject(clip);
    }
}

TEST(AudioClipLayout, StreamedClipTakesItsPlaceInTheStreamedResourceFile)
{
    for (bool big : {false, true})
    {
        const std::vector<uint8_t> bytes = StoredClip(big, 2, true);
        AudioClip* clip = NewClip();
        ResourceImage image("level0.resS", true);
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        size_t end = 0;
        auto read = [&](auto& reader) {
            CachedReader& cache = reader.Init(TransferInstructionFlags(big ? uint32_t(kFlagSwapBytes) : 0U));
            ResourceImageGroup group;
            group.resourceImages[kResourceImageGroupStreamed] = &image;
            cache.InitResourceImages(group);
            cache.InitRead(cacher, 0, bytes.size());
            clip->VirtualRedirectTransfer(reader);
            end = cache.End();
            EXPECT_FALSE(cache.IsOutOfBounds());
        };
        if (big)
        {
            StreamedBinaryRead<true> reader;
            read(reader);
        }
        else
        {
            StreamedBinaryRead<false> reader;
            read(reader);
        }
        EXPECT_EQ(end, bytes.size()) << "no bytes and no alignment follow the streaming info";
        EXPECT_EQ(clip->GetStreamingInfo().size, 4096U);
        EXPECT_EQ(clip->GetStreamingInfo().offset, 777U);
        EXPECT_EQ(clip->GetStreamingInfo().path, "level0.resS");
        EXPECT_TRUE(clip->GetAudioData().empty());
        EXPECT_NE(clip->GetMode() & kAudioKitCreateStream, 0U);
        EXPECT_EQ(clip->GetExInfo().fileOffset, 777U);
        EXPECT_EQ(clip->GetExInfo().length, 4096U);
        DestroySingleObject(clip);
    }
}

TEST(AudioClipLayout, OlderVersionsMapTheirFormatCodesAndWrapPcmIntoWaveFiles)
{
    struct Case
    {
        int version;
        int code;
        bool swap;
        int channels;
        bool threeD;
        int type;
        int format;
        int stream;
    };
    const Case kCases[] = {
        {1, 2, false, 1, true, 20, 2, 0},  // mono 16-bit, decompressed
        {2, 4, false, 2, false, 20, 2, 1}, // stereo 16-bit, compressed
        {2, 4, true, 2, false, 20, 2, 1},  // the same stored big-endian: samples swapped
        {1, 5, false, 2, false, 14, 2, 1}, // "Ogg" bytes that are no Ogg page keep two channels
    };
    const std::vector<uint8_t> samples = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.version * 100 + c.code * 10 + c.swap);
        OldClipLayout layout;
        layout.version = c.version;
        const TypeTree tree = OldTree(layout);
        ByteTable t;
        t.big = c.swap;
        t.At(0, 1, 4).At(4, 'a', 1).At(8, uint64_t(c.code), 4).At(12, 22050, 4).At(16, samples.size(), 4).At(20, samples.size(), 4);
        for (size_t i = 0; i < samples.size(); ++i)
            t.At(24 + i, samples[i], 1);
        t.At(32, c.stream == 0 ? 1 : 0, 1);
        AudioClip* clip = NewClip();
        ASSERT_TRUE(SafeReadObjectBytes(*clip, tree, t.Size(33).out, c.swap));
        EXPECT_EQ(clip->GetType(), c.type);
        EXPECT_EQ(clip->GetFormat(), c.format);
        EXPECT_EQ(clip->GetChannelCount(), c.channels);
        EXPECT_EQ(clip->Is3D(), c.threeD);
        EXPECT_EQ(clip->GetStreamMode(), c.stream);
        const dynamic_array<uint8_t>& data = clip->GetAudioData();
        if (c.code == 5)
        {
            ASSERT_EQ(data.size(), samples.size());
        }
        else
        {
            ASSERT_EQ(data.size(), 44 + samples.size());
            EXPECT_EQ(data[44], c.swap ? 0x02 : 0x01);
            EXPECT_EQ(data[45], c.swap ? 0x01 : 0x02);
        }
        DestroySingleObject(clip);
    }
}

TEST(AudioClipLayout, VersionThreeKeepsItsTypeBytesAndDefaultHardwareFlag)
{
    OldClipLayout layout;
    layout.version = 3;
    const TypeTree tree = OldTree(layout);
    for (bool decompress : {true, false})
    {
        ByteTable t;
        t.At(0, 1, 4).At(4, 'a', 1).At(8, 2, 4).At(12, 14, 4).At(16, 1, 1).At(17, 3, 4).At(21, 7, 1).At(22, 8, 1).At(23, 9, 1);
        t.At(24, decompress ? 1 : 0, 1);
        AudioClip* clip = NewClip();
        ASSERT_TRUE(SafeReadObjectBytes(*clip, tree, t.Size(25).out));
        EXPECT_EQ(clip->GetFormat(), 2);
        EXPECT_EQ(clip->GetType(), 14);
        EXPECT_TRUE(clip->Is3D());
        ASSERT_EQ(clip->GetAudioData().size(), 3U);
        EXPECT_EQ(clip->GetAudioData()[2], 9);
        EXPECT_EQ(clip->GetStreamMode(), decompress ? 0 : 1);
        EXPECT_EQ(clip->GetMode() & kAudioKitCreateStream, decompress ? 0U : uint32_t(kAudioKitCreateStream)) << "Ogg compressed in memory streams";
        DestroySingleObject(clip);
    }
}

TEST(AudioClipLayout, VersionOneOggTakesItsChannelCountFromTheIdentificationHeader)
{
    PythonScriptRun run;
    const std::vector<uint8_t> ogg = OggBytes(run, 1);
    ASSERT_GT(ogg.size(), 40U);
    OldClipLayout layout;
    const TypeTree tree = OldTree(layout);
    ByteTable t;
    t.At(0, 0, 4).At(4, 5, 4).At(8, 44100, 4).At(12, ogg.size(), 4).At(16, ogg.size(), 4);
    t.out.insert(t.out.end(), ogg.begin(), ogg.end());
    t.Size((t.out.size() + 3) & ~size_t(3)).At(t.out.size(), 0, 1);
    AudioClip* clip = NewClip();
    ASSERT_TRUE(SafeReadObjectBytes(*clip, tree, t.out));
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_TRUE(clip->Is3D());
    EXPECT_EQ(clip->GetType(), 14);
    DestroySingleObject(clip);
}

TEST(AudioClipLayout, OldAssetHeaderEqualsPythonsWaveModule)
{
    PythonScriptRun run;
    std::vector<uint8_t> samples(400);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i * 7);
    run.Write("samples.raw", std::string(samples.begin(), samples.end()));
    ASSERT_TRUE(run.Run(std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/wave_header.py",
                        run.Argument("samples.raw") + " " + run.Argument("expected.wav") + " 2 16 32000"));
    AudioClip* clip = NewClip();
    clip->ConvertOldAsset(32000, int(samples.size()), 2, 16, samples.data());
    const std::vector<uint8_t> expected = run.ReadBytes("expected.wav");
    const dynamic_array<uint8_t>& data = clip->GetAudioData();
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), expected);
    EXPECT_EQ(clip->GetType(), 20);
    EXPECT_EQ(clip->GetFormat(), 2);
    DestroySingleObject(clip);
}

TEST(AudioClipModes, ModeFollowsStreamModeAndType)
{
    const uint32_t base = kAudioKitLoopNormal | kAudioKitSoftware | kAudioKitMpegSearch | kAudioKit3DCustomRolloff;
    const uint32_t memory = kAudioKitOpenMemory;
    const uint32_t compressed = kAudioKitCreateCompressedSample | kAudioKitOpenMemory;
    const uint32_t stream = kAudioKitCreateStream | kAudioKitOpenMemory;
    const uint32_t accurate = kAudioKitAccurateTime;
    struct Case
    {
        int stream;
        int type;
        uint32_t added;
    };
    const Case kCases[] = {
        {0, 20, memory},           {0, 14, memory},          {0, 12, memory | accurate}, {2, 20, memory},
        {1, 2, compressed},        {1, 9, compressed},       {1, 10, compressed | accurate}, {1, 12, compressed | accurate},
        {1, 13, compressed | accurate}, {1, 16, compressed}, {1, 17, compressed | accurate}, {1, 20, compressed},
        {1, 21, compressed | accurate}, {1, 22, compressed}, {1, 14, stream},           {1, 0, stream},
    };
    for (const Case& c : kCases)
        for (bool threeD : {false, true})
        {
            AudioClip* clip = NewClip();
            const uint8_t byte = 0;
            clip->SetAudioData(&byte, 1, threeD, false, c.stream, false, c.type, 0);
            EXPECT_EQ(clip->GetMode(), base | (threeD ? kAudioKit3D : kAudioKit2D) | c.added) << c.stream << " " << c.type << " " << threeD;
            DestroySingleObject(clip);
        }
}

TEST(AudioClipModes, ExtensionsGiveTheirTypesWithoutCase)
{
    const std::pair<const char*, int> kCases[] = {{"ogg", 14}, {"OGG", 14}, {"MP3", 13}, {"Mp2", 13}, {"wav", 20}, {"It", 10},
                                                  {"xm", 21},  {"s3M", 17}, {"mod", 12}, {"aiff", 0}, {"", 0}, {"oggx", 0}};
    for (const auto& [extension, type] : kCases)
    {
        EXPECT_EQ(AudioClip::GetFormatFromExtension(extension), type) << extension;
        EXPECT_EQ(AudioClip::IsFormatSupportedByPlatform(extension), type != 0 && type != 13) << extension;
    }
}

TEST_F(AudioManagerTest, DecodedWavFreesItsBytesAndReloadsFromTheDataFileWhileAStreamKeepsThem)
{
    StartManager();
    RecordingReloads reloads;
    const std::vector<uint8_t> wav = MonoWav(4800, 22050);
    AudioClip* decoded = NewClip();
    ASSERT_TRUE(decoded->SetAudioData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, false, 20, 0));
    EXPECT_TRUE(decoded->GetAudioData().empty());
    EXPECT_EQ(decoded->GetAudioData().capacity(), 0U);
    EXPECT_EQ(decoded->GetSampleCount(), 4800U);
    EXPECT_EQ(decoded->GetLength(), 217U);
    EXPECT_NEAR(decoded->GetLengthSec(), 0.217F, 1e-6F);
    EXPECT_EQ(decoded->GetFrequency(), 22050);
    EXPECT_EQ(decoded->GetChannelCount(), 1);
    EXPECT_EQ(decoded->GetBitsPerSample(), 16);
    EXPECT_FALSE(decoded->Is3D());
    decoded->Reload();
    ASSERT_EQ(reloads.m_Reloaded.size(), 1U);
    EXPECT_EQ(reloads.m_Reloaded[0], decoded);

    PythonScriptRun run;
    const std::vector<uint8_t> ogg = OggBytes(run, 2);
    AudioClip* streamed = NewClip();
    ASSERT_TRUE(streamed->SetAudioData(ogg.data(), ogg.size(), true, false, AudioClip::kCompressedInMemory, false, 14, 0));
    EXPECT_TRUE(streamed->IsKitStream());
    EXPECT_EQ(streamed->GetAudioData().size(), ogg.size());
    EXPECT_EQ(streamed->GetSampleCount(), 22050U);
    const AudioKitSound before = streamed->GetSound();
    streamed->Reload();
    EXPECT_EQ(reloads.m_Reloaded.size(), 1U) << "the stream reloads from its own bytes";
    EXPECT_TRUE(streamed->GetSound());
    EXPECT_NE(streamed->GetSound(), before);
    DestroySingleObject(decoded);
    DestroySingleObject(streamed);
}

TEST_F(AudioManagerTest, ChannelsOfAStreamedClipOwnASoundEachAndReuseAnEndedOne)
{
    AudioManager& manager = StartManager();
    PythonScriptRun run;
    const std::vector<uint8_t> ogg = OggBytes(run, 1);
    AudioClip* clip = NewClip();
    ASSERT_TRUE(clip->SetAudioData(ogg.data(), ogg.size(), true, false, AudioClip::kCompressedInMemory, false, 14, 0));
    EXPECT_TRUE(clip->Is3D()) << "a mono Ogg file loads as asked";
    std::vector<AudioKitChannel> channels;
    for (int i = 0; i < 3; ++i)
        channels.push_back(clip->CreateChannel());
    for (AudioKitChannel c : channels)
        ASSERT_TRUE(c);
    EXPECT_EQ(clip->GetStreamCacheSize(), 3U);
    AudioKitSystem& kit = *manager.GetKitSystem();
    std::vector<AudioKitSound> sounds;
    for (AudioKitChannel c : channels)
    {
        AudioKitSound s;
        kit.ChannelGetCurrentSound(c, &s);
        sounds.push_back(s);
        uint32_t mode = 0;
        kit.ChannelGetMode(c, &mode);
        EXPECT_NE(mode & kAudioKit3D, 0U);
    }
    EXPECT_NE(sounds[0], sounds[1]);
    EXPECT_NE(sounds[1], sounds[2]);
    EXPECT_NE(sounds[0], sounds[2]);
    // The second play ends; the next channel takes its sound.
    kit.ChannelStop(channels[1]);
    AudioKitChannel next = clip->CreateChannel();
    ASSERT_TRUE(next);
    AudioKitSound s;
    kit.ChannelGetCurrentSound(next, &s);
    EXPECT_EQ(s, sounds[1]);
    EXPECT_EQ(clip->GetStreamCacheSize(), 3U);
    bool paused = false;
    kit.ChannelGetPaused(next, &paused);
    EXPECT_TRUE(paused) << "the source starts the channel";
    DestroySingleObject(clip);
}

TEST_F(AudioManagerTest, StoredBytesTheKitRefusesLeaveTheClipSilentWithOneErrorNamingIt)
{
    StartManager();
    // A WAV header by hand: PCM, 0 channels, 22050 Hz, 16 bits, then 4 data bytes.
    ByteTable noChannels;
    std::memcpy(noChannels.Size(48).out.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
    noChannels.At(4, 40, 4).At(16, 16, 4).At(20, 1, 2).At(22, 0, 2).At(24, 22050, 4).At(28, 0, 4).At(32, 0, 2).At(34, 16, 2);
    std::memcpy(&noChannels.out[36], "data", 4);
    noChannels.At(40, 4, 4);
    const std::vector<uint8_t> cutWav(noChannels.out.begin(), noChannels.out.begin() + 20);
    PythonScriptRun run;
    const std::vector<uint8_t> ogg = OggBytes(run, 1);
    const std::vector<uint8_t> cutOgg(ogg.begin(), ogg.begin() + 40);
    const std::vector<uint8_t> notOgg(64, 0x11);
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>& bytes;
        int type;
    };
    const Case cases[] = {
        {"a WAV of no channels", noChannels.out, kAudioKitTypeWav},
        {"a WAV cut in its header", cutWav, kAudioKitTypeWav},
        {"an Ogg cut in its first page", cutOgg, kAudioKitTypeOggVorbis},
        {"bytes that are no Ogg", notOgg, kAudioKitTypeOggVorbis},
    };
    for (const Case& c : cases)
        for (int stream : {AudioClip::kDecompressOnLoad, AudioClip::kCompressedInMemory})
        {
            SCOPED_TRACE(std::string(c.name) + " stream mode " + std::to_string(stream));
            LogCapture log;
            AudioClip* clip = NewClip();
            ASSERT_TRUE(ReadAllObjectBytes(*clip, StoredClipWithAudio(c.bytes, c.type, stream), false));
            clip->AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_FALSE(clip->GetSound());
            EXPECT_EQ(log.Count("The audio clip 'clip' could not be decoded ("), 1) << ::testing::PrintToString(log.Messages());
            // A stored clip counts as ready: it plays its silence. Trying again says nothing more.
            EXPECT_TRUE(clip->ReadyToPlay());
            EXPECT_EQ(clip->GetAudioData().size(), c.bytes.size());
            EXPECT_FALSE(clip->LoadSound());
            EXPECT_FALSE(clip->CreateChannel());
            EXPECT_EQ(log.Count("The audio clip 'clip' could not be decoded ("), 1);
            DestroySingleObject(clip);
        }
}

TEST_F(AudioManagerTest, ClipsWithoutDataOrWithUnsupportedFormatsHaveNoSound)
{
    AudioManager& manager = StartManager();
    AudioClip* empty = NewClip();
    EXPECT_FALSE(empty->LoadSound());
    EXPECT_FALSE(empty->CreateChannel());
    const std::vector<uint8_t> bytes(64, 0x11);
    for (int type : {kAudioKitTypeGcadpcm, kAudioKitTypeXma, kAudioKitTypeMpeg})
    {
        LogCapture log;
        AudioClip* clip = NewClip();
        EXPECT_FALSE(clip->SetAudioData(bytes.data(), bytes.size(), false, false, AudioClip::kCompressedInMemory, false, type, 0)) << type;
        EXPECT_FALSE(clip->GetSound());
        EXPECT_EQ(manager.GetLastErrorCode(), kAudioKitErrUnsupported);
        if (type != kAudioKitTypeMpeg)
        {
            EXPECT_EQ(log.Count("is not supported on this platform"), 1) << type;
        }
        DestroySingleObject(clip);
    }
    DestroySingleObject(empty);
}
