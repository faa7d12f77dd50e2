// Sounds: creation from files, memory and callbacks, their formats, and locks on decoded samples.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace audiokit
{
// One sample value in `format` at `bytes` (little-endian), as the kit's float.
float SampleToFloat(int format, const uint8_t* b)
{
    switch (format)
    {
        case kAudioKitFormatPcm8: return float(int8_t(b[0])) / 128.0F;
        case kAudioKitFormatPcm16: return float(int16_t(uint16_t(b[0] | (b[1] << 8)))) / 32768.0F;
        case kAudioKitFormatPcm24: return float(int32_t(uint32_t(b[0] << 8 | b[1] << 16 | uint32_t(b[2]) << 24)) >> 8) / 8388608.0F;
        case kAudioKitFormatPcm32: return float(double(int32_t(uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24))) / 2147483648.0);
        default:
        {
            float f;
            std::memcpy(&f, b, 4);
            return f;
        }
    }
}
void FloatToSample(int format, float f, uint8_t* b)
{
    auto scaled = [f](double full) { return int64_t(std::llround(std::clamp(double(f) * full, -full, full - 1.0))); };
    switch (format)
    {
        case kAudioKitFormatPcm8: b[0] = uint8_t(scaled(128.0)); break;
        case kAudioKitFormatPcm16:
        {
            const uint16_t v = uint16_t(scaled(32768.0));
            b[0] = uint8_t(v);
            b[1] = uint8_t(v >> 8);
            break;
        }
        case kAudioKitFormatPcm24:
        case kAudioKitFormatPcm32:
        {
            const bool is24 = format == kAudioKitFormatPcm24;
            const uint32_t v = uint32_t(scaled(is24 ? 8388608.0 : 2147483648.0));
            for (int i = 0; i < (is24 ? 3 : 4); ++i)
                b[i] = uint8_t(v >> (8 * i));
            break;
        }
        default: std::memcpy(b, &f, 4); break;
    }
}

