// The kit's system: sounds, channels and groups in handle pools under one recursive lock, mixed block by
// block for the output. Streams are decoded ahead into ring buffers by the stream thread (and by the mixer
// itself when the output is not real-time, so that offline mixes never underrun).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/AudioKit/AudioDecoder.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/AudioKit/KitEffects.h"
#include "Runtime/AudioKit/KitMemory.h"
#include "Runtime/AudioKit/KitOutput.h"

namespace
{
    const int kSoftwareRate = 48000;
    const unsigned kDefaultBlockFrames = 1024;
    const int kDefaultBlockCount = 4;
    const int kMaxOutputChannels = 8;
    const int64_t kMaxSampleFloats = int64_t(1) << 26;
    const int64_t kStreamRingFrames = 16384;
    const uint32_t kIndexBits = 16;
    const uint32_t kIndexMask = (1U << kIndexBits) - 1;

    uint32_t MakeId(uint32_t index, uint32_t generation) { return (generation << kIndexBits) | (index + 1); }
    // Generations run from 1 to 0xFFFF, so that a handle is never 0 and always fits its 16 bits.
    uint32_t NextGeneration(uint32_t generation) { return generation >= 0xFFFF ? 1 : generation + 1; }

    // A stream's decoder and the frames decoded ahead of the mixer.
    struct StreamState
    {
        std::mutex mutex;
        std::unique_ptr<AudioDecoder> decoder;
        KitVector<float> ring;
        int channels = 0;
        int64_t readFrame = 0; // ring positions in frames, growing
        int64_t writeFrame = 0;
        int64_t nextDecodeIndex = 0; // source frame index of the next decoded frame
        bool atEnd = false;
        bool loop = false;
        std::atomic<bool> released{false};

        // Decodes until the ring is full or the stream ended; mutex held.
        void FillLocked()
        {
            float chunk[1024 * 2];
            const int64_t capacity = int64_t(ring.size()) / channels;
            while (!atEnd && writeFrame - readFrame < capacity)
            {
                const int64_t room = std::min<int64_t>(capacity - (writeFrame - readFrame), int64_t(sizeof(chunk) / sizeof(float)) / channels);
                int64_t n = decoder->Read(chunk, room);
                if (n == kAudioDecoderNotReady)
                    break;
                if (n == 0 && loop && nextDecodeIndex > 0)
                {
                    if (!decoder->Seek(0))
                        n = -1;
                    else
                    {
                        nextDecodeIndex = 0;
                        n = decoder->Read(chunk, room);
                        if (n == kAudioDecoderNotReady)
                            break;
                    }
                }
                if (n <= 0)
                {
                    atEnd = true;
                    break;
                }
                for (int64_t i = 0; i < n; ++i)
                {
                    const int64_t slot = (writeFrame + i) % capacity;
                    std::memcpy(&ring[size_t(slot * channels)], &chunk[i * channels], sizeof(float) * channels);
                }
                writeFrame += n;
                nextDecodeIndex += n;
            }
        }
        void RestartLocked(int64_t frame)
        {
            const bool untouched = frame == 0 && readFrame == 0 && nextDecodeIndex == writeFrame;
            const bool moved = decoder->Seek(frame);
            // A stream that cannot seek (a file still arriving) starts at its start while nothing was
            // taken from what it decoded ahead.
            if (!moved && untouched)
                return;
            readFrame = writeFrame = 0;
            atEnd = !moved;
            nextDecodeIndex = frame;
        }
    };

    enum class SoundKind
    {
        Sample,
        Compressed,
        Stream,
        Dsp // a unit played as a channel's sound (PlayDSP)
    };

    struct SoundData
    {
        SoundKind kind = SoundKind::Sample;
        uint32_t mode = 0;
        int type = 0, format = 0, channels = 0, bits = 0, rate = 0;
        int64_t lengthFrames = 0; // -1: not known
        KitVector<float> samples;
        std::shared_ptr<ByteSource> source;
        AudioKitCreateInfo info;
        std::shared_ptr<StreamState> stream;
        uint32_t dspId = 0; // Dsp: the unit
        void* userData = nullptr;
        KitVector<uint8_t> lockBytes; // the locked region's copy while locked
        int64_t lockOffset = -1;      // its first byte, -1 while not locked
    };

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

    struct SoundSlot
    {
        uint32_t generation = 1;
        std::shared_ptr<SoundData> data;
    };

    struct GroupSlot
    {
        uint32_t generation = 1;
        bool live = false;
        std::string name;
        int parent = -1;
        float volume = 1.0F;
        std::vector<int> dsps; // unit slots in processing order
        KitVector<float> bus;  // its mix of one block while it has units
    };

    struct DSPSlot
    {
        uint32_t generation = 1;
        bool live = false;
        int type = 0;
        std::unique_ptr<KitEffect> effect;
        AudioKitDSPReadCallback read = nullptr;
        void* userData = nullptr;
        bool bypass = false;
        int group = -1;
    };

    struct ReverbSlot
    {
        uint32_t generation = 1;
        bool live = false;
        bool active = true;
        AudioKitVector position;
        float minDistance = 0.0F, maxDistance = 0.0F;
        AudioKitReverbProperties properties;
        std::unique_ptr<KitEffect> engine;
    };

    float MillibelGain(int millibels) { return millibels <= -10000 ? 0.0F : std::pow(10.0F, float(millibels) / 2000.0F); }

    // The SFX reverb's parameters from a room record.
    void ApplyReverbProperties(KitEffect& effect, const AudioKitReverbProperties& p, float dryLevel)
    {
        const float values[14] = {dryLevel,        float(p.room),  float(p.roomHF),     p.decayTime,    p.decayHFRatio,
                                  float(p.reflections), p.reflectionsDelay, float(p.reverb), p.reverbDelay, p.diffusion,
                                  p.density,       p.hfReference,  float(p.roomLF),     p.lfReference};
        for (int i = 0; i < 14; ++i)
            effect.SetParameter(i, values[i]);
    }

    struct ChannelSlot
    {
        uint32_t generation = 1;
        bool live = false;
        uint32_t soundId = 0;
        std::shared_ptr<SoundData> sound;
        std::unique_ptr<AudioDecoder> decoder; // compressed samples
        bool paused = false, mute = false;
        float volume = 1.0F, pan = 0.0F, frequency = 0.0F;
        uint32_t mode = 0;
        int group = 0;
        AudioKitVector position, velocity;
        float minDistance = 1.0F, maxDistance = 10000.0F;
        float panLevel = 1.0F, spread = 0.0F, dopplerLevel = 1.0F;
        float coneInside = 360.0F, coneOutside = 360.0F, coneOutsideVolume = 1.0F;
        AudioKitVector coneOrientation;
        int priority = 128;
        AudioKitReverbChannelProperties reverb;
        // The channel's signal after its gains, kAudioKitMaxWaveData frames of its input channels in a
        // ring; empty until wave or spectrum data is first asked for.
        KitVector<float> history;
        uint64_t historyWritten = 0;
        void* userData = nullptr;
        // DSP clocks at which the channel starts and ends; 0 for none.
        uint64_t startClock = 0, endClock = 0;

        // Linear resampler: the current and next source frames and the fraction between them.
        float current[kMaxDecoderChannels] = {};
        float next[kMaxDecoderChannels] = {};
        bool hasNext = false;
        int64_t currentIndex = 0, nextIndex = 0; // source frame indices
        double fraction = 0.0;
        int64_t readIndex = 0;                   // next source frame to read (samples, compressed)
        KitVector<float> fetch;                  // compressed: decoded frames not used yet
        int64_t fetchPosition = 0, fetchCount = 0;
    };

    // A capture device writing into a sound.
    struct Recording
    {
        std::shared_ptr<SoundData> sound;
        int64_t position = 0; // frames into the sound
        bool loop = false;
        bool active = false; // false once stopped, or at the end of a recording that does not loop
        std::unique_ptr<KitCapture> capture;
    };

    class MixerSystem final : public AudioKitSystem, public KitMixSource
    {
    public:
        MixerSystem() = default;
        ~MixerSystem() override { Close(); }

