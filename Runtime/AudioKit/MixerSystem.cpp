// The system's set-up and its output: drivers, formats, callbacks, start, close and the DSP clock.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace audiokit
{
int MixerSystem::SetOutput(int outputType)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (m_Initialized)
        return Fail(kAudioKitErrInitialized, "SetOutput");
    if (outputType < kAudioKitOutputAutoDetect || outputType > kAudioKitOutputSdl)
        return Fail(kAudioKitErrInvalidParam, "SetOutput");
    m_OutputType = outputType;
    return kAudioKitOk;
}

int MixerSystem::GetOutput(int* outputType)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (outputType == nullptr)
        return kAudioKitErrInvalidParam;
    *outputType = m_Initialized ? m_ActiveOutput : m_OutputType;
    return kAudioKitOk;
}

int MixerSystem::SetWavOutputPath(const char* path)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (path == nullptr)
        return kAudioKitErrInvalidParam;
    m_WavPath = path;
    return kAudioKitOk;
}

int MixerSystem::GetNumDrivers(int* count)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (count == nullptr)
        return kAudioKitErrInvalidParam;
    *count = m_OutputType == kAudioKitOutputNoSound || m_OutputType == kAudioKitOutputWavWriter ? 1 : CountSdlOutputDevices();
    return kAudioKitOk;
}

int MixerSystem::GetDriver(int* driver)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (driver == nullptr)
        return kAudioKitErrInvalidParam;
    *driver = m_Driver;
    return kAudioKitOk;
}

int MixerSystem::SetDriver(int driver)
{
    std::unique_lock<KitLock> lock(m_Mutex);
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
        const int rate = m_SampleRate, channels = m_OutputChannels, block = int(m_BlockFrames), blocks = m_BlockCount;
        lock.unlock();
        old->Stop();
        old.reset();
        const int r = output->Start(*this, rate, channels, block, blocks);
        lock.lock();
        if (r != kAudioKitOk)
            return Fail(r, "SetDriver");
    }
    return kAudioKitOk;
}

int MixerSystem::GetDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* speakerMode)
{
    std::lock_guard<KitLock> lock(m_Mutex);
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

int MixerSystem::SetSpeakerMode(int speakerMode)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (m_Initialized)
        return Fail(kAudioKitErrInitialized, "SetSpeakerMode");
    if (AudioKitSpeakerModeChannels(speakerMode) == 0)
        return Fail(kAudioKitErrInvalidParam, "SetSpeakerMode");
    m_SpeakerMode = speakerMode;
    return kAudioKitOk;
}

int MixerSystem::GetSpeakerMode(int* speakerMode)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (speakerMode == nullptr)
        return kAudioKitErrInvalidParam;
    *speakerMode = m_SpeakerMode;
    return kAudioKitOk;
}

int MixerSystem::SetSoftwareFormat(int sampleRate)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (m_Initialized)
        return Fail(kAudioKitErrInitialized, "SetSoftwareFormat");
    if (sampleRate < 8000 || sampleRate > 192000)
        return Fail(kAudioKitErrInvalidParam, "SetSoftwareFormat");
    m_SampleRate = sampleRate;
    return kAudioKitOk;
}

int MixerSystem::GetSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (sampleRate != nullptr)
        *sampleRate = m_SampleRate;
    if (outputChannels != nullptr)
        *outputChannels = AudioKitSpeakerModeChannels(m_SpeakerMode);
    if (maxInputChannels != nullptr)
        *maxInputChannels = 6;
    return kAudioKitOk;
}

int MixerSystem::SetDSPBufferSize(unsigned bufferLength, int numBuffers)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (m_Initialized)
        return Fail(kAudioKitErrInitialized, "SetDSPBufferSize");
    if (bufferLength < 64 || bufferLength > 16384 || numBuffers < 2 || numBuffers > 16)
        return Fail(kAudioKitErrInvalidParam, "SetDSPBufferSize");
    m_BlockFrames = bufferLength;
    m_BlockCount = numBuffers;
    return kAudioKitOk;
}

