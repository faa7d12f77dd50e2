#include "Tests/Runtime/Movies/MovieTestSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Movies/MovieTexture.h"
#include "Runtime/Movies/MoviesModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
TestMovieAudio s_Audio;

TestAudioClip& Clip(Object& clip)
{
    EXPECT_TRUE(clip.IsDerivedFrom(ClassID(AudioClip)));
    return static_cast<TestAudioClip&>(clip);
}

// The test audio subsystem: its clip class and its service.
void AddTestAudioClasses()
{
    AddImplementedClass(ClassID(AudioClip), &TestAudioClip::RegisterClass, &TestAudioClip::RegisterHooks);
}
const EngineEventBinding kTestAudioEvents[] = {
    {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetIMovieAudio(&s_Audio); }},
};
const EngineModule kTestAudioModule = {
    .name = "TestAudio",
    .addClasses = &AddTestAudioClasses,
    .events = kTestAudioEvents,
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kPlayerModule, &kTexturesModule, &kMoviesModule, &kTestAudioModule}));
} // namespace

std::vector<uint8_t> ReadMovieFile(const std::string& name)
{
    const std::string path = std::string(NERIN_TEST_MOVIES) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing test file " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Object* TestAudioClip::Produce(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(TestAudioClip, label)(label, mode);
}

void TestAudioClip::RegisterClass()
{
    Object::RegisterClass(ClassID(AudioClip), ClassID(NamedObject), "AudioClip", int(sizeof(TestAudioClip)), &Produce,
                          false);
}

void TestAudioClip::RegisterHooks()
{
    RegisterInitializeClassCallback(ClassID(AudioClip), &RegisterClass, nullptr, nullptr, nullptr);
}

TestMovieAudio& GetTestMovieAudio()
{
    return s_Audio;
}

void TestMovieAudio::InitStream(Object& clip, MoviePlayback& playback)
{
    Clip(clip).streamsFromMovie = true;
    Clip(clip).playback = &playback;
}

void TestMovieAudio::SetMoviePlayback(Object& clip, MoviePlayback* playback)
{
    Clip(clip).playback = playback;
}

MoviePlayback* TestMovieAudio::GetMoviePlayback(Object& clip)
{
    return Clip(clip).playback;
}

bool TestMovieAudio::ReadyToPlay(Object& clip)
{
    return Clip(clip).readyToPlay;
}

bool TestMovieAudio::QueueAudioData(Object& clip, const void* data, size_t size)
{
    TestAudioClip& c = Clip(clip);
    if (c.refuseCount > 0 || c.pending + int(size) >= 65536)
    {
        if (c.refuseCount > 0)
            --c.refuseCount;
        ++c.refused;
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    c.queued.insert(c.queued.end(), bytes, bytes + size);
    c.bufferSizes.push_back(int(size));
    c.pending += int(size);
    return true;
}

void TestMovieAudio::ClearQueue(Object& clip)
{
    Clip(clip).pending = 0;
    ++Clip(clip).cleared;
}

void TestMovieAudio::PauseSource(Object& source)
{
    pausedSources.push_back(source.GetInstanceID());
}

const uint8_t* TestDownload::GetPartialData() const
{
    EXPECT_GT(locks, 0) << "download data read outside its lock";
    return data.data();
}

size_t TestDownload::GetPartialSize() const
{
    EXPECT_GT(locks, 0) << "download size read outside its lock";
    return std::min(visible, data.size());
}

void MovieTestDevice::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int size, int width,
                                      int height, uint32_t format, int mipCount, uint32_t flags, int skip,
                                      TextureUsageMode usage, TextureColorSpace colorSpace)
{
    RecordingGfxDevice::UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, flags, skip,
                                        usage, colorSpace);
    FullUpload upload;
    upload.texture = texture;
    upload.width = width;
    upload.height = height;
    upload.format = format;
    upload.size = size;
    upload.mipCount = mipCount;
    upload.flags = flags;
    upload.opaqueBlack = true;
    for (int i = 0; i + 4 <= size; i += 4)
    {
        uint32_t pixel;
        std::memcpy(&pixel, data + i, 4);
        upload.opaqueBlack = upload.opaqueBlack && pixel == 255u;
    }
    uploads.push_back(upload);
}

void MovieTestDevice::UploadTextureSubData2D(TextureID texture, uint8_t* data, int size, int mip, int x, int y,
                                             int width, int height, uint32_t format, TextureColorSpace colorSpace)
{
    RecordingGfxDevice::UploadTextureSubData2D(texture, data, size, mip, x, y, width, height, format, colorSpace);
    SubUpload upload;
    upload.texture = texture;
    upload.width = width;
    upload.height = height;
    upload.format = format;
    upload.pixels.resize(size_t(size) / 4);
    std::memcpy(upload.pixels.data(), data, upload.pixels.size() * 4);
    subUploads.push_back(std::move(upload));
}

void MovieTestDevice::SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filterMode,
                                       TextureWrapMode wrapMode, int aniso, bool hasMipMap,
                                       TextureColorSpace colorSpace)
{
    RecordingGfxDevice::SetTextureParams(texture, dimension, filterMode, wrapMode, aniso, hasMipMap, colorSpace);
    filter = filterMode;
    wrap = wrapMode;
}

MovieDeviceScope::MovieDeviceScope(int npotSupport) : m_Device(new MovieTestDevice())
{
    gGraphicsCaps = GraphicsCaps();
    gGraphicsCaps.npotSupport = npotSupport;
    gGraphicsCaps.maxTextureSize = 8192;
    SetGfxDevice(m_Device);
}

MovieDeviceScope::~MovieDeviceScope()
{
    SetGfxDevice(nullptr);
    delete m_Device;
    gGraphicsCaps = GraphicsCaps();
}

MovieTimeScope::MovieTimeScope(int captureFramerate)
{
    SetTimeManagerRealtimeClock(&m_Clock);
    m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    m_Time->SetCaptureFramerate(captureFramerate);
    m_Time->SetTime(0.0);
}

MovieTimeScope::~MovieTimeScope()
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(m_Time);
    SetTimeManagerRealtimeClock(nullptr);
}

MovieObjectScope::~MovieObjectScope()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            DestroySingleObject(object);
}

TestAudioClip* MovieObjectScope::MakeClip()
{
    Object* clip = Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault);
    Track(clip);
    return static_cast<TestAudioClip*>(clip);
}

MovieTexture* MakeMovie(MovieObjectScope& objects, const std::string& file)
{
    MovieTexture* texture = objects.Make<MovieTexture>();
    const std::vector<uint8_t> bytes = ReadMovieFile(file);
    texture->SetMovieData(bytes.data(), bytes.size());
    return texture;
}