        int SetOutput(int outputType) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (m_Initialized)
                return Fail(kAudioKitErrInitialized, "SetOutput");
            if (outputType < kAudioKitOutputAutoDetect || outputType > kAudioKitOutputSdl)
                return Fail(kAudioKitErrInvalidParam, "SetOutput");
            m_OutputType = outputType;
            return kAudioKitOk;
        }
        int GetOutput(int* outputType) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (outputType == nullptr)
                return kAudioKitErrInvalidParam;
            *outputType = m_Initialized ? m_ActiveOutput : m_OutputType;
            return kAudioKitOk;
        }
        int SetWavOutputPath(const char* path) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (path == nullptr)
                return kAudioKitErrInvalidParam;
            m_WavPath = path;
            return kAudioKitOk;
        }
        int GetNumDrivers(int* count) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (count == nullptr)
                return kAudioKitErrInvalidParam;
            *count = m_OutputType == kAudioKitOutputNoSound || m_OutputType == kAudioKitOutputWavWriter ? 1 : CountSdlOutputDevices();
            return kAudioKitOk;
        }
        int GetDriver(int* driver) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (driver == nullptr)
                return kAudioKitErrInvalidParam;
            *driver = m_Driver;
            return kAudioKitOk;
        }
        int SetDriver(int driver) override
        {
            std::unique_lock<std::recursive_mutex> lock(m_Mutex);
            int count = 0;
            GetNumDrivers(&count);
            if (driver < 0 || driver >= count)
                return Fail(kAudioKitErrInvalidParam, "SetDriver");
            m_Driver = driver;
            if (m_Initialized && m_ActiveOutput == kAudioKitOutputSdl)
            {
                // The old device's thread may wait for our lock to mix: it stops without it held.
                std::unique_ptr<KitOutput> old = std::move(m_Output);
                m_Output = MakeSdlOutput(m_Driver);
                KitOutput* output = m_Output.get();
                const int rate = m_SampleRate, channels = m_OutputChannels, block = int(m_BlockFrames);
                lock.unlock();
                old->Stop();
                old.reset();
                const int r = output->Start(*this, rate, channels, block);
                lock.lock();
                if (r != kAudioKitOk)
                    return Fail(r, "SetDriver");
            }
            return kAudioKitOk;
        }
        int GetRecordNumDrivers(int* count) override
        {
            if (count == nullptr)
                return kAudioKitErrInvalidParam;
            *count = CountSdlCaptureDevices();
            return kAudioKitOk;
        }
        int GetRecordDriverInfo(int id, char* name, int nameLength) override
        {
            if (id < 0 || id >= CountSdlCaptureDevices() || name == nullptr || nameLength <= 0)
                return Fail(kAudioKitErrInvalidParam, "GetRecordDriverInfo");
            const std::string text = GetSdlCaptureDeviceName(id);
            const size_t length = std::min(text.size(), size_t(nameLength - 1));
            std::memcpy(name, text.data(), length);
            name[length] = '\0';
            return kAudioKitOk;
        }
        int GetRecordDriverCaps(int id, uint32_t* caps, int* minFrequency, int* maxFrequency) override
        {
            if (id < 0 || id >= CountSdlCaptureDevices())
                return Fail(kAudioKitErrInvalidParam, "GetRecordDriverCaps");
            if (caps != nullptr)
                *caps = kAudioKitCapsOutputFormatPcm16;
            if (minFrequency != nullptr)
                *minFrequency = 0;
            if (maxFrequency != nullptr)
                *maxFrequency = 0;
            return kAudioKitOk;
        }
        int RecordStart(int id, AudioKitSound sound, bool loop) override
        {
            if (id < 0 || id >= CountSdlCaptureDevices())
                return Fail(kAudioKitErrInvalidParam, "RecordStart");
            RecordStop(id);
            auto recording = std::make_shared<Recording>();
            {
                std::lock_guard<std::recursive_mutex> lock(m_Mutex);
                if (!m_Initialized)
                    return Fail(kAudioKitErrInitialization, "RecordStart");
                SoundSlot* slot = FindSound(sound);
                if (slot == nullptr)
                    return Fail(kAudioKitErrInvalidHandle, "RecordStart");
                if (slot->data->kind != SoundKind::Sample || slot->data->lengthFrames <= 0)
                    return Fail(kAudioKitErrUnsupported, "RecordStart");
                recording->sound = slot->data;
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
                std::lock_guard<std::recursive_mutex> lock(m_Mutex);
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
        int RecordStop(int id) override
        {
            std::shared_ptr<Recording> recording;
            {
                std::lock_guard<std::recursive_mutex> lock(m_Mutex);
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
        int IsRecording(int id, bool* recording) override
        {
            if (recording == nullptr)
                return kAudioKitErrInvalidParam;
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            auto it = m_Recordings.find(id);
            *recording = it != m_Recordings.end() && it->second->active;
            return kAudioKitOk;
        }
        int GetRecordPosition(int id, unsigned* position) override
        {
            if (position == nullptr)
                return kAudioKitErrInvalidParam;
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            auto it = m_Recordings.find(id);
            *position = it != m_Recordings.end() ? unsigned(it->second->position) : 0;
            return kAudioKitOk;
        }
        int GetDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* speakerMode) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            int count = 0;
            GetNumDrivers(&count);
            if (driver < 0 || driver >= count)
                return Fail(kAudioKitErrInvalidParam, "GetDriverCaps");
            int channels = 2;
            if (m_OutputType != kAudioKitOutputNoSound && m_OutputType != kAudioKitOutputWavWriter)
            {
                // A device that does not say how many channels it has counts as stereo.
                const int deviceChannels = GetSdlOutputDeviceChannels(driver);
                channels = deviceChannels > 0 ? deviceChannels : 2;
            }
            int mode = kAudioKitSpeakerStereo;
            if (channels == 1)
                mode = kAudioKitSpeakerMono;
            else if (channels >= 8)
                mode = kAudioKitSpeaker7Point1;
            else if (channels >= 6)
                mode = kAudioKitSpeaker5Point1;
            else if (channels == 5)
                mode = kAudioKitSpeakerSurround;
            else if (channels >= 3)
                mode = kAudioKitSpeakerQuad;
            if (caps != nullptr)
                *caps = kAudioKitCapsOutputFormatPcm16 | kAudioKitCapsOutputFormatPcmFloat | (channels > 2 ? uint32_t(kAudioKitCapsOutputMultichannel) : 0U);
            if (minFrequency != nullptr)
                *minFrequency = 8000;
            if (speakerMode != nullptr)
                *speakerMode = mode;
            return kAudioKitOk;
        }
        int SetSpeakerMode(int speakerMode) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (m_Initialized)
                return Fail(kAudioKitErrInitialized, "SetSpeakerMode");
            if (AudioKitSpeakerModeChannels(speakerMode) == 0)
                return Fail(kAudioKitErrInvalidParam, "SetSpeakerMode");
            m_SpeakerMode = speakerMode;
            return kAudioKitOk;
        }
        int GetSpeakerMode(int* speakerMode) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (speakerMode == nullptr)
                return kAudioKitErrInvalidParam;
            *speakerMode = m_SpeakerMode;
            return kAudioKitOk;
        }
        int SetSoftwareFormat(int sampleRate) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (m_Initialized)
                return Fail(kAudioKitErrInitialized, "SetSoftwareFormat");
            if (sampleRate < 8000 || sampleRate > 192000)
                return Fail(kAudioKitErrInvalidParam, "SetSoftwareFormat");
            m_SampleRate = sampleRate;
            return kAudioKitOk;
        }
        int GetSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (sampleRate != nullptr)
                *sampleRate = m_SampleRate;
            if (outputChannels != nullptr)
                *outputChannels = AudioKitSpeakerModeChannels(m_SpeakerMode);
            if (maxInputChannels != nullptr)
                *maxInputChannels = 6;
            return kAudioKitOk;
        }
        int SetDSPBufferSize(unsigned bufferLength, int numBuffers) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (m_Initialized)
                return Fail(kAudioKitErrInitialized, "SetDSPBufferSize");
            if (bufferLength < 64 || bufferLength > 16384 || numBuffers < 2 || numBuffers > 16)
                return Fail(kAudioKitErrInvalidParam, "SetDSPBufferSize");
            m_BlockFrames = bufferLength;
            m_BlockCount = numBuffers;
            return kAudioKitOk;
        }
        int GetDSPBufferSize(unsigned* bufferLength, int* numBuffers) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (bufferLength != nullptr)
                *bufferLength = m_BlockFrames;
            if (numBuffers != nullptr)
                *numBuffers = m_BlockCount;
            return kAudioKitOk;
        }
        int SetStreamBufferSize(unsigned size, uint32_t timeUnit) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (size == 0)
                return Fail(kAudioKitErrInvalidParam, "SetStreamBufferSize");
            m_StreamBufferSize = size;
            m_StreamBufferUnit = timeUnit;
            return kAudioKitOk;
        }
        int GetStreamBufferSize(unsigned* size, uint32_t* timeUnit) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (size != nullptr)
                *size = m_StreamBufferSize;
            if (timeUnit != nullptr)
                *timeUnit = m_StreamBufferUnit;
            return kAudioKitOk;
        }
        int SetCallback(AudioKitSystemCallback callback) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            m_SystemCallback = callback;
            return kAudioKitOk;
        }
        int Set3DRolloffCallback(AudioKitRolloffCallback callback) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            m_RolloffCallback = callback;
            return kAudioKitOk;
        }
        int Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            m_DopplerScale = dopplerScale;
            m_DistanceFactor = distanceFactor;
            m_RolloffScale = rolloffScale;
            return kAudioKitOk;
        }
        int Set3DListenerAttributes(int listener, const AudioKitVector* position, const AudioKitVector* velocity, const AudioKitVector* forward,
                                    const AudioKitVector* up) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (listener != 0)
                return Fail(kAudioKitErrInvalidParam, "Set3DListenerAttributes");
            if (position != nullptr)
                m_ListenerPosition = *position;
            if (velocity != nullptr)
                m_ListenerVelocity = *velocity;
            if (forward != nullptr)
                m_ListenerForward = *forward;
            if (up != nullptr)
                m_ListenerUp = *up;
            return kAudioKitOk;
        }
        int Get3DListenerAttributes(int listener, AudioKitVector* position, AudioKitVector* velocity, AudioKitVector* forward,
                                    AudioKitVector* up) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (listener != 0)
                return Fail(kAudioKitErrInvalidParam, "Get3DListenerAttributes");
            if (position != nullptr)
                *position = m_ListenerPosition;
            if (velocity != nullptr)
                *velocity = m_ListenerVelocity;
            if (forward != nullptr)
                *forward = m_ListenerForward;
            if (up != nullptr)
                *up = m_ListenerUp;
            return kAudioKitOk;
        }

        int Init(int maxChannels, uint32_t) override
        {
            std::unique_lock<std::recursive_mutex> lock(m_Mutex);
            if (m_Initialized)
                return Fail(kAudioKitErrInitialized, "Init");
            if (maxChannels < 1 || maxChannels > 4095)
                return Fail(kAudioKitErrInvalidParam, "Init");
            m_OutputChannels = AudioKitSpeakerModeChannels(m_SpeakerMode);
            m_Channels.clear();
            m_Channels.resize(size_t(maxChannels));
            m_Groups.clear();
            m_Groups.resize(1);
            m_Groups[0].live = true;
            m_Groups[0].name = "master";
            m_Block.assign(size_t(m_BlockFrames) * m_OutputChannels, 0.0F);
            m_BlockUsed = m_BlockFrames;
            m_DSPClock = 0;
            m_OutputHistory.clear();
            m_OutputHistoryWritten = 0;
            m_ActiveOutput = m_OutputType;
            if (m_ActiveOutput == kAudioKitOutputAutoDetect)
                m_ActiveOutput = CountSdlOutputDevices() > 0 ? kAudioKitOutputSdl : kAudioKitOutputNoSound;
            if (m_ActiveOutput == kAudioKitOutputWavWriter)
                m_Output = MakeWavFileOutput(m_WavPath);
            else if (m_ActiveOutput == kAudioKitOutputSdl)
                m_Output = MakeSdlOutput(m_Driver);
            else
                m_Output = MakeNoSoundOutput();
            m_Realtime = m_Output->IsRealtime();
            m_KnownDevices = m_ActiveOutput == kAudioKitOutputSdl ? CountSdlOutputDevices() : 0;
            m_Initialized = true;
            m_StreamThreadRunning = true;
            m_StreamThread = std::thread([this] { StreamThreadMain(); });
            // An output's thread takes its own lock and then ours to mix: it starts and stops without ours held.
            KitOutput* output = m_Output.get();
            lock.unlock();
            const int r = output->Start(*this, m_SampleRate, m_OutputChannels, int(m_BlockFrames));
            lock.lock();
            if (r != kAudioKitOk)
            {
                CloseLocked();
                return Fail(r, "Init");
            }
            return kAudioKitOk;
        }
        int Close() override
        {
            std::unique_lock<std::recursive_mutex> lock(m_Mutex);
            CloseLocked();
            return kAudioKitOk;
        }
        int Update() override
        {
            AudioKitSystemCallback callback = nullptr;
            bool onSdl = false;
            {
                std::lock_guard<std::recursive_mutex> lock(m_Mutex);
                if (!m_Initialized)
                    return Fail(kAudioKitErrInitialization, "Update");
                onSdl = m_ActiveOutput == kAudioKitOutputSdl;
            }
            if (onSdl)
            {
                // SDL's own locks are taken without ours held (its audio thread holds them while it mixes).
                const int devices = CountSdlOutputDevices();
                std::lock_guard<std::recursive_mutex> lock(m_Mutex);
                if (devices != m_KnownDevices)
                {
                    m_KnownDevices = devices;
                    callback = m_SystemCallback;
                }
            }
            if (callback != nullptr)
                callback(*this, kAudioKitSystemCallbackDeviceListChanged, nullptr, nullptr);
            return kAudioKitOk;
        }
        int GetDSPClock(uint64_t* clock) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (clock == nullptr)
                return kAudioKitErrInvalidParam;
            *clock = m_DSPClock;
            return kAudioKitOk;
        }
        int GetCPUUsage(float* total) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (total != nullptr)
                *total = m_CPUUsage;
            return kAudioKitOk;
        }
        int MixOutputBlocks(int blocks) override
        {
            KitOutput* output = nullptr;
            {
                std::lock_guard<std::recursive_mutex> lock(m_Mutex);
                if (!m_Initialized || m_ActiveOutput != kAudioKitOutputWavWriter || blocks < 0)
                    return Fail(kAudioKitErrInvalidParam, "MixOutputBlocks");
                output = m_Output.get();
            }
            return WriteWavOutputBlocks(*output, blocks) ? kAudioKitOk : Fail(kAudioKitErrOutputInit, "MixOutputBlocks");
        }

        int GetMasterChannelGroup(AudioKitChannelGroup* group) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (group == nullptr)
                return kAudioKitErrInvalidParam;
            if (!m_Initialized)
                return Fail(kAudioKitErrInitialization, "GetMasterChannelGroup");
            group->id = MakeId(0, m_Groups[0].generation);
            return kAudioKitOk;
        }
        int CreateChannelGroup(const char* name, AudioKitChannelGroup* group) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (group == nullptr)
                return kAudioKitErrInvalidParam;
            if (!m_Initialized)
                return Fail(kAudioKitErrInitialization, "CreateChannelGroup");
            size_t index = 1;
            while (index < m_Groups.size() && m_Groups[index].live)
                ++index;
            if (index >= kIndexMask)
                return Fail(kAudioKitErrMemory, "CreateChannelGroup");
            if (index == m_Groups.size())
                m_Groups.emplace_back();
            GroupSlot& g = m_Groups[index];
            g.live = true;
            g.name = name != nullptr ? name : "";
            g.parent = 0;
            g.volume = 1.0F;
            group->id = MakeId(uint32_t(index), g.generation);
            return kAudioKitOk;
        }
        int ChannelGroupAddGroup(AudioKitChannelGroup parent, AudioKitChannelGroup child) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int p = GroupIndex(parent), c = GroupIndex(child);
            if (p < 0 || c <= 0)
                return Fail(kAudioKitErrInvalidHandle, "ChannelGroupAddGroup");
            for (int g = p; g >= 0; g = m_Groups[size_t(g)].parent)
                if (g == c)
                    return Fail(kAudioKitErrInvalidParam, "ChannelGroupAddGroup");
            m_Groups[size_t(c)].parent = p;
            return kAudioKitOk;
        }
        int ChannelGroupGetParentGroup(AudioKitChannelGroup group, AudioKitChannelGroup* parent) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int g = GroupIndex(group);
            if (g < 0 || parent == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "ChannelGroupGetParentGroup");
            const int p = m_Groups[size_t(g)].parent;
            *parent = AudioKitChannelGroup();
            if (p >= 0)
                parent->id = MakeId(uint32_t(p), m_Groups[size_t(p)].generation);
            return kAudioKitOk;
        }
        int ChannelGroupDisconnect(AudioKitChannelGroup group) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int g = GroupIndex(group);
            if (g < 0)
                return Fail(kAudioKitErrInvalidHandle, "ChannelGroupDisconnect");
            if (g == 0)
                return Fail(kAudioKitErrInvalidParam, "ChannelGroupDisconnect");
            m_Groups[size_t(g)].parent = -1;
            return kAudioKitOk;
        }
        int ChannelGroupSetVolume(AudioKitChannelGroup group, float volume) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int g = GroupIndex(group);
            if (g < 0)
                return Fail(kAudioKitErrInvalidHandle, "ChannelGroupSetVolume");
            if (!std::isfinite(volume))
                return Fail(kAudioKitErrInvalidParam, "ChannelGroupSetVolume");
            m_Groups[size_t(g)].volume = volume;
            return kAudioKitOk;
        }
        int ChannelGroupGetVolume(AudioKitChannelGroup group, float* volume) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int g = GroupIndex(group);
            if (g < 0 || volume == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "ChannelGroupGetVolume");
            *volume = m_Groups[size_t(g)].volume;
            return kAudioKitOk;
        }
        int ChannelGroupRelease(AudioKitChannelGroup group) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int g = GroupIndex(group);
            if (g <= 0)
                return Fail(kAudioKitErrInvalidHandle, "ChannelGroupRelease");
            for (GroupSlot& other : m_Groups)
                if (other.live && other.parent == g)
                    other.parent = 0;
            for (ChannelSlot& c : m_Channels)
                if (c.live && c.group == g)
                    c.group = 0;
            for (int d : m_Groups[size_t(g)].dsps)
                m_DSPs[size_t(d)].group = -1;
            m_Groups[size_t(g)].dsps.clear();
            m_Groups[size_t(g)].live = false;
            m_Groups[size_t(g)].generation = NextGeneration(m_Groups[size_t(g)].generation);
            return kAudioKitOk;
        }

        int CreateDSPByType(int type, AudioKitDSP* dsp) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (dsp == nullptr)
                return kAudioKitErrInvalidParam;
            *dsp = AudioKitDSP();
            if (!m_Initialized)
                return Fail(kAudioKitErrInitialization, "CreateDSPByType");
            std::unique_ptr<KitEffect> effect = CreateKitEffect(type, m_SampleRate);
            if (effect == nullptr)
                return Fail(kAudioKitErrUnsupported, "CreateDSPByType");
            DSPSlot& slot = NewDSPSlot(dsp);
            slot.type = type;
            slot.effect = std::move(effect);
            return kAudioKitOk;
        }
        int CreateDSP(const AudioKitDSPDescription* description, AudioKitDSP* dsp) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (dsp == nullptr || description == nullptr)
                return kAudioKitErrInvalidParam;
            *dsp = AudioKitDSP();
            if (!m_Initialized)
                return Fail(kAudioKitErrInitialization, "CreateDSP");
            DSPSlot& slot = NewDSPSlot(dsp);
            slot.read = description->read;
            slot.userData = description->userData;
            return kAudioKitOk;
        }
