#include "Runtime/AudioKit/KitOutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>
#include <pthread.h>

#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/AudioKit/KitMemory.h"

namespace
{
    // The frames a real-time output pulls at a time: half the mixer's ring, at least one block.
    int RealtimePeriodFrames(int blockFrames, int blockCount) { return blockFrames * std::max(1, blockCount / 2); }

    class NoSoundOutput : public KitOutput
    {
    public:
        ~NoSoundOutput() override { Stop(); }
        int Start(KitMixSource& source, int sampleRate, int channels, int blockFrames, int blockCount) override
        {
            m_Source = &source;
            m_BlockFrames = RealtimePeriodFrames(blockFrames, blockCount);
            m_Block.assign(size_t(m_BlockFrames) * size_t(channels), 0.0F);
            m_BlockDuration = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(double(m_BlockFrames) / sampleRate));
            m_Next = std::chrono::steady_clock::now();
            m_Running = true;
            try
            {
                m_Thread = std::thread([this] { Run(); });
            }
            catch (const std::system_error& error)
            {
                KitNotice("no thread for the no-sound output (%s): it mixes on the controlling thread's updates", error.what());
                m_Pumped = true;
            }
            return kAudioKitOk;
        }
        void Stop() override
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Running = false;
            }
            m_Wake.notify_all();
            if (m_Thread.joinable())
                m_Thread.join();
            m_Pumped = false;
        }
        void Pump() override
        {
            if (!m_Pumped)
                return;
            // The blocks due by the clock; after a stall of more than a second the clock skips ahead
            // rather than mixing the whole gap at once.
            const auto now = std::chrono::steady_clock::now();
            if (now - m_Next > std::chrono::seconds(1))
                m_Next = now - std::chrono::seconds(1);
            while (m_Next <= now)
            {
                m_Source->MixFrames(m_Block.data(), m_BlockFrames);
                m_Next += m_BlockDuration;
            }
        }

    private:
        void Run()
        {
            pthread_setname_np(pthread_self(), "AudioKitOutput");
            while (m_Running.load())
            {
                m_Source->MixFrames(m_Block.data(), m_BlockFrames);
                m_Next += m_BlockDuration;
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait_until(lock, m_Next, [this] { return !m_Running.load(); });
            }
        }

        KitMixSource* m_Source = nullptr;
        std::vector<float> m_Block;
        int m_BlockFrames = 0;
        std::chrono::steady_clock::duration m_BlockDuration{};
        std::chrono::steady_clock::time_point m_Next;
        bool m_Pumped = false;
        std::atomic<bool> m_Running{false};
        std::mutex m_Mutex;
        std::condition_variable m_Wake;
        std::thread m_Thread;
    };

    bool StartSdlAudio()
    {
        static std::once_flag once;
        static bool started = false;
        std::call_once(once, [] { started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
        return started;
    }

    class SdlOutput : public KitOutput
    {
    public:
        explicit SdlOutput(int driver) : m_Driver(driver) {}
        ~SdlOutput() override { Stop(); }
        int Start(KitMixSource& source, int sampleRate, int channels, int blockFrames, int blockCount) override
        {
            if (!StartSdlAudio())
                return kAudioKitErrOutputInit;
            SDL_AudioSpec want{};
            want.freq = sampleRate;
            want.format = AUDIO_F32SYS;
            want.channels = Uint8(channels);
            want.samples = Uint16(std::min(RealtimePeriodFrames(blockFrames, blockCount), 32768));
            want.callback = &Callback;
            want.userdata = this;
            m_Source = &source;
            m_Channels = channels;
            const char* name = m_Driver > 0 ? SDL_GetAudioDeviceName(m_Driver, 0) : nullptr;
            SDL_AudioSpec have{};
            m_Device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
            if (m_Device == 0)
            {
                KitLog("SDL_OpenAudioDevice failed: %s", SDL_GetError());
                return kAudioKitErrOutputInit;
            }
            SDL_PauseAudioDevice(m_Device, 0);
            return kAudioKitOk;
        }
        void Stop() override
        {
            if (m_Device != 0)
                SDL_CloseAudioDevice(m_Device);
            m_Device = 0;
        }

    private:
        static void Callback(void* self, Uint8* stream, int length)
        {
            auto* o = static_cast<SdlOutput*>(self);
            o->m_Source->MixFrames(reinterpret_cast<float*>(stream), length / int(sizeof(float) * o->m_Channels));
        }

        int m_Driver;
        KitMixSource* m_Source = nullptr;
        int m_Channels = 2;
        SDL_AudioDeviceID m_Device = 0;
    };

    void PutLe(std::FILE* f, uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            std::fputc(int((v >> (8 * i)) & 0xFF), f);
    }

    // 32-bit float WAVE; the sizes are written when the output stops.
    class WavFileOutput : public KitOutput
    {
    public:
        explicit WavFileOutput(std::string path) : m_Path(std::move(path)) {}
        ~WavFileOutput() override { Stop(); }
        int Start(KitMixSource& source, int sampleRate, int channels, int blockFrames, int /*blockCount*/) override
        {
            m_File = std::fopen(m_Path.c_str(), "wb");
            if (m_File == nullptr)
                return kAudioKitErrOutputInit;
            m_Source = &source;
            m_Channels = channels;
            m_BlockFrames = blockFrames;
            m_DataBytes = 0;
            std::fwrite("RIFF", 1, 4, m_File);
            PutLe(m_File, 0, 4);
            std::fwrite("WAVEfmt ", 1, 8, m_File);
            PutLe(m_File, 16, 4);
            PutLe(m_File, 3, 2);
            PutLe(m_File, uint32_t(channels), 2);
            PutLe(m_File, uint32_t(sampleRate), 4);
            PutLe(m_File, uint32_t(sampleRate * channels * 4), 4);
            PutLe(m_File, uint32_t(channels * 4), 2);
            PutLe(m_File, 32, 2);
            std::fwrite("data", 1, 4, m_File);
            PutLe(m_File, 0, 4);
            return kAudioKitOk;
        }
        void Stop() override
        {
            if (m_File == nullptr)
                return;
            std::fseek(m_File, 4, SEEK_SET);
            PutLe(m_File, m_DataBytes + 36, 4);
            std::fseek(m_File, 40, SEEK_SET);
            PutLe(m_File, m_DataBytes, 4);
            std::fclose(m_File);
            m_File = nullptr;
        }
        bool IsRealtime() const override { return false; }
        bool Write(int blocks)
        {
            if (m_File == nullptr)
                return false;
            std::vector<float> block(size_t(m_BlockFrames) * m_Channels);
            for (int b = 0; b < blocks; ++b)
            {
                m_Source->MixFrames(block.data(), m_BlockFrames);
                std::fwrite(block.data(), sizeof(float), block.size(), m_File);
                m_DataBytes += uint32_t(block.size() * sizeof(float));
            }
            std::fflush(m_File);
            return true;
        }

    private:
        std::string m_Path;
        std::FILE* m_File = nullptr;
        KitMixSource* m_Source = nullptr;
        int m_Channels = 2;
        int m_BlockFrames = 1024;
        uint32_t m_DataBytes = 0;
    };
}

std::unique_ptr<KitOutput> MakeNoSoundOutput() { return std::make_unique<NoSoundOutput>(); }
std::unique_ptr<KitOutput> MakeSdlOutput(int driver) { return std::make_unique<SdlOutput>(driver); }
std::unique_ptr<KitOutput> MakeWavFileOutput(const std::string& path) { return std::make_unique<WavFileOutput>(path); }

bool WriteWavOutputBlocks(KitOutput& output, int blocks)
{
    auto* wav = dynamic_cast<WavFileOutput*>(&output);
    return wav != nullptr && wav->Write(blocks);
}

namespace
{
    class SdlCapture : public KitCapture
    {
    public:
        SdlCapture(int channels, KitCaptureSink sink) : m_Channels(channels), m_Sink(std::move(sink)) {}
        ~SdlCapture() override
        {
            if (m_Device != 0)
                SDL_CloseAudioDevice(m_Device);
        }
        static void Callback(void* self, Uint8* stream, int length)
        {
            auto* o = static_cast<SdlCapture*>(self);
            o->m_Sink(reinterpret_cast<const float*>(stream), length / int(sizeof(float) * o->m_Channels));
        }

        int m_Channels;
        KitCaptureSink m_Sink;
        SDL_AudioDeviceID m_Device = 0;
    };
}

std::unique_ptr<KitCapture> OpenSdlCapture(int device, int sampleRate, int channels, KitCaptureSink sink, int* result)
{
    *result = kAudioKitErrRecord;
    if (!StartSdlAudio())
        return nullptr;
    const char* name = SDL_GetAudioDeviceName(device, 1);
    if (name == nullptr)
        return nullptr;
    auto capture = std::make_unique<SdlCapture>(channels, std::move(sink));
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(channels);
    want.samples = 1024;
    want.callback = &SdlCapture::Callback;
    want.userdata = capture.get();
    SDL_AudioSpec have{};
    capture->m_Device = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
    if (capture->m_Device == 0)
    {
        KitLog("SDL_OpenAudioDevice (capture) failed: %s", SDL_GetError());
        return nullptr;
    }
    SDL_PauseAudioDevice(capture->m_Device, 0);
    *result = kAudioKitOk;
    return capture;
}

int CountSdlOutputDevices()
{
    if (!StartSdlAudio())
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    return count > 0 ? count : 0;
}

int CountSdlCaptureDevices()
{
    if (!StartSdlAudio())
        return 0;
    const int count = SDL_GetNumAudioDevices(1);
    return count > 0 ? count : 0;
}

std::string GetSdlCaptureDeviceName(int device)
{
    if (!StartSdlAudio())
        return std::string();
    const char* name = SDL_GetAudioDeviceName(device, 1);
    return name != nullptr ? std::string(name) : std::string();
}

int GetSdlOutputDeviceChannels(int driver)
{
    if (!StartSdlAudio())
        return 0;
    SDL_AudioSpec spec{};
    if (SDL_GetAudioDeviceSpec(driver, 0, &spec) != 0)
        return 0;
    return spec.channels;
}
