// Recording: SDL capture devices writing into user samples.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace audiokit
{
int MixerSystem::GetRecordNumDrivers(int* count)
{
    if (count == nullptr)
        return kAudioKitErrInvalidParam;
    *count = CountSdlCaptureDevices();
    return kAudioKitOk;
}

int MixerSystem::GetRecordDriverInfo(int id, char* name, int nameLength)
{
    if (id < 0 || id >= CountSdlCaptureDevices() || name == nullptr || nameLength <= 0)
        return Fail(kAudioKitErrInvalidParam, "GetRecordDriverInfo");
    const std::string text = GetSdlCaptureDeviceName(id);
    const size_t length = std::min(text.size(), size_t(nameLength - 1));
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
    return kAudioKitOk;
}

int MixerSystem::GetRecordDriverCaps(int id, uint32_t* caps, int* minFrequency, int* maxFrequency)
{
    if (id < 0 || id >= CountSdlCaptureDevices())
        return Fail(kAudioKitErrRecord, "GetRecordDriverCaps");
    if (caps != nullptr)
        *caps = kAudioKitCapsOutputFormatPcm16;
    if (minFrequency != nullptr)
        *minFrequency = 0;
    if (maxFrequency != nullptr)
        *maxFrequency = 0;
    return kAudioKitOk;
}

int MixerSystem::RecordStart(int id, AudioKitSound sound, bool loop)
{
    if (id < 0 || id >= CountSdlCaptureDevices())
        return Fail(kAudioKitErrRecord, "RecordStart");
    RecordStop(id);
    auto recording = std::make_shared<Recording>();
    {
        std::lock_guard<KitLock> lock(m_Mutex);
        if (!m_Initialized)
            return Fail(kAudioKitErrInitialization, "RecordStart");
        std::shared_ptr<SoundData>* data = m_Sounds.Get(sound.value);
        if (data == nullptr)
            return Fail(kAudioKitErrInvalidHandle, "RecordStart");
        if ((*data)->kind != SoundKind::Sample || (*data)->lengthFrames <= 0)
            return Fail(kAudioKitErrUnsupported, "RecordStart");
        recording->sound = *data;
        recording->loop = loop;
        recording->active = true;
    }
    // SDL runs the capture callback with its device locked, and the callback takes our lock: the
    // device is opened and closed with our lock released, never inside it.
    Recording* r = recording.get();
    int result = kAudioKitOk;
    recording->capture = OpenSdlCapture(id, recording->sound->rate, recording->sound->channels,
                                        [this, r](const float* frames, int count) { Capture(*r, frames, count); }, &result);
    if (recording->capture == nullptr)
        return Fail(result, "RecordStart");
    {
        std::lock_guard<KitLock> lock(m_Mutex);
        if (m_Initialized)
        {
            m_Recordings[id] = recording;
            return kAudioKitOk;
        }
        recording->active = false;
    }
    // The kit closed while the device opened.
    recording->capture.reset();
    return Fail(kAudioKitErrInitialization, "RecordStart");
}

int MixerSystem::RecordStop(int id)
{
    std::shared_ptr<Recording> recording;
    {
        std::lock_guard<KitLock> lock(m_Mutex);
        auto it = m_Recordings.find(id);
        if (it == m_Recordings.end())
            return kAudioKitOk;
        recording = std::move(it->second);
        m_Recordings.erase(it);
        recording->active = false;
    }
    recording->capture.reset();
    return kAudioKitOk;
}

int MixerSystem::IsRecording(int id, bool* recording)
{
    if (recording == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<KitLock> lock(m_Mutex);
    auto it = m_Recordings.find(id);
    *recording = it != m_Recordings.end() && it->second->active;
    return kAudioKitOk;
}

int MixerSystem::GetRecordPosition(int id, unsigned* position)
{
    if (position == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<KitLock> lock(m_Mutex);
    auto it = m_Recordings.find(id);
    *position = it != m_Recordings.end() ? unsigned(it->second->position) : 0;
    return kAudioKitOk;
}

void MixerSystem::Capture(Recording& r, const float* frames, int count)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    SoundData& sound = *r.sound;
    const int n = sound.channels;
    // Channels that played these samples in place keep what they played.
    if (r.active && count > 0)
        KeepHistoryOf(&sound);
    while (r.active && count > 0)
    {
        const int64_t room = sound.lengthFrames - r.position;
        const int64_t take = std::min<int64_t>(room, count);
        std::memcpy(&sound.samples[size_t(r.position * n)], frames, sizeof(float) * size_t(take * n));
        frames += take * n;
        count -= int(take);
        r.position += take;
        if (r.position == sound.lengthFrames)
        {
            if (r.loop)
                r.position = 0;
            else
                r.active = false;
        }
    }
}
} // namespace audiokit