#define NERIN_KIT_DSP(call)                                    \
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);       \
    const int index = DSPIndex(dsp);                           \
    if (index < 0)                                             \
        return Fail(kAudioKitErrInvalidHandle, call);          \
    DSPSlot& unit = m_DSPs[size_t(index)];                     \
    (void)unit
        int DSPRelease(AudioKitDSP dsp) override
        {
            NERIN_KIT_DSP("DSPRelease");
            Disconnect(index);
            unit.live = false;
            unit.generation = NextGeneration(unit.generation);
            unit.effect.reset();
            unit.read = nullptr;
            unit.userData = nullptr;
            return kAudioKitOk;
        }
        int DSPRemove(AudioKitDSP dsp) override
        {
            NERIN_KIT_DSP("DSPRemove");
            Disconnect(index);
            return kAudioKitOk;
        }
        int DSPSetParameter(AudioKitDSP dsp, int parameter, float value) override
        {
            NERIN_KIT_DSP("DSPSetParameter");
            if (unit.effect == nullptr || !unit.effect->SetParameter(parameter, value))
                return Fail(kAudioKitErrInvalidParam, "DSPSetParameter");
            return kAudioKitOk;
        }
        int DSPGetParameter(AudioKitDSP dsp, int parameter, float* value) override
        {
            NERIN_KIT_DSP("DSPGetParameter");
            if (unit.effect == nullptr || !unit.effect->GetParameter(parameter, value))
                return Fail(kAudioKitErrInvalidParam, "DSPGetParameter");
            return kAudioKitOk;
        }
        int DSPGetNumParameters(AudioKitDSP dsp, int* count) override
        {
            NERIN_KIT_DSP("DSPGetNumParameters");
            if (count == nullptr)
                return kAudioKitErrInvalidParam;
            *count = unit.effect != nullptr ? unit.effect->GetParameterCount() : 0;
            return kAudioKitOk;
        }
        int DSPSetBypass(AudioKitDSP dsp, bool bypass) override
        {
            NERIN_KIT_DSP("DSPSetBypass");
            unit.bypass = bypass;
            return kAudioKitOk;
        }
        int DSPGetBypass(AudioKitDSP dsp, bool* bypass) override
        {
            NERIN_KIT_DSP("DSPGetBypass");
            if (bypass == nullptr)
                return kAudioKitErrInvalidParam;
            *bypass = unit.bypass;
            return kAudioKitOk;
        }
        int DSPSetUserData(AudioKitDSP dsp, void* userData) override
        {
            NERIN_KIT_DSP("DSPSetUserData");
            unit.userData = userData;
            return kAudioKitOk;
        }
        int DSPGetUserData(AudioKitDSP dsp, void** userData) override
        {
            NERIN_KIT_DSP("DSPGetUserData");
            if (userData == nullptr)
                return kAudioKitErrInvalidParam;
            *userData = unit.userData;
            return kAudioKitOk;
        }
        int DSPGetType(AudioKitDSP dsp, int* type) override
        {
            NERIN_KIT_DSP("DSPGetType");
            if (type == nullptr)
                return kAudioKitErrInvalidParam;
            *type = unit.type;
            return kAudioKitOk;
        }
        int ChannelGroupAddDSP(AudioKitChannelGroup group, AudioKitDSP dsp) override
        {
            NERIN_KIT_DSP("ChannelGroupAddDSP");
            const int g = GroupIndex(group);
            if (g < 0)
                return Fail(kAudioKitErrInvalidHandle, "ChannelGroupAddDSP");
            Disconnect(index);
            m_Groups[size_t(g)].dsps.push_back(index);
            unit.group = g;
            return kAudioKitOk;
        }
#undef NERIN_KIT_DSP
        int ChannelGroupGetNumDSPs(AudioKitChannelGroup group, int* count) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int g = GroupIndex(group);
            if (g < 0 || count == nullptr)
                return Fail(g < 0 ? kAudioKitErrInvalidHandle : kAudioKitErrInvalidParam, "ChannelGroupGetNumDSPs");
            *count = int(m_Groups[size_t(g)].dsps.size());
            return kAudioKitOk;
        }
        int ChannelGroupGetDSP(AudioKitChannelGroup group, int position, AudioKitDSP* dsp) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int g = GroupIndex(group);
            if (g < 0)
                return Fail(kAudioKitErrInvalidHandle, "ChannelGroupGetDSP");
            const std::vector<int>& list = m_Groups[size_t(g)].dsps;
            if (dsp == nullptr || position < 0 || position >= int(list.size()))
                return Fail(kAudioKitErrInvalidParam, "ChannelGroupGetDSP");
            dsp->id = MakeId(uint32_t(list[size_t(position)]), m_DSPs[size_t(list[size_t(position)])].generation);
            return kAudioKitOk;
        }

        int CreateReverb(AudioKitReverb* reverb) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (reverb == nullptr)
                return kAudioKitErrInvalidParam;
            *reverb = AudioKitReverb();
            if (!m_Initialized)
                return Fail(kAudioKitErrInitialization, "CreateReverb");
            size_t index = 0;
            while (index < m_Reverbs.size() && m_Reverbs[index].live)
                ++index;
            if (index >= kIndexMask)
                return Fail(kAudioKitErrMemory, "CreateReverb");
            if (index == m_Reverbs.size())
                m_Reverbs.emplace_back();
            ReverbSlot& r = m_Reverbs[index];
            const uint32_t generation = r.generation;
            r = ReverbSlot();
            r.generation = generation;
            r.live = true;
            r.engine = CreateKitEffect(kAudioKitDSPSfxReverb, m_SampleRate);
            ApplyReverbProperties(*r.engine, r.properties, -10000.0F);
            reverb->id = MakeId(uint32_t(index), generation);
            return kAudioKitOk;
        }
#define NERIN_KIT_REVERB(call)                                 \
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);       \
    ReverbSlot* r = FindReverb(reverb);                        \
    if (r == nullptr)                                          \
        return Fail(kAudioKitErrInvalidHandle, call)
        int ReverbRelease(AudioKitReverb reverb) override
        {
            NERIN_KIT_REVERB("ReverbRelease");
            r->live = false;
            r->engine.reset();
            r->generation = NextGeneration(r->generation);
            return kAudioKitOk;
        }
        int ReverbSet3DAttributes(AudioKitReverb reverb, const AudioKitVector* position, float minDistance, float maxDistance) override
        {
            NERIN_KIT_REVERB("ReverbSet3DAttributes");
            if (position != nullptr)
                r->position = *position;
            r->minDistance = minDistance;
            r->maxDistance = maxDistance;
            return kAudioKitOk;
        }
        int ReverbGet3DAttributes(AudioKitReverb reverb, AudioKitVector* position, float* minDistance, float* maxDistance) override
        {
            NERIN_KIT_REVERB("ReverbGet3DAttributes");
            if (position != nullptr)
                *position = r->position;
            if (minDistance != nullptr)
                *minDistance = r->minDistance;
            if (maxDistance != nullptr)
                *maxDistance = r->maxDistance;
            return kAudioKitOk;
        }
        int ReverbSetProperties(AudioKitReverb reverb, const AudioKitReverbProperties* properties) override
        {
            NERIN_KIT_REVERB("ReverbSetProperties");
            if (properties == nullptr)
                return Fail(kAudioKitErrInvalidParam, "ReverbSetProperties");
            r->properties = *properties;
            ApplyReverbProperties(*r->engine, r->properties, -10000.0F);
            return kAudioKitOk;
        }
        int ReverbGetProperties(AudioKitReverb reverb, AudioKitReverbProperties* properties) override
        {
            NERIN_KIT_REVERB("ReverbGetProperties");
            if (properties == nullptr)
                return Fail(kAudioKitErrInvalidParam, "ReverbGetProperties");
            *properties = r->properties;
            return kAudioKitOk;
        }
        int ReverbSetActive(AudioKitReverb reverb, bool active) override
        {
            NERIN_KIT_REVERB("ReverbSetActive");
            r->active = active;
            return kAudioKitOk;
        }
        int ReverbGetActive(AudioKitReverb reverb, bool* active) override
        {
            NERIN_KIT_REVERB("ReverbGetActive");
            if (active == nullptr)
                return kAudioKitErrInvalidParam;
            *active = r->active;
            return kAudioKitOk;
        }
