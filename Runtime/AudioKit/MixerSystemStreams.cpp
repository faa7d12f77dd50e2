// Streams: decoding ahead of the mixer, on the stream thread (or, when it could not be made, on the
// controlling thread's updates).

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <pthread.h>

namespace audiokit
{
void StreamState::FillLocked()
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

void StreamState::RestartLocked(int64_t frame)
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

void MixerSystem::FillStreams()
{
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
}

bool MixerSystem::HasStreams()
{
    std::lock_guard<std::mutex> listLock(m_StreamListMutex);
    return !m_Streams.empty();
}

void MixerSystem::StreamThreadMain()
{
    pthread_setname_np(pthread_self(), "AudioKitStream");
    std::unique_lock<std::mutex> wakeLock(m_StreamWakeMutex);
    while (m_StreamThreadRunning)
    {
        wakeLock.unlock();
        FillStreams();
        wakeLock.lock();
        m_StreamWake.wait_for(wakeLock, std::chrono::milliseconds(5), [this] { return !m_StreamThreadRunning; });
        // With no stream to decode it sleeps until one is made (CreateSound wakes it) rather than
        // waking every 5 ms for nothing.
        m_StreamWake.wait(wakeLock, [this] { return !m_StreamThreadRunning || HasStreams(); });
    }
}
} // namespace audiokit
