// Movie textures: the stored layout against bytes written by a python script, the loop flag applied while
// reading, streaming from a download that grows, readiness, pause and stop, replaced data, and the
// engine's pause and stop events through the module record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Movies/MovieTexture.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Movies/MovieTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::vector<uint8_t> LayoutFromScript(const std::string& arguments)
{
    return RunPythonScript(std::string(NERIN_MOVIE_TEST_SCRIPTS) + "/movie_texture_layout.py", arguments);
}

std::vector<uint8_t> Write(Object& object)
{
    SerializationByteArray bytes;
    WriteObjectToVector(object, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool Read(Object& object, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}

// Runs the player loop's video step at 1/16 s per frame until `frames` frames were shown (or `limit`
// steps passed); returns the frame steps at which a frame was shown.
std::vector<int> PlayFrames(MovieTimeScope& time, MovieTexture& texture, int& step, int frames, int limit = 64)
{
    std::vector<int> shownAt;
    PlayerLoopStepFunction videoStep = GetModuleLoopStep(PlayerLoopAction::VideoTexturesUpdate);
    for (int i = 0; i < limit && int(shownAt.size()) < frames; ++i)
    {
        time.SetFrameTime(++step / 16.0);
        videoStep();
        if (texture.DidUpdateThisFrame())
            shownAt.push_back(step);
    }
    return shownAt;
}

std::vector<uint32_t> Picture(const MovieTexture& texture)
{
    std::vector<uint32_t> pixels;
    for (int row = 0; row < texture.GetDataHeight(); ++row)
        for (int x = 0; x < texture.GetDataWidth(); ++x)
            pixels.push_back(texture.GetImageBuffer()[row * texture.GetPaddedWidth() + x]);
    return pixels;
}

std::vector<uint32_t> ReferenceFrame(const std::string& name, int index, size_t pixelCount)
{
    const std::vector<uint8_t> bytes = ReadMovieFile(name);
    std::vector<uint32_t> pixels(pixelCount);
    std::memcpy(pixels.data(), bytes.data() + index * pixelCount * 4, pixelCount * 4);
    return pixels;
}
} // namespace

TEST(MovieTexture, StoredLayoutMatchesTheScript)
{
    MovieObjectScope objects;
    MovieTexture* texture = objects.Make<MovieTexture>();
    texture->SetName("clip");
    texture->SetLoop(true);
    const uint8_t movie[] = {1, 2, 3, 4, 5};
    texture->SetMovieData(movie, sizeof(movie));
    texture->SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace(1));
    const std::vector<uint8_t> expected = LayoutFromScript("clip 1 0 0 1 0102030405");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, Write(*texture));

    // Reading the script's bytes of other values gives those values back.
    const std::vector<uint8_t> other = LayoutFromScript("other 0 0 0 0 0a0b0c0d0e0f0102");
    MovieTexture* read = objects.Make<MovieTexture>();
    read->SetLoop(true);
    ASSERT_TRUE(Read(*read, other));
    EXPECT_STREQ("other", read->GetName());
    EXPECT_FALSE(read->GetLoop());
    EXPECT_EQ(0, int(read->GetStoredColorSpace()));
    const std::vector<uint8_t> data(read->GetMovieData().begin(), read->GetMovieData().end());
    EXPECT_EQ((std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 1, 2}), data);
    EXPECT_TRUE(read->GetMovieAudioClip().IsNull());
    EXPECT_EQ(other, Write(*read));
}

TEST(MovieTexture, ReadingAppliesTheLoopFlagToThePlaybackAndItsChannel)
{
    MovieObjectScope objects;
    MovieTexture* texture = objects.Make<MovieTexture>();
    TestAudioChannel channel;
    channel.mode = IAudioChannel::kModeLoopOff;
    texture->GetMoviePlayback().SetAudioChannel(&channel);
    ASSERT_TRUE(Read(*texture, LayoutFromScript("looping 1 0 0 0 00")));
    EXPECT_TRUE(texture->GetLoop());
    EXPECT_EQ(unsigned(IAudioChannel::kMode2D | IAudioChannel::kModeLoopNormal), channel.mode);
    texture->GetMoviePlayback().SetAudioChannel(nullptr);
}

TEST(MovieTexture, StoredMovieIsReadyOnceItsHeadersParse)
{
    MovieDeviceScope device;
    MovieObjectScope objects;
    MovieTexture* empty = objects.Make<MovieTexture>();
    EXPECT_FALSE(empty->ReadyToPlay());
    MovieTexture* texture = MakeMovie(objects, "video_64x48.ogg");
    EXPECT_FALSE(texture->HasMovie());
    EXPECT_TRUE(texture->ReadyToPlay());
    EXPECT_TRUE(texture->HasMovie());
    EXPECT_EQ(64, texture->GetDataWidth());
    EXPECT_EQ(48, texture->GetDataHeight());
}