#undef NERIN_KIT_REVERB

        int CreateSound(const void* nameOrData, uint32_t mode, const AudioKitCreateInfo* info, AudioKitSound* sound) override
        {
            if (sound == nullptr)
                return kAudioKitErrInvalidParam;
            *sound = AudioKitSound();
            {
                std::lock_guard<std::recursive_mutex> lock(m_Mutex);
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
                std::lock_guard<std::mutex> listLock(m_StreamListMutex);
                m_Streams.push_back(stream);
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
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (!m_Initialized)
                return Fail(kAudioKitErrInitialization, "CreateSound");
            size_t index = 0;
            while (index < m_Sounds.size() && m_Sounds[index].data != nullptr)
                ++index;
            if (index >= kIndexMask)
                return Fail(kAudioKitErrMemory, "CreateSound");
            if (index == m_Sounds.size())
                m_Sounds.emplace_back();
            m_Sounds[index].data = data;
            sound->id = MakeId(uint32_t(index), m_Sounds[index].generation);
            return kAudioKitOk;
        }
        int SoundRelease(AudioKitSound sound) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundRelease");
            // Its device stays open, writing nothing, until the recording is stopped.
            for (auto& [id, recording] : m_Recordings)
                if (recording->sound == slot->data)
                    recording->active = false;
            for (size_t i = 0; i < m_Channels.size(); ++i)
                if (m_Channels[i].live && m_Channels[i].soundId == sound.id)
                    FreeChannel(i);
            if (slot->data->stream != nullptr)
            {
                // Waits for a fill in progress: a user stream's reader must not run after its release.
                std::lock_guard<std::mutex> streamLock(slot->data->stream->mutex);
                slot->data->stream->released = true;
            }
            slot->data.reset();
            slot->generation = NextGeneration(slot->generation);
            return kAudioKitOk;
        }
        int SoundGetFormat(AudioKitSound sound, int* type, int* format, int* channels, int* bits) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundGetFormat");
            const SoundData& d = *slot->data;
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
        int SoundGetDefaults(AudioKitSound sound, float* frequency) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundGetDefaults");
            if (frequency != nullptr)
                *frequency = float(slot->data->rate);
            return kAudioKitOk;
        }
        int SoundGetMode(AudioKitSound sound, uint32_t* mode) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr || mode == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundGetMode");
            *mode = slot->data->mode;
            return kAudioKitOk;
        }
        int SoundSetMode(AudioKitSound sound, uint32_t mode) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundSetMode");
            slot->data->mode = MergeMode(slot->data->mode, mode);
            return kAudioKitOk;
        }
        int SoundLock(AudioKitSound sound, unsigned offset, unsigned length, void** part1, void** part2, unsigned* length1,
                      unsigned* length2) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundLock");
            if (part1 == nullptr || part2 == nullptr || length1 == nullptr || length2 == nullptr)
                return Fail(kAudioKitErrInvalidParam, "SoundLock");
            *part1 = *part2 = nullptr;
            *length1 = *length2 = 0;
            SoundData& d = *slot->data;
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
        int SoundUnlock(AudioKitSound sound, void* part1, void* part2, unsigned length1, unsigned length2) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundUnlock");
            SoundData& d = *slot->data;
            if (d.lockOffset < 0 || part1 != d.lockBytes.data() || size_t(length1) + length2 != d.lockBytes.size() ||
                (length2 != 0 && part2 != d.lockBytes.data() + length1))
                return Fail(kAudioKitErrInvalidParam, "SoundUnlock");
            const int64_t width = d.bits / 8;
            const int64_t valueOffset = d.lockOffset / width;
            for (int64_t i = 0; i < int64_t(d.lockBytes.size()) / width; ++i)
            {
                const int64_t value = i < int64_t(length1) / width ? valueOffset + i : i - int64_t(length1) / width;
                d.samples[size_t(value)] = SampleToFloat(d.format, &d.lockBytes[size_t(i * width)]);
            }
            d.lockOffset = -1;
            d.lockBytes.clear();
            return kAudioKitOk;
        }
        int SoundGetLength(AudioKitSound sound, unsigned* length, uint32_t timeUnit) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr || length == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundGetLength");
            const SoundData& d = *slot->data;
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
        int SoundGetMemoryInfo(AudioKitSound sound, unsigned* bytes) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr || bytes == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundGetMemoryInfo");
            const SoundData& d = *slot->data;
            size_t total = sizeof(SoundData) + d.samples.capacity() * sizeof(float);
            if (d.kind == SoundKind::Compressed && d.source != nullptr)
                total += size_t(d.source->Size());
            if (d.stream != nullptr)
                total += d.stream->ring.capacity() * sizeof(float);
            *bytes = unsigned(std::min<size_t>(total, 0xFFFFFFFFU));
            return kAudioKitOk;
        }
        int SoundSetUserData(AudioKitSound sound, void* userData) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundSetUserData");
            slot->data->userData = userData;
            return kAudioKitOk;
        }
        int SoundGetUserData(AudioKitSound sound, void** userData) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr || userData == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "SoundGetUserData");
            *userData = slot->data->userData;
            return kAudioKitOk;
        }

        int PlayDSP(AudioKitDSP dsp, bool paused, AudioKitChannel* channel) override
        {
            if (channel == nullptr)
                return kAudioKitErrInvalidParam;
            *channel = AudioKitChannel();
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int index = DSPIndex(dsp);
            if (index < 0)
                return Fail(kAudioKitErrInvalidHandle, "PlayDSP");
            if (m_DSPs[size_t(index)].read == nullptr)
                return Fail(kAudioKitErrUnsupported, "PlayDSP");
            Disconnect(index);
            auto data = KitMakeShared<SoundData>();
            data->kind = SoundKind::Dsp;
            data->mode = kAudioKitLoopOff | kAudioKit2D;
            data->type = kAudioKitTypeUser;
            data->format = kAudioKitFormatPcmFloat;
            data->channels = m_OutputChannels;
            data->bits = 32;
            data->rate = m_SampleRate;
            data->lengthFrames = -1;
            data->dspId = dsp.id;
            return PlaySoundData(data, 0, paused, channel);
        }
        int PlaySound(AudioKitSound sound, bool paused, AudioKitChannel* channel) override
        {
            if (channel == nullptr)
                return kAudioKitErrInvalidParam;
            *channel = AudioKitChannel();
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundSlot* slot = FindSound(sound);
            if (slot == nullptr)
                return Fail(kAudioKitErrInvalidHandle, "PlaySound");
            return PlaySoundData(slot->data, sound.id, paused, channel);
        }
        // Lock held.
        int PlaySoundData(const std::shared_ptr<SoundData>& data, uint32_t soundId, bool paused, AudioKitChannel* channel)
        {
            const AudioKitSound sound{soundId};
            if (data->kind == SoundKind::Stream)
            {
                for (size_t i = 0; i < m_Channels.size(); ++i)
                    if (m_Channels[i].live && m_Channels[i].soundId == sound.id)
                        FreeChannel(i);
                std::lock_guard<std::mutex> streamLock(data->stream->mutex);
                data->stream->loop = (data->mode & kAudioKitLoopNormal) != 0;
                data->stream->RestartLocked(0);
            }
            size_t index = 0;
            while (index < m_Channels.size() && m_Channels[index].live)
                ++index;
            if (index == m_Channels.size())
                return Fail(kAudioKitErrChannelAlloc, "PlaySound");
            ChannelSlot& c = m_Channels[index];
            c.live = true;
            c.soundId = sound.id;
            c.sound = data;
            c.paused = paused;
            c.mute = false;
            c.volume = 1.0F;
            c.pan = 0.0F;
            c.frequency = float(data->rate);
            c.mode = data->mode;
            c.group = 0;
            c.position = c.velocity = AudioKitVector();
            c.minDistance = 1.0F;
            c.maxDistance = 10000.0F;
            c.panLevel = 1.0F;
            c.spread = 0.0F;
            c.dopplerLevel = 1.0F;
            c.coneInside = c.coneOutside = 360.0F;
            c.coneOutsideVolume = 1.0F;
            c.coneOrientation = AudioKitVector();
            c.priority = 128;
            c.reverb = AudioKitReverbChannelProperties();
            c.history.clear();
            c.historyWritten = 0;
            c.userData = nullptr;
            c.startClock = c.endClock = 0;
            c.decoder.reset();
            if (data->kind == SoundKind::Compressed)
            {
                int result = kAudioKitOk;
                c.decoder = OpenAudioDecoder(data->source, data->mode, data->info, &result);
                if (c.decoder == nullptr)
                {
                    FreeChannel(index);
                    return Fail(result, "PlaySound");
                }
                c.fetch.assign(size_t(1024 * data->channels), 0.0F);
            }
            if (data->kind == SoundKind::Dsp)
                c.fetch.assign(size_t(m_BlockFrames) * size_t(data->channels), 0.0F);
            StartFrom(c, 0);
            channel->id = MakeId(uint32_t(index), c.generation);
            return kAudioKitOk;
        }
        int ChannelStop(AudioKitChannel channel) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int i = ChannelIndex(channel);
            if (i < 0)
                return Fail(kAudioKitErrInvalidHandle, "ChannelStop", false);
            FreeChannel(size_t(i));
            return kAudioKitOk;
        }
        int ChannelIsPlaying(AudioKitChannel channel, bool* playing) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (playing == nullptr)
                return kAudioKitErrInvalidParam;
            *playing = false;
            if (ChannelIndex(channel) < 0)
                return kAudioKitErrInvalidHandle;
            *playing = true;
            return kAudioKitOk;
        }

