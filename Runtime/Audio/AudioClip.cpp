#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/Interfaces/IAudioScripting.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Movies/MoviePlayback.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    AudioKitSystem* KitSystem()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetKitSystem() : nullptr;
    }

    bool IsCompressedSampleType(int type)
    {
        switch (type)
        {
            case kAudioKitTypeAiff:
            case kAudioKitTypeGcadpcm:
            case kAudioKitTypeIt:
            case kAudioKitTypeMod:
            case kAudioKitTypeMpeg:
            case kAudioKitTypeRaw:
            case kAudioKitTypeS3m:
            case kAudioKitTypeWav:
            case kAudioKitTypeXm:
            case kAudioKitTypeXma:
                return true;
            default:
                return false;
        }
    }

    bool IsTrackerOrMpeg(int type)
    {
        return type == kAudioKitTypeIt || type == kAudioKitTypeMod || type == kAudioKitTypeMpeg || type == kAudioKitTypeS3m ||
               type == kAudioKitTypeXm;
    }

    void PutLe(uint8_t* p, uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            p[i] = uint8_t(v >> (8 * i));
    }
}

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Format(0), m_Type(0), m_3D(true), m_UseHardware(false), m_Stream(kDecompressOnLoad), m_AudioData(kMemAudio),
      m_Frequency(0), m_Channels(0), m_BitsPerSample(0), m_ExternalStream(false), m_OpenState(3)
{
}

AudioClip::~AudioClip()
{
    DropAllSounds();
    if (m_MoviePlayback != nullptr && m_MoviePlayback->GetMovieAudioClip() == this)
        m_MoviePlayback->SetMovieAudioClip(nullptr);
    if (m_Download != nullptr)
        m_Download->Release();
}

