#include "Runtime/Movies/MoviePlayback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Movies/BaseVideoTexture.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Interfaces/IMovieAudio.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The codec states, kept out of the header so that no user of the playback sees the codec headers.
struct MovieCodecState
{
    ogg_sync_state sync;
    ogg_page page;
    ogg_stream_state theoraStream;
    theora_info theoraInfo;
    theora_comment theoraComment;
    theora_state theoraDecoder;
    ogg_stream_state vorbisStream;
    vorbis_info vorbisInfo;
    vorbis_comment vorbisComment;
    vorbis_dsp_state vorbisDsp;
    vorbis_block vorbisBlock;
};

namespace
{
const size_t kReadChunk = 4096;
// A download must hold this much before its headers are looked at.
const size_t kMinimumStreamBytes = 16384;
// The clip's queue limit; queued audio counts as latency of the audio clock.
const double kClipQueueBytes = 65536.0;
// The clock never moves further than this at once.
const double kMaxClockStep = 0.1;
// Pictures beyond this size on a side are refused before the decoder allocates its frames for them.
const uint32_t kMaxPictureSide = 8192;

double FrameTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

double RealTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtime() : GetTimeManagerRealtimeClock().GetTimeSinceStartup();
}

bool IsCapturingFrames()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->GetCaptureFramerate() > 0;
}

// The "DURATION" comment as a float; false when there is none or it does not read as a number.
bool ParseDuration(const char* text, float& out)
{
    if (text == nullptr)
        return false;
    float value = 0.0F;
    if (std::sscanf(text, "%f", &value) != 1)
        return false;
    out = value;
    return true;
}

int16_t ToPCM16(float sample)
{
    const float scaled = sample * 32767.0F + 0.5F;
    if (scaled >= 32767.0F)
        return 32767;
    if (scaled <= -32768.0F)
        return -32768;
    if (scaled != scaled)
        return 0;
    return int16_t(std::floor(scaled));
}
} // namespace

void ConvertMovieSamplesToPCM16(const float* const* channels, int channelCount, int sampleCount, int16_t* out)
{
    for (int i = 0; i < sampleCount; ++i)
        for (int c = 0; c < channelCount; ++c)
            *out++ = ToPCM16(channels[c][i]);
}

MoviePlayback::MoviePlayback()
    : m_Codec(new MovieCodecState()), m_StreamsReady(false), m_VideoFrameReady(false), m_VideoFrameTime(0.0),
      m_AudioBuffer(nullptr), m_AudioBufferFill(0), m_AudioBufferReady(false), m_AudioGranulePos(-1),
      m_AudioClockRef(0.0), m_EndOfData(false), m_Data(nullptr), m_DataSize(0), m_ReadPos(0), m_StartTime(0.0),
      m_LastMovieTime(0.0), m_IsPlaying(false), m_Loop(false), m_Initialized(false), m_HasAudio(false),
      m_HasVorbisStream(false), m_HasVideo(false), m_HasTheoraStream(false), m_Duration(-1.0F), m_Texture(nullptr),
      m_WWW(nullptr), m_AudioChannel(nullptr)
{
    m_AudioBuffer = static_cast<int16_t*>(NERIN_MALLOC_ALIGNED(kMemAudioData, kAudioBufferSize, 16));
    ogg_sync_init(&m_Codec->sync);
}

MoviePlayback::~MoviePlayback()
{
    Cleanup();
    if (Object* clip = GetMovieAudioClip())
    {
        IMovieAudio* audio = GetIMovieAudio();
        if (audio != nullptr && audio->GetMoviePlayback(*clip) == this)
            audio->SetMoviePlayback(*clip, nullptr);
    }
    NERIN_FREE(kMemAudioData, m_AudioBuffer);
    ogg_sync_clear(&m_Codec->sync);
    if (m_WWW != nullptr)
        m_WWW->Release();
}

