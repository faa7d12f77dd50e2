#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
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
    // A download whose bytes and progress the test sets; it counts its references and the locks held. The
    // kit's stream thread reads its data under the lock.
    class FakeDownload : public IDownloadStream
    {
    public:
        void Retain() override { ++references; }
        void Release() override { --references; }
        void LockPartialData() override
        {
            mutex.lock();
            ++locks;
        }
        void UnlockPartialData() override
        {
            --locks;
            mutex.unlock();
        }
        const uint8_t* GetPartialData() const override { return bytes.data(); }
        size_t GetPartialSize() const override { return bytes.size(); }
        float GetProgress() const override { return progress; }
        float GetETA() const override { return 0.0F; }
        bool IsDone() const override { return progress >= 1.0F; }

        std::vector<uint8_t> bytes;
        float progress = 0.0F;
        int references = 1;
        std::atomic<int> locks{0};
        std::mutex mutex;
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

// A clip of an Ogg Vorbis download has no sound while the bytes arrive, at 99 % too, and gets one once the
// download is complete: decoded into a sample, and the copy of the bytes goes. Its properties are the
// file's, and the download's data is read under its lock.
TEST_F(AudioManagerTest, ADownloadClipPlaysOnceTheDownloadIsComplete)
{
    StartManager();
    PythonScriptRun run;
    const std::vector<uint8_t> ogg = DownloadedOggBytes(run, 2);
    ASSERT_FALSE(ogg.empty());
    FakeDownload download;
    download.bytes.assign(ogg.begin(), ogg.begin() + ogg.size() / 2);
    download.progress = 0.5F;
    AudioClip* clip = NewDownloadClip();
    clip->Set3D(false);
    ASSERT_TRUE(clip->InitStream(&download, "http://127.0.0.1/tone.ogg", false, 0));
    EXPECT_FALSE(clip->GetSound());
    EXPECT_FALSE(clip->ReadyToPlay());
    EXPECT_FALSE(clip->CreateChannel());
    download.bytes.assign(ogg.begin(), ogg.end() - 1);
    download.progress = 0.99F;
    EXPECT_FALSE(clip->ReadyToPlay());

    download.bytes = ogg;
    download.progress = 1.0F;
    ASSERT_TRUE(clip->ReadyToPlay());
    EXPECT_TRUE(clip->GetSound());
    EXPECT_EQ(download.locks, 0);
    EXPECT_FALSE(clip->IsKitStream());
    EXPECT_EQ(clip->GetAudioData().size(), 0U);
    EXPECT_EQ(clip->GetChannelCount(), 2);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_EQ(clip->GetSampleCount(), 22050U);
    EXPECT_FALSE(clip->Is3D());
    EXPECT_TRUE(clip->CreateChannel());
    DestroySingleObject(clip);
    EXPECT_EQ(download.references, 1);
}

// The file callbacks a realtime download clip gives the kit, called as the kit calls them: open waits for
// the first bytes and expects the total from the progress (not known at a progress of 0), reads are short
// with the end-of-file code at the end of what arrived and "not ready" beyond it, a realtime clip refuses
// every seek, another clip seeks within the expected size, and a null handle is an invalid parameter.
TEST_F(AudioManagerTest, ADownloadClipsFileCallbacksFollowTheArrivingBytes)
{
    StartManager();
    for (bool realtime : {true, false})
    {
        SCOPED_TRACE(realtime);
        FakeDownload download;
        AudioClip* clip = NewDownloadClip();
        ASSERT_TRUE(clip->InitStream(&download, "http://127.0.0.1/tone.ogg", realtime, 0));
        unsigned size = 0;
        void* handle = nullptr;
        void* user = clip;
        EXPECT_EQ(AudioClip::WWWOpen(nullptr, false, &size, &handle, &user), kAudioKitErrInvalidParam);
        EXPECT_EQ(AudioClip::WWWOpen(&download, false, &size, &handle, &user), kAudioKitErrNotReady);
        EXPECT_EQ(download.locks, 0);

        download.bytes.assign(1000, 7);
        download.progress = 0.0F;
        ASSERT_EQ(AudioClip::WWWOpen(&download, false, &size, &handle, &user), kAudioKitOk);
        EXPECT_EQ(size, 0xFFFFFFFFU) << "bytes without progress: the size is not known";
        EXPECT_EQ(AudioClip::WWWClose(handle, user), kAudioKitOk);

        download.progress = 0.25F;
        user = clip;
        ASSERT_EQ(AudioClip::WWWOpen(&download, false, &size, &handle, &user), kAudioKitOk);
        EXPECT_EQ(size, 4000U);
        EXPECT_EQ(handle, static_cast<void*>(&download));
        std::vector<uint8_t> buffer(1500);
        unsigned read = 0;
        EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 600, &read, user), kAudioKitOk);
        EXPECT_EQ(read, 600U);
        EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 600, &read, user), kAudioKitErrFileEof);
        EXPECT_EQ(read, 400U) << "a short read at the end of what arrived";
        EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 600, &read, user), kAudioKitErrFileEof);
        EXPECT_EQ(read, 0U);
        EXPECT_EQ(AudioClip::WWWSeek(handle, 3999, user), realtime ? kAudioKitErrFileCouldNotSeek : kAudioKitOk);
        if (!realtime)
        {
            EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 10, &read, user), kAudioKitErrNotReady) << "beyond what arrived";
            EXPECT_EQ(AudioClip::WWWSeek(handle, 4001, user), kAudioKitErrFileCouldNotSeek) << "beyond the expected size";
            EXPECT_EQ(AudioClip::WWWSeek(handle, 10, user), kAudioKitOk);
            EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 10, &read, user), kAudioKitOk);
        }
        EXPECT_EQ(AudioClip::WWWRead(nullptr, buffer.data(), 10, &read, user), kAudioKitErrInvalidParam);
        EXPECT_EQ(AudioClip::WWWSeek(nullptr, 0, user), kAudioKitErrInvalidParam);
        EXPECT_EQ(AudioClip::WWWClose(nullptr, user), kAudioKitErrInvalidParam);
        EXPECT_EQ(AudioClip::WWWClose(handle, user), kAudioKitOk);
        EXPECT_EQ(download.locks, 0);
        DestroySingleObject(clip);
    }
}