int MixerSystem::CreateSound(const void* nameOrData, uint32_t mode, const AudioKitCreateInfo* info, AudioKitSound* sound)
{
    if (sound == nullptr)
        return kAudioKitErrInvalidParam;
    *sound = AudioKitSound();
    {
        std::lock_guard<KitLock> lock(m_Mutex);
        if (!m_Initialized)
            return Fail(kAudioKitErrInitialization, "CreateSound");
    }
    AudioKitCreateInfo exinfo = info != nullptr ? *info : AudioKitCreateInfo();
    const bool user = (mode & kAudioKitOpenUser) != 0;
    if (user)
        mode &= ~uint32_t(kAudioKitCreateCompressedSample);
    if (nameOrData == nullptr && !user)
        return Fail(kAudioKitErrInvalidParam, "CreateSound");
    std::shared_ptr<ByteSource> source;
    const bool callbackFile = !user && exinfo.fileOpen != nullptr;
    if (user)
    {
    }
    else if (callbackFile)
    {
        // Bytes that arrive while the sound plays are never held whole: a compressed sample of
        // them is decoded like a sample.
        mode &= ~uint32_t(kAudioKitCreateCompressedSample);
        int opened = kAudioKitOk;
        source = MakeCallbackSource(nameOrData, (mode & kAudioKitUnicode) != 0, exinfo, &opened);
        if (source == nullptr)
            return Fail(opened, "CreateSound");
    }
    else if ((mode & (kAudioKitOpenMemory | kAudioKitOpenMemoryPoint)) != 0)
    {
        if (exinfo.length == 0)
            return Fail(kAudioKitErrInvalidParam, "CreateSound");
        source = MakeMemorySource(nameOrData, exinfo.length, (mode & kAudioKitOpenMemoryPoint) != 0);
    }
    else
    {
        const std::string path = (mode & kAudioKitUnicode) != 0 ? Utf16ToUtf8(static_cast<const uint16_t*>(nameOrData))
                                                               : std::string(static_cast<const char*>(nameOrData));
        source = MakeFileSource(path, exinfo.fileOffset, exinfo.length);
        if (source == nullptr)
            return Fail(kAudioKitErrFileNotFound, "CreateSound");
    }
    int result = kAudioKitOk;
    std::unique_ptr<AudioDecoder> decoder = user ? OpenUserDecoder(exinfo, mode, &result) : OpenAudioDecoder(source, mode, exinfo, &result);
    if (decoder == nullptr)
        return Fail(result, "CreateSound");
    auto data = KitMakeShared<SoundData>();
    data->mode = mode;
    if ((data->mode & (kAudioKit2D | kAudioKit3D)) == 0)
        data->mode |= kAudioKit2D;
    if ((data->mode & (kAudioKitLoopOff | kAudioKitLoopNormal | kAudioKitLoopBidi)) == 0)
        data->mode |= kAudioKitLoopOff;
    data->type = decoder->type;
    data->format = decoder->format;
    data->channels = decoder->channels;
    data->bits = decoder->bits;
    data->rate = decoder->sampleRate;
    data->lengthFrames = decoder->lengthFrames;
    data->info = exinfo;
    data->userData = exinfo.userData;
    if ((mode & kAudioKitCreateStream) != 0)
    {
        data->kind = SoundKind::Stream;
        auto stream = KitMakeShared<StreamState>();
        stream->channels = data->channels;
        stream->ring.assign(size_t(kStreamRingFrames * data->channels), 0.0F);
        stream->decoder = std::move(decoder);
        stream->loop = (data->mode & kAudioKitLoopNormal) != 0;
        data->stream = stream;
        {
            std::lock_guard<std::mutex> listLock(m_StreamListMutex);
            m_Streams.push_back(stream);
        }
        // The stream thread may be asleep for want of streams; taking its lock first makes sure it is
        // either waiting or yet to look at the list.
        {
            std::lock_guard<std::mutex> wake(m_StreamWakeMutex);
        }
        m_StreamWake.notify_all();
    }
    else if ((mode & kAudioKitCreateCompressedSample) != 0)
    {
        data->kind = SoundKind::Compressed;
        data->source = source;
        if (data->lengthFrames < 0)
            data->lengthFrames = CountFrames(*decoder);
        if (data->lengthFrames < 0)
            return Fail(kAudioKitErrFormat, "CreateSound");
    }
    else
    {
        data->kind = SoundKind::Sample;
        const int r = DecodeAll(*decoder, data->samples);
        if (r != kAudioKitOk)
            return Fail(r, "CreateSound");
        data->lengthFrames = int64_t(data->samples.size()) / data->channels;
    }
    std::lock_guard<KitLock> lock(m_Mutex);
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, "CreateSound");
    sound->value = m_Sounds.Add(data);
    if (!*sound)
        return Fail(kAudioKitErrMemory, "CreateSound");
    return kAudioKitOk;
}

int MixerSystem::SoundRelease(AudioKitSound sound)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    std::shared_ptr<SoundData> data;
    if (!m_Sounds.Remove(sound.value, &data))
        return Fail(kAudioKitErrInvalidHandle, "SoundRelease");
    // Its device stays open, writing nothing, until the recording is stopped.
    for (auto& [id, recording] : m_Recordings)
        if (recording->sound == data)
            recording->active = false;
    for (uint32_t i = 0; i < m_Channels.SlotCount(); ++i)
        if (const ChannelSlot* c = m_Channels.AtSlot(i); c != nullptr && c->soundId == sound.value)
            FreeChannel(int(i));
    if (data->stream != nullptr)
    {
        // Waits for a fill in progress: a user stream's reader must not run after its release.
        std::lock_guard<std::mutex> streamLock(data->stream->mutex);
        data->stream->released = true;
    }
    return kAudioKitOk;
}