int MixerSystem::GetDSPBufferSize(unsigned* bufferLength, int* numBuffers)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (bufferLength != nullptr)
        *bufferLength = m_BlockFrames;
    if (numBuffers != nullptr)
        *numBuffers = m_BlockCount;
    return kAudioKitOk;
}

int MixerSystem::SetStreamBufferSize(unsigned size, uint32_t timeUnit)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (size == 0)
        return Fail(kAudioKitErrInvalidParam, "SetStreamBufferSize");
    m_StreamBufferSize = size;
    m_StreamBufferUnit = timeUnit;
    return kAudioKitOk;
}

int MixerSystem::GetStreamBufferSize(unsigned* size, uint32_t* timeUnit)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (size != nullptr)
        *size = m_StreamBufferSize;
    if (timeUnit != nullptr)
        *timeUnit = m_StreamBufferUnit;
    return kAudioKitOk;
}

int MixerSystem::SetCallback(AudioKitSystemCallback callback)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    m_SystemCallback = callback;
    return kAudioKitOk;
}

int MixerSystem::Set3DRolloffCallback(AudioKitRolloffCallback callback)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    m_RolloffCallback = callback;
    return kAudioKitOk;
}

int MixerSystem::Init(int maxChannels, uint32_t)
{
    std::unique_lock<KitLock> lock(m_Mutex);
    if (m_Initialized)
        return Fail(kAudioKitErrInitialized, "Init");
    if (maxChannels < 1 || maxChannels > 4095)
        return Fail(kAudioKitErrInvalidParam, "Init");
    m_OutputChannels = AudioKitSpeakerModeChannels(m_SpeakerMode);
    // Every channel slot is made now: the mixer holds a channel while a unit's callback may start others.
    m_Channels.Clear();
    while (m_Channels.SlotCount() < size_t(maxChannels))
        m_Channels.Add(ChannelSlot());
    m_Channels.Clear();
    m_MaxChannels = maxChannels;
    m_Groups.Clear();
    GroupSlot master;
    master.name = "master";
    m_Groups.Add(std::move(master)); // slot 0, the first a cleared table hands out
    m_Block.assign(size_t(m_BlockFrames) * m_OutputChannels, 0.0F);
    m_BlockUsed = m_BlockFrames;
    m_DSPClock = 0;
    m_OutputHistory.assign(size_t(kAudioKitMaxWaveData) * size_t(m_OutputChannels), 0.0F);
    m_OutputHistoryWritten = 0;
    m_ChannelHistory.resize(m_Channels.SlotCount());
    m_PendingHistory.assign(m_Channels.SlotCount() * kPendingHistoryBlocks, HistoryBlock());
    m_Placements.assign(m_Channels.SlotCount(), ChannelPlacement());
    ++m_ListenerChanges;
    // A block's voice: the sound's frames under it, at most 16 source frames a frame (and Doppler's
    // shift) before a block is rendered in pieces.
    m_WindowFrames = std::max<int64_t>(4096, int64_t(m_BlockFrames)) + 2;
    m_Window.assign(size_t(m_WindowFrames + 1) * size_t(kMaxDecoderChannels), 0.0F);
    m_WindowIndex.assign(size_t(m_WindowFrames + 1), 0);
    m_Voice.assign(size_t(m_BlockFrames) * size_t(kMaxDecoderChannels), 0.0F);
    m_HistoryScratch.assign(size_t(m_BlockFrames) * size_t(kMaxDecoderChannels), 0.0F);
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
    m_DecodeOnCaller = false;
    try
    {
        m_StreamThread = std::thread([this] { StreamThreadMain(); });
    }
    catch (const std::system_error& error)
    {
        m_StreamThreadRunning = false;
        m_DecodeOnCaller = true;
        KitNotice("no stream thread (%s): streams are decoded on the controlling thread's updates", error.what());
    }
    // An output's thread takes its own lock and then ours to mix: it starts and stops without ours held.
    KitOutput* output = m_Output.get();
    lock.unlock();
    const int r = output->Start(*this, m_SampleRate, m_OutputChannels, int(m_BlockFrames), m_BlockCount);
    lock.lock();
    if (r != kAudioKitOk)
    {
        CloseLocked();
        return Fail(r, "Init");
    }
    return kAudioKitOk;
}

