// Movie playback against ffmpeg: the frames shown equal numpy's conversion of ffmpeg's decode, the PCM
// queued to the clip equals ffmpeg's libvorbis decode; headers, comments, damaged files, the end of
// the data, the clock and the audio channel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Movies/MoviePlayback.h"
#include "Runtime/Movies/MovieTexture.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tests/Runtime/Movies/MovieTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// A movie texture holding one of the generated movies.
// The player loop's video step, as the module fills it.
void RunVideoStep()
{
    PlayerLoopStepFunction step = GetModuleLoopStep(PlayerLoopAction::VideoTexturesUpdate);
    ASSERT_NE(nullptr, step);
    step();
}

std::vector<uint32_t> ReferenceFrames(const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadMovieFile(name);
    std::vector<uint32_t> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return pixels;
}

std::vector<int16_t> ReferenceSamples(const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadMovieFile(name);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The picture of an uploaded buffer (padded rows) equals reference frame `index`.
::testing::AssertionResult UploadShowsFrame(const SubUpload& upload, const std::vector<uint32_t>& frames, int width,
                                            int height, int index)
{
    const size_t frameSize = size_t(width) * height;
    if ((index + 1) * frameSize > frames.size())
        return ::testing::AssertionFailure() << "no reference frame " << index;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t got = upload.pixels[size_t(row) * upload.width + x];
            const uint32_t want = frames[index * frameSize + size_t(row) * width + x];
            if (got != want)
                return ::testing::AssertionFailure()
                       << "frame " << index << " pixel " << x << "," << row << ": " << std::hex << got << " != " << want;
        }
    return ::testing::AssertionSuccess();
}

// Queued PCM equals the reference within ±1 (the decoders round differently) over the samples both
// have; ffmpeg leaves out the last half block, which the stream's last granule position keeps.
::testing::AssertionResult SamplesMatch(const std::vector<uint8_t>& queued, const std::vector<int16_t>& reference)
{
    const size_t count = std::min(queued.size() / 2, reference.size());
    for (size_t i = 0; i < count; ++i)
    {
        int16_t got;
        std::memcpy(&got, queued.data() + 2 * i, 2);
        if (std::abs(int(got) - int(reference[i])) > 1)
            return ::testing::AssertionFailure() << "sample " << i << ": " << got << " != " << reference[i];
    }
    return ::testing::AssertionSuccess();
}

struct LinkedAudio
{
    TestAudioClip* clip;
    TestAudioChannel channel;
    LinkedAudio(MovieObjectScope& objects, MovieTexture& texture)
    {
        clip = objects.MakeClip();
        texture.SetMovieAudioClip(clip);
        texture.GetMoviePlayback().SetAudioChannel(&channel);
    }
};
} // namespace

TEST(MoviePlayback, FramesEqualTheConvertedReferenceDecode)
{
    struct Case
    {
        const char* name;
        int width, height, frames, npot;
    };
    const Case cases[] = {
        {"video_64x48", 64, 48, 6, 2},  {"video_33x17", 33, 17, 6, 2}, {"video_33x17", 33, 17, 6, 0},
        {"video_31x9", 31, 9, 4, 2},    {"video_320x240", 320, 240, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " npot " << c.npot);
        MovieDeviceScope device(c.npot);
        // Frames are captured at 16 per second; the movies run at 8, so frame j is due at step 2(j + 1).
        MovieTimeScope time(16);
        MovieObjectScope objects;
        MovieTexture* texture = MakeMovie(objects, std::string(c.name) + ".ogg");
        const std::vector<uint32_t> frames = ReferenceFrames(std::string(c.name) + ".argb");
        ASSERT_EQ(size_t(c.width) * c.height * c.frames, frames.size());

        texture->Play();
        ASSERT_TRUE(texture->HasMovie());
        EXPECT_EQ(c.width, texture->GetMoviePlayback().GetMovieWidth());
        EXPECT_EQ(c.height, texture->GetMoviePlayback().GetMovieHeight());
        EXPECT_FALSE(texture->GetMoviePlayback().MovieHasAudio());
        EXPECT_EQ(0, texture->GetMoviePlayback().GetMovieAudioRate());
        EXPECT_EQ(0, texture->GetMoviePlayback().GetMovieAudioChannelCount());

        int shown = 0;
        for (int step = 1; step <= 2 * c.frames + 4; ++step)
        {
            time.SetFrameTime(step / 16.0);
            RunVideoStep();
            if (!texture->DidUpdateThisFrame())
                continue;
            EXPECT_EQ(2 * (shown + 1), step) << "frame " << shown << " shown at the wrong time";
            ASSERT_FALSE(device.device().subUploads.empty());
            EXPECT_TRUE(UploadShowsFrame(device.device().subUploads.back(), frames, c.width, c.height, shown));
            ++shown;
        }
        EXPECT_EQ(c.frames, shown);
        EXPECT_EQ(size_t(c.frames), device.device().subUploads.size());
        EXPECT_FALSE(texture->IsPlaying()) << "not looping: stopped at the end";
    }
}