bool AudioClip::InitStream(IDownloadStream* download, const std::string& url, bool realtime, int type)
{
    if (download == nullptr)
        return true;
    std::string extension = GetPathNameExtension(url);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (type == 0)
        type = GetFormatFromExtension(extension);
    m_Type = type;
    if (type == 0)
    {
        ErrorStringObject(Format("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str()), this);
        return false;
    }
    if (realtime && (type == kAudioKitTypeIt || type == kAudioKitTypeMod || type == kAudioKitTypeS3m || type == kAudioKitTypeXm))
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.", this);
        return false;
    }
    if (type == kAudioKitTypeMpeg)
    {
        ErrorStringObject(Format("Streaming of '%s' on this platform is not supported", extension.c_str()), this);
        return false;
    }
    download->Retain();
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = download;
    m_ExternalStream = true;
    m_Realtime = realtime;
    LoadSound();
    return true;
}

namespace
{
    // The read position of a download clip's stream and the size expected when it was opened.
    struct DownloadFile
    {
        IDownloadStream* download = nullptr;
        uint32_t position = 0;
        uint32_t size = 0;
        bool realtime = false;
    };
}

int AudioClip::WWWOpen(const void* name, bool, unsigned* fileSize, void** handle, void** userData)
{
    auto* download = static_cast<IDownloadStream*>(const_cast<void*>(name));
    if (download == nullptr || fileSize == nullptr || handle == nullptr || userData == nullptr)
        return kAudioKitErrInvalidParam;
    const auto* clip = static_cast<const AudioClip*>(*userData);
    download->LockPartialData();
    const size_t received = download->GetPartialSize();
    if (received == 0)
    {
        download->UnlockPartialData();
        return kAudioKitErrNotReady;
    }
    // The total expected from the share that arrived; not known before the download tells its progress.
    const double progress = download->GetProgress();
    const double expected = progress > 0.0 ? double(received) * (1.0 / progress) : double(UINT32_MAX);
    auto* file = NERIN_NEW(DownloadFile, kMemAudio);
    file->download = download;
    file->size = expected >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(expected);
    file->realtime = clip != nullptr && clip->m_Realtime;
    *fileSize = file->size;
    *handle = download;
    *userData = file;
    download->UnlockPartialData();
    return kAudioKitOk;
}

int AudioClip::WWWRead(void* handle, void* buffer, unsigned size, unsigned* read, void* userData)
{
    auto* file = static_cast<DownloadFile*>(userData);
    if (handle == nullptr || file == nullptr || read == nullptr)
        return kAudioKitErrInvalidParam;
    *read = 0;
    IDownloadStream* download = file->download;
    download->LockPartialData();
    const uint8_t* bytes = download->GetPartialData();
    const size_t received = download->GetPartialSize();
    if (file->position > received)
    {
        download->UnlockPartialData();
        return kAudioKitErrNotReady;
    }
    const size_t n = std::min<size_t>(received - file->position, size);
    if (n != 0)
        std::memcpy(buffer, bytes + file->position, n);
    *read = unsigned(n);
    file->position += uint32_t(n);
    download->UnlockPartialData();
    return n < size ? kAudioKitErrFileEof : kAudioKitOk;
}

int AudioClip::WWWSeek(void* handle, unsigned position, void* userData)
{
    auto* file = static_cast<DownloadFile*>(userData);
    if (handle == nullptr || file == nullptr)
        return kAudioKitErrInvalidParam;
    if (file->realtime || position > file->size)
        return kAudioKitErrFileCouldNotSeek;
    file->position = position;
    return kAudioKitOk;
}

int AudioClip::WWWClose(void* handle, void* userData)
{
    auto* file = static_cast<DownloadFile*>(userData);
    if (handle == nullptr || file == nullptr)
        return kAudioKitErrInvalidParam;
    NERIN_DELETE(file, kMemAudio);
    return kAudioKitOk;
}

// A realtime clip streams the download through the file callbacks from the first bytes that arrived.
// Otherwise the clip gets its sound once the download is complete, from a copy of what arrived: a stream
// plays from the copy, a sample is decoded from it and the copy goes.
AudioKitSound AudioClip::CreateSoundFromDownload()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return AudioKitSound();
    if (m_Realtime)
    {
        AudioKitCreateInfo info = GetExInfo();
        info.length = 0;
        info.fileOpen = &WWWOpen;
        info.fileClose = &WWWClose;
        info.fileRead = &WWWRead;
        info.fileSeek = &WWWSeek;
        return manager->CreateKitSound(m_Download, info, GetMode(), m_UseHardware);
    }
    if (m_Download->GetProgress() != 1.0F)
        return AudioKitSound();
    if (m_AudioData.empty())
    {
        m_Download->LockPartialData();
        const uint8_t* bytes = m_Download->GetPartialData();
        const size_t size = m_Download->GetPartialSize();
        if (bytes != nullptr && size != 0 && size <= size_t(UINT32_MAX))
            m_AudioData.assign(bytes, bytes + size);
        m_Download->UnlockPartialData();
    }
    if (m_AudioData.empty())
        return AudioKitSound();
    const uint32_t mode = GetMode();
    m_Sound = manager->CreateKitSound(m_AudioData.data(), GetExInfo(), mode, m_UseHardware);
    if (m_Sound && (mode & kAudioKitCreateStream) == 0)
        m_AudioData.clear_dealloc();
    return m_Sound;
}

int AudioClip::GetFormatFromExtension(const std::string& extension)
{
    static const std::pair<const char*, int> kTable[] = {{"ogg", 14}, {"mp2", 13}, {"mp3", 13}, {"wav", 20},
                                                         {"it", 10},  {"xm", 21},  {"s3m", 17}, {"mod", 12}};
    for (const auto& [name, type] : kTable)
        if (strcasecmp(extension.c_str(), name) == 0)
            return type;
    return 0;
}

bool AudioClip::IsFormatSupportedByPlatform(const std::string& extension)
{
    const int type = GetFormatFromExtension(extension);
    return type != 0 && type != kAudioKitTypeMpeg;
}