#define NERIN_KIT_CHANNEL(call)                                  \
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);         \
    const int index = ChannelIndex(channel);                     \
    if (index < 0)                                               \
        return Fail(kAudioKitErrInvalidHandle, call, false);     \
    ChannelSlot& c = m_Channels[size_t(index)];

        int ChannelSetDelay(AudioKitChannel channel, int delayType, uint64_t clock) override
        {
            NERIN_KIT_CHANNEL("ChannelSetDelay");
            if (delayType == kAudioKitDelayDSPClockStart)
                c.startClock = clock;
            else if (delayType == kAudioKitDelayDSPClockEnd)
                c.endClock = clock;
            else
                return Fail(kAudioKitErrInvalidParam, "ChannelSetDelay");
            return kAudioKitOk;
        }
        int ChannelGetDelay(AudioKitChannel channel, int delayType, uint64_t* clock) override
        {
            NERIN_KIT_CHANNEL("ChannelGetDelay");
            if (delayType != kAudioKitDelayDSPClockStart && delayType != kAudioKitDelayDSPClockEnd)
                return Fail(kAudioKitErrInvalidParam, "ChannelGetDelay");
            if (clock != nullptr)
                *clock = delayType == kAudioKitDelayDSPClockStart ? c.startClock : c.endClock;
            return kAudioKitOk;
        }
        int ChannelSetPaused(AudioKitChannel channel, bool paused) override
        {
            NERIN_KIT_CHANNEL("ChannelSetPaused");
            c.paused = paused;
            return kAudioKitOk;
        }
        int ChannelGetPaused(AudioKitChannel channel, bool* paused) override
        {
            NERIN_KIT_CHANNEL("ChannelGetPaused");
            if (paused != nullptr)
                *paused = c.paused;
            return kAudioKitOk;
        }
        int ChannelSetMute(AudioKitChannel channel, bool mute) override
        {
            NERIN_KIT_CHANNEL("ChannelSetMute");
            c.mute = mute;
            return kAudioKitOk;
        }
        int ChannelSetVolume(AudioKitChannel channel, float volume) override
        {
            NERIN_KIT_CHANNEL("ChannelSetVolume");
            if (!std::isfinite(volume))
                return Fail(kAudioKitErrInvalidParam, "ChannelSetVolume");
            c.volume = volume;
            return kAudioKitOk;
        }
        int ChannelGetVolume(AudioKitChannel channel, float* volume) override
        {
            NERIN_KIT_CHANNEL("ChannelGetVolume");
            if (volume != nullptr)
                *volume = c.volume;
            return kAudioKitOk;
        }
        int ChannelSetPan(AudioKitChannel channel, float pan) override
        {
            NERIN_KIT_CHANNEL("ChannelSetPan");
            if (!std::isfinite(pan))
                return Fail(kAudioKitErrInvalidParam, "ChannelSetPan");
            c.pan = std::clamp(pan, -1.0F, 1.0F);
            return kAudioKitOk;
        }
        int ChannelSetFrequency(AudioKitChannel channel, float frequency) override
        {
            NERIN_KIT_CHANNEL("ChannelSetFrequency");
            if (!std::isfinite(frequency) || frequency < 0.0F || frequency > 16.0F * float(m_SampleRate))
                return Fail(kAudioKitErrInvalidParam, "ChannelSetFrequency");
            c.frequency = frequency;
            return kAudioKitOk;
        }
        int ChannelGetFrequency(AudioKitChannel channel, float* frequency) override
        {
            NERIN_KIT_CHANNEL("ChannelGetFrequency");
            if (frequency != nullptr)
                *frequency = c.frequency;
            return kAudioKitOk;
        }
        int ChannelSetMode(AudioKitChannel channel, uint32_t mode) override
        {
            NERIN_KIT_CHANNEL("ChannelSetMode");
            c.mode = MergeMode(c.mode, mode);
            if (c.sound->stream != nullptr)
            {
                std::lock_guard<std::mutex> streamLock(c.sound->stream->mutex);
                c.sound->stream->loop = (c.mode & kAudioKitLoopNormal) != 0;
            }
            return kAudioKitOk;
        }
        int ChannelGetMode(AudioKitChannel channel, uint32_t* mode) override
        {
            NERIN_KIT_CHANNEL("ChannelGetMode");
            if (mode != nullptr)
                *mode = c.mode;
            return kAudioKitOk;
        }
        int ChannelSetPosition(AudioKitChannel channel, unsigned position, uint32_t timeUnit) override
        {
            NERIN_KIT_CHANNEL("ChannelSetPosition");
            int64_t frame = position;
            if (timeUnit == kAudioKitTimeUnitMs)
                frame = int64_t(position) * c.sound->rate / 1000;
            else if (timeUnit != kAudioKitTimeUnitPcm)
                return Fail(kAudioKitErrInvalidParam, "ChannelSetPosition");
            if (c.sound->lengthFrames >= 0 && frame >= c.sound->lengthFrames)
                return Fail(kAudioKitErrInvalidPosition, "ChannelSetPosition");
            if (c.sound->kind == SoundKind::Stream)
            {
                std::lock_guard<std::mutex> streamLock(c.sound->stream->mutex);
                c.sound->stream->RestartLocked(frame);
            }
            else if (c.sound->kind == SoundKind::Compressed && !c.decoder->Seek(frame))
                return Fail(kAudioKitErrFileCouldNotSeek, "ChannelSetPosition");
            StartFrom(c, frame);
            return kAudioKitOk;
        }
        int ChannelGetPosition(AudioKitChannel channel, unsigned* position, uint32_t timeUnit) override
        {
            NERIN_KIT_CHANNEL("ChannelGetPosition");
            if (position == nullptr)
                return kAudioKitErrInvalidParam;
            if (timeUnit == kAudioKitTimeUnitPcm)
                *position = unsigned(c.currentIndex);
            else if (timeUnit == kAudioKitTimeUnitMs)
                *position = unsigned(c.currentIndex * 1000 / c.sound->rate);
            else
                return Fail(kAudioKitErrInvalidParam, "ChannelGetPosition");
            return kAudioKitOk;
        }
        int ChannelSetChannelGroup(AudioKitChannel channel, AudioKitChannelGroup group) override
        {
            NERIN_KIT_CHANNEL("ChannelSetChannelGroup");
            const int g = GroupIndex(group);
            if (g < 0)
                return Fail(kAudioKitErrInvalidHandle, "ChannelSetChannelGroup");
            c.group = g;
            return kAudioKitOk;
        }
        int ChannelGetChannelGroup(AudioKitChannel channel, AudioKitChannelGroup* group) override
        {
            NERIN_KIT_CHANNEL("ChannelGetChannelGroup");
            if (group == nullptr)
                return Fail(kAudioKitErrInvalidParam, "ChannelGetChannelGroup");
            group->id = MakeId(uint32_t(c.group), m_Groups[size_t(c.group)].generation);
            return kAudioKitOk;
        }
        int ChannelSet3DAttributes(AudioKitChannel channel, const AudioKitVector* position, const AudioKitVector* velocity) override
        {
            NERIN_KIT_CHANNEL("ChannelSet3DAttributes");
            if (position != nullptr)
                c.position = *position;
            if (velocity != nullptr)
                c.velocity = *velocity;
            return kAudioKitOk;
        }
        int ChannelSet3DMinMaxDistance(AudioKitChannel channel, float minDistance, float maxDistance) override
        {
            NERIN_KIT_CHANNEL("ChannelSet3DMinMaxDistance");
            if (!(minDistance >= 0.0F) || !(maxDistance >= minDistance))
                return Fail(kAudioKitErrInvalidParam, "ChannelSet3DMinMaxDistance");
            c.minDistance = minDistance;
            c.maxDistance = maxDistance;
            return kAudioKitOk;
        }
        int ChannelSetUserData(AudioKitChannel channel, void* userData) override
        {
            NERIN_KIT_CHANNEL("ChannelSetUserData");
            c.userData = userData;
            return kAudioKitOk;
        }
        int ChannelGetUserData(AudioKitChannel channel, void** userData) override
        {
            NERIN_KIT_CHANNEL("ChannelGetUserData");
            if (userData != nullptr)
                *userData = c.userData;
            return kAudioKitOk;
        }
        int ChannelGetCurrentSound(AudioKitChannel channel, AudioKitSound* sound) override
        {
            NERIN_KIT_CHANNEL("ChannelGetCurrentSound");
            if (sound != nullptr)
                sound->id = c.soundId;
            return kAudioKitOk;
        }
        int ChannelGet3DAttributes(AudioKitChannel channel, AudioKitVector* position, AudioKitVector* velocity) override
        {
            NERIN_KIT_CHANNEL("ChannelGet3DAttributes");
            if (position != nullptr)
                *position = c.position;
            if (velocity != nullptr)
                *velocity = c.velocity;
            return kAudioKitOk;
        }
        int ChannelSet3DPanLevel(AudioKitChannel channel, float level) override
        {
            NERIN_KIT_CHANNEL("ChannelSet3DPanLevel");
            if (!(level >= 0.0F && level <= 1.0F))
                return Fail(kAudioKitErrInvalidParam, "ChannelSet3DPanLevel");
            c.panLevel = level;
            return kAudioKitOk;
        }
        int ChannelGet3DPanLevel(AudioKitChannel channel, float* level) override
        {
            NERIN_KIT_CHANNEL("ChannelGet3DPanLevel");
            if (level != nullptr)
                *level = c.panLevel;
            return kAudioKitOk;
        }
        int ChannelSet3DSpread(AudioKitChannel channel, float degrees) override
        {
            NERIN_KIT_CHANNEL("ChannelSet3DSpread");
            if (!(degrees >= 0.0F && degrees <= 360.0F))
                return Fail(kAudioKitErrInvalidParam, "ChannelSet3DSpread");
            c.spread = degrees;
            return kAudioKitOk;
        }
        int ChannelGet3DSpread(AudioKitChannel channel, float* degrees) override
        {
            NERIN_KIT_CHANNEL("ChannelGet3DSpread");
            if (degrees != nullptr)
                *degrees = c.spread;
            return kAudioKitOk;
        }
        int ChannelSet3DDopplerLevel(AudioKitChannel channel, float level) override
        {
            NERIN_KIT_CHANNEL("ChannelSet3DDopplerLevel");
            if (!(level >= 0.0F && level <= 5.0F))
                return Fail(kAudioKitErrInvalidParam, "ChannelSet3DDopplerLevel");
            c.dopplerLevel = level;
            return kAudioKitOk;
        }
        int ChannelGet3DDopplerLevel(AudioKitChannel channel, float* level) override
        {
            NERIN_KIT_CHANNEL("ChannelGet3DDopplerLevel");
            if (level != nullptr)
                *level = c.dopplerLevel;
            return kAudioKitOk;
        }
        int ChannelSet3DConeSettings(AudioKitChannel channel, float insideAngle, float outsideAngle, float outsideVolume) override
        {
            NERIN_KIT_CHANNEL("ChannelSet3DConeSettings");
            if (!(insideAngle >= 0.0F && insideAngle <= 360.0F && outsideAngle >= 0.0F && outsideAngle <= 360.0F && outsideVolume >= 0.0F &&
                  outsideVolume <= 1.0F))
                return Fail(kAudioKitErrInvalidParam, "ChannelSet3DConeSettings");
            c.coneInside = insideAngle;
            c.coneOutside = outsideAngle;
            c.coneOutsideVolume = outsideVolume;
            return kAudioKitOk;
        }
        int ChannelGet3DConeSettings(AudioKitChannel channel, float* insideAngle, float* outsideAngle, float* outsideVolume) override
        {
            NERIN_KIT_CHANNEL("ChannelGet3DConeSettings");
            if (insideAngle != nullptr)
                *insideAngle = c.coneInside;
            if (outsideAngle != nullptr)
                *outsideAngle = c.coneOutside;
            if (outsideVolume != nullptr)
                *outsideVolume = c.coneOutsideVolume;
            return kAudioKitOk;
        }
        int ChannelSet3DConeOrientation(AudioKitChannel channel, const AudioKitVector* orientation) override
        {
            NERIN_KIT_CHANNEL("ChannelSet3DConeOrientation");
            if (orientation == nullptr || !std::isfinite(orientation->x) || !std::isfinite(orientation->y) || !std::isfinite(orientation->z))
                return Fail(kAudioKitErrInvalidParam, "ChannelSet3DConeOrientation");
            c.coneOrientation = *orientation;
            return kAudioKitOk;
        }
        int ChannelGet3DConeOrientation(AudioKitChannel channel, AudioKitVector* orientation) override
        {
            NERIN_KIT_CHANNEL("ChannelGet3DConeOrientation");
            if (orientation != nullptr)
                *orientation = c.coneOrientation;
            return kAudioKitOk;
        }
        int ChannelSetPriority(AudioKitChannel channel, int priority) override
        {
            NERIN_KIT_CHANNEL("ChannelSetPriority");
            if (priority < 0 || priority > 256)
                return Fail(kAudioKitErrInvalidParam, "ChannelSetPriority");
            c.priority = priority;
            return kAudioKitOk;
        }
        int ChannelGetPriority(AudioKitChannel channel, int* priority) override
        {
            NERIN_KIT_CHANNEL("ChannelGetPriority");
            if (priority != nullptr)
                *priority = c.priority;
            return kAudioKitOk;
        }
        int ChannelSetReverbProperties(AudioKitChannel channel, const AudioKitReverbChannelProperties* properties) override
        {
            NERIN_KIT_CHANNEL("ChannelSetReverbProperties");
            if (properties == nullptr)
                return Fail(kAudioKitErrInvalidParam, "ChannelSetReverbProperties");
            c.reverb = *properties;
            return kAudioKitOk;
        }
        int ChannelGetReverbProperties(AudioKitChannel channel, AudioKitReverbChannelProperties* properties) override
        {
            NERIN_KIT_CHANNEL("ChannelGetReverbProperties");
            if (properties != nullptr)
                *properties = c.reverb;
            return kAudioKitOk;
        }
        int ChannelGetWaveData(AudioKitChannel channel, float* data, int count, int channelOffset) override
        {
            NERIN_KIT_CHANNEL("ChannelGetWaveData");
            if (data == nullptr || count < 1 || count > kAudioKitMaxWaveData || channelOffset < 0 || channelOffset >= c.sound->channels)
                return Fail(kAudioKitErrInvalidParam, "ChannelGetWaveData");
            CopyHistory(c, data, count, channelOffset);
            return kAudioKitOk;
        }
        int ChannelGetSpectrum(AudioKitChannel channel, float* data, int count, int channelOffset, int window) override
        {
            // Scratch of the calling thread, kept between requests: scripts ask every frame.
            thread_local std::vector<float> frames;
            {
                NERIN_KIT_CHANNEL("ChannelGetSpectrum");
                if (data == nullptr || count < kAudioKitMinSpectrum || count > kAudioKitMaxSpectrum || (count & (count - 1)) != 0 ||
                    channelOffset < 0 || channelOffset >= c.sound->channels || window < kAudioKitWindowRect || window > kAudioKitWindowBlackmanHarris)
                    return Fail(kAudioKitErrInvalidParam, "ChannelGetSpectrum");
                frames.resize(size_t(2 * count));
                CopyHistory(c, frames.data(), 2 * count, channelOffset);
            }
            // The transform runs without the lock held.
            Spectrum(frames, window, data, count);
            return kAudioKitOk;
        }