TEST(MoviePlayback, AudioOnlyMovieQueuesTheReferencePCMInWholeBuffers)
{
    struct Case
    {
        const char* name;
        int rate, channels, bufferBytes;
    };
    // Three channels of 16-bit samples do not fill 16384 bytes exactly: buffers hold whole sample frames.
    const Case cases[] = {{"audio_stereo", 44100, 2, 16384}, {"audio_3ch", 22050, 3, 16380}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MovieDeviceScope device;
        MovieTimeScope time(16);
        MovieObjectScope objects;
        MovieTexture* texture = MakeMovie(objects, std::string(c.name) + ".ogg");
        LinkedAudio audio(objects, *texture);
        const std::vector<int16_t> reference = ReferenceSamples(std::string(c.name) + ".pcm");

        texture->Play();
        MoviePlayback& playback = texture->GetMoviePlayback();
        EXPECT_FALSE(playback.MovieHasVideo());
        EXPECT_EQ(0, playback.GetMovieWidth());
        EXPECT_EQ(0, playback.GetMovieHeight());
        EXPECT_EQ(c.rate, playback.GetMovieAudioRate());
        EXPECT_EQ(c.channels, playback.GetMovieAudioChannelCount());
        EXPECT_EQ(nullptr, texture->GetImageBuffer()) << "no picture, no buffer";

        // One refused buffer on the way: it is offered again, nothing lost or doubled.
        audio.clip->refuseCount = 1;
        int updates = 0;
        while (texture->IsPlaying() && updates < 1000)
        {
            time.SetFrameTime(++updates / 16.0);
            EXPECT_FALSE(playback.Update()) << "an audio-only movie shows no frame";
            audio.clip->Drain();
        }
        EXPECT_FALSE(texture->IsPlaying()) << "ended after " << updates << " updates";
        EXPECT_EQ(1, audio.clip->refused);
        EXPECT_TRUE(device.device().uploads.empty());
        EXPECT_TRUE(device.device().subUploads.empty());
        ASSERT_FALSE(audio.clip->bufferSizes.empty());
        for (int size : audio.clip->bufferSizes)
            EXPECT_EQ(c.bufferBytes, size);
        // Every full buffer was queued; only the last partial one is not.
        EXPECT_GT(audio.clip->queued.size() + size_t(c.bufferBytes), reference.size() * 2);
        EXPECT_LT(audio.clip->queued.size(), reference.size() * 2 + size_t(c.bufferBytes));
        EXPECT_TRUE(SamplesMatch(audio.clip->queued, reference));
        // The end pauses the channel (no source owns it) and clears the queue.
        EXPECT_TRUE(audio.channel.paused);
        EXPECT_EQ(1, audio.clip->cleared);
    }
}

TEST(MoviePlayback, SamplesBecomeRoundedLimitedPCM)
{
    const float left[] = {1.0F, -1.0F, 1.5F, -1.5F, 0.0F, 0.5F, NAN};
    const float right[] = {0.25F, -0.25F, -2.0F, 1e9F, -0.00001F, -0.5F, 0.0F};
    const float* channels[] = {left, right};
    int16_t out[14];
    ConvertMovieSamplesToPCM16(channels, 2, 7, out);
    const int16_t expected[] = {32767, 8192, -32767, -8192, 32767, -32768, -32768, 32767,
                                0,     0,    16384,  -16383, 0,    0};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(expected[i], out[i]) << i;
}

