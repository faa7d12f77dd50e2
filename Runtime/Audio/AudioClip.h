#pragma once
// AudioClip: the sound asset. It holds the encoded file bytes (or where they lie in a resource file) and
// the settings that decide how the kit opens them, and it owns the kit sounds made from them: one current
// sound, or for a clip that streams one sound per channel handed out (a streamed sound feeds one
// channel at a time). A decoded or compressed sample no longer needs the bytes and frees them; a stream
// from memory keeps them.
//
// Sources ask the clip for a fresh paused channel each time they play. The manager releases every clip's
// sounds when it closes the kit and reloads them when it restarts it. LoadSound may run on the loading
// thread (AwakeFromLoadThreaded); everything else runs on the main thread. A clip fed by a download
// (InitStream) holds a reference to it and gets its sound once the download has completed, from a copy of
// its bytes: this player's kit reads no download while it still arrives. Clips fed by a movie have no
// sound until the movie attaches its sound track (SetMoviePlayback): then it is an endless 16-bit user
// stream that the kit reads from the movie queue, silent while the queue holds too little. A script-generated clip (CreateUserSound) is a float user sound whose samples
// come from its script's reader: once, when the sound is made, or on the kit's stream thread while a
// streamed one plays. A recording's clip holds the kit sound the recording writes into (InitWSound).

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/AudioKit/AudioKitHandles.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AudioKitCreateInfo;
class AudioManager;
class IDownloadStream;
class MoviePlayback;

class AudioClip : public NamedObject
{
    NERIN_DECLARE_OBJECT(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE(AudioClip)
public:
    enum StreamMode
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamFromDisc = 2
    };

    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    void AwakeFromLoadThreaded() override;
    int GetRuntimeMemorySize() const override;

    // Sound type for a file extension, compared without case; 0 for anything outside the table.
    static int GetFormatFromExtension(const std::string& extension);
    // The type is known and not MPEG.
    static bool IsFormatSupportedByPlatform(const std::string& extension);

    // The kit mode bits and creation info the clip's sounds are made with.
    uint32_t GetMode() const;
    AudioKitCreateInfo GetExInfo() const;
    // One new sound, or null; see the .cpp for the kinds of clip.
    AudioKitSound CreateSound();
    // Drops all sounds and makes the current one afresh; false when none could be made.
    bool LoadSound();
    // A new paused channel playing the clip, or null.
    AudioKitChannel CreateChannel();
    bool ReadyToPlay();
    // After a kit restart: LoadSound when the bytes are still held, else the data file is read again.
    void Reload();
    // Stops and releases every sound of the clip.
    void Cleanup();
    void ReleaseSound();

    // Makes the clip play the download at `url`: the type (0: from the URL's extension) must be known, and
    // neither tracker files streamed in real time nor MPEG are accepted; a refusal is logged and gives
    // false. Otherwise the clip retains the download and runs LoadSound, which succeeds once the download
    // is complete (ReadyToPlay tries again); a realtime clip streams from the first bytes that arrived, and
    // each play starts a new stream from the download's start.
    bool InitStream(IDownloadStream* download, const std::string& url, bool realtime, int type);
    // The kit's file callbacks of a realtime download clip; the name is the download, the handle too, and
    // the user data the read position and estimated size (the open's user data in is the clip). Open
    // answers kAudioKitErrNotReady while nothing has arrived; a read beyond the bytes that arrived answers
    // kAudioKitErrNotReady, one that comes up short kAudioKitErrFileEof; a realtime clip refuses to seek.
    // Any thread; they never block beyond the download's data lock.
    static int WWWOpen(const void* name, bool unicode, unsigned* fileSize, void** handle, void** userData);
    static int WWWRead(void* handle, void* buffer, unsigned size, unsigned* read, void* userData);
    static int WWWSeek(void* handle, unsigned position, void* userData);
    static int WWWClose(void* handle, void* userData);
    IDownloadStream* GetDownload() const { return m_Download; }
    bool IsRealtime() const { return m_Realtime; }
    void Set3D(bool threeD) { m_3D = threeD; }

