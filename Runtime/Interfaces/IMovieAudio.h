#pragma once
// What movie playback asks of the audio subsystem: the audio clip that plays a movie's sound track
// from a queue of 16-bit PCM the movie fills, and the channel of the audio kit that plays the clip.
// Clips are objects of the audio subsystem (class AudioClip); the calls below take them as objects
// and expect that class. The audio subsystem installs the service; while none is installed no clip
// is made or linked and movies play silently on the real-time clock. Main thread.

#include <cstddef>

#include "Runtime/Utilities/ServiceSlot.h"

class MoviePlayback;
class Object;

// The kit's channel playing a movie's clip. Borrowed: an audio source hands it to the playback when it
// starts playing the clip and hands null (or the next channel) before the channel goes away.
class IAudioChannel
{
public:
    // Mode bits.
    enum
    {
        kModeLoopOff = 1,
        kModeLoopNormal = 2,
        kMode2D = 8,
        kMode3D = 16
    };

    virtual bool IsPlaying() const = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual unsigned GetMode() const = 0;
    virtual void SetMode(unsigned mode) = 0;
    // The audio source that owns the channel (an AudioSource), or null.
    virtual Object* GetUserData() const = 0;

protected:
    virtual ~IAudioChannel() {}
};

class IMovieAudio
{
public:
    virtual ~IMovieAudio() {}
    // Sets a clip made through the object factory up to stream the playback's sound track.
    virtual void InitStream(Object& clip, MoviePlayback& playback) = 0;
    // Attaches the playback's sound track to the clip: the clip drops any download link and takes the
    // playback's channel count and rate, 16-bit PCM, streamed. Null detaches.
    virtual void SetMoviePlayback(Object& clip, MoviePlayback* playback) = 0;
    virtual MoviePlayback* GetMoviePlayback(Object& clip) = 0;
    // Whether the clip's sound exists yet.
    virtual bool ReadyToPlay(Object& clip) = 0;
    // Appends a copy of the bytes to the clip's queue; false, with nothing queued, when the queue
    // would reach 65536 bytes.
    virtual bool QueueAudioData(Object& clip, const void* data, size_t size) = 0;
    virtual void ClearQueue(Object& clip) = 0;
    // Marks the audio source paused and pauses its channel.
    virtual void PauseSource(Object& source) = 0;
};

NERIN_SERVICE_ACCESSORS(IMovieAudio);