TEST(MoviePlayback, DurationComesFromTheComments)
{
    struct Case
    {
        const char* file;
        float duration;
    };
    const Case cases[] = {{"av_duration.ogg", 12.5F}, {"video_64x48.ogg", -1.0F}, {"audio_stereo.ogg", -1.0F}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = ReadMovieFile(c.file);
        MoviePlayback playback;
        ASSERT_TRUE(playback.LoadMovieData(bytes.data(), bytes.size())) << c.file;
        EXPECT_FLOAT_EQ(c.duration, playback.GetMovieDuration()) << c.file;
    }
}

TEST(MoviePlayback, DamagedHeadersFailWithTheirMessage)
{
    struct Case
    {
        const char* file;
        const char* logged;    // in the log, or null
        const char* errorText; // on standard error, or null
    };
    const Case cases[] = {
        {"bad_theora_comment.ogg", "Error parsing Theora stream headers; corrupt stream?", nullptr},
        {"bad_vorbis_setup.ogg", "Error parsing Vorbis stream headers; corrupt stream?", nullptr},
        {"truncated_headers.ogg", nullptr, "End of file while searching for codec headers.\n"},
        {"huge_picture.ogg", "Movie picture of 16384x16384 is larger than 8192x8192", nullptr},
        {"not_ogg.ogg", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadMovieFile(c.file);
        MoviePlayback playback;
        LogCapture log(LogCapture::kConsoleLines);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(playback.LoadMovieData(bytes.data(), bytes.size()));
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        else
        {
            EXPECT_TRUE(log.Messages().empty());
        }
        if (c.errorText)
        {
            EXPECT_NE(std::string::npos, errors.find(c.errorText)) << errors;
        }
        EXPECT_FALSE(playback.MovieHasVideo());
        EXPECT_FALSE(playback.MovieHasAudio());
        playback.Play();
        EXPECT_FALSE(playback.Update());
    }
    MoviePlayback playback;
    LogCapture log;
    EXPECT_FALSE(playback.LoadMovieData(nullptr, 10));
    EXPECT_EQ(1, log.Count("LoadMoveData got NULL!"));
}

TEST(MoviePlayback, LoopingMovieRewindsAndNonLoopingOneStops)
{
    for (const bool loop : {true, false})
    {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        MovieDeviceScope device;
        MovieTimeScope time(16);
        MovieObjectScope objects;
        MovieTexture* texture = MakeMovie(objects, "video_64x48.ogg");
        const std::vector<uint32_t> frames = ReferenceFrames("video_64x48.argb");
        texture->SetLoop(loop);
        texture->Play();
        int shown = 0;
        for (int step = 1; step <= 40; ++step)
        {
            time.SetFrameTime(step / 16.0);
            RunVideoStep();
            if (!texture->DidUpdateThisFrame())
                continue;
            EXPECT_TRUE(UploadShowsFrame(device.device().subUploads.back(), frames, 64, 48, shown % 6));
            ++shown;
        }
        if (loop)
        {
            EXPECT_GT(shown, 6 + 6) << "went round at least twice";
            EXPECT_TRUE(texture->IsPlaying());
        }
        else
        {
            EXPECT_EQ(6, shown);
            EXPECT_FALSE(texture->IsPlaying());
        }
    }
}

TEST(MoviePlayback, EndOfDataPausesTheOwningSourceAndClearsTheQueue)
{
    MovieDeviceScope device;
    MovieTimeScope time(16);
    MovieObjectScope objects;
    MovieTexture* texture = MakeMovie(objects, "audio_stereo.ogg");
    LinkedAudio audio(objects, *texture);
    TestAudioClip* source = objects.MakeClip(); // stands in for the audio source owning the channel
    audio.channel.owner = source;
    GetTestMovieAudio().pausedSources.clear();
    texture->Play();
    for (int step = 1; step < 1000 && texture->IsPlaying(); ++step)
    {
        time.SetFrameTime(step / 16.0);
        texture->GetMoviePlayback().Update();
        audio.clip->Drain();
    }
    ASSERT_FALSE(texture->IsPlaying());
    EXPECT_EQ(std::vector<int>{source->GetInstanceID()}, GetTestMovieAudio().pausedSources);
    EXPECT_FALSE(audio.channel.paused) << "the source pauses its channel, not the playback";
    EXPECT_EQ(1, audio.clip->cleared);
}

TEST(MoviePlayback, RealTimeClockCatchesUpByATenthAfterAHitch)
{
    MovieTimeScope time(0);
    time.AdvanceRealtime(10.0);
    const std::vector<uint8_t> bytes = ReadMovieFile("video_64x48.ogg");
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(bytes.data(), bytes.size()));
    // The first reading finds the clock far from the movie's origin and moves it on by 0.1 s only.
    EXPECT_NEAR(0.1, playback.GetMovieTime(false), 1e-9);
    struct Step
    {
        double advance, movieTime;
    };
    const Step steps[] = {{0.05, 0.15}, {0.05, 0.2}, {2.0, 0.3}, {0.04, 0.34}, {-1.0, 0.44}, {0.02, 0.46}};
    for (const Step& s : steps)
    {
        time.AdvanceRealtime(s.advance);
        EXPECT_NEAR(s.movieTime, playback.GetMovieTime(false), 1e-9) << "after " << s.advance;
    }
}