uint32_t AudioClip::GetMode() const
{
    if (m_ScriptGenerated)
        return kAudioKitLoopNormal | (m_3D ? kAudioKit3D : kAudioKit2D) | kAudioKitSoftware | kAudioKit3DCustomRolloff | kAudioKitOpenUser |
               (m_ScriptStream ? kAudioKitCreateStream : kAudioKitCreateSample);
    if (m_OwnsForeignSound)
        return kAudioKitLoopNormal | kAudioKit2D | kAudioKitSoftware | kAudioKitOpenUser | kAudioKitCreateSample;
    if (m_MoviePlayback != nullptr)
        return kAudioKitLoopNormal | (m_3D ? kAudioKit3D : kAudioKit2D) | kAudioKitSoftware | kAudioKit3DCustomRolloff | kAudioKitOpenUser |
               kAudioKitCreateStream;
    if (m_Download != nullptr)
    {
        uint32_t mode = kAudioKitLoopNormal | (m_3D ? kAudioKit3D : kAudioKit2D) | kAudioKitSoftware | kAudioKit3DCustomRolloff |
                        (m_Realtime ? kAudioKitCreateStream : kAudioKitCreateSample | kAudioKitOpenMemory);
        if (m_Type == kAudioKitTypeRaw)
            mode |= kAudioKitOpenRaw;
        mode |= m_Type == kAudioKitTypeMpeg ? kAudioKitMpegSearch : kAudioKitIgnoreTags;
        return mode;
    }
    uint32_t mode = kAudioKitLoopNormal | (m_3D ? kAudioKit3D : kAudioKit2D) | kAudioKitSoftware | kAudioKitMpegSearch | kAudioKit3DCustomRolloff;
    if (m_ExternalStream || !m_StreamingInfo.path.empty())
        mode |= kAudioKitCreateStream;
    else if (m_Stream != kCompressedInMemory)
        mode |= kAudioKitOpenMemory;
    else if (IsCompressedSampleType(m_Type))
        mode |= kAudioKitCreateCompressedSample | kAudioKitOpenMemory;
    else
        mode |= kAudioKitCreateStream | kAudioKitOpenMemory;
    if (IsTrackerOrMpeg(m_Type))
        mode |= kAudioKitAccurateTime;
    return mode;
}

AudioKitCreateInfo AudioClip::GetExInfo() const
{
    AudioKitCreateInfo info;
    info.length = uint32_t(m_AudioData.size());
    info.numChannels = m_Channels;
    info.defaultFrequency = m_Frequency;
    info.format = m_Format;
    info.suggestedSoundType = m_Type;
    info.userData = const_cast<AudioClip*>(this);
    if (m_MoviePlayback != nullptr)
    {
        info.length = 0;
        info.pcmRead = &MoviePCMReadCallback;
        return info;
    }
    if (m_ScriptGenerated)
    {
        info.length = uint32_t(uint64_t(m_Channels) * uint64_t(m_ScriptLength) * 4U);
        info.pcmRead = &ScriptPCMReadCallback;
        info.pcmSetPosition = &ScriptPCMSetPositionCallback;
        return info;
    }
    if (!m_StreamingInfo.path.empty())
    {
        info.length = m_StreamingInfo.size;
        info.fileOffset = m_StreamingInfo.offset;
    }
    return info;
}

// Download clips: CreateSoundFromDownload. Other external clips (movies) get their sounds through their
// feeders, which this player does not have yet: they keep the current sound. A clip with a streaming path opens the resource file's window;
// one with bytes opens them from memory and, when the sound is a decoded or compressed sample, frees them.
AudioKitSound AudioClip::CreateSound()
{
    if (m_Download != nullptr)
        return CreateSoundFromDownload();
    AudioManager* manager = GetAudioManagerPtr();
    if (m_MoviePlayback != nullptr)
    {
        if (manager == nullptr || m_Channels <= 0 || m_Frequency <= 0)
            return AudioKitSound();
        return manager->CreateKitSound(nullptr, GetExInfo(), GetMode(), m_UseHardware);
    }
    if (m_ExternalStream || m_OwnsForeignSound)
        return m_Sound;
    if (manager == nullptr)
        return AudioKitSound();
    const uint32_t mode = GetMode();
    if (m_ScriptGenerated)
    {
        // The reader may run before the kit answers: it fills the sound being made.
        manager->GetScriptBufferManager();
        m_Sound = manager->CreateKitSound(nullptr, GetExInfo(), mode, m_UseHardware);
        return m_Sound;
    }
    if (!m_StreamingInfo.path.empty())
    {
        m_Sound = manager->CreateKitSound(m_StreamingInfo.path.c_str(), GetExInfo(), mode, m_UseHardware);
        ReportRefusedData(*manager);
        return m_Sound;
    }
    if (m_AudioData.empty())
        return AudioKitSound();
    const bool unsupported = m_Type == kAudioKitTypeGcadpcm || m_Type == kAudioKitTypeXma;
    if (unsupported)
        ErrorStringObject(Format("The audio clip '%s' is %s audio, which is not supported on this platform; it has no sound.", GetName(),
                                 m_Type == kAudioKitTypeXma ? "XMA" : "GCADPCM"),
                          this);
    m_Sound = manager->CreateKitSound(m_AudioData.data(), GetExInfo(), mode, m_UseHardware);
    if (!unsupported)
        ReportRefusedData(*manager);
    if (m_Sound && (mode & kAudioKitCreateStream) == 0)
        m_AudioData.clear_dealloc();
    return m_Sound;
}