Object* MoviePlayback::GetMovieAudioClip() const
{
    Object* clip = m_AudioClip;
    return clip != nullptr && clip->IsDerivedFrom(ClassID(AudioClip)) ? clip : nullptr;
}

size_t MoviePlayback::ReadData()
{
    if (m_Data == nullptr || m_ReadPos >= m_DataSize)
        return 0;
    const size_t count = std::min(kReadChunk, m_DataSize - m_ReadPos);
    char* buffer = ogg_sync_buffer(&m_Codec->sync, long(count));
    if (buffer == nullptr)
        return 0;
    std::memcpy(buffer, m_Data + m_ReadPos, count);
    ogg_sync_wrote(&m_Codec->sync, long(count));
    m_ReadPos += count;
    return count;
}

void MoviePlayback::QueuePage()
{
    // Each stream takes only the pages of its own serial number.
    if (m_HasTheoraStream)
        ogg_stream_pagein(&m_Codec->theoraStream, &m_Codec->page);
    if (m_HasVorbisStream)
        ogg_stream_pagein(&m_Codec->vorbisStream, &m_Codec->page);
}

void MoviePlayback::ChangeMovieData(const uint8_t* data, size_t size)
{
    m_Data = data;
    m_DataSize = size;
}

bool MoviePlayback::LoadMovieData(IDownloadStream* download)
{
    if (download == nullptr)
        return false;
    download->Retain();
    if (m_WWW != nullptr)
        m_WWW->Release();
    m_WWW = download;

    download->LockPartialData();
    const size_t size = download->GetPartialSize();
    if (size < kMinimumStreamBytes)
    {
        download->UnlockPartialData();
        return false;
    }
    const bool loaded = LoadMovieData(download->GetPartialData(), size);
    download->UnlockPartialData();
    return loaded;
}