TEST(MoviePlayback, CaptureFrameRateClockIsTheFrameTime)
{
    MovieTimeScope time(25);
    const std::vector<uint8_t> bytes = ReadMovieFile("video_64x48.ogg");
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(bytes.data(), bytes.size()));
    time.SetFrameTime(0.04);
    time.AdvanceRealtime(5.0);
    EXPECT_NEAR(0.04, playback.GetMovieTime(false), 1e-12);
    time.SetFrameTime(0.08);
    EXPECT_NEAR(0.08, playback.GetMovieTime(false), 1e-12);
}

TEST(MoviePlayback, BitRateOfTheStreams)
{
    struct Case
    {
        const char* file;
        int bitrate;
    };
    // A quality-coded video states no target rate and counts as 500000.
    const Case cases[] = {{"video_64x48.ogg", 500000}, {"stream.ogg", 864000}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = ReadMovieFile(c.file);
        MoviePlayback playback;
        ASSERT_TRUE(playback.LoadMovieData(bytes.data(), bytes.size())) << c.file;
        EXPECT_EQ(c.bitrate, playback.GetMovieBitrate()) << c.file;
    }
}

TEST(MoviePlayback, ChannelModeAndPauseFollowThePlayback)
{
    const std::vector<uint8_t> bytes = ReadMovieFile("audio_stereo.ogg");
    MovieObjectScope objects;
    TestAudioClip* clip = objects.MakeClip();
    MoviePlayback playback;
    playback.SetMovieAudioClip(clip);
    ASSERT_TRUE(playback.LoadMovieData(bytes.data(), bytes.size()));
    EXPECT_EQ(&playback, clip->playback) << "loading attaches the clip";

    TestAudioChannel channel;
    channel.mode = IAudioChannel::kMode3D | IAudioChannel::kModeLoopOff | 64;
    playback.SetLoop(true);
    playback.SetAudioChannel(&channel);
    EXPECT_EQ(unsigned(IAudioChannel::kMode2D | IAudioChannel::kModeLoopNormal | 64), channel.mode);
    playback.SetLoop(false);
    EXPECT_EQ(unsigned(IAudioChannel::kMode2D | IAudioChannel::kModeLoopOff | 64), channel.mode);

    channel.paused = true;
    playback.Play();
    EXPECT_FALSE(channel.paused);
    playback.Pause();
    EXPECT_TRUE(channel.paused);
    EXPECT_FALSE(playback.IsPlaying());
    playback.Play();
    playback.Stop();
    EXPECT_TRUE(channel.paused);
    EXPECT_EQ(1, clip->cleared);
    EXPECT_TRUE(playback.MovieHasAudio()) << "stopping rewinds, the movie stays loaded";
}

TEST(MoviePlayback, DestructionDetachesTheClip)
{
    const std::vector<uint8_t> bytes = ReadMovieFile("audio_stereo.ogg");
    MovieObjectScope objects;
    TestAudioClip* clip = objects.MakeClip();
    {
        MoviePlayback playback;
        playback.SetMovieAudioClip(clip);
        ASSERT_TRUE(playback.LoadMovieData(bytes.data(), bytes.size()));
        ASSERT_EQ(&playback, clip->playback);
    }
    EXPECT_EQ(nullptr, clip->playback);
}