// Stored bytes that the kit cannot decode leave the clip silent; that is said once, naming the clip.
void AudioClip::ReportRefusedData(const AudioManager& manager)
{
    if (m_Sound || m_RefusalLogged)
        return;
    m_RefusalLogged = true;
    ErrorStringObject(Format("The audio clip '%s' could not be decoded (%s); it has no sound.", GetName(), manager.GetLastError().c_str()),
                      this);
}

void AudioClip::DropAllSounds()
{
    AudioKitSystem* system = KitSystem();
    if (system != nullptr)
    {
        if (m_StreamCache.empty())
        {
            if (m_Sound)
                system->SoundRelease(m_Sound);
        }
        else
            for (const auto& [sound, channel] : m_StreamCache)
            {
                if (channel)
                    system->ChannelStop(channel);
                system->SoundRelease(sound);
            }
    }
    m_StreamCache.clear();
    m_Sound = AudioKitSound();
}

bool AudioClip::LoadSound()
{
    DropAllSounds();
    m_Sound = CreateSound();
    if (!m_Sound)
        return false;
    m_OpenState = 0;
    if ((GetMode() & kAudioKitCreateStream) != 0 && !m_UseHardware && !(m_Download != nullptr && m_Realtime))
        m_StreamCache.emplace_back(m_Sound, AudioKitChannel());
    ReadSoundProperties();
    return true;
}

void AudioClip::ReadSoundProperties()
{
    AudioKitSystem* system = KitSystem();
    if (system == nullptr || !m_Sound)
        return;
    int type = 0, format = 0, channels = 0, bits = 0;
    if (system->SoundGetFormat(m_Sound, &type, &format, &channels, &bits) == kAudioKitOk)
    {
        if (m_Type == 0)
            m_Type = type;
        if (m_Format == 0)
            m_Format = format;
        m_Channels = channels;
        m_BitsPerSample = bits;
    }
    float frequency = 0.0F;
    if (system->SoundGetDefaults(m_Sound, &frequency) == kAudioKitOk)
        m_Frequency = int(frequency);
    uint32_t mode = 0;
    if (system->SoundGetMode(m_Sound, &mode) == kAudioKitOk)
        m_3D = (mode & kAudioKit3D) != 0;
}

AudioKitChannel AudioClip::GetCachedChannel()
{
    AudioKitSystem* system = KitSystem();
    AudioManager* manager = GetAudioManagerPtr();
    if (system == nullptr || manager == nullptr)
        return AudioKitChannel();
    for (auto& [sound, channel] : m_StreamCache)
    {
        m_Sound = sound;
        bool playing = false, paused = false;
        if (channel && ((system->ChannelIsPlaying(channel, &playing) == kAudioKitOk && playing) ||
                        (system->ChannelGetPaused(channel, &paused) == kAudioKitOk && paused)))
            continue;
        // The channel of an ended play is already gone in the kit; a stale handle stops nothing.
        if (channel)
            system->ChannelStop(channel);
        AudioKitChannel fresh;
        if (system->PlaySound(sound, true, &fresh) == kAudioKitOk && fresh)
        {
            channel = fresh;
            return fresh;
        }
    }
    AudioKitSound sound = CreateSound();
    if (!sound)
        return AudioKitChannel();
    AudioKitChannel channel = manager->GetFreeKitChannel(sound, true);
    if (!channel)
    {
        system->SoundRelease(sound);
        m_Sound = m_StreamCache.empty() ? AudioKitSound() : m_StreamCache.back().first;
        return AudioKitChannel();
    }
    m_StreamCache.emplace_back(sound, channel);
    return channel;
}