    // Makes the clip script-generated: `lengthSamples` frames of `channels` floats at `frequency`, read
    // through the clip's script reader and position callbacks, streamed or made whole at once. True.
    bool CreateUserSound(const std::string& name, int lengthSamples, int channels, int frequency, bool threeD, bool stream);
    // Resolves the script callbacks against the clip's script object.
    void CreateScriptCallback();
    bool IsScriptGenerated() const { return m_ScriptGenerated; }
    // The kit's callbacks of a script-generated clip (kit threads); kAudioKitOk always.
    static int ScriptPCMReadCallback(void* clip, void* data, unsigned bytes);
    static int ScriptPCMSetPositionCallback(void* clip, unsigned position, uint32_t timeUnit);
    // Movie clips. InitMovieStream makes the clip wait for the movie's sound track (it has no sound before
    // SetMoviePlayback); SetMoviePlayback takes the track's channels and rate, 16-bit PCM, and null detaches.
    void InitMovieStream(MoviePlayback* movie);
    void SetMoviePlayback(MoviePlayback* movie);
    MoviePlayback* GetMoviePlayback() const { return m_MoviePlayback; }
    static int MoviePCMReadCallback(void* clip, void* data, unsigned bytes);

    // Takes over a kit sound made elsewhere (a recording's buffer) as the clip's one sound.
    void InitWSound(AudioKitSound sound);

    // Copies the bytes, stores the settings, then LoadSound.
    bool SetAudioData(const uint8_t* bytes, size_t size, bool threeD, bool hardware, int streamMode, bool external, int type, int format);

    float GetLengthSec() const;
    unsigned GetLength() const;
    unsigned GetSampleCount() const;
    unsigned GetSize() const;
    bool IsKitStream() const;
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetBitRate() const { return m_BitsPerSample * m_Frequency; }
    bool IsOggCompressible() const { return m_Type == 20 && m_Format != 4; }
    const dynamic_array<uint8_t>& GetAudioData() const { return m_AudioData; }
    const StreamingInfo& GetStreamingInfo() const { return m_StreamingInfo; }
    AudioKitSound GetSound() const { return m_Sound; }
    size_t GetStreamCacheSize() const { return m_StreamCache.size(); }
    bool Is3D() const { return m_3D; }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    int GetStreamMode() const { return m_Stream; }
    int GetOpenState() const { return m_OpenState; }

    // Samples as normalised floats, in frames (one value per channel, interleaved), from frame `offset`:
    // `destination` and `source` hold samples × channels floats. Nothing without a sound; a streamed
    // sound is refused with an error; a request longer than the clip is cut to the clip with a warning; a
    // region running past the end wraps to the start. Writing clamps to the format's range.
    void GetData(float* destination, int samples, int offsetSamples);
    void SetData(const float* source, int samples, int offsetSamples);

    // The movie sound queue: decoded 16-bit PCM waiting for the kit, always under 65536 bytes. Any thread,
    // under the clip's queue mutex. Queueing that would reach 65536 bytes is refused (false, nothing queued);
    // taking `size` bytes succeeds only when that many are queued.
    bool QueueAudioData(const void* bytes, size_t size);
    bool GetQueuedAudioData(void* destination, size_t size);
    void ClearQueue();
    size_t GetQueuedAudioSize();
    // The kit's read of a movie clip's sound: kAudioKitOk with `buffer` filled from the queue, or
    // kAudioKitErrNotReady with the buffer untouched when fewer than `size` bytes are queued.
    int ReadMovieAudio(void* buffer, unsigned size);

    // Wraps 16-bit PCM into a 44-byte RIFF/WAVE header and makes it the clip's bytes (WAV, PCM16).
    void ConvertOldAsset(int frequency, int size, int channels, int bitsPerSample, const uint8_t* bytes);

private:
    template<class TransferFunction>
    void TransferOldVersion(TransferFunction& transfer);
    void DropAllSounds();
    void ReportRefusedData(const AudioManager& manager);
    void ReadSoundProperties();
    AudioKitChannel GetCachedChannel();
    AudioKitSound CreateSoundFromDownload();

    int32_t m_Format;
    int32_t m_Type;
    bool m_3D;
    bool m_UseHardware;
    int32_t m_Stream;
    dynamic_array<uint8_t> m_AudioData;

    int m_Frequency;
    int m_Channels;
    int m_BitsPerSample;
    StreamingInfo m_StreamingInfo;
    bool m_ExternalStream;
    IDownloadStream* m_Download = nullptr;
    bool m_Realtime = false;
    AudioKitSound m_Sound;
    int m_OpenState;
    std::vector<std::pair<AudioKitSound, AudioKitChannel>> m_StreamCache;
    MoviePlayback* m_MoviePlayback = nullptr;
    bool m_ScriptGenerated = false;
    bool m_ScriptStream = false;
    bool m_ScriptCallbacks = false;
    int m_ScriptLength = 0;
    bool m_OwnsForeignSound = false;
    // The kit refused the clip's stored bytes and that was logged; set again only by new bytes.
    bool m_RefusalLogged = false;
    std::recursive_mutex m_QueueMutex;
    std::vector<uint8_t> m_MovieAudioQueue;
};

