#pragma once
// Shared set-up of the movie tests: the engine's classes with the movie module, a test audio clip
// registered under the audio clip's class ID and an audio service that records what the movies queue, a
// test channel, a download that grows on request, a recording device that keeps the video uploads, the
// time manager on a fake real-time clock, and the files made by MakeTestMovies.py (movies, the frames and
// samples ffmpeg decodes from them, damaged copies).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Interfaces/IMovieAudio.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

class MoviePlayback;
class MovieTexture;

// A file of the generated test folder; fails the test when it is missing.
std::vector<uint8_t> ReadMovieFile(const std::string& name);

// The audio clip as the movie sees it, recording its queue: every accepted buffer is appended to
// `queued` and its size to `bufferSizes`; the queue refuses when it would reach 65536 bytes (Drain
// empties it, as the mixer would) and refuses the next `refuseCount` buffers.
class TestAudioClip : public NamedObject
{
public:
    typedef NamedObject Super;
    TestAudioClip(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return ClassID(AudioClip); }
    static Object* Produce(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static void RegisterHooks();

    void Drain() { pending = 0; }

    MoviePlayback* playback = nullptr;
    bool streamsFromMovie = false;
    bool readyToPlay = true;
    int pending = 0;
    int refuseCount = 0;
    int refused = 0;
    int cleared = 0;
    std::vector<uint8_t> queued;
    std::vector<int> bufferSizes;
};

class TestMovieAudio : public IMovieAudio
{
public:
    void InitStream(Object& clip, MoviePlayback& playback) override;
    void SetMoviePlayback(Object& clip, MoviePlayback* playback) override;
    MoviePlayback* GetMoviePlayback(Object& clip) override;
    bool ReadyToPlay(Object& clip) override;
    bool QueueAudioData(Object& clip, const void* data, size_t size) override;
    void ClearQueue(Object& clip) override;
    void PauseSource(Object& source) override;

    std::vector<int> pausedSources;
};
TestMovieAudio& GetTestMovieAudio();

class TestAudioChannel : public IAudioChannel
{
public:
    bool IsPlaying() const override { return playing && !paused; }
    void SetPaused(bool value) override { paused = value; }
    unsigned GetMode() const override { return mode; }
    void SetMode(unsigned value) override { mode = value; }
    Object* GetUserData() const override { return owner; }

    bool playing = true;
    bool paused = false;
    unsigned mode = 0;
    Object* owner = nullptr;
};

// Holds a whole file and shows the first `visible` bytes of it; GetPartialData outside the lock fails
// the test.
class TestDownload : public IDownloadStream
{
public:
    explicit TestDownload(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
    void Retain() override { ++references; }
    void Release() override { --references; }
    void LockPartialData() override { ++locks; }
    void UnlockPartialData() override { --locks; }
    const uint8_t* GetPartialData() const override;
    size_t GetPartialSize() const override;
    float GetProgress() const override { return progress; }
    float GetETA() const override { return eta; }
    bool IsDone() const override { return done; }

    std::vector<uint8_t> data;
    size_t visible = 0;
    float progress = 0.0F;
    float eta = 0.0F;
    bool done = false;
    int references = 0;
    int locks = 0;
};

struct SubUpload
{
    TextureID texture = 0;
    int width = 0;
    int height = 0;
    uint32_t format = 0;
    std::vector<uint32_t> pixels;
};

struct FullUpload
{
    TextureID texture = 0;
    int width = 0;
    int height = 0;
    uint32_t format = 0;
    int size = 0;
    int mipCount = 0;
    uint32_t flags = 0;
    bool opaqueBlack = false; // every pixel 255 (bytes 255, 0, 0, 0)
};

class MovieTestDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int size, int width, int height,
                         uint32_t format, int mipCount, uint32_t flags, int skip, TextureUsageMode usage,
                         TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* data, int size, int mip, int x, int y, int width,
                                int height, uint32_t format, TextureColorSpace colorSpace) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int aniso, bool hasMipMap, TextureColorSpace colorSpace) override;

    std::vector<FullUpload> uploads;
    std::vector<SubUpload> subUploads;
    int filter = -1;
    int wrap = -1;
};

// Installs a fresh MovieTestDevice for its lifetime; npotSupport as in the capabilities (0 none, 2 full).
class MovieDeviceScope
{
public:
    explicit MovieDeviceScope(int npotSupport = 2);
    ~MovieDeviceScope();
    MovieTestDevice& device() { return *m_Device; }

private:
    MovieTestDevice* m_Device;
};

// A time manager in its context slot on a fake real-time clock, for the scope's lifetime.
class MovieTimeScope
{
public:
    class FakeClock : public RealtimeClock
    {
    public:
        double GetTimeSinceStartup() override { return now; }
        void Sleep(double seconds) override {}
        double now = 100.0;
    };

    // With a capture frame rate the movie clock is the frame time, which SetFrameTime moves.
    explicit MovieTimeScope(int captureFramerate = 0);
    ~MovieTimeScope();
    TimeManager& time() { return *m_Time; }
    void SetFrameTime(double seconds) { m_Time->SetTime(seconds); }
    void AdvanceRealtime(double seconds) { m_Clock.now += seconds; }

private:
    FakeClock m_Clock;
    TimeManager* m_Time;
};

// Destroys the objects it tracks at the end of a test.
class MovieObjectScope
{
public:
    ~MovieObjectScope();
    template <class T> T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    TestAudioClip* MakeClip();
    void Track(Object* object) { m_Objects.push_back(object->GetInstanceID()); }

private:
    std::vector<int> m_Objects;
};

// A movie texture made in the scope, holding the bytes of a generated test file as its stored movie.
MovieTexture* MakeMovie(MovieObjectScope& objects, const std::string& file);