AudioKitChannel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitSystem* system = KitSystem();
    if (manager == nullptr || system == nullptr || !m_Sound)
        return AudioKitChannel();
    AudioKitChannel channel;
    if ((GetMode() & kAudioKitCreateStream) == 0)
        channel = manager->GetFreeKitChannel(m_Sound, true);
    else if (m_Download != nullptr && m_Realtime)
    {
        // Every play streams the download again from its start.
        system->SoundRelease(m_Sound);
        m_Sound = CreateSound();
        if (!m_Sound)
            return AudioKitChannel();
        channel = manager->GetFreeKitChannel(m_Sound, true);
    }
    else
        channel = GetCachedChannel();
    if (channel)
        system->ChannelSetMode(channel, m_3D ? kAudioKit3D : kAudioKit2D);
    return channel;
}

bool AudioClip::ReadyToPlay()
{
    if (!m_ExternalStream || m_OpenState == 0)
        return true;
    if (LoadSound() && m_Sound)
    {
        m_OpenState = 0;
        return true;
    }
    m_OpenState = 3;
    return false;
}

void AudioClip::Reload()
{
    // A recording's buffer went with the closed kit.
    if (m_OwnsForeignSound)
        return;
    if (!m_AudioData.empty() || !m_StreamingInfo.path.empty() || m_Download != nullptr || m_ScriptGenerated)
    {
        LoadSound();
        return;
    }
    if (IPersistentManager* persistent = GetIPersistentManager())
        persistent->ReloadFromDisk(this);
}

void AudioClip::Cleanup() { DropAllSounds(); }

bool AudioClip::CreateUserSound(const std::string& name, int lengthSamples, int channels, int frequency, bool threeD, bool stream)
{
    DropAllSounds();
    m_ScriptGenerated = true;
    m_OwnsForeignSound = false;
    m_ScriptLength = lengthSamples;
    m_ScriptStream = stream;
    m_Channels = int16_t(channels);
    m_Frequency = frequency;
    m_3D = threeD;
    m_Format = kAudioKitFormatPcmFloat;
    m_Type = kAudioKitTypeUser;
    m_BitsPerSample = 32;
    SetName(name.c_str());
    CreateScriptCallback();
    if (uint64_t(std::max(m_Channels, 0)) * uint64_t(std::max(lengthSamples, 0)) * 4U > uint64_t(UINT32_MAX))
    {
        ErrorStringObject(Format("The audio clip '%s' of %d samples and %d channels is too long: it has no sound.", GetName(), lengthSamples, channels), this);
        return true;
    }
    LoadSound();
    return true;
}

void AudioClip::CreateScriptCallback()
{
    IAudioScripting* scripting = GetIAudioScripting();
    m_ScriptCallbacks = scripting != nullptr && scripting->HasClipCallbacks(*this);
}

int AudioClip::ScriptPCMReadCallback(void* userData, void* data, unsigned bytes)
{
    auto* clip = static_cast<AudioClip*>(userData);
    IAudioScripting* scripting = GetIAudioScripting();
    if (clip != nullptr && clip->m_ScriptCallbacks && scripting != nullptr)
        scripting->CallClipReader(*clip, static_cast<float*>(data), bytes / sizeof(float));
    return kAudioKitOk;
}

int AudioClip::ScriptPCMSetPositionCallback(void* userData, unsigned position, uint32_t)
{
    auto* clip = static_cast<AudioClip*>(userData);
    IAudioScripting* scripting = GetIAudioScripting();
    if (clip != nullptr && clip->m_ScriptCallbacks && scripting != nullptr)
        scripting->CallClipSetPosition(*clip, int(position));
    return kAudioKitOk;
}

void AudioClip::InitMovieStream(MoviePlayback* movie)
{
    m_MoviePlayback = nullptr;
    if (movie == nullptr)
        return;
    m_ExternalStream = true;
    m_OpenState = 3;
    SetMoviePlayback(movie);
}

void AudioClip::SetMoviePlayback(MoviePlayback* movie)
{
    m_MoviePlayback = movie;
    if (movie == nullptr)
    {
        DropAllSounds();
        return;
    }
    m_ExternalStream = true;
    if (m_Download != nullptr)
    {
        m_Download->Release();
        m_Download = nullptr;
    }
    m_Channels = movie->GetMovieAudioChannelCount();
    m_Frequency = movie->GetMovieAudioRate();
    m_Format = kAudioKitFormatPcm16;
    m_Type = kAudioKitTypeRaw;
    m_BitsPerSample = 16;
    m_OpenState = 3;
}