bool MoviePlayback::LoadMovieData(const uint8_t* data, size_t size)
{
    Cleanup();
    if (data == nullptr)
    {
        ErrorString("LoadMoveData got NULL!");
        return false;
    }
    MovieCodecState& codec = *m_Codec;
    theora_info_init(&codec.theoraInfo);
    theora_comment_init(&codec.theoraComment);
    vorbis_info_init(&codec.vorbisInfo);
    vorbis_comment_init(&codec.vorbisComment);
    m_Initialized = true;
    m_Data = data;
    m_DataSize = size;
    m_ReadPos = 0;
    // The search starts at the first byte, so nothing of an earlier attempt may stay in the sync layer (a
    // download that was too short for its headers is loaded again once it grew).
    ogg_sync_reset(&codec.sync);

    // The beginning pages of the streams come first; the first page that begins no stream ends them.
    int theoraHeaders = 0;
    int vorbisHeaders = 0;
    ogg_packet packet;
    bool searching = true;
    while (searching)
    {
        if (ReadData() == 0)
        {
            Cleanup();
            return false;
        }
        while (ogg_sync_pageout(&codec.sync, &codec.page) > 0)
        {
            if (!ogg_page_bos(&codec.page))
            {
                QueuePage();
                searching = false;
                break;
            }
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&codec.page));
            ogg_stream_pagein(&test, &codec.page);
            if (ogg_stream_packetout(&test, &packet) != 1)
            {
                ogg_stream_clear(&test);
                Cleanup();
                return false;
            }
            if (!m_HasTheoraStream && theora_decode_header(&codec.theoraInfo, &codec.theoraComment, &packet) >= 0)
            {
                codec.theoraStream = test;
                m_HasTheoraStream = true;
                theoraHeaders = 1;
            }
            else if (!m_HasVorbisStream &&
                     vorbis_synthesis_headerin(&codec.vorbisInfo, &codec.vorbisComment, &packet) >= 0)
            {
                codec.vorbisStream = test;
                m_HasVorbisStream = true;
                vorbisHeaders = 1;
            }
            else
            {
                ogg_stream_clear(&test);
            }
        }
    }

    while ((m_HasTheoraStream && theoraHeaders < 3) || (m_HasVorbisStream && vorbisHeaders < 3))
    {
        while (m_HasTheoraStream && theoraHeaders < 3)
        {
            const int got = ogg_stream_packetout(&codec.theoraStream, &packet);
            if (got == 0)
                break;
            if (got < 0 || theora_decode_header(&codec.theoraInfo, &codec.theoraComment, &packet) != 0)
            {
                printf_console("Error parsing Theora stream headers; corrupt stream?\n");
                Cleanup();
                return false;
            }
            ++theoraHeaders;
        }
        while (m_HasVorbisStream && vorbisHeaders < 3)
        {
            const int got = ogg_stream_packetout(&codec.vorbisStream, &packet);
            if (got == 0)
                break;
            if (got < 0 || vorbis_synthesis_headerin(&codec.vorbisInfo, &codec.vorbisComment, &packet) != 0)
            {
                printf_console("Error parsing Vorbis stream headers; corrupt stream?\n");
                Cleanup();
                return false;
            }
            ++vorbisHeaders;
        }
        if (ogg_sync_pageout(&codec.sync, &codec.page) > 0)
        {
            QueuePage();
        }
        else if (ReadData() == 0)
        {
            std::fprintf(stderr, "End of file while searching for codec headers.\n");
            Cleanup();
            return false;
        }
    }

    if (m_HasTheoraStream)
    {
        const theora_info& info = codec.theoraInfo;
        if (info.frame_width > kMaxPictureSide || info.frame_height > kMaxPictureSide || info.width > kMaxPictureSide + 16 ||
            info.height > kMaxPictureSide + 16)
        {
            ErrorString(Format("Movie picture of %ux%u is larger than %ux%u", unsigned(info.frame_width),
                               unsigned(info.frame_height), unsigned(kMaxPictureSide), unsigned(kMaxPictureSide)));
            Cleanup();
            return false;
        }
        if (theora_decode_init(&codec.theoraDecoder, &codec.theoraInfo) != 0)
        {
            printf_console("Error parsing Theora stream headers; corrupt stream?\n");
            Cleanup();
            return false;
        }
        m_HasVideo = true;
        char tag[] = "DURATION";
        ParseDuration(theora_comment_query(&codec.theoraComment, tag, 0), m_Duration);
    }
    else
    {
        theora_info_clear(&codec.theoraInfo);
        theora_comment_clear(&codec.theoraComment);
    }

    if (m_HasVorbisStream)
    {
        if (vorbis_synthesis_init(&codec.vorbisDsp, &codec.vorbisInfo) != 0)
        {
            printf_console("Error parsing Vorbis stream headers; corrupt stream?\n");
            Cleanup();
            return false;
        }
        vorbis_block_init(&codec.vorbisDsp, &codec.vorbisBlock);
        m_HasAudio = true;
        ParseDuration(vorbis_comment_query(&codec.vorbisComment, "DURATION", 0), m_Duration);
    }
    else
    {
        vorbis_info_clear(&codec.vorbisInfo);
        vorbis_comment_clear(&codec.vorbisComment);
    }

    // Pages read along with the headers go to their streams now: once all data has been read, the end of
    // the movie is judged by the streams alone, and a short movie is often read whole by now.
    while (ogg_sync_pageout(&codec.sync, &codec.page) > 0)
        QueuePage();

    m_StreamsReady = false;
    m_VideoFrameReady = false;
    m_AudioBufferReady = false;
    m_AudioBufferFill = 0;
    m_AudioGranulePos = -1;
    m_VideoFrameTime = 0.0;
    m_EndOfData = false;
    m_LastMovieTime = 0.0;
    m_AudioClockRef = 0.0;

    Object* clip = GetMovieAudioClip();
    IMovieAudio* audio = GetIMovieAudio();
    if (clip != nullptr && audio != nullptr && m_AudioChannel == nullptr)
    {
        audio->SetMoviePlayback(*clip, this);
        return audio->ReadyToPlay(*clip);
    }
    return true;
}