TEST(MovieTexture, AwakeLinksTheStoredClip)
{
    MovieDeviceScope device;
    MovieObjectScope objects;
    TestAudioClip* clip = objects.MakeClip();
    MovieTexture* texture = MakeMovie(objects, "av_duration.ogg");
    texture->SetMovieAudioClip(clip);
    clip->playback = nullptr;
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(&texture->GetMoviePlayback(), clip->playback);
    EXPECT_TRUE(texture->HasMovie());
    EXPECT_FLOAT_EQ(12.5F, texture->GetMovieDuration());
    EXPECT_EQ(clip->GetInstanceID(), texture->GetMovieAudioClip().GetInstanceID());
}

TEST(MovieTexture, AudioOnlyMovieHasNoPicture)
{
    MovieDeviceScope device;
    MovieTimeScope time(16);
    MovieObjectScope objects;
    MovieTexture* texture = MakeMovie(objects, "audio_stereo.ogg");
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
    texture->Pause();
    EXPECT_FALSE(texture->IsPlaying());
    texture->Play();
    int step = 0;
    EXPECT_TRUE(PlayFrames(time, *texture, step, 1, 8).empty());
    EXPECT_TRUE(device.device().uploads.empty());
    EXPECT_TRUE(device.device().subUploads.empty());
}

TEST(MovieTexture, PauseContinuesAndStopStartsOver)
{
    MovieDeviceScope device;
    MovieTimeScope time(16);
    MovieObjectScope objects;
    MovieTexture* texture = MakeMovie(objects, "video_64x48.ogg");
    const size_t pixels = 64 * 48;
    texture->Play();
    int step = 0;
    ASSERT_EQ(2u, PlayFrames(time, *texture, step, 2).size());
    EXPECT_EQ(ReferenceFrame("video_64x48.argb", 1, pixels), Picture(*texture));

    texture->Pause();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(PlayFrames(time, *texture, step, 1, 10).empty()) << "a paused movie shows nothing";
    texture->Play();
    ASSERT_EQ(1u, PlayFrames(time, *texture, step, 1).size());
    EXPECT_EQ(ReferenceFrame("video_64x48.argb", 2, pixels), Picture(*texture)) << "continues with the next frame";

    texture->Stop();
    EXPECT_FALSE(texture->IsPlaying());
    texture->Play();
    ASSERT_EQ(1u, PlayFrames(time, *texture, step, 1).size());
    EXPECT_EQ(ReferenceFrame("video_64x48.argb", 0, pixels), Picture(*texture)) << "starts from the beginning";
}

TEST(MovieTexture, ReplacedDataIsLoadedOnTheNextPlay)
{
    MovieDeviceScope device;
    MovieTimeScope time(16);
    MovieObjectScope objects;
    MovieTexture* texture = MakeMovie(objects, "video_64x48.ogg");
    texture->Play();
    int step = 0;
    ASSERT_EQ(1u, PlayFrames(time, *texture, step, 1).size());
    // The playback read the old bytes; they are freed now and must not be read again.
    const std::vector<uint8_t> other = ReadMovieFile("video_33x17.ogg");
    texture->SetMovieData(other.data(), other.size());
    EXPECT_FALSE(texture->HasMovie());
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(PlayFrames(time, *texture, step, 1, 4).empty());
    texture->Play();
    EXPECT_EQ(33, texture->GetDataWidth());
    ASSERT_EQ(1u, PlayFrames(time, *texture, step, 1).size());
    EXPECT_EQ(ReferenceFrame("video_33x17.argb", 0, 33 * 17), Picture(*texture));
}