#undef NERIN_KIT_CHANNEL

        int ChannelGroupGetWaveData(AudioKitChannelGroup group, float* data, int count, int channelOffset) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int r = CheckOutputRead(group, data, channelOffset, count >= 1 && count <= kAudioKitMaxWaveData, "ChannelGroupGetWaveData");
            if (r != kAudioKitOk)
                return r;
            CopyRing(m_OutputHistory, m_OutputChannels, m_OutputHistoryWritten, data, count, channelOffset);
            return kAudioKitOk;
        }
        int ChannelGroupGetSpectrum(AudioKitChannelGroup group, float* data, int count, int channelOffset, int window) override
        {
            thread_local std::vector<float> frames;
            {
                std::lock_guard<std::recursive_mutex> lock(m_Mutex);
                const bool valid = count >= kAudioKitMinSpectrum && count <= kAudioKitMaxSpectrum && (count & (count - 1)) == 0 &&
                                   window >= kAudioKitWindowRect && window <= kAudioKitWindowBlackmanHarris;
                const int r = CheckOutputRead(group, data, channelOffset, valid, "ChannelGroupGetSpectrum");
                if (r != kAudioKitOk)
                    return r;
                frames.resize(size_t(2 * count));
                CopyRing(m_OutputHistory, m_OutputChannels, m_OutputHistoryWritten, frames.data(), 2 * count, channelOffset);
            }
            Spectrum(frames, window, data, count);
            return kAudioKitOk;
        }
        // Lock held: the whole output is read from the master group only.
        int CheckOutputRead(AudioKitChannelGroup group, const float* data, int channelOffset, bool valid, const char* call)
        {
            if (!m_Initialized)
                return Fail(kAudioKitErrInitialization, call);
            const int index = int(group.id & kIndexMask) - 1;
            if (group.id == 0 || index < 0 || size_t(index) >= m_Groups.size() || !m_Groups[size_t(index)].live ||
                m_Groups[size_t(index)].generation != (group.id >> kIndexBits))
                return Fail(kAudioKitErrInvalidHandle, call);
            if (index != 0)
                return Fail(kAudioKitErrUnsupported, call);
            if (data == nullptr || !valid || channelOffset < 0 || channelOffset >= m_OutputChannels)
                return Fail(kAudioKitErrInvalidParam, call);
            return kAudioKitOk;
        }

        // The output's pull: whole blocks are mixed, any frame count is served from them.
        void MixFrames(float* out, int frames) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            const int channels = m_OutputChannels;
            while (frames > 0)
            {
                if (m_BlockUsed == m_BlockFrames)
                {
                    MixBlock();
                    m_BlockUsed = 0;
                }
                const int n = std::min<int>(frames, int(m_BlockFrames - m_BlockUsed));
                std::memcpy(out, &m_Block[size_t(m_BlockUsed) * channels], sizeof(float) * size_t(n) * channels);
                out += size_t(n) * channels;
                frames -= n;
                m_BlockUsed += unsigned(n);
            }
        }

    private:
        static uint32_t MergeMode(uint32_t current, uint32_t change)
        {
            const uint32_t loopBits = kAudioKitLoopOff | kAudioKitLoopNormal | kAudioKitLoopBidi;
            const uint32_t spaceBits = kAudioKit2D | kAudioKit3D;
            if ((change & loopBits) != 0)
                current = (current & ~loopBits) | (change & loopBits);
            if ((change & spaceBits) != 0)
                current = (current & ~spaceBits) | (change & spaceBits);
            return current;
        }

        static std::string Utf16ToUtf8(const uint16_t* text)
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

        static int DecodeAll(AudioDecoder& decoder, KitVector<float>& samples)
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

        static int64_t CountFrames(AudioDecoder& decoder)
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

        int Fail(int result, const char* call, bool log = true)
        {
            if (log)
                KitLog("%s failed: %s", call, AudioKitErrorString(result));
            return result;
        }

        SoundSlot* FindSound(AudioKitSound sound)
        {
            const uint32_t index = (sound.id & kIndexMask) - 1;
            if (sound.id == 0 || index >= m_Sounds.size())
                return nullptr;
            SoundSlot& slot = m_Sounds[index];
            return slot.data != nullptr && slot.generation == (sound.id >> kIndexBits) ? &slot : nullptr;
        }
        int ChannelIndex(AudioKitChannel channel) const
        {
            const uint32_t index = (channel.id & kIndexMask) - 1;
            if (channel.id == 0 || index >= m_Channels.size())
                return -1;
            const ChannelSlot& slot = m_Channels[index];
            return slot.live && slot.generation == (channel.id >> kIndexBits) ? int(index) : -1;
        }
        int GroupIndex(AudioKitChannelGroup group) const
        {
            const uint32_t index = (group.id & kIndexMask) - 1;
            if (group.id == 0 || index >= m_Groups.size())
                return -1;
            const GroupSlot& slot = m_Groups[index];
            return slot.live && slot.generation == (group.id >> kIndexBits) ? int(index) : -1;
        }

        int DSPIndex(AudioKitDSP dsp) const
        {
            const uint32_t index = (dsp.id & kIndexMask) - 1;
            if (dsp.id == 0 || index >= m_DSPs.size())
                return -1;
            const DSPSlot& slot = m_DSPs[index];
            return slot.live && slot.generation == (dsp.id >> kIndexBits) ? int(index) : -1;
        }
        ReverbSlot* FindReverb(AudioKitReverb reverb)
        {
            const uint32_t index = (reverb.id & kIndexMask) - 1;
            if (reverb.id == 0 || index >= m_Reverbs.size())
                return nullptr;
            ReverbSlot& slot = m_Reverbs[index];
            return slot.live && slot.generation == (reverb.id >> kIndexBits) ? &slot : nullptr;
        }
        DSPSlot& NewDSPSlot(AudioKitDSP* dsp)
        {
            size_t index = 0;
            while (index < m_DSPs.size() && m_DSPs[index].live)
                ++index;
            if (index == m_DSPs.size())
                m_DSPs.emplace_back();
            DSPSlot& slot = m_DSPs[index];
            const uint32_t generation = slot.generation;
            slot = DSPSlot();
            slot.generation = generation;
            slot.live = true;
            dsp->id = MakeId(uint32_t(index), generation);
            return slot;
        }
        void Disconnect(int index)
        {
            DSPSlot& unit = m_DSPs[size_t(index)];
            if (unit.group >= 0 && size_t(unit.group) < m_Groups.size())
                std::erase(m_Groups[size_t(unit.group)].dsps, index);
            unit.group = -1;
        }

        void FreeChannel(size_t index)
        {
            ChannelSlot& c = m_Channels[index];
            c.live = false;
            c.generation = NextGeneration(c.generation);
            c.sound.reset();
            c.decoder.reset();
            c.soundId = 0;
        }

        // Loads the resampler with the frames from `frame` on.
        void StartFrom(ChannelSlot& c, int64_t frame)
        {
            c.readIndex = frame;
            c.fetchPosition = c.fetchCount = 0;
            c.fraction = 0.0;
            int64_t index = 0;
            if (!Pull(c, c.current, &index))
            {
                std::fill(std::begin(c.current), std::end(c.current), 0.0F);
                c.currentIndex = c.sound->lengthFrames;
                c.hasNext = false;
                c.nextIndex = -1; // nothing to play: ends at the first mix
                return;
            }
            c.currentIndex = index;
            c.hasNext = Pull(c, c.next, &c.nextIndex);
            if (!c.hasNext)
                std::fill(std::begin(c.next), std::end(c.next), 0.0F);
        }

        // The next source frame; false past the end of a sound that does not loop. A stream that has not
        // decoded far enough yields silence without moving on (index -2).
        bool Pull(ChannelSlot& c, float* frame, int64_t* index)
        {
            SoundData& s = *c.sound;
            const int n = s.channels;
            const bool loop = (c.mode & kAudioKitLoopNormal) != 0;
            switch (s.kind)
            {
                case SoundKind::Sample:
                    if (c.readIndex >= s.lengthFrames)
                    {
                        if (!loop || s.lengthFrames == 0)
                            return false;
                        c.readIndex = 0;
                    }
                    std::memcpy(frame, &s.samples[size_t(c.readIndex * n)], sizeof(float) * n);
                    *index = c.readIndex++;
                    return true;
                case SoundKind::Compressed:
                    if (c.fetchPosition == c.fetchCount)
                    {
                        c.fetchPosition = 0;
                        c.fetchCount = c.decoder->Read(c.fetch.data(), int64_t(c.fetch.size()) / n);
                        if (c.fetchCount == 0 && loop && s.lengthFrames > 0 && c.decoder->Seek(0))
                        {
                            c.readIndex = 0;
                            c.fetchCount = c.decoder->Read(c.fetch.data(), int64_t(c.fetch.size()) / n);
                        }
                        if (c.fetchCount <= 0)
                        {
                            c.fetchCount = 0;
                            return false;
                        }
                    }
                    std::memcpy(frame, &c.fetch[size_t(c.fetchPosition * n)], sizeof(float) * n);
                    ++c.fetchPosition;
                    *index = c.readIndex++;
                    return true;
                case SoundKind::Dsp:
                {
                    // The channel ends with the unit, also in the middle of a block it made.
                    const int d = DSPIndex(AudioKitDSP{s.dspId});
                    if (d < 0)
                        return false;
                    if (c.fetchPosition >= c.fetchCount)
                    {
                        // A block of the unit's output over silence.
                        DSPSlot& unit = m_DSPs[size_t(d)];
                        std::fill(c.fetch.begin(), c.fetch.end(), 0.0F);
                        m_DspSilence.assign(c.fetch.size(), 0.0F);
                        if (!unit.bypass && unit.read != nullptr)
                        {
                            AudioKitDSPState state;
                            state.system = this;
                            state.dsp.id = s.dspId;
                            unit.read(&state, m_DspSilence.data(), c.fetch.data(), unsigned(c.fetch.size() / size_t(n)), n, n);
                        }
                        c.fetchPosition = 0;
                        c.fetchCount = int64_t(c.fetch.size()) / n;
                    }
                    std::memcpy(frame, &c.fetch[size_t(c.fetchPosition * n)], sizeof(float) * n);
                    ++c.fetchPosition;
                    *index = c.readIndex++;
                    return true;
                }
                case SoundKind::Stream:
                {
                    StreamState& st = *s.stream;
                    std::lock_guard<std::mutex> lock(st.mutex);
                    if (st.readFrame == st.writeFrame && !st.atEnd && !m_Realtime)
                        st.FillLocked();
                    if (st.readFrame == st.writeFrame)
                    {
                        if (st.atEnd)
                            return false;
                        std::fill(frame, frame + n, 0.0F);
                        *index = -2;
                        return true;
                    }
                    const int64_t capacity = int64_t(st.ring.size()) / n;
                    std::memcpy(frame, &st.ring[size_t((st.readFrame % capacity) * n)], sizeof(float) * n);
                    ++st.readFrame;
                    *index = c.readIndex++;
                    if (s.lengthFrames > 0)
                        *index %= s.lengthFrames;
                    return true;
                }
            }
            return false;
        }

        // The product of the volumes up to the master group; 0 when the chain ends at a loose group.
        float DistanceGain(size_t index, ChannelSlot& c)
        {
            const float dx = c.position.x - m_ListenerPosition.x, dy = c.position.y - m_ListenerPosition.y,
                        dz = c.position.z - m_ListenerPosition.z;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if ((c.sound->mode & kAudioKit3DCustomRolloff) != 0 && m_RolloffCallback != nullptr)
            {
                const float gain = m_RolloffCallback(*this, AudioKitChannel{MakeId(uint32_t(index), c.generation)}, distance);
                return std::isfinite(gain) ? gain : 0.0F;
            }
            const float d = std::clamp(distance, c.minDistance, std::max(c.minDistance, c.maxDistance));
            return d > 0.0F ? c.minDistance / d : 1.0F;
        }

        // The last `count` recorded frames of input channel `offset`, oldest first; starts the recording.
        static void CopyHistory(ChannelSlot& c, float* out, int count, int offset)
        {
            CopyRing(c.history, c.sound->channels, c.historyWritten, out, count, offset);
        }
        // The same over a ring of kAudioKitMaxWaveData frames of `n` channels, `written` frames so far.
        static void CopyRing(KitVector<float>& ring, int n, uint64_t written, float* out, int count, int offset)
        {
            if (ring.empty())
                ring.assign(size_t(kAudioKitMaxWaveData) * size_t(n), 0.0F);
            for (int j = 0; j < count; ++j)
            {
                const uint64_t frame = written + uint64_t(kAudioKitMaxWaveData) - uint64_t(count) + uint64_t(j);
                out[j] = ring[size_t(frame % uint64_t(kAudioKitMaxWaveData)) * size_t(n) + size_t(offset)];
            }
        }

        static double WindowValue(int window, int i, int n)
        {
            const double pi = 3.14159265358979323846;
            const double x = 2.0 * pi * double(i) / double(n - 1);
            switch (window)
            {
                case kAudioKitWindowTriangle: return 1.0 - std::fabs(2.0 * double(i) / double(n - 1) - 1.0);
                case kAudioKitWindowHamming: return 0.54 - 0.46 * std::cos(x);
                case kAudioKitWindowHanning: return 0.5 - 0.5 * std::cos(x);
                case kAudioKitWindowBlackman: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
                case kAudioKitWindowBlackmanHarris: return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
                default: return 1.0;
            }
        }

        // |X(k)| * 2 / sum(w) for k < count, X the radix-2 transform of the 2 * count windowed frames.
        static void Spectrum(const std::vector<float>& frames, int window, float* out, int count)
        {
            const int n = int(frames.size());
            thread_local std::vector<double> re, im;
            re.assign(static_cast<size_t>(n), 0.0);
            im.assign(static_cast<size_t>(n), 0.0);
            double windowSum = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double w = WindowValue(window, i, n);
                windowSum += w;
                re[size_t(i)] = double(frames[size_t(i)]) * w;
            }
            for (int i = 1, j = 0; i < n; ++i)
            {
                int bit = n >> 1;
                for (; (j & bit) != 0; bit >>= 1)
                    j ^= bit;
                j |= bit;
                if (i < j)
                    std::swap(re[size_t(i)], re[size_t(j)]);
            }
            for (int length = 2; length <= n; length <<= 1)
            {
                const double angle = -2.0 * 3.14159265358979323846 / double(length);
                for (int start = 0; start < n; start += length)
                    for (int k = 0; k < length / 2; ++k)
                    {
                        const double wr = std::cos(angle * k), wi = std::sin(angle * k);
                        const size_t a = size_t(start + k), b = size_t(start + k + length / 2);
                        const double br = re[b] * wr - im[b] * wi, bi = re[b] * wi + im[b] * wr;
                        re[b] = re[a] - br;
                        im[b] = im[a] - bi;
                        re[a] += br;
                        im[a] += bi;
                    }
            }
            const double scale = windowSum > 0.0 ? 2.0 / windowSum : 0.0;
            for (int k = 0; k < count; ++k)
                out[k] = float(std::sqrt(re[size_t(k)] * re[size_t(k)] + im[size_t(k)] * im[size_t(k)]) * scale);
        }

        static float Dot(const AudioKitVector& a, const AudioKitVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
        static float Length(const AudioKitVector& a) { return std::sqrt(Dot(a, a)); }
        static AudioKitVector Scaled(const AudioKitVector& a, float s) { return AudioKitVector{a.x * s, a.y * s, a.z * s}; }
        static AudioKitVector Cross(const AudioKitVector& a, const AudioKitVector& b)
        {
            return AudioKitVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        }

        // From the channel to the listener: the unit direction and the distance (a zero direction at 0).
        AudioKitVector ToListener(const ChannelSlot& c, float* distance) const
        {
            const AudioKitVector d{m_ListenerPosition.x - c.position.x, m_ListenerPosition.y - c.position.y, m_ListenerPosition.z - c.position.z};
            *distance = Length(d);
            return *distance > 1e-6F ? Scaled(d, 1.0F / *distance) : AudioKitVector();
        }

        // Degrees from the listener's forward axis to the channel, positive to its right. A listener
        // without a usable forward and up looks along +z with +y up.
        float Azimuth(const ChannelSlot& c) const
        {
            AudioKitVector forward = m_ListenerForward, up = m_ListenerUp;
            AudioKitVector right = Cross(up, forward);
            if (Length(forward) <= 1e-6F || Length(right) <= 1e-6F)
            {
                forward = AudioKitVector{0.0F, 0.0F, 1.0F};
                right = AudioKitVector{1.0F, 0.0F, 0.0F};
            }
            const AudioKitVector d{c.position.x - m_ListenerPosition.x, c.position.y - m_ListenerPosition.y, c.position.z - m_ListenerPosition.z};
            const float x = Dot(d, right) / Length(right), z = Dot(d, forward) / Length(forward);
            if (std::fabs(x) <= 1e-6F && std::fabs(z) <= 1e-6F)
                return 0.0F;
            return std::atan2(x, z) * 57.29577951308232F;
        }

        // (c + listener closing speed) / (c - channel closing speed), both speeds scaled by the channel's
        // Doppler level and the system's Doppler scale.
        float DopplerFactor(const ChannelSlot& c) const
        {
            float distance = 0.0F;
            const AudioKitVector toListener = ToListener(c, &distance);
            const float k = c.dopplerLevel * m_DopplerScale;
            if (distance <= 1e-6F || k == 0.0F)
                return 1.0F;
            const float speed = kAudioKitSpeedOfSound * (m_DistanceFactor > 0.0F ? m_DistanceFactor : 1.0F);
            const float sourceClosing = Dot(c.velocity, toListener) * k;
            const float listenerClosing = -Dot(m_ListenerVelocity, toListener) * k;
            const float factor = std::max(0.0F, speed + listenerClosing) / std::max(0.01F * speed, speed - sourceClosing);
            return std::isfinite(factor) ? factor : 1.0F;
        }

        static float ConeGain(const ChannelSlot& c, const AudioKitVector& toListener)
        {
            const float length = Length(c.coneOrientation);
            if (length <= 1e-6F || Length(toListener) == 0.0F || (c.coneInside >= 360.0F && c.coneOutside >= 360.0F))
                return 1.0F;
            const float cosine = std::clamp(Dot(c.coneOrientation, toListener) / length, -1.0F, 1.0F);
            const float angle = std::acos(cosine) * 57.29577951308232F;
            const float inner = c.coneInside * 0.5F, outer = c.coneOutside * 0.5F;
            if (angle <= inner)
                return 1.0F;
            if (angle >= outer || outer <= inner)
                return c.coneOutsideVolume;
            return 1.0F + (c.coneOutsideVolume - 1.0F) * (angle - inner) / (outer - inner);
        }

        // The gains of each input channel on each output channel.
        void BuildMatrix(const ChannelSlot& c, bool threeD, float (*matrix)[kMaxOutputChannels]) const
        {
            const int n = c.sound->channels, outs = m_OutputChannels;
            for (int i = 0; i < n; ++i)
                std::fill(matrix[i], matrix[i] + kMaxOutputChannels, 0.0F);
            const float level = threeD ? c.panLevel : 0.0F;
            // The 2D pan: left and right on the first two outputs, channels matched one to one when the
            // counts agree, everything averaged on a mono output.
            const float twoD = 1.0F - level;
            const float left = c.pan <= 0.0F ? 1.0F : 1.0F - c.pan;
            const float right = c.pan >= 0.0F ? 1.0F : 1.0F + c.pan;
            if (outs == 1)
            {
                for (int i = 0; i < n; ++i)
                    matrix[i][0] = 1.0F / float(n);
                return;
            }
            if (twoD > 0.0F)
            {
                if (n == outs && n > 2)
                    for (int i = 0; i < n; ++i)
                        matrix[i][i] += twoD;
                else
                {
                    matrix[0][0] += twoD * left;
                    matrix[n > 1 ? 1 : 0][1] += twoD * right;
                }
            }
            if (level <= 0.0F)
                return;
            const int mode = m_SpeakerMode == kAudioKitSpeakerRaw ? kAudioKitSpeakerStereo : m_SpeakerMode;
            const float azimuth = Azimuth(c);
            float gains[kMaxOutputChannels] = {};
            auto place = [&](int input, float angle, float weight) {
                AudioKitPanGains(mode, angle, gains);
                for (int o = 0; o < outs; ++o)
                    matrix[input][o] += level * weight * gains[o];
            };
            if (n == 1)
            {
                if (c.spread > 0.0F)
                {
                    place(0, azimuth - c.spread * 0.5F, 0.5F);
                    place(0, azimuth + c.spread * 0.5F, 0.5F);
                }
                else
                    place(0, azimuth, 1.0F);
            }
            else
                for (int i = 0; i < n; ++i)
                    place(i, azimuth + c.spread * (float(i) / float(n - 1) - 0.5F), 1.0F);
        }

        // Where a group's signal goes: the nearest group at or above it that has units (its bus buffer), or
        // the output block (nullptr with *volume set) once the chain reaches the master group; a loose
        // chain gives volume 0. The volumes of the groups on the way multiply, the bus's own included.
        float* RouteFrom(int group, float* volume)
        {
            float v = 1.0F;
            int last = group;
            for (int g = group, depth = 0; g >= 0 && depth < 64; g = m_Groups[size_t(g)].parent, ++depth)
            {
                v *= m_Groups[size_t(g)].volume;
                if (!m_Groups[size_t(g)].dsps.empty())
                {
                    *volume = v;
                    return m_Groups[size_t(g)].bus.data();
                }
                last = g;
            }
            *volume = last == 0 ? v : 0.0F;
            return m_Block.data();
        }

        int GroupDepth(int group) const
        {
            int depth = 0;
            for (int g = m_Groups[size_t(group)].parent; g >= 0 && depth < 64; g = m_Groups[size_t(g)].parent)
                ++depth;
            return depth;
        }

        // Runs the buses' units, deepest group first, and hands each bus on; lock held.
        void ProcessBuses(int frames, int outChannels)
        {
            const size_t floats = size_t(frames) * size_t(outChannels);
            m_Scratch.resize(floats);
            m_ScratchIn.resize(floats);
            for (int g : m_BusOrder)
            {
                if (!m_Groups[size_t(g)].live)
                    continue;
                m_ChainScratch.assign(m_Groups[size_t(g)].dsps.begin(), m_Groups[size_t(g)].dsps.end());
                for (int d : m_ChainScratch)
                {
                    DSPSlot& unit = m_DSPs[size_t(d)];
                    if (!unit.live || unit.bypass || unit.group != g)
                        continue;
                    float* bus = m_Groups[size_t(g)].bus.data();
                    if (unit.effect != nullptr)
                        unit.effect->Process(bus, bus, frames, outChannels);
                    else if (unit.read != nullptr)
                    {
                        // The callback may call the kit: copy what it needs first.
                        std::memcpy(m_ScratchIn.data(), bus, sizeof(float) * floats);
                        std::memcpy(m_Scratch.data(), bus, sizeof(float) * floats);
                        AudioKitDSPState state;
                        state.system = this;
                        state.dsp.id = MakeId(uint32_t(d), unit.generation);
                        unit.read(&state, m_ScratchIn.data(), m_Scratch.data(), unsigned(frames), outChannels, outChannels);
                        if (m_Groups[size_t(g)].live && m_Groups[size_t(g)].bus.size() == floats)
                            std::memcpy(m_Groups[size_t(g)].bus.data(), m_Scratch.data(), sizeof(float) * floats);
                    }
                }
                GroupSlot& group = m_Groups[size_t(g)];
                if (!group.live || group.bus.size() != floats)
                    continue;
                float volume = 1.0F;
                float* target = group.parent >= 0 ? RouteFrom(group.parent, &volume) : (g == 0 ? m_Block.data() : nullptr);
                if (target != nullptr && volume != 0.0F)
                    for (size_t i = 0; i < floats; ++i)
                        target[i] += volume * m_Groups[size_t(g)].bus[i];
            }
        }

        // The active 3D reverbs' wet sound of the block's sends, weighted by the listener's distance; lock held.
        void ProcessReverbs(int frames, int outChannels)
        {
            const size_t floats = size_t(frames) * size_t(outChannels);
            for (ReverbSlot& r : m_Reverbs)
            {
                if (!r.live || !r.active || r.engine == nullptr)
                    continue;
                const float dx = m_ListenerPosition.x - r.position.x, dy = m_ListenerPosition.y - r.position.y, dz = m_ListenerPosition.z - r.position.z;
                const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
                float weight = 0.0F;
                if (distance <= r.minDistance)
                    weight = 1.0F;
                else if (distance < r.maxDistance)
                    weight = (r.maxDistance - distance) / (r.maxDistance - r.minDistance);
                for (size_t i = 0; i < floats; ++i)
                    m_ScratchIn[i] = weight * m_ReverbSend[i];
                r.engine->ProcessWet(m_ScratchIn.data(), m_Scratch.data(), frames, outChannels);
                for (size_t i = 0; i < floats; ++i)
                    m_Block[i] += m_Scratch[i];
            }
        }

        // One block of every playing channel into m_Block; lock held.
        void MixBlock()
        {
            const auto started = std::chrono::steady_clock::now();
            std::fill(m_Block.begin(), m_Block.end(), 0.0F);
            const int outChannels = m_OutputChannels;
            const int frames = int(m_BlockFrames);
            const size_t blockFloats = size_t(frames) * size_t(outChannels);
            m_BusOrder.clear();
            for (size_t g = 0; g < m_Groups.size(); ++g)
            {
                GroupSlot& group = m_Groups[g];
                if (!group.live || group.dsps.empty())
                    continue;
                group.bus.assign(blockFloats, 0.0F);
                m_BusOrder.push_back(int(g));
            }
            // Deepest first, then by slot; std::sort does not allocate as the stable sort may.
            std::sort(m_BusOrder.begin(), m_BusOrder.end(), [this](int a, int b) {
                const int da = GroupDepth(a), db = GroupDepth(b);
                return da != db ? da > db : a < b;
            });
            bool anyReverb = false;
            for (const ReverbSlot& r : m_Reverbs)
                anyReverb = anyReverb || (r.live && r.active);
            m_ReverbSend.assign(anyReverb ? blockFloats : 0, 0.0F);
            float matrix[kMaxDecoderChannels][kMaxOutputChannels];
            for (size_t i = 0; i < m_Channels.size(); ++i)
            {
                ChannelSlot& c = m_Channels[i];
                if (!c.live || c.paused)
                    continue;
                float routeVolume = 0.0F;
                float* target = RouteFrom(c.group, &routeVolume);
                float gain = c.mute ? 0.0F : c.volume * routeVolume;
                double step = double(c.frequency) / double(m_SampleRate);
                const bool threeD = (c.mode & kAudioKit3D) != 0;
                if (threeD)
                {
                    float distance = 0.0F;
                    const AudioKitVector toListener = ToListener(c, &distance);
                    gain *= DistanceGain(i, c) * ConeGain(c, toListener);
                    step *= double(DopplerFactor(c));
                }
                const int inChannels = c.sound->channels;
                BuildMatrix(c, threeD, matrix);
                const bool record = !c.history.empty();
                const float send = anyReverb && gain != 0.0F ? MillibelGain(c.reverb.room) : 0.0F;
                bool ended = false;
                for (int f = 0; f < frames && !ended; ++f)
                {
                    const uint64_t clock = m_DSPClock + uint64_t(f);
                    if (c.endClock != 0 && clock >= c.endClock)
                    {
                        ended = true;
                        break;
                    }
                    if (clock < c.startClock)
                        continue;
                    float* out = &target[size_t(f) * outChannels];
                    const float t = float(c.fraction);
                    float signal[kMaxDecoderChannels];
                    for (int ch = 0; ch < inChannels; ++ch)
                        signal[ch] = gain * (c.current[ch] + t * (c.next[ch] - c.current[ch]));
                    if (record)
                    {
                        float* slot = &c.history[size_t(c.historyWritten % uint64_t(kAudioKitMaxWaveData)) * size_t(inChannels)];
                        std::memcpy(slot, signal, sizeof(float) * size_t(inChannels));
                        ++c.historyWritten;
                    }
                    for (int ch = 0; ch < inChannels; ++ch)
                        for (int o = 0; o < outChannels; ++o)
                            out[o] += matrix[ch][o] * signal[ch];
                    if (send != 0.0F)
                    {
                        float* sendOut = &m_ReverbSend[size_t(f) * outChannels];
                        for (int ch = 0; ch < inChannels; ++ch)
                            for (int o = 0; o < outChannels; ++o)
                                sendOut[o] += send * matrix[ch][o] * signal[ch];
                    }
                    c.fraction += step;
                    while (c.fraction >= 1.0)
                    {
                        c.fraction -= 1.0;
                        if (!c.hasNext)
                        {
                            ended = true;
                            break;
                        }
                        std::memcpy(c.current, c.next, sizeof(c.current));
                        if (c.nextIndex != -2)
                            c.currentIndex = c.nextIndex;
                        c.hasNext = Pull(c, c.next, &c.nextIndex);
                        if (!c.hasNext)
                            std::fill(std::begin(c.next), std::end(c.next), 0.0F);
                    }
                }
                if (ended)
                    FreeChannel(i);
            }
            ProcessBuses(frames, outChannels);
            if (anyReverb)
                ProcessReverbs(frames, outChannels);
            if (!m_OutputHistory.empty())
                for (int f = 0; f < frames; ++f, ++m_OutputHistoryWritten)
                    std::memcpy(&m_OutputHistory[size_t(m_OutputHistoryWritten % uint64_t(kAudioKitMaxWaveData)) * size_t(outChannels)],
                                &m_Block[size_t(f) * size_t(outChannels)], sizeof(float) * size_t(outChannels));
            m_DSPClock += uint64_t(frames);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            m_CPUUsage = float(100.0 * seconds * m_SampleRate / frames);
        }

        void StreamThreadMain()
        {
            std::unique_lock<std::mutex> wakeLock(m_StreamWakeMutex);
            while (m_StreamThreadRunning)
            {
                wakeLock.unlock();
                std::vector<std::shared_ptr<StreamState>> streams;
                {
                    std::lock_guard<std::mutex> listLock(m_StreamListMutex);
                    std::erase_if(m_Streams, [](const std::weak_ptr<StreamState>& s) {
                        auto p = s.lock();
                        return p == nullptr || p->released;
                    });
                    for (auto& s : m_Streams)
                        if (auto p = s.lock())
                            streams.push_back(p);
                }
                for (auto& s : streams)
                {
                    std::lock_guard<std::mutex> lock(s->mutex);
                    if (!s->released)
                        s->FillLocked();
                }
                streams.clear();
                wakeLock.lock();
                m_StreamWake.wait_for(wakeLock, std::chrono::milliseconds(5), [this] { return !m_StreamThreadRunning; });
            }
        }

        // SDL's capture thread: the frames go into the sound from the recording's position on.
        void Capture(Recording& r, const float* frames, int count)
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            SoundData& sound = *r.sound;
            const int n = sound.channels;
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

        void CloseLocked()
        {
            if (!m_Initialized)
                return;
            {
                // Capture devices deliver under our lock: they close with it released.
                std::map<int, std::shared_ptr<Recording>> recordings;
                recordings.swap(m_Recordings);
                for (auto& [id, recording] : recordings)
                    recording->active = false;
                m_Mutex.unlock();
                recordings.clear();
                m_Mutex.lock();
            }
            // The output thread takes the lock to mix: let go of it while the output stops.
            std::unique_ptr<KitOutput> output = std::move(m_Output);
            m_Initialized = false;
            {
                m_Mutex.unlock();
                output->Stop();
                {
                    std::lock_guard<std::mutex> wake(m_StreamWakeMutex);
                    m_StreamThreadRunning = false;
                }
                m_StreamWake.notify_all();
                if (m_StreamThread.joinable())
                    m_StreamThread.join();
                m_Mutex.lock();
            }
            output.reset();
            for (size_t i = 0; i < m_Channels.size(); ++i)
                if (m_Channels[i].live)
                    FreeChannel(i);
            for (SoundSlot& s : m_Sounds)
                if (s.data != nullptr)
                {
                    s.data.reset();
                    s.generation = NextGeneration(s.generation);
                }
            for (GroupSlot& g : m_Groups)
                if (g.live)
                {
                    g.live = false;
                    g.dsps.clear();
                    g.generation = NextGeneration(g.generation);
                }
            for (DSPSlot& d : m_DSPs)
                if (d.live)
                {
                    d.live = false;
                    d.effect.reset();
                    d.read = nullptr;
                    d.group = -1;
                    d.generation = NextGeneration(d.generation);
                }
            for (ReverbSlot& r : m_Reverbs)
                if (r.live)
                {
                    r.live = false;
                    r.engine.reset();
                    r.generation = NextGeneration(r.generation);
                }
            std::lock_guard<std::mutex> listLock(m_StreamListMutex);
            m_Streams.clear();
        }

        std::recursive_mutex m_Mutex;
        bool m_Initialized = false;
        int m_OutputType = kAudioKitOutputAutoDetect;
        int m_ActiveOutput = kAudioKitOutputAutoDetect;
        std::string m_WavPath = "audiokit.wav";
        int m_Driver = 0;
        int m_KnownDevices = 0;
        int m_SpeakerMode = kAudioKitSpeakerStereo;
        int m_SampleRate = kSoftwareRate;
        int m_OutputChannels = 2;
        unsigned m_BlockFrames = kDefaultBlockFrames;
        int m_BlockCount = kDefaultBlockCount;
        unsigned m_StreamBufferSize = 16384;
        uint32_t m_StreamBufferUnit = kAudioKitTimeUnitRawBytes;
        AudioKitSystemCallback m_SystemCallback = nullptr;
        AudioKitRolloffCallback m_RolloffCallback = nullptr;
        float m_DopplerScale = 1.0F, m_DistanceFactor = 1.0F, m_RolloffScale = 1.0F;
        AudioKitVector m_ListenerPosition, m_ListenerVelocity, m_ListenerForward, m_ListenerUp;
        std::unique_ptr<KitOutput> m_Output;
        bool m_Realtime = true;
        uint64_t m_DSPClock = 0;
        float m_CPUUsage = 0.0F;
        KitVector<float> m_Block;
        unsigned m_BlockUsed = 0;
        std::vector<SoundSlot> m_Sounds;
        std::vector<ChannelSlot> m_Channels;
        std::vector<GroupSlot> m_Groups;
        std::vector<DSPSlot> m_DSPs;
        std::vector<ReverbSlot> m_Reverbs;
        KitVector<float> m_ReverbSend, m_Scratch, m_ScratchIn;
        std::vector<int> m_BusOrder, m_ChainScratch;

        std::map<int, std::shared_ptr<Recording>> m_Recordings; // by capture device
        KitVector<float> m_DspSilence; // the input of units played as channels
        // The output's last kAudioKitMaxWaveData frames, recorded from the first whole-output read on.
        KitVector<float> m_OutputHistory;
        uint64_t m_OutputHistoryWritten = 0;
        std::mutex m_StreamListMutex;
        std::vector<std::weak_ptr<StreamState>> m_Streams;
        std::mutex m_StreamWakeMutex;
        std::condition_variable m_StreamWake;
        bool m_StreamThreadRunning = false;
        std::thread m_StreamThread;
    };
}