// Converts the samples of `format` (an AudioKitSoundFormat) from `begin` to `end` into floats: integers
// times 2^-(bits - 1), floats copied. False, with the error "Conversion from this format NOT supported"
// and nothing converted, for other formats.
bool ArrayToNormFloat(int format, const uint8_t* begin, const uint8_t* end, float* destination);
// The inverse: `count` floats into samples of `format`, each clamped to the format's range (so +1.0 gives
// the largest sample, not the most negative). False for formats it does not write (24-bit PCM and others).
bool NormFloatToArray(int format, const float* source, size_t count, uint8_t* destination);

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            TransferOldVersion(transfer);
            return;
        }
    }
    transfer.Transfer(m_Format, "m_Format", TransferMetaFlags(16));
    transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(16));
    transfer.Transfer(m_3D, "m_3D", TransferMetaFlags(16));
    transfer.Transfer(m_UseHardware, "m_UseHardware", TransferMetaFlags(16));
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", TransferMetaFlags(16));
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>> || std::is_same_v<TransferFunction, StreamedBinaryRead<true>>)
    {
        // A clip that streams from disc keeps its bytes in the streamed resource file when there is one.
        m_StreamingInfo = StreamingInfo();
        if (m_Stream == kStreamFromDisc)
            transfer.GetCachedReader().SetActiveResourceImage(kResourceImageGroupStreamed);
        const bool streaming = transfer.ReadStreamingInfo(&m_StreamingInfo);
        transfer.GetCachedReader().ClearActiveResourceImage();
        if (streaming)
            return;
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

template<class TransferFunction>
void AudioClip::TransferOldVersion(TransferFunction& transfer)
{
    // Versions 1 to 3, read through the type tree alone (SafeBinaryRead).
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        static const int kFormatToKitFormat[] = {0, 1, 2, 1, 2, 2};
        static const int kFormatToKitType[] = {0, 16, 16, 16, 16, 14};
        transfer.Transfer(m_Format, "m_Format");
        if (transfer.IsOldVersion(3))
        {
            transfer.Transfer(m_Type, "m_Type");
            transfer.Transfer(m_3D, "m_3D");
            transfer.Transfer(m_AudioData, "m_AudioData");
            bool decompressOnLoad = false;
            transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
            m_Stream = decompressOnLoad ? kDecompressOnLoad : kCompressedInMemory;
            return;
        }
        int32_t frequency = 0;
        transfer.Transfer(frequency, transfer.IsOldVersion(2) ? "m_Frequency" : "m_Freq");
        uint32_t size = 0;
        transfer.Transfer(size, "m_Size");
        int32_t length = 0;
        transfer.TransferTypeless(&length, "audio data");
        dynamic_array<uint8_t> bytes(kMemAudio);
        if (length > 0)
        {
            bytes.resize_uninitialized(size_t(length));
            transfer.TransferTypelessData(uint32_t(length), bytes.data());
        }
        bool decompressOnLoad = false;
        transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
        m_Stream = decompressOnLoad ? kDecompressOnLoad : kCompressedInMemory;
        const int code = m_Format >= 0 && m_Format <= 5 ? m_Format : 0;
        m_Format = kFormatToKitFormat[code];
        m_Type = kFormatToKitType[code];
        if (transfer.ConvertEndianess() && m_Type != 14 && m_Format == 2)
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                std::swap(bytes[i], bytes[i + 1]);
        int channels = code == 1 || code == 2 ? 1 : 2;
        // The channel byte of an Ogg stream's first page carrying its Vorbis identification header.
        if (code == 5 && bytes.size() > 39 && std::memcmp(bytes.data(), "OggS", 4) == 0 && bytes[4] == 0 && (bytes[5] & 0x07) == 0x02 &&
            bytes[28] == 1 && std::memcmp(bytes.data() + 29, "vorbis", 6) == 0)
            channels = bytes[39];
        m_3D = channels == 1;
        m_Channels = channels;
        m_Frequency = frequency;
        if (code == 5)
            m_AudioData.swap(bytes);
        else
            ConvertOldAsset(frequency, int(bytes.size()), channels, 16, bytes.data());
    }
}

void RegisterClass_AudioClip();
