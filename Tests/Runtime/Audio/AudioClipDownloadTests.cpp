#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
    // A download whose bytes and progress the test sets; it counts its references.
    class FakeDownload : public IDownloadStream
    {
    public:
        void Retain() override { ++references; }
        void Release() override { --references; }
        void LockPartialData() override { ++locks; }
        void UnlockPartialData() override { --locks; }
        const uint8_t* GetPartialData() const override { return bytes.data(); }
        size_t GetPartialSize() const override { return bytes.size(); }
        float GetProgress() const override { return progress; }
        float GetETA() const override { return 0.0F; }
        bool IsDone() const override { return progress >= 1.0F; }

        std::vector<uint8_t> bytes;
        float progress = 0.0F;
        int references = 1;
        int locks = 0;
    };

    AudioClip* NewDownloadClip()
    {
        auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
        clip->Reset();
        return clip;
    }

    // Ogg Vorbis bytes made by oggenc from a wave-module file: one second of a tone at 22050 Hz.
    std::vector<uint8_t> DownloadedOggBytes(PythonScriptRun& run, int channels)
    {
        EXPECT_TRUE(run.Run(std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/make_ogg.py", run.Argument("tone.ogg") + " " + std::to_string(channels)));
        return run.ReadBytes("tone.ogg");
    }
}

// The type comes from the URL's extension when none is given; a type that stays unknown, MPEG, and a
// tracker file streamed in real time are refused with their messages; the clip keeps no download then.
TEST_F(AudioManagerTest, ADownloadClipTakesItsTypeFromTheURLAndRefusesWhatCannotPlay)
{
    StartManager();
    struct Case
    {
        const char* url;
        bool realtime;
        int type;
        bool accepted;
        int expectedType;
        const char* message;
    };
    const Case cases[] = {
        { "http://127.0.0.1/a/tone.OGG", false, 0, true, kAudioKitTypeOggVorbis, nullptr },
        { "http://127.0.0.1/a/tone.wav", true, 0, true, kAudioKitTypeWav, nullptr },
        { "http://127.0.0.1/a/tune.xm", false, 0, true, kAudioKitTypeXm, nullptr },
        { "http://127.0.0.1/a/sound", false, kAudioKitTypeOggVorbis, true, kAudioKitTypeOggVorbis, nullptr },
        { "http://127.0.0.1/a/sound", false, 0, false, 0,
          "Unable to determine the audio type from the URL (http://127.0.0.1/a/sound) . Please specify the type." },
        { "http://127.0.0.1/a/tune.it", true, 0, false, 0,
          "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play." },
        { "http://127.0.0.1/a/song.mp3", false, 0, false, 0, "Streaming of 'mp3' on this platform is not supported" },
        { "http://127.0.0.1/a/song.mp3", true, 0, false, 0, "Streaming of 'mp3' on this platform is not supported" },
    };
    for (const Case& c : cases)
    {
        FakeDownload download;
        AudioClip* clip = NewDownloadClip();
        LogCapture log;
        EXPECT_EQ(clip->InitStream(&download, c.url, c.realtime, c.type), c.accepted) << c.url;
        if (c.accepted)
        {
            EXPECT_EQ(clip->GetType(), c.expectedType) << c.url;
            EXPECT_EQ(clip->GetDownload(), &download) << c.url;
            EXPECT_EQ(download.references, 2) << c.url;
            EXPECT_TRUE(log.Messages().empty()) << c.url << ::testing::PrintToString(log.Messages());
        }
        else
        {
            EXPECT_EQ(clip->GetDownload(), nullptr) << c.url;
            EXPECT_EQ(download.references, 1) << c.url;
            EXPECT_EQ(log.Messages(), std::vector<std::string>{ c.message }) << c.url;
        }
        DestroySingleObject(clip);
        EXPECT_EQ(download.references, 1) << c.url << ": the clip lets its download go";
    }
}

// A clip of an Ogg Vorbis download has no sound while the bytes arrive and gets one once the download is
// complete: decoded into a sample (the copy of the bytes goes), or, played in real time, a stream that
// keeps its copy. Its properties are the file's, and the download's data is read under its lock.
TEST_F(AudioManagerTest, ADownloadClipPlaysOnceTheDownloadIsComplete)
{
    StartManager();
    PythonScriptRun run;
    const std::vector<uint8_t> ogg = DownloadedOggBytes(run, 2);
    ASSERT_FALSE(ogg.empty());
    for (bool realtime : { false, true })
    {
        FakeDownload download;
        download.bytes.assign(ogg.begin(), ogg.begin() + ogg.size() / 2);
        download.progress = 0.5F;
        AudioClip* clip = NewDownloadClip();
        clip->Set3D(false);
        ASSERT_TRUE(clip->InitStream(&download, "http://127.0.0.1/tone.ogg", realtime, 0));
        EXPECT_FALSE(clip->GetSound()) << realtime;
        EXPECT_FALSE(clip->ReadyToPlay()) << realtime;
        EXPECT_FALSE(clip->CreateChannel()) << realtime;

        download.bytes = ogg;
        download.progress = 1.0F;
        ASSERT_TRUE(clip->ReadyToPlay()) << realtime;
        EXPECT_TRUE(clip->GetSound()) << realtime;
        EXPECT_EQ(download.locks, 0) << realtime;
        EXPECT_EQ(clip->IsKitStream(), realtime);
        EXPECT_EQ(clip->GetAudioData().size(), realtime ? ogg.size() : 0U);
        EXPECT_EQ(clip->GetChannelCount(), 2) << realtime;
        EXPECT_EQ(clip->GetFrequency(), 22050) << realtime;
        EXPECT_EQ(clip->GetSampleCount(), 22050U) << realtime;
        EXPECT_FALSE(clip->Is3D()) << realtime;
        AudioKitChannel channel = clip->CreateChannel();
        EXPECT_TRUE(channel) << realtime;
        DestroySingleObject(clip);
        EXPECT_EQ(download.references, 1);
    }
}

// A completed download of bytes that are no sound gives no sound, and nothing breaks.
TEST_F(AudioManagerTest, ADownloadClipOfJunkHasNoSound)
{
    StartManager();
    FakeDownload download;
    download.bytes = { 'O', 'g', 'g', 'S', 0, 1, 2, 3, 4, 5, 6, 7 };
    download.progress = 1.0F;
    AudioClip* clip = NewDownloadClip();
    LogCapture log;
    ASSERT_TRUE(clip->InitStream(&download, "http://127.0.0.1/junk.ogg", false, 0));
    EXPECT_FALSE(clip->GetSound());
    EXPECT_FALSE(clip->ReadyToPlay());
    DestroySingleObject(clip);
}