int MixerSystem::Close()
{
    std::unique_lock<KitLock> lock(m_Mutex);
    CloseLocked();
    return kAudioKitOk;
}

int MixerSystem::Update()
{
    AudioKitSystemCallback callback = nullptr;
    bool onSdl = false, decode = false;
    {
        std::lock_guard<KitLock> lock(m_Mutex);
        if (!m_Initialized)
            return Fail(kAudioKitErrInitialization, "Update");
        onSdl = m_ActiveOutput == kAudioKitOutputSdl;
        decode = m_DecodeOnCaller;
    }
    if (decode)
        FillStreams();
    {
        // An output without a thread of its own mixes here; it takes our lock (recursive) per block.
        std::lock_guard<KitLock> lock(m_Mutex);
        if (m_Initialized)
            m_Output->Pump();
    }
    if (onSdl)
    {
        // SDL's own locks are taken without ours held (its audio thread holds them while it mixes).
        const int devices = CountSdlOutputDevices();
        std::lock_guard<KitLock> lock(m_Mutex);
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

int MixerSystem::GetDSPClock(uint64_t* clock)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (clock == nullptr)
        return kAudioKitErrInvalidParam;
    *clock = m_DSPClock;
    return kAudioKitOk;
}

int MixerSystem::GetCPUUsage(float* total)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (total != nullptr)
        *total = m_CPUUsage;
    return kAudioKitOk;
}

int MixerSystem::MixOutputBlocks(int blocks)
{
    KitOutput* output = nullptr;
    {
        std::lock_guard<KitLock> lock(m_Mutex);
        if (!m_Initialized || m_ActiveOutput != kAudioKitOutputWavWriter || blocks < 0)
            return Fail(kAudioKitErrInvalidParam, "MixOutputBlocks");
        output = m_Output.get();
    }
    return WriteWavOutputBlocks(*output, blocks) ? kAudioKitOk : Fail(kAudioKitErrOutputInit, "MixOutputBlocks");
}

uint32_t MixerSystem::MergeMode(uint32_t current, uint32_t change)
{
    const uint32_t loopBits = kAudioKitLoopOff | kAudioKitLoopNormal | kAudioKitLoopBidi;
    const uint32_t spaceBits = kAudioKit2D | kAudioKit3D;
    if ((change & loopBits) != 0)
        current = (current & ~loopBits) | (change & loopBits);
    if ((change & spaceBits) != 0)
        current = (current & ~spaceBits) | (change & spaceBits);
    return current;
}

int MixerSystem::Fail(int result, const char* call, bool log)
{
    if (log)
        KitLog("%s failed: %s", call, AudioKitErrorString(result));
    return result;
}

void MixerSystem::CloseLocked()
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
    m_Channels.Clear();
    m_Sounds.Clear();
    m_Groups.Clear();
    m_DSPs.Clear();
    m_Reverbs.Clear();
    std::lock_guard<std::mutex> listLock(m_StreamListMutex);
    m_Streams.clear();
}
} // namespace audiokit

AudioKitSystem* CreateAudioKitSystem() { return new (std::nothrow) audiokit::MixerSystem(); }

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
        case kAudioKitErrRecord: return "The recording device is missing or could not be opened.";
        case kAudioKitErrUnsupported: return "This kind of sound is not supported on this platform.";
        default: return "Unknown error.";
    }
}