int AudioClip::MoviePCMReadCallback(void* clip, void* data, unsigned bytes)
{
    return clip != nullptr ? static_cast<AudioClip*>(clip)->ReadMovieAudio(data, bytes) : kAudioKitErrNotReady;
}

void AudioClip::InitWSound(AudioKitSound sound)
{
    DropAllSounds();
    m_OwnsForeignSound = true;
    m_ScriptGenerated = false;
    m_Sound = sound;
    m_OpenState = 0;
    m_Format = 0;
    m_Type = 0;
    ReadSoundProperties();
}

void AudioClip::ReleaseSound()
{
    AudioKitSystem* system = KitSystem();
    if (system != nullptr && m_Sound)
        system->SoundRelease(m_Sound);
    m_Sound = AudioKitSound();
}

bool AudioClip::SetAudioData(const uint8_t* bytes, size_t size, bool threeD, bool hardware, int streamMode, bool external, int type, int format)
{
    m_AudioData.assign(bytes, bytes + size);
    m_RefusalLogged = false;
    m_3D = threeD;
    m_UseHardware = hardware;
    m_Stream = streamMode;
    m_ExternalStream = external;
    m_Type = type;
    m_Format = format;
    return LoadSound();
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if ((awakeMode & 2) == 0)
        LoadSound();
}

void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    LoadSound();
}

float AudioClip::GetLengthSec() const
{
    AudioKitSystem* system = KitSystem();
    unsigned ms = 0;
    if (system != nullptr && m_Sound && system->SoundGetLength(m_Sound, &ms, kAudioKitTimeUnitMs) == kAudioKitOk)
        return float(ms) / 1000.0F;
    return 0.0F;
}

unsigned AudioClip::GetLength() const
{
    AudioKitSystem* system = KitSystem();
    unsigned ms = 0;
    if (system != nullptr && m_Sound && system->SoundGetLength(m_Sound, &ms, kAudioKitTimeUnitMs) == kAudioKitOk)
        return ms;
    return 0;
}

unsigned AudioClip::GetSampleCount() const
{
    AudioKitSystem* system = KitSystem();
    unsigned frames = 0;
    if (system != nullptr && m_Sound && system->SoundGetLength(m_Sound, &frames, kAudioKitTimeUnitPcm) == kAudioKitOk)
        return frames;
    return 0;
}

unsigned AudioClip::GetSize() const
{
    AudioKitSystem* system = KitSystem();
    unsigned kitBytes = 0;
    if (system != nullptr && m_Sound)
        system->SoundGetMemoryInfo(m_Sound, &kitBytes);
    switch (m_Stream)
    {
        case kDecompressOnLoad:
            return kitBytes;
        case kStreamFromDisc:
        {
            unsigned size = 0;
            if (system != nullptr)
                system->GetStreamBufferSize(&size, nullptr);
            return size;
        }
        case kCompressedInMemory:
            if (m_Type == kAudioKitTypeGcadpcm || m_Type == kAudioKitTypeXma)
                return unsigned(m_AudioData.capacity());
            if (m_Type == kAudioKitTypeOggVorbis)
                return unsigned(m_AudioData.capacity()) + kitBytes;
            return kitBytes;
        default:
            return 0;
    }
}

int AudioClip::GetRuntimeMemorySize() const { return Super::GetRuntimeMemorySize() + int(GetSize()); }

bool AudioClip::IsKitStream() const
{
    AudioKitSystem* system = KitSystem();
    uint32_t mode = 0;
    return system != nullptr && m_Sound && system->SoundGetMode(m_Sound, &mode) == kAudioKitOk && (mode & kAudioKitCreateStream) != 0;
}

void AudioClip::ConvertOldAsset(int frequency, int size, int channels, int bitsPerSample, const uint8_t* bytes)
{
    dynamic_array<uint8_t> wave(kMemAudio);
    wave.resize_uninitialized(44 + size_t(size));
    uint8_t* h = wave.data();
    std::memcpy(h, "RIFF", 4);
    PutLe(h + 4, uint32_t(size + 36), 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, 1, 2);
    PutLe(h + 22, uint32_t(channels), 2);
    PutLe(h + 24, uint32_t(frequency), 4);
    PutLe(h + 28, uint32_t(frequency * channels * bitsPerSample / 8), 4);
    PutLe(h + 32, uint32_t(channels * bitsPerSample / 8), 2);
    PutLe(h + 34, uint32_t(bitsPerSample), 2);
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, uint32_t(size), 4);
    if (size > 0)
        std::memcpy(h + 44, bytes, size_t(size));
    m_AudioData.swap(wave);
    m_Channels = channels;
    m_Frequency = frequency;
    m_Format = kAudioKitFormatPcm16;
    m_Type = kAudioKitTypeWav;
}