void MoviePlayback::Cleanup()
{
    if (!m_Initialized)
        return;
    MovieCodecState& codec = *m_Codec;
    if (m_HasAudio)
    {
        vorbis_block_clear(&codec.vorbisBlock);
        vorbis_dsp_clear(&codec.vorbisDsp);
    }
    if (m_HasVorbisStream)
        ogg_stream_clear(&codec.vorbisStream);
    if (m_HasVideo)
        theora_clear(&codec.theoraDecoder);
    if (m_HasTheoraStream)
        ogg_stream_clear(&codec.theoraStream);
    vorbis_comment_clear(&codec.vorbisComment);
    vorbis_info_clear(&codec.vorbisInfo);
    theora_comment_clear(&codec.theoraComment);
    theora_info_clear(&codec.theoraInfo);
    m_Initialized = false;
    m_HasAudio = false;
    m_HasVorbisStream = false;
    m_HasVideo = false;
    m_HasTheoraStream = false;
}

int MoviePlayback::GetMovieWidth() const
{
    return m_HasVideo ? int(m_Codec->theoraInfo.frame_width) : 0;
}

int MoviePlayback::GetMovieHeight() const
{
    return m_HasVideo ? int(m_Codec->theoraInfo.frame_height) : 0;
}

int MoviePlayback::GetMovieAudioRate() const
{
    return m_HasAudio ? int(m_Codec->vorbisInfo.rate) : 0;
}

int MoviePlayback::GetMovieAudioChannelCount() const
{
    return m_HasAudio ? m_Codec->vorbisInfo.channels : 0;
}

int MoviePlayback::GetMovieBitrate() const
{
    int64_t bitrate = 0;
    if (m_HasVideo)
        bitrate += m_Codec->theoraInfo.target_bitrate != 0 ? m_Codec->theoraInfo.target_bitrate : 500000;
    if (m_HasAudio)
    {
        const vorbis_info& info = m_Codec->vorbisInfo;
        if (info.bitrate_nominal > 0)
            bitrate += info.bitrate_nominal;
        else if (info.bitrate_upper > 0)
            bitrate += info.bitrate_upper;
    }
    return int(std::clamp<int64_t>(bitrate, 0, INT32_MAX));
}

double MoviePlayback::GetMovieTime(bool useAudioClock)
{
    double t;
    if (useAudioClock && m_HasAudio)
    {
        const double rate = double(m_Codec->vorbisInfo.rate);
        const double channels = double(m_Codec->vorbisInfo.channels);
        t = RealTime() - m_AudioClockRef + std::max(0.0, double(m_AudioGranulePos) / rate) -
            kClipQueueBytes / (rate * 2.0 * channels);
    }
    else
    {
        const double base = IsCapturingFrames() ? FrameTime() : RealTime();
        t = base - m_StartTime;
        if (t > m_LastMovieTime + kMaxClockStep || t < m_LastMovieTime)
        {
            const double d = t - m_LastMovieTime - kMaxClockStep;
            m_StartTime += d;
            t -= d;
        }
    }
    m_LastMovieTime = t;
    return t;
}

bool MoviePlayback::IsAudible() const
{
    return m_AudioChannel != nullptr && GetMovieAudioClip() != nullptr && m_AudioChannel->IsPlaying();
}

