#include "Runtime/Movies/MovieTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Interfaces/IMovieAudio.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
Object* AsAudioClip(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(AudioClip)) ? object : nullptr;
}
} // namespace

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode)
    : BaseVideoTexture(label, mode), m_MovieData(kMemTexture), m_StreamData(nullptr)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    m_MoviePlayback.SetMovieTexture(this);
}

MovieTexture::~MovieTexture()
{
    if (m_StreamData != nullptr)
        m_StreamData->Release();
    m_StreamData = nullptr;
}

void MovieTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (Object* clip = AsAudioClip(m_AudioClip))
    {
        if (IMovieAudio* audio = GetIMovieAudio())
            audio->SetMoviePlayback(*clip, &m_MoviePlayback);
        m_MoviePlayback.SetMovieAudioClip(clip);
    }
    // A texture made empty (from code, for a download) has nothing to load yet.
    if (m_StreamData != nullptr || !m_MovieData.empty())
        TryLoadMovie();
}

void MovieTexture::TryLoadMovie()
{
    if (m_StreamData != nullptr)
        m_MoviePlayback.LoadMovieData(m_StreamData);
    else
        m_MoviePlayback.LoadMovieData(m_MovieData.data(), m_MovieData.size());
    if (HasMovie())
        InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
}

void MovieTexture::ForgetStoredMovie()
{
    if (m_StreamData != nullptr)
        return;
    m_MoviePlayback.Cleanup();
    m_MoviePlayback.ChangeMovieData(nullptr, 0);
}

void MovieTexture::SetMovieData(const uint8_t* data, size_t size)
{
    ForgetStoredMovie();
    m_MovieData.assign(data, data + size);
}

void MovieTexture::SetMovieAudioClip(Object* clip)
{
    clip = AsAudioClip(clip);
    m_AudioClip = clip;
    if (clip != nullptr)
    {
        if (IMovieAudio* audio = GetIMovieAudio())
            audio->SetMoviePlayback(*clip, &m_MoviePlayback);
    }
    m_MoviePlayback.SetMovieAudioClip(clip);
}

void MovieTexture::InitStream(IDownloadStream* download)
{
    if (download != nullptr)
        download->Retain();
    if (m_StreamData != nullptr)
        m_StreamData->Release();
    m_StreamData = download;

    Object* clip = nullptr;
    IMovieAudio* audio = GetIMovieAudio();
    if (download != nullptr && audio != nullptr)
    {
        clip = AsAudioClip(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
        if (clip != nullptr)
        {
            clip->Reset();
            audio->InitStream(*clip, m_MoviePlayback);
        }
    }
    m_AudioClip = clip;
    m_MoviePlayback.SetMovieAudioClip(clip);
}

void MovieTexture::Play()
{
    if (!HasMovie())
        TryLoadMovie();
    if (!HasMovie())
        return;
    m_MoviePlayback.Play();
    m_IsPlaying = true;
}

void MovieTexture::Pause()
{
    if (!HasMovie())
        return;
    m_MoviePlayback.Pause();
    m_IsPlaying = false;
}

void MovieTexture::Stop()
{
    if (!HasMovie())
        return;
    m_MoviePlayback.Stop();
    m_IsPlaying = false;
}

void MovieTexture::Rewind()
{
    if (HasMovie())
        m_MoviePlayback.Rewind();
}

bool MovieTexture::IsPlaying() const
{
    return HasMovie() && m_MoviePlayback.IsPlaying();
}

void MovieTexture::Update()
{
    if (HasMovie() && m_MoviePlayback.Update())
        UploadTextureData();
}

void MovieTexture::UploadToGfxDevice()
{
    if (!HasMovie())
        return;
    InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
    UploadTextureData();
}

void MovieTexture::UnloadFromGfxDevice(bool)
{
    if (!HasMovie())
        return;
    if (GfxDevice* device = GetGfxDeviceIfAny())
        device->DeleteTexture(m_TextureID);
    ReleaseVideoMemory();
}

bool MovieTexture::ReadyToPlay()
{
    if (!HasMovie())
        TryLoadMovie();
    if (!HasMovie())
        return false;
    if (m_StreamData == nullptr)
        return true;

    double duration = m_MoviePlayback.GetMovieDuration();
    if (duration <= 0.0)
    {
        m_StreamData->LockPartialData();
        const double received = double(m_StreamData->GetPartialSize());
        const double progress = double(m_StreamData->GetProgress());
        m_StreamData->UnlockPartialData();
        const double bytesPerSecond = double(m_MoviePlayback.GetMovieBitrate()) * 0.125;
        // Without progress or a bit rate the length cannot be estimated: only a finished download is
        // known to hold the whole movie.
        if (!(progress > 0.0) || !(bytesPerSecond > 0.0))
            return m_StreamData->IsDone();
        duration = received / progress / bytesPerSecond;
    }
    return double(m_StreamData->GetETA()) < duration * double(1.1F);
}

NERIN_IMPLEMENT_CLASS(MovieTexture, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MovieTexture)
INSTANTIATE_TEMPLATE_TRANSFER(MovieTexture)