// A realtime clip streams the download from its first bytes: it is ready at once, keeps no copy, and
// each play makes a new stream from the download's start while the old one goes.
TEST_F(AudioManagerTest, ARealtimeDownloadClipStreamsFromTheFirstBytes)
{
    StartManager();
    PythonScriptRun run;
    const std::vector<uint8_t> ogg = DownloadedOggBytes(run, 2);
    FakeDownload download;
    AudioClip* clip = NewDownloadClip();
    clip->Set3D(false);
    ASSERT_TRUE(clip->InitStream(&download, "http://127.0.0.1/tone.ogg", true, 0));
    EXPECT_FALSE(clip->ReadyToPlay()) << "nothing has arrived";
    // Ready once the file's headers have arrived, as a script polling isReadyToPlay sees it.
    size_t arrived = 0;
    while (!clip->ReadyToPlay() && arrived < ogg.size())
    {
        arrived = std::min(ogg.size(), arrived + 500);
        download.bytes.assign(ogg.begin(), ogg.begin() + ptrdiff_t(arrived));
        download.progress = float(arrived) / float(ogg.size());
    }
    ASSERT_LT(arrived, ogg.size()) << "ready only once the download was complete";
    EXPECT_TRUE(clip->IsKitStream());
    EXPECT_EQ(clip->GetAudioData().size(), 0U);
    EXPECT_EQ(clip->GetChannelCount(), 2);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_EQ(clip->GetStreamCacheSize(), 0U);
    const AudioKitSound first = clip->GetSound();
    AudioKitChannel channel = clip->CreateChannel();
    ASSERT_TRUE(channel);
    EXPECT_NE(clip->GetSound().value, first.value) << "a play streams anew";
    AudioKitSystem* system = m_Manager->GetKitSystem();
    int type = 0;
    EXPECT_EQ(system->SoundGetFormat(first, &type, nullptr, nullptr, nullptr), kAudioKitErrInvalidHandle) << "the old stream went";
    const AudioKitSound second = clip->GetSound();
    EXPECT_TRUE(clip->CreateChannel());
    EXPECT_EQ(system->SoundGetFormat(second, &type, nullptr, nullptr, nullptr), kAudioKitErrInvalidHandle);
    EXPECT_EQ(system->SoundGetFormat(clip->GetSound(), &type, nullptr, nullptr, nullptr), kAudioKitOk);
    EXPECT_EQ(type, kAudioKitTypeOggVorbis);
    DestroySingleObject(clip);
    EXPECT_EQ(download.references, 1);
    EXPECT_EQ(download.locks, 0);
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
