#pragma once
// MoviePlayback: decodes an Ogg file of at most one Theora video and one Vorbis audio stream, held in
// memory or growing while it downloads, and presents it by a clock: the audio clock while the audio is
// audible (a clip linked, a channel set and playing), else the game's frame time when a capture frame
// rate is set, else real time. A jump of that clock (a hitch, a pause) advances the movie by at most
// 0.1 s. Each due video frame is converted into the target video texture; decoded audio goes to the
// clip as 16-bit PCM in 16384-byte buffers (a buffer the clip refuses is offered again next update).
//
// The playback does not own the data: stored movies keep it in their texture, streamed ones in the
// download, which the playback retains and reads only under its partial-data lock. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/PPtr.h"

class BaseVideoTexture;
class IAudioChannel;
class IDownloadStream;
struct MovieCodecState;

// Float samples to interleaved 16-bit PCM: floor(s × 32767 + 0.5), limited to -32768..32767 (NaN is 0).
void ConvertMovieSamplesToPCM16(const float* const* channels, int channelCount, int sampleCount, int16_t* out);

class MoviePlayback
{
public:
    // Bytes of one PCM buffer handed to the clip.
    static const int kAudioBufferSize = 16384;

    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // Parses the headers of a whole Ogg file (borrowed until the next load or Cleanup) and resets the
    // clock. False on null data and on damaged or incomplete headers (logged); with a linked clip and no
    // channel yet, the result is whether the clip is ready to play.
    bool LoadMovieData(const uint8_t* data, size_t size);
    // Loads from a download (retained); false without a message while fewer than 16384 bytes arrived.
    bool LoadMovieData(IDownloadStream* download);
    // Points at a grown copy of the same data without resetting anything.
    void ChangeMovieData(const uint8_t* data, size_t size);

    // Decodes while playing; true when a new frame went into the texture. At the end of the data the
    // movie rewinds when looping, else stops and pauses its audio.
    bool Update();

    void Play();
    // Stops decoding and pauses the audio.
    void Pause();
    // Pauses, clears the clip's queue and rewinds.
    void Stop();
    // Reloads from the first byte with a fresh clock origin.
    void Rewind();
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    // The kit's channel playing the linked clip (borrowed), or null; sets its mode to 2D and the loop.
    void SetAudioChannel(IAudioChannel* channel);
    IAudioChannel* GetAudioChannel() const { return m_AudioChannel; }
    // Pauses the audio only: the channel's audio source, else the channel.
    void PauseAudio();

    bool IsPlaying() const { return m_IsPlaying; }
    bool MovieHasAudio() const { return m_HasAudio; }
    bool MovieHasVideo() const { return m_HasVideo; }
    // The picture size; 0 without video.
    int GetMovieWidth() const;
    int GetMovieHeight() const;
    // 0 without audio.
    int GetMovieAudioRate() const;
    int GetMovieAudioChannelCount() const;
    // Bits per second: the video's target rate (500000 when unset) plus the audio's nominal or else
    // upper rate; 0 when neither stream tells.
    int GetMovieBitrate() const;
    // Seconds from the "DURATION" comment; -1 when unknown.
    float GetMovieDuration() const { return m_Duration; }
    // The movie clock in seconds (see the top of this file); remembered as the last movie time.
    double GetMovieTime(bool useAudioClock);

    // Releases the decoder states; the playback is empty until the next load.
    void Cleanup();

    // The texture that receives frames (borrowed; the texture owns the playback).
    void SetMovieTexture(BaseVideoTexture* texture) { m_Texture = texture; }
    BaseVideoTexture* GetMovieTexture() const { return m_Texture; }
    // The clip (an AudioClip) that plays the audio, or null.
    void SetMovieAudioClip(Object* clip) { m_AudioClip = clip; }
    Object* GetMovieAudioClip() const;
    IDownloadStream* GetDownload() const { return m_WWW; }

private:
    // One decoding step; true when a frame went into the texture.
    bool MovieStreamImage();
    // Hands the next at most 4096 bytes to the sync layer; 0 when the data is exhausted.
    size_t ReadData();
    void QueuePage();
    void DecodeAudio(bool audible);
    void PauseAudioAndClearQueue();
    bool IsAudible() const;
    bool AllDataRead() const { return m_ReadPos >= m_DataSize; }

    std::unique_ptr<MovieCodecState> m_Codec;
    bool m_StreamsReady;
    bool m_VideoFrameReady;
    double m_VideoFrameTime;
    int16_t* m_AudioBuffer;
    int m_AudioBufferFill;
    bool m_AudioBufferReady;
    int64_t m_AudioGranulePos;
    double m_AudioClockRef;
    bool m_EndOfData;
    const uint8_t* m_Data;
    size_t m_DataSize;
    size_t m_ReadPos;
    double m_StartTime;
    double m_LastMovieTime;
    bool m_IsPlaying;
    bool m_Loop;
    bool m_Initialized;
    bool m_HasAudio;
    bool m_HasVorbisStream;
    bool m_HasVideo;
    bool m_HasTheoraStream;
    float m_Duration;
    BaseVideoTexture* m_Texture;
    PPtr<Object> m_AudioClip;
    IDownloadStream* m_WWW;
    IAudioChannel* m_AudioChannel;
};