NERIN_IMPLEMENT_CLASS(AudioClip, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

// ---------------------------------------------------------------------------------------------------------
// Samples as floats

namespace
{
    const int kSampleWidths[] = {0, 1, 2, 3, 4, 4};

    int32_t ClampedSample(float value, double full)
    {
        // Full scale and beyond do not fit the width: they become the nearest end of the range.
        if (std::isnan(value))
            return 0;
        const double scaled = std::trunc(double(value) * full);
        return int32_t(std::min(std::max(scaled, -full), full - 1.0));
    }
}

bool ArrayToNormFloat(int format, const uint8_t* begin, const uint8_t* end, float* destination)
{
    if (format < kAudioKitFormatPcm8 || format > kAudioKitFormatPcmFloat)
    {
        ErrorString("Conversion from this format NOT supported");
        return false;
    }
    const int width = kSampleWidths[format];
    for (const uint8_t* p = begin; p + width <= end; p += width, ++destination)
        switch (format)
        {
            case kAudioKitFormatPcm8: *destination = float(int8_t(p[0])) / 128.0F; break;
            case kAudioKitFormatPcm16: *destination = float(int16_t(uint16_t(p[0] | p[1] << 8))) / 32768.0F; break;
            case kAudioKitFormatPcm24:
                *destination = float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8) / 8388608.0F;
                break;
            case kAudioKitFormatPcm32:
                *destination = float(double(int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24)) / 2147483648.0);
                break;
            default: std::memcpy(destination, p, 4); break;
        }
    return true;
}

bool NormFloatToArray(int format, const float* source, size_t count, uint8_t* destination)
{
    if (format != kAudioKitFormatPcm8 && format != kAudioKitFormatPcm16 && format != kAudioKitFormatPcm32 && format != kAudioKitFormatPcmFloat)
        return false;
    const int width = kSampleWidths[format];
    for (size_t i = 0; i < count; ++i, destination += width)
        switch (format)
        {
            case kAudioKitFormatPcm8: destination[0] = uint8_t(ClampedSample(source[i], 128.0)); break;
            case kAudioKitFormatPcm16:
            {
                const uint16_t v = uint16_t(ClampedSample(source[i], 32768.0));
                destination[0] = uint8_t(v);
                destination[1] = uint8_t(v >> 8);
                break;
            }
            case kAudioKitFormatPcm32:
            {
                const uint32_t v = uint32_t(ClampedSample(source[i], 2147483648.0));
                for (int b = 0; b < 4; ++b)
                    destination[b] = uint8_t(v >> (8 * b));
                break;
            }
            default: std::memcpy(destination, &source[i], 4); break;
        }
    return true;
}