int MixerSystem::SoundGetFormat(AudioKitSound sound, int* type, int* format, int* channels, int* bits)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundGetFormat");
    const SoundData& d = *data;
    if (type != nullptr)
        *type = d.type;
    if (format != nullptr)
        *format = d.format;
    if (channels != nullptr)
        *channels = d.channels;
    if (bits != nullptr)
        *bits = d.bits;
    return kAudioKitOk;
}

int MixerSystem::SoundGetDefaults(AudioKitSound sound, float* frequency)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundGetDefaults");
    if (frequency != nullptr)
        *frequency = float(data->rate);
    return kAudioKitOk;
}

int MixerSystem::SoundGetMode(AudioKitSound sound, uint32_t* mode)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr || mode == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundGetMode");
    *mode = data->mode;
    return kAudioKitOk;
}

int MixerSystem::SoundSetMode(AudioKitSound sound, uint32_t mode)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundSetMode");
    data->mode = MergeMode(data->mode, mode);
    return kAudioKitOk;
}

int MixerSystem::SoundLock(AudioKitSound sound, unsigned offset, unsigned length, void** part1, void** part2, unsigned* length1,
              unsigned* length2)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundLock");
    if (part1 == nullptr || part2 == nullptr || length1 == nullptr || length2 == nullptr)
        return Fail(kAudioKitErrInvalidParam, "SoundLock");
    *part1 = *part2 = nullptr;
    *length1 = *length2 = 0;
    SoundData& d = *data;
    static const int kWidths[] = {0, 1, 2, 3, 4, 4};
    if (d.kind != SoundKind::Sample || d.format < kAudioKitFormatPcm8 || d.format > kAudioKitFormatPcmFloat || d.bits != 8 * kWidths[d.format])
        return Fail(kAudioKitErrUnsupported, "SoundLock");
    const int64_t width = d.bits / 8;
    const int64_t total = d.lengthFrames * d.channels * width;
    if (width <= 0 || int64_t(offset) >= total || length == 0 || d.lockOffset >= 0)
        return Fail(kAudioKitErrInvalidParam, "SoundLock");
    const int64_t first = std::min<int64_t>(length, total - offset);
    const int64_t second = std::min<int64_t>(int64_t(length) - first, offset);
    d.lockBytes.resize(size_t(first + second));
    const int64_t valueOffset = offset / width;
    for (int64_t i = 0; i < (first + second) / width; ++i)
    {
        const int64_t value = i < first / width ? valueOffset + i : i - first / width;
        FloatToSample(d.format, d.samples[size_t(value)], &d.lockBytes[size_t(i * width)]);
    }
    d.lockOffset = offset;
    *part1 = d.lockBytes.data();
    *length1 = unsigned(first);
    if (second > 0)
    {
        *part2 = d.lockBytes.data() + first;
        *length2 = unsigned(second);
    }
    return kAudioKitOk;
}

int MixerSystem::SoundUnlock(AudioKitSound sound, void* part1, void* part2, unsigned length1, unsigned length2)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundUnlock");
    SoundData& d = *data;
    if (d.lockOffset < 0 || part1 != d.lockBytes.data() || size_t(length1) + length2 != d.lockBytes.size() ||
        (length2 != 0 && part2 != d.lockBytes.data() + length1))
        return Fail(kAudioKitErrInvalidParam, "SoundUnlock");
    const int64_t width = d.bits / 8;
    const int64_t valueOffset = d.lockOffset / width;
    // Channels that played these samples in place keep what they played.
    KeepHistoryOf(&d);
    for (int64_t i = 0; i < int64_t(d.lockBytes.size()) / width; ++i)
    {
        const int64_t value = i < int64_t(length1) / width ? valueOffset + i : i - int64_t(length1) / width;
        d.samples[size_t(value)] = SampleToFloat(d.format, &d.lockBytes[size_t(i * width)]);
    }
    d.lockOffset = -1;
    d.lockBytes.clear();
    return kAudioKitOk;
}

