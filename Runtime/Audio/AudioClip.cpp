#include "Runtime/Audio/AudioClip.h"

#include <cstring>
#include <strings.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Interfaces/IPersistentManager.h"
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

// The kit of this player opens sounds from whole bytes, so a download clip (streamed or not) gets its
// sound only when the download is complete, from a copy of what arrived: a stream plays from the copy,
// a sample is decoded from it and the copy goes.
AudioKitSound AudioClip::CreateSoundFromDownload()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || m_Download->GetProgress() < 1.0F)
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
    if (m_Download != nullptr)
    {
        uint32_t mode = kAudioKitLoopNormal | (m_3D ? kAudioKit3D : kAudioKit2D) | kAudioKitSoftware | kAudioKit3DCustomRolloff |
                        kAudioKitOpenMemory | (m_Realtime ? kAudioKitCreateStream : kAudioKitCreateSample);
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
    if (m_ExternalStream)
        return m_Sound;
    if (manager == nullptr)
        return AudioKitSound();
    const uint32_t mode = GetMode();
    if (!m_StreamingInfo.path.empty())
    {
        m_Sound = manager->CreateKitSound(m_StreamingInfo.path.c_str(), GetExInfo(), mode, m_UseHardware);
        return m_Sound;
    }
    if (m_AudioData.empty())
        return AudioKitSound();
    if (m_Type == kAudioKitTypeGcadpcm || m_Type == kAudioKitTypeXma)
        ErrorStringObject(Format("The audio clip '%s' is %s audio, which is not supported on this platform; it has no sound.", GetName(),
                                 m_Type == kAudioKitTypeXma ? "XMA" : "GCADPCM"),
                          this);
    m_Sound = manager->CreateKitSound(m_AudioData.data(), GetExInfo(), mode, m_UseHardware);
    if (m_Sound && (mode & kAudioKitCreateStream) == 0)
        m_AudioData.clear_dealloc();
    return m_Sound;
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
    if ((GetMode() & kAudioKitCreateStream) != 0 && !m_UseHardware)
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
    if (!m_AudioData.empty() || !m_StreamingInfo.path.empty() || m_Download != nullptr)
    {
        LoadSound();
        return;
    }
    if (IPersistentManager* persistent = GetIPersistentManager())
        persistent->ReloadFromDisk(this);
}

void AudioClip::Cleanup() { DropAllSounds(); }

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