void AudioClip::GetData(float* destination, int samples, int offsetSamples)
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitSystem* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    uint32_t mode = 0;
    if (system == nullptr || !m_Sound || destination == nullptr || samples <= 0 || system->SoundGetMode(m_Sound, &mode) != kAudioKitOk)
        return;
    if ((mode & kAudioKitCreateStream) != 0)
    {
        ErrorStringObject("Cannot get data from streamed sample", this);
        return;
    }
    int type = 0, format = 0, channels = 0, bits = 0;
    unsigned total = 0;
    system->SoundGetFormat(m_Sound, &type, &format, &channels, &bits);
    system->SoundGetLength(m_Sound, &total, kAudioKitTimeUnitPcm);
    if (unsigned(samples) > total)
    {
        WarningStringObject(Format("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), int(total)), this);
        samples = int(total);
    }
    const int64_t b = bits / 8;
    void *part1 = nullptr, *part2 = nullptr;
    unsigned length1 = 0, length2 = 0;
    const int64_t asked = int64_t(samples) * channels * b;
    // An offset beyond what the kit's byte offsets can name is refused like one beyond the sound.
    const int64_t byteOffset = int64_t(offsetSamples) * channels * b;
    const int result = byteOffset >= 0 && byteOffset <= int64_t(UINT32_MAX)
                           ? system->SoundLock(m_Sound, unsigned(byteOffset), unsigned(asked), &part1, &part2, &length1, &length2)
                           : int(kAudioKitErrInvalidParam);
    if (result != kAudioKitOk)
        ErrorStringObject(AudioKitErrorString(result), this);
    if (b <= 0 || part1 == nullptr)
        return;
    const uint8_t* first = static_cast<const uint8_t*>(part1);
    if (part2 == nullptr)
        ArrayToNormFloat(format, first, first + std::min<int64_t>(length1, asked), destination);
    else if (int64_t(length1) + length2 > asked)
        WarningStringObject(Format("Array can not hold the number of samples (%d)", int(int64_t(length1) + length2 - asked)), this);
    else
    {
        ArrayToNormFloat(format, first, first + length1, destination);
        const uint8_t* second = static_cast<const uint8_t*>(part2);
        ArrayToNormFloat(format, second, second + length2, destination + length1 / b);
    }
    system->SoundUnlock(m_Sound, part1, part2, length1, length2);
}

void AudioClip::SetData(const float* source, int samples, int offsetSamples)
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitSystem* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    uint32_t mode = 0;
    if (system == nullptr || !m_Sound || source == nullptr || samples <= 0 || system->SoundGetMode(m_Sound, &mode) != kAudioKitOk)
        return;
    if ((mode & kAudioKitCreateStream) != 0)
    {
        ErrorStringObject("Cannot set data on streamed sample", this);
        return;
    }
    int type = 0, format = 0, channels = 0, bits = 0;
    unsigned total = 0;
    system->SoundGetFormat(m_Sound, &type, &format, &channels, &bits);
    system->SoundGetLength(m_Sound, &total, kAudioKitTimeUnitPcm);
    if (unsigned(samples) > total)
    {
        WarningStringObject(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded", GetName(), int(unsigned(samples) - total)), this);
        samples = int(total);
    }
    const int64_t b = bits / 8;
    void *part1 = nullptr, *part2 = nullptr;
    unsigned length1 = 0, length2 = 0;
    const int64_t asked = int64_t(samples) * channels * b;
    // An offset beyond what the kit's byte offsets can name is refused like one beyond the sound.
    const int64_t byteOffset = int64_t(offsetSamples) * channels * b;
    const int result = byteOffset >= 0 && byteOffset <= int64_t(UINT32_MAX)
                           ? system->SoundLock(m_Sound, unsigned(byteOffset), unsigned(asked), &part1, &part2, &length1, &length2)
                           : int(kAudioKitErrInvalidParam);
    if (result != kAudioKitOk)
        ErrorStringObject(AudioKitErrorString(result), this);
    if (b <= 0 || part1 == nullptr)
        return;
    NormFloatToArray(format, source, size_t(std::min<int64_t>(length1, asked) / b), static_cast<uint8_t*>(part1));
    if (part2 != nullptr && int64_t(length1) + length2 <= asked)
        NormFloatToArray(format, source + length1 / b, size_t(length2 / b), static_cast<uint8_t*>(part2));
    system->SoundUnlock(m_Sound, part1, part2, length1, length2);
}

// ---------------------------------------------------------------------------------------------------------
// Movie sound queue

bool AudioClip::QueueAudioData(const void* bytes, size_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    if (m_MovieAudioQueue.size() + size >= 65536)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    m_MovieAudioQueue.insert(m_MovieAudioQueue.end(), p, p + size);
    return true;
}

bool AudioClip::GetQueuedAudioData(void* destination, size_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    if (m_MovieAudioQueue.size() < size)
        return false;
    std::memcpy(destination, m_MovieAudioQueue.data(), size);
    m_MovieAudioQueue.erase(m_MovieAudioQueue.begin(), m_MovieAudioQueue.begin() + std::ptrdiff_t(size));
    return true;
}

void AudioClip::ClearQueue()
{
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    m_MovieAudioQueue.clear();
}

size_t AudioClip::GetQueuedAudioSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    return m_MovieAudioQueue.size();
}

int AudioClip::ReadMovieAudio(void* buffer, unsigned size) { return GetQueuedAudioData(buffer, size) ? kAudioKitOk : kAudioKitErrNotReady; }