int MixerSystem::SoundGetLength(AudioKitSound sound, unsigned* length, uint32_t timeUnit)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr || length == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundGetLength");
    const SoundData& d = *data;
    if (d.lengthFrames < 0)
        *length = 0xFFFFFFFFU;
    else if (timeUnit == kAudioKitTimeUnitPcm)
        *length = unsigned(std::min<int64_t>(d.lengthFrames, 0xFFFFFFFE));
    else if (timeUnit == kAudioKitTimeUnitMs)
        *length = unsigned(std::min<int64_t>(d.lengthFrames * 1000 / d.rate, 0xFFFFFFFE));
    else if (timeUnit == kAudioKitTimeUnitPcmBytes)
        *length = unsigned(std::min<int64_t>(d.lengthFrames * d.channels * (d.bits / 8), 0xFFFFFFFE));
    else
        return Fail(kAudioKitErrInvalidParam, "SoundGetLength");
    return kAudioKitOk;
}

int MixerSystem::SoundGetMemoryInfo(AudioKitSound sound, unsigned* bytes)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr || bytes == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundGetMemoryInfo");
    const SoundData& d = *data;
    size_t total = sizeof(SoundData) + d.samples.capacity() * sizeof(float);
    if (d.kind == SoundKind::Compressed && d.source != nullptr)
        total += size_t(d.source->Size());
    if (d.stream != nullptr)
        total += d.stream->ring.capacity() * sizeof(float);
    *bytes = unsigned(std::min<size_t>(total, 0xFFFFFFFFU));
    return kAudioKitOk;
}

int MixerSystem::SoundSetUserData(AudioKitSound sound, void* userData)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundSetUserData");
    data->userData = userData;
    return kAudioKitOk;
}

int MixerSystem::SoundGetUserData(AudioKitSound sound, void** userData)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData* data = FindSound(sound);
    if (data == nullptr || userData == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "SoundGetUserData");
    *userData = data->userData;
    return kAudioKitOk;
}

std::string MixerSystem::Utf16ToUtf8(const uint16_t* text)
{
    std::string out;
    for (size_t i = 0; text[i] != 0; ++i)
    {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80)
            out += char(cp);
        else if (cp < 0x800)
        {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
        else
        {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

int MixerSystem::DecodeAll(AudioDecoder& decoder, KitVector<float>& samples)
{
    if (decoder.lengthFrames > 0)
    {
        if (decoder.lengthFrames * decoder.channels > kMaxSampleFloats)
            return kAudioKitErrMemory;
        samples.reserve(size_t(decoder.lengthFrames * decoder.channels));
    }
    float chunk[4096];
    const int64_t frames = int64_t(sizeof(chunk) / sizeof(float)) / decoder.channels;
    for (;;)
    {
        const int64_t n = decoder.Read(chunk, frames);
        if (n == kAudioDecoderNotReady)
            return kAudioKitErrNotReady;
        if (n < 0)
            return kAudioKitErrFileBad;
        if (n == 0)
            return kAudioKitOk;
        if (int64_t(samples.size()) + n * decoder.channels > kMaxSampleFloats)
            return kAudioKitErrMemory;
        samples.insert(samples.end(), chunk, chunk + n * decoder.channels);
    }
}

int64_t MixerSystem::CountFrames(AudioDecoder& decoder)
{
    float chunk[4096];
    const int64_t frames = int64_t(sizeof(chunk) / sizeof(float)) / decoder.channels;
    int64_t total = 0;
    for (;;)
    {
        const int64_t n = decoder.Read(chunk, frames);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += n;
    }
    return decoder.Seek(0) ? total : -1;
}

SoundData* MixerSystem::FindSound(AudioKitSound sound)
{
    std::shared_ptr<SoundData>* data = m_Sounds.Get(sound.value);
    return data != nullptr ? data->get() : nullptr;
}
} // namespace audiokit