void MoviePlayback::DecodeAudio(bool audible)
{
    MovieCodecState& codec = *m_Codec;
    const int channels = codec.vorbisInfo.channels;
    // Whole sample frames only: with 3, 5, 6 or 7 channels a few bytes of the buffer stay unused.
    const int frameBytes = 2 * channels;
    while (m_HasAudio && audible && !m_AudioBufferReady)
    {
        float** pcm = nullptr;
        const int available = vorbis_synthesis_pcmout(&codec.vorbisDsp, &pcm);
        if (available > 0)
        {
            const int room = (kAudioBufferSize - m_AudioBufferFill) / frameBytes;
            const int taken = std::min(available, room);
            ConvertMovieSamplesToPCM16(pcm, channels, taken,
                                       m_AudioBuffer + m_AudioBufferFill / int(sizeof(int16_t)));
            vorbis_synthesis_read(&codec.vorbisDsp, taken);
            m_AudioBufferFill += taken * frameBytes;
            if (kAudioBufferSize - m_AudioBufferFill < frameBytes)
                m_AudioBufferReady = true;
            if (codec.vorbisDsp.granulepos >= 0)
                m_AudioGranulePos = codec.vorbisDsp.granulepos - available + taken;
            else
                m_AudioGranulePos += taken;
            m_AudioClockRef = RealTime();
            continue;
        }
        ogg_packet packet;
        if (ogg_stream_packetout(&codec.vorbisStream, &packet) <= 0)
            break;
        if (vorbis_synthesis(&codec.vorbisBlock, &packet) == 0)
            vorbis_synthesis_blockin(&codec.vorbisDsp, &codec.vorbisBlock);
    }
}

bool MoviePlayback::MovieStreamImage()
{
    if (m_Data == nullptr || (!m_HasAudio && !m_HasVideo))
        return false;
    MovieCodecState& codec = *m_Codec;
    const bool audible = IsAudible();
    Object* clip = audible ? GetMovieAudioClip() : nullptr;
    IMovieAudio* audio = GetIMovieAudio();

    for (;;)
    {
        DecodeAudio(audible);

        while (m_HasVideo && !m_VideoFrameReady)
        {
            ogg_packet packet;
            if (ogg_stream_packetout(&codec.theoraStream, &packet) <= 0)
                break;
            const bool decoded = theora_decode_packetin(&codec.theoraDecoder, &packet) == 0;
            m_VideoFrameTime = theora_granule_time(&codec.theoraDecoder, codec.theoraDecoder.granulepos);
            // A frame whose time has passed is dropped and the next one decoded.
            if (decoded && GetMovieTime(audible) <= m_VideoFrameTime)
                m_VideoFrameReady = true;
        }

        if (!m_VideoFrameReady && (!m_AudioBufferReady || !audible) && AllDataRead())
        {
            m_EndOfData = true;
            return false;
        }

        const bool needVideo = m_HasVideo && !m_VideoFrameReady;
        const bool needAudio = m_HasAudio && audible && !m_AudioBufferReady;
        if (needVideo || needAudio)
        {
            ReadData();
            while (ogg_sync_pageout(&codec.sync, &codec.page) > 0)
            {
                QueuePage();
                m_EndOfData = false;
            }
        }

        if (!m_StreamsReady)
        {
            const bool videoReady = !m_HasVideo || m_VideoFrameReady;
            const bool audioReady = !m_HasAudio || !audible || m_AudioBufferReady;
            if ((videoReady && audioReady) || AllDataRead())
                m_StreamsReady = true;
        }
        if (!m_StreamsReady)
            continue;

        if (m_AudioBufferReady && audible && clip != nullptr && audio != nullptr)
        {
            if (audio->QueueAudioData(*clip, m_AudioBuffer, size_t(m_AudioBufferFill)))
            {
                m_AudioBufferFill = 0;
                m_AudioBufferReady = false;
            }
        }

        if (m_VideoFrameReady && GetMovieTime(audible) >= m_VideoFrameTime)
        {
            yuv_buffer yuv;
            if (m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr &&
                theora_decode_YUVout(&codec.theoraDecoder, &yuv) == 0)
            {
                YuvFrame frame;
                frame.y = yuv.y;
                frame.u = yuv.u;
                frame.v = yuv.v;
                frame.width = int(codec.theoraInfo.frame_width);
                frame.height = int(codec.theoraInfo.frame_height);
                frame.yStride = yuv.y_stride;
                frame.uvStride = yuv.uv_stride;
                frame.offsetX = int(codec.theoraInfo.offset_x);
                frame.offsetY = int(codec.theoraInfo.offset_y);
                frame.uvStep = 1;
                m_Texture->YuvToRgb(frame);
            }
            m_VideoFrameReady = false;
            return true;
        }

        // A buffer the clip refused waits for the next update; so does a frame that is not due yet.
        if (m_AudioBufferReady && audible)
            return false;
        if (m_VideoFrameReady || !m_HasVideo)
            return false;
    }
}