AudioKitSystem* CreateAudioKitSystem() { return new (std::nothrow) MixerSystem(); }

bool AudioKitPanGains(int speakerMode, float azimuth, float* gains)
{
    // Speaker azimuths in output channel order; NaN marks the low-frequency channel. The mixer calls
    // this for every 3D channel and block, so nothing here touches the heap.
    const float lfe = std::numeric_limits<float>::quiet_NaN();
    struct Layout
    {
        int count;
        float azimuths[8];
    };
    static const Layout kLayouts[kAudioKitSpeakerModeCount] = {
        {2, {-90.0F, 90.0F}},
        {1, {0.0F}},
        {2, {-90.0F, 90.0F}},
        {4, {-45.0F, 45.0F, -135.0F, 135.0F}},
        {5, {-30.0F, 30.0F, 0.0F, -110.0F, 110.0F}},
        {6, {-30.0F, 30.0F, 0.0F, lfe, -110.0F, 110.0F}},
        {8, {-30.0F, 30.0F, 0.0F, lfe, -150.0F, 150.0F, -90.0F, 90.0F}},
    };
    if (gains == nullptr || speakerMode < 0 || speakerMode >= kAudioKitSpeakerModeCount)
        return false;
    const Layout& layout = kLayouts[speakerMode];
    std::fill(gains, gains + layout.count, 0.0F);
    if (layout.count == 1)
    {
        gains[0] = 1.0F;
        return true;
    }
    if (!std::isfinite(azimuth))
        azimuth = 0.0F;
    azimuth = std::fmod(azimuth, 360.0F);
    if (azimuth < 0.0F)
        azimuth += 360.0F;
    // The speakers by their azimuth in [0, 360); the pair that encloses the sound, wrapping around.
    std::pair<float, int> ring[8];
    int speakers = 0;
    for (int i = 0; i < layout.count; ++i)
        if (!std::isnan(layout.azimuths[i]))
            ring[speakers++] = {layout.azimuths[i] < 0.0F ? layout.azimuths[i] + 360.0F : layout.azimuths[i], i};
    std::sort(ring, ring + speakers);
    for (int k = 0; k < speakers; ++k)
    {
        const std::pair<float, int>& first = ring[k];
        const std::pair<float, int>& second = ring[(k + 1) % speakers];
        const float from = first.first;
        const float to = second.first <= from ? second.first + 360.0F : second.first;
        const float a = azimuth < from ? azimuth + 360.0F : azimuth;
        if (a >= from && a <= to)
        {
            const float fraction = (a - from) / (to - from);
            gains[first.second] = std::cos(fraction * 1.5707963267948966F);
            gains[second.second] += std::sin(fraction * 1.5707963267948966F);
            return true;
        }
    }
    return true;
}