TEST(MovieTexture, EngineEventsPauseAndStopEveryVideoTexture)
{
    MovieDeviceScope device;
    MovieTimeScope time(16);
    MovieObjectScope objects;
    MovieTexture* texture = MakeMovie(objects, "video_64x48.ogg");
    texture->Play();
    int step = 0;
    ASSERT_EQ(2u, PlayFrames(time, *texture, step, 2).size());

    SendEngineEvent(EngineEvent::PauseVideoTextures);
    EXPECT_FALSE(texture->IsPlaying());

    texture->Play();
    const size_t uploadsBefore = device.device().uploads.size();
    const size_t subUploadsBefore = device.device().subUploads.size();
    SendEngineEvent(EngineEvent::StopVideoTextures);
    EXPECT_FALSE(texture->IsPlaying());
    // The device texture is rebuilt: deleted, made again in opaque black and the buffer uploaded.
    EXPECT_NE(std::find(device.device().Calls().begin(), device.device().Calls().end(),
                        "DeleteTexture " + std::to_string(texture->GetTextureID())),
              device.device().Calls().end());
    EXPECT_EQ(uploadsBefore + 1, device.device().uploads.size());
    EXPECT_EQ(subUploadsBefore + 1, device.device().subUploads.size());
    EXPECT_TRUE(texture->HasMovie()) << "the playback is kept";
    texture->Play();
    ASSERT_EQ(1u, PlayFrames(time, *texture, step, 1).size());
    EXPECT_EQ(ReferenceFrame("video_64x48.argb", 0, 64 * 48), Picture(*texture)) << "stopped movies start over";
}

TEST(MovieTexture, StreamsFromAGrowingDownload)
{
    MovieDeviceScope device;
    MovieTimeScope time(16);
    MovieObjectScope objects;
    TestDownload download(ReadMovieFile("stream.ogg"));
    const size_t movieSize = download.data.size();
    MovieTexture* texture = objects.Make<MovieTexture>();
    texture->InitStream(&download);
    EXPECT_EQ(1, download.references);

    // The sound track gets a clip of its own, streaming from the texture's playback.
    Object* clipObject = texture->GetMovieAudioClip();
    ASSERT_NE(nullptr, clipObject);
    objects.Track(clipObject);
    TestAudioClip* clip = static_cast<TestAudioClip*>(clipObject);
    EXPECT_TRUE(clip->streamsFromMovie);
    EXPECT_EQ(&texture->GetMoviePlayback(), clip->playback);

    // Below 16384 bytes nothing is tried; at 16384 the headers (a long comment) are not all there yet,
    // and the next try starts afresh with more data.
    struct Step
    {
        size_t visible;
        bool loaded;
    };
    const Step steps[] = {{0, false}, {8192, false}, {16383, false}, {16384, false}, {32768, true}};
    for (const Step& s : steps)
    {
        download.visible = s.visible;
        LogCapture log;
        EXPECT_FALSE(texture->ReadyToPlay()) << s.visible << " bytes, no progress yet";
        EXPECT_EQ(s.loaded, texture->HasMovie()) << s.visible;
        EXPECT_TRUE(log.Messages().empty()) << s.visible;
        EXPECT_EQ(0, download.locks);
    }
    EXPECT_EQ(864000, texture->GetMoviePlayback().GetMovieBitrate());
    EXPECT_EQ(-1.0F, texture->GetMovieDuration());

    // The duration is estimated from the bytes received and the progress: 1 MB at 25 % of a movie of
    // 864000 bits per second lasts 4000000 / 108000 = 37.04 s, so it may start 40.7 s before the end.
    std::vector<uint8_t> whole = download.data;
    download.data.resize(1000000, 0);
    download.visible = 1000000;
    download.progress = 0.25F;
    struct Readiness
    {
        float eta;
        bool ready;
    };
    const Readiness readiness[] = {{41.0F, false}, {40.8F, false}, {40.7F, true}, {10.0F, true}};
    for (const Readiness& r : readiness)
    {
        download.eta = r.eta;
        EXPECT_EQ(r.ready, texture->ReadyToPlay()) << "remaining " << r.eta << " s";
    }
    // Without progress the length cannot be estimated: only a finished download is ready.
    download.progress = 0.0F;
    download.eta = 0.5F;
    EXPECT_FALSE(texture->ReadyToPlay());
    download.done = true;
    download.eta = 0.0F;
    EXPECT_TRUE(texture->ReadyToPlay());
    download.done = false;
    download.data = whole;

    // Playing while it arrives, 4096 bytes a frame: every frame is shown once; at the end of what
    // arrived the movie waits until the download is done.
    download.visible = 32768;
    texture->Play();
    int step = 0;
    int shown = 0;
    for (int i = 0; i < 40; ++i)
    {
        download.visible = std::min(movieSize, download.visible + 4096);
        shown += int(PlayFrames(time, *texture, step, 1, 1).size());
        EXPECT_TRUE(texture->IsPlaying()) << "step " << step;
        EXPECT_EQ(0, download.locks);
        clip->Drain();
    }
    EXPECT_EQ(16, shown) << "every frame of the two seconds";
    download.done = true;
    EXPECT_TRUE(PlayFrames(time, *texture, step, 1, 1).empty());
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_EQ(2, download.references) << "held by the texture and its playback";

    DestroySingleObject(texture);
    EXPECT_EQ(0, download.references);
}