bool MoviePlayback::Update()
{
    if ((!m_HasAudio && !m_HasVideo) || !m_IsPlaying)
        return false;
    if (m_WWW != nullptr)
    {
        // The download may have grown (and moved) since the last frame.
        m_WWW->LockPartialData();
        ChangeMovieData(m_WWW->GetPartialData(), m_WWW->GetPartialSize());
    }
    const bool result = MovieStreamImage() && m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr;
    bool atEnd = m_EndOfData;
    if (m_WWW != nullptr)
    {
        atEnd = m_EndOfData && m_WWW->IsDone();
        m_WWW->UnlockPartialData();
    }
    if (atEnd)
    {
        if (m_Loop)
        {
            Rewind();
        }
        else
        {
            m_IsPlaying = false;
            PauseAudioAndClearQueue();
        }
    }
    return result;
}

void MoviePlayback::PauseAudio()
{
    if (m_AudioChannel == nullptr)
        return;
    Object* source = m_AudioChannel->GetUserData();
    IMovieAudio* audio = GetIMovieAudio();
    if (source != nullptr && audio != nullptr)
        audio->PauseSource(*source);
    else
        m_AudioChannel->SetPaused(true);
}

void MoviePlayback::PauseAudioAndClearQueue()
{
    PauseAudio();
    Object* clip = GetMovieAudioClip();
    IMovieAudio* audio = GetIMovieAudio();
    if (clip != nullptr && audio != nullptr)
        audio->ClearQueue(*clip);
}

void MoviePlayback::Rewind()
{
    Cleanup();
    ogg_sync_reset(&m_Codec->sync);
    if (m_WWW != nullptr)
    {
        m_WWW->LockPartialData();
        LoadMovieData(m_WWW->GetPartialData(), m_WWW->GetPartialSize());
        m_WWW->UnlockPartialData();
    }
    else
    {
        LoadMovieData(m_Data, m_DataSize);
    }
    m_StartTime = FrameTime();
}

void MoviePlayback::Play()
{
    m_IsPlaying = true;
    if (m_AudioChannel != nullptr && GetMovieAudioClip() != nullptr)
        m_AudioChannel->SetPaused(false);
}

void MoviePlayback::Pause()
{
    m_IsPlaying = false;
    PauseAudio();
}

void MoviePlayback::Stop()
{
    m_IsPlaying = false;
    if (m_AudioChannel != nullptr && GetMovieAudioClip() != nullptr)
    {
        if (IMovieAudio* audio = GetIMovieAudio())
            audio->ClearQueue(*GetMovieAudioClip());
        PauseAudio();
    }
    Rewind();
}

void MoviePlayback::SetAudioChannel(IAudioChannel* channel)
{
    m_AudioChannel = channel;
    if (channel == nullptr)
        return;
    unsigned mode = channel->GetMode();
    mode &= ~unsigned(IAudioChannel::kModeLoopOff | IAudioChannel::kModeLoopNormal | IAudioChannel::kMode2D |
                      IAudioChannel::kMode3D);
    mode |= IAudioChannel::kMode2D | (m_Loop ? IAudioChannel::kModeLoopNormal : IAudioChannel::kModeLoopOff);
    channel->SetMode(mode);
}

void MoviePlayback::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_AudioChannel == nullptr)
        return;
    unsigned mode = m_AudioChannel->GetMode();
    mode &= ~unsigned(IAudioChannel::kModeLoopOff | IAudioChannel::kModeLoopNormal);
    mode |= loop ? IAudioChannel::kModeLoopNormal : IAudioChannel::kModeLoopOff;
    m_AudioChannel->SetMode(mode);
}