int AudioKitSpeakerModeChannels(int speakerMode)
{
    static const int kChannels[] = {2, 1, 2, 4, 5, 6, 8};
    static_assert(sizeof(kChannels) / sizeof(kChannels[0]) == kAudioKitSpeakerModeCount, "one channel count per speaker mode");
    return speakerMode >= 0 && speakerMode < kAudioKitSpeakerModeCount ? kChannels[speakerMode] : 0;
}

const char* AudioKitErrorString(int result)
{
    switch (result)
    {
        case kAudioKitOk: return "No errors.";
        case kAudioKitErrChannelAlloc: return "Every channel of the audio system is in use.";
        case kAudioKitErrFileBad: return "The sound data is damaged.";
        case kAudioKitErrFileCouldNotSeek: return "The sound data could not be positioned.";
        case kAudioKitErrFileEof: return "The sound data ended before it was complete.";
        case kAudioKitErrFileNotFound: return "The sound file was not found.";
        case kAudioKitErrFormat: return "The sound data is in no format the audio system reads.";
        case kAudioKitErrInitialization: return "The audio system has not been started.";
        case kAudioKitErrInitialized: return "This cannot be done while the audio system is running.";
        case kAudioKitErrInvalidHandle: return "The sound, channel or group has gone.";
        case kAudioKitErrInvalidParam: return "A value given to the audio system is out of range.";
        case kAudioKitErrInvalidPosition: return "The position lies beyond the end of the sound.";
        case kAudioKitErrInvalidSpeaker: return "The speaker mode is not supported.";
        case kAudioKitErrMemory: return "The audio system ran out of memory.";
        case kAudioKitErrNotReady: return "The sound data has not arrived yet.";
        case kAudioKitErrOutputInit: return "The audio output could not be opened.";
        case kAudioKitErrUnsupported: return "This kind of sound is not supported on this platform.";
        default: return "Unknown error.";
    }
}
