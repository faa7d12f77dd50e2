#include "Runtime/AudioKit/AudioDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisfile.h>

#include "Runtime/AudioKit/AudioKit.h"

namespace
{
    class MemorySource : public ByteSource
    {
    public:
        MemorySource(const void* data, size_t size, bool borrow)
        {
            if (borrow)
                m_Data = static_cast<const uint8_t*>(data);
            else
            {
                m_Copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
                m_Data = m_Copy.data();
            }
            m_Size = size;
        }
        uint64_t Size() const override { return m_Size; }
        size_t ReadAt(uint64_t offset, void* destination, size_t count) const override
        {
            if (offset >= m_Size)
                return 0;
            const size_t n = size_t(std::min<uint64_t>(count, m_Size - offset));
            std::memcpy(destination, m_Data + offset, n);
            return n;
        }
        const uint8_t* Data() const override { return m_Data; }

    private:
        KitVector<uint8_t> m_Copy;
        const uint8_t* m_Data = nullptr;
        size_t m_Size = 0;
    };

    class FileSource : public ByteSource
    {
    public:
        FileSource(int fd, uint64_t offset, uint64_t length) : m_Fd(fd), m_Offset(offset), m_Size(length) {}
        ~FileSource() override { ::close(m_Fd); }
        uint64_t Size() const override { return m_Size; }
        size_t ReadAt(uint64_t offset, void* destination, size_t count) const override
        {
            if (offset >= m_Size)
                return 0;
            size_t n = size_t(std::min<uint64_t>(count, m_Size - offset));
            size_t done = 0;
            while (done < n)
            {
                const ssize_t r = ::pread(m_Fd, static_cast<char*>(destination) + done, n - done, off_t(m_Offset + offset + done));
                if (r <= 0)
                    break;
                done += size_t(r);
            }
            return done;
        }

    private:
        int m_Fd;
        uint64_t m_Offset;
        uint64_t m_Size;
    };

    // A caller's file read through its callbacks, front to back. The first kKeepBytes read stay (format
    // probes read the start again), and so do the last ones (a decoder that stopped at a partial frame
    // reads it again); any other step back is a seek, which the file may refuse.
    class CallbackSource : public ByteSource
    {
    public:
        static constexpr size_t kKeepBytes = 64 * 1024;

        CallbackSource(const AudioKitCreateInfo& info, void* handle, void* userData, unsigned size)
            : m_Close(info.fileClose), m_Read(info.fileRead), m_Seek(info.fileSeek), m_Handle(handle), m_UserData(userData), m_Size(size)
        {
            m_Seekable = m_Seek(m_Handle, 0, m_UserData) == kAudioKitOk;
        }
        ~CallbackSource() override { m_Close(m_Handle, m_UserData); }
        uint64_t Size() const override { return m_Size; }
        bool IsWaiting() const override { return m_Waiting; }
        bool CanSeek() const override { return m_Seekable; }
        size_t ReadAt(uint64_t offset, void* destination, size_t count) const override
        {
            m_Waiting = false;
            auto* out = static_cast<uint8_t*>(destination);
            size_t done = 0;
            while (done < count)
            {
                const uint64_t at = offset + done;
                const size_t want = count - done;
                if (at < m_Head.size())
                {
                    const size_t n = std::min<size_t>(want, size_t(m_Head.size() - at));
                    std::memcpy(out + done, m_Head.data() + at, n);
                    done += n;
                }
                else if (at >= m_TailStart && at < m_Position)
                {
                    const size_t n = std::min<size_t>(want, size_t(m_Position - at));
                    std::memcpy(out + done, m_Tail.data() + (at - m_TailStart), n);
                    done += n;
                }
                else if (at < m_TailStart)
                {
                    if (!SeekTo(at))
                        break;
                }
                else if (at > m_Position)
                {
                    uint8_t skipped[4096];
                    const size_t n = size_t(std::min<uint64_t>(at - m_Position, sizeof(skipped)));
                    if (Fetch(skipped, n) != n)
                        break;
                }
                else
                {
                    const size_t n = std::min<size_t>(want, size_t(1) << 20);
                    const size_t got = Fetch(out + done, n);
                    done += got;
                    if (got != n)
                        break;
                }
            }
            return done;
        }

    private:
        // Reads at the file's position into `destination` and keeps what it read.
        size_t Fetch(uint8_t* destination, size_t count) const
        {
            unsigned got = 0;
            const int r = m_Read(m_Handle, destination, unsigned(count), &got, m_UserData);
            if (r != kAudioKitOk && r != kAudioKitErrFileEof)
                got = 0;
            got = std::min<unsigned>(got, unsigned(count));
            if (got < count)
                m_Waiting = r == kAudioKitErrNotReady || m_Position + got < m_Size;
            if (m_Position == m_Head.size() && m_Head.size() < kKeepBytes)
                m_Head.insert(m_Head.end(), destination, destination + std::min<size_t>(got, kKeepBytes - m_Head.size()));
            m_Tail.insert(m_Tail.end(), destination, destination + got);
            m_Position += got;
            if (m_Tail.size() > 2 * kKeepBytes)
            {
                const size_t drop = m_Tail.size() - kKeepBytes;
                m_Tail.erase(m_Tail.begin(), m_Tail.begin() + ptrdiff_t(drop));
                m_TailStart += drop;
            }
            return got;
        }
        bool SeekTo(uint64_t position) const
        {
            if (!m_Seekable || position > UINT32_MAX || m_Seek(m_Handle, unsigned(position), m_UserData) != kAudioKitOk)
                return false;
            m_Position = m_TailStart = position;
            m_Tail.clear();
            return true;
        }

        AudioKitFileCloseCallback m_Close;
        AudioKitFileReadCallback m_Read;
        AudioKitFileSeekCallback m_Seek;
        void* m_Handle;
        void* m_UserData;
        uint64_t m_Size;
        bool m_Seekable = false;
        mutable KitVector<uint8_t> m_Head;
        mutable KitVector<uint8_t> m_Tail;
        mutable uint64_t m_TailStart = 0;
        mutable uint64_t m_Position = 0;
        mutable bool m_Waiting = false;
    };

    uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
    uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
    uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
    uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

    // Interleaved integer or float PCM at a byte range of the source.
    class PcmDecoder : public AudioDecoder
    {
    public:
        PcmDecoder(std::shared_ptr<ByteSource> source, uint64_t dataOffset, bool bigEndian, bool unsigned8)
            : m_Source(std::move(source)), m_DataOffset(dataOffset), m_BigEndian(bigEndian), m_Unsigned8(unsigned8)
        {
        }
        int64_t Read(float* out, int64_t frames) override
        {
            const int frameBytes = channels * bits / 8;
            frames = std::min(frames, lengthFrames - m_Frame);
            int64_t done = 0;
            uint8_t buffer[4096];
            const int64_t framesPerChunk = int64_t(sizeof(buffer)) / frameBytes;
            while (done < frames)
            {
                const int64_t n = std::min(frames - done, framesPerChunk);
                const size_t bytes = size_t(n * frameBytes);
                const size_t got = m_Source->ReadAt(m_DataOffset + uint64_t(m_Frame) * frameBytes, buffer, bytes);
                if (got != bytes)
                {
                    // A file still arriving: the whole frames that came, and the rest later.
                    if (!m_Source->IsWaiting())
                        return -1;
                    const int64_t whole = int64_t(got) / frameBytes;
                    Convert(buffer, out + done * channels, whole * channels);
                    done += whole;
                    m_Frame += whole;
                    return done > 0 ? done : kAudioDecoderNotReady;
                }
                Convert(buffer, out + done * channels, n * channels);
                done += n;
                m_Frame += n;
            }
            return done;
        }
        bool Seek(int64_t frame) override
        {
            // A file that cannot seek is read on forward only.
            if (frame < 0 || frame > lengthFrames || (frame < m_Frame && m_Source != nullptr && !m_Source->CanSeek()))
                return false;
            m_Frame = frame;
            return true;
        }

    protected:
        void Convert(const uint8_t* in, float* out, int64_t count) const
        {
            for (int64_t i = 0; i < count; ++i)
            {
                const uint8_t* p = in + i * (bits / 8);
                switch (format)
                {
                    case kAudioKitFormatPcm8:
                        out[i] = m_Unsigned8 ? (float(p[0]) - 128.0F) / 128.0F : float(int8_t(p[0])) / 128.0F;
                        break;
                    case kAudioKitFormatPcm16:
                        out[i] = float(int16_t(m_BigEndian ? Be16(p) : Le16(p))) / 32768.0F;
                        break;
                    case kAudioKitFormatPcm24:
                    {
                        const uint32_t u = m_BigEndian ? (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8)
                                                       : (uint32_t(p[2]) << 24 | p[1] << 16 | p[0] << 8);
                        out[i] = float(double(int32_t(u)) / 2147483648.0);
                        break;
                    }
                    case kAudioKitFormatPcm32:
                        out[i] = float(double(int32_t(m_BigEndian ? Be32(p) : Le32(p))) / 2147483648.0);
                        break;
                    default:
                    {
                        const uint32_t u = m_BigEndian ? Be32(p) : Le32(p);
                        float f;
                        std::memcpy(&f, &u, 4);
                        out[i] = std::isfinite(f) ? f : 0.0F;
                        break;
                    }
                }
            }
        }

        std::shared_ptr<ByteSource> m_Source;
        uint64_t m_DataOffset;
        bool m_BigEndian;
        bool m_Unsigned8;
        int64_t m_Frame = 0;
    };

    // A user sound's samples come from its read callback, its restarts go to its position callback; without
    // a read callback it is silence (a buffer others fill, such as a recording's).
    class UserDecoder : public PcmDecoder
    {
    public:
        explicit UserDecoder(const AudioKitCreateInfo& info)
            : PcmDecoder(nullptr, 0, false, false), m_Read(info.pcmRead), m_SetPosition(info.pcmSetPosition), m_UserData(info.userData)
        {
        }
        int64_t Read(float* out, int64_t frames) override
        {
            if (lengthFrames >= 0)
                frames = std::min(frames, lengthFrames - m_Frame);
            if (frames <= 0)
                return 0;
            if (m_Read == nullptr)
            {
                std::fill(out, out + frames * channels, 0.0F);
                m_Frame += frames;
                return frames;
            }
            const size_t bytes = size_t(frames) * size_t(channels) * size_t(bits / 8);
            if (m_Bytes.size() < bytes)
                m_Bytes.resize(bytes);
            std::fill(m_Bytes.begin(), m_Bytes.begin() + ptrdiff_t(bytes), uint8_t(0));
            const int r = m_Read(m_UserData, m_Bytes.data(), unsigned(bytes));
            if (r == kAudioKitErrNotReady)
                return kAudioDecoderNotReady;
            if (r != kAudioKitOk)
                return -1;
            Convert(m_Bytes.data(), out, frames * channels);
            m_Frame += frames;
            return frames;
        }
        bool Seek(int64_t frame) override
        {
            if (frame < 0 || (lengthFrames >= 0 && frame > lengthFrames))
                return false;
            if (m_SetPosition != nullptr)
                m_SetPosition(m_UserData, unsigned(frame), kAudioKitTimeUnitPcm);
            m_Frame = frame;
            return true;
        }

    private:
        AudioKitPCMReadCallback m_Read;
        AudioKitPCMSetPositionCallback m_SetPosition;
        void* m_UserData;
        KitVector<uint8_t> m_Bytes;
    };

    int FormatForBits(int bits, bool isFloat)
    {
        if (isFloat)
            return bits == 32 ? kAudioKitFormatPcmFloat : kAudioKitFormatNone;
        switch (bits)
        {
            case 8: return kAudioKitFormatPcm8;
            case 16: return kAudioKitFormatPcm16;
            case 24: return kAudioKitFormatPcm24;
            case 32: return kAudioKitFormatPcm32;
            default: return kAudioKitFormatNone;
        }
    }

    int BitsForFormat(int format)
    {
        static const int kBits[] = {0, 8, 16, 24, 32, 32};
        return format >= 0 && format <= kAudioKitFormatPcmFloat ? kBits[format] : 0;
    }

    bool ValidShape(int channels, int rate) { return channels >= 1 && channels <= kMaxDecoderChannels && rate >= 1 && rate <= kMaxDecoderRate; }

    std::unique_ptr<AudioDecoder> MakePcm(const std::shared_ptr<ByteSource>& source, int type, int format, int channels, int rate,
                                          uint64_t dataOffset, uint64_t dataBytes, bool bigEndian, bool unsigned8, int* result)
    {
        const int bits = BitsForFormat(format);
        if (bits == 0 || !ValidShape(channels, rate))
        {
            *result = kAudioKitErrFormat;
            return nullptr;
        }
        auto decoder = std::make_unique<PcmDecoder>(source, dataOffset, bigEndian, unsigned8);
        decoder->type = type;
        decoder->format = format;
        decoder->bits = bits;
        decoder->channels = channels;
        decoder->sampleRate = rate;
        decoder->lengthFrames = int64_t(dataBytes / uint64_t(channels * bits / 8));
        return decoder;
    }

    // RIFF WAVE: "fmt " (PCM, float or extensible) and "data"; a chunk that claims more bytes than the
    // file holds makes the file unreadable.
    std::unique_ptr<AudioDecoder> OpenWav(const std::shared_ptr<ByteSource>& source, int* result)
    {
        *result = kAudioKitErrFormat;
        uint8_t header[12];
        if (source->ReadAt(0, header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
            return nullptr;
        const uint64_t end = source->Size();
        uint64_t position = 12;
        int tag = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
        bool haveFormat = false;
        while (position + 8 <= end)
        {
            uint8_t chunk[8];
            if (source->ReadAt(position, chunk, 8) != 8)
                return nullptr;
            const uint64_t size = Le32(chunk + 4);
            const uint64_t body = position + 8;
            if (body + size > end)
                return nullptr;
            if (std::memcmp(chunk, "fmt ", 4) == 0)
            {
                uint8_t f[40] = {};
                if (size < 16 || source->ReadAt(body, f, size_t(std::min<uint64_t>(size, 40))) != std::min<uint64_t>(size, 40))
                    return nullptr;
                tag = Le16(f);
                channels = Le16(f + 2);
                rate = int(Le32(f + 4));
                blockAlign = Le16(f + 12);
                bits = Le16(f + 14);
                if (tag == 0xFFFE)
                {
                    if (size < 40)
                        return nullptr;
                    tag = Le16(f + 24); // the sub-format GUID's first two bytes
                }
                haveFormat = true;
            }
            else if (std::memcmp(chunk, "data", 4) == 0)
            {
                if (!haveFormat || (tag != 1 && tag != 3))
                    return nullptr;
                const int format = FormatForBits(bits, tag == 3);
                if (format == kAudioKitFormatNone || blockAlign != channels * bits / 8)
                    return nullptr;
                return MakePcm(source, kAudioKitTypeWav, format, channels, rate, body, size, false, true, result);
            }
            position = body + size + (size & 1);
        }
        return nullptr;
    }

    // The 80-bit extended float of the AIFF rate; 0 for values out of range.
    double Extended80(const uint8_t* p)
    {
        const int exponent = ((p[0] & 0x7F) << 8) | p[1];
        uint64_t mantissa = 0;
        for (int i = 0; i < 8; ++i)
            mantissa = (mantissa << 8) | p[2 + i];
        if (exponent == 0 || exponent == 0x7FFF || (p[0] & 0x80) != 0)
            return 0.0;
        return std::ldexp(double(mantissa), exponent - 16383 - 63);
    }

    // FORM AIFF and AIFC (uncompressed "NONE", little-endian "sowt", float "fl32"): "COMM" and "SSND".
    std::unique_ptr<AudioDecoder> OpenAiff(const std::shared_ptr<ByteSource>& source, int* result)
    {
        *result = kAudioKitErrFormat;
        uint8_t header[12];
        if (source->ReadAt(0, header, 12) != 12 || std::memcmp(header, "FORM", 4) != 0)
            return nullptr;
        const bool aifc = std::memcmp(header + 8, "AIFC", 4) == 0;
        if (!aifc && std::memcmp(header + 8, "AIFF", 4) != 0)
            return nullptr;
        const uint64_t end = source->Size();
        uint64_t position = 12;
        int channels = 0, bits = 0, rate = 0;
        uint32_t frames = 0;
        bool haveCommon = false, little = false, isFloat = false;
        while (position + 8 <= end)
        {
            uint8_t chunk[8];
            if (source->ReadAt(position, chunk, 8) != 8)
                return nullptr;
            const uint64_t size = Be32(chunk + 4);
            const uint64_t body = position + 8;
            if (body + size > end)
                return nullptr;
            if (std::memcmp(chunk, "COMM", 4) == 0)
            {
                uint8_t c[22] = {};
                const size_t need = aifc ? 22 : 18;
                if (size < need || source->ReadAt(body, c, need) != need)
                    return nullptr;
                channels = Be16(c);
                frames = Be32(c + 2);
                bits = Be16(c + 6);
                const double r = Extended80(c + 8);
                rate = r >= 1.0 && r <= kMaxDecoderRate ? int(r) : 0;
                if (aifc)
                {
                    if (std::memcmp(c + 18, "sowt", 4) == 0)
                        little = true;
                    else if (std::memcmp(c + 18, "fl32", 4) == 0 || std::memcmp(c + 18, "FL32", 4) == 0)
                        isFloat = true;
                    else if (std::memcmp(c + 18, "NONE", 4) != 0)
                        return nullptr;
                }
                haveCommon = true;
            }
            else if (std::memcmp(chunk, "SSND", 4) == 0)
            {
                uint8_t s[8];
                if (!haveCommon || size < 8 || source->ReadAt(body, s, 8) != 8)
                    return nullptr;
                const uint64_t offset = Be32(s);
                if (offset > size - 8)
                    return nullptr;
                const int format = FormatForBits(bits, isFloat);
                if (format == kAudioKitFormatNone || channels <= 0)
                    return nullptr;
                const uint64_t available = size - 8 - offset;
                const uint64_t claimed = uint64_t(frames) * uint64_t(channels) * uint64_t(bits / 8);
                if (claimed > available)
                    return nullptr;
                return MakePcm(source, kAudioKitTypeAiff, format, channels, rate, body + 8 + offset, claimed, !little, false, result);
            }
            position = body + size + (size & 1);
        }
        return nullptr;
    }

    // Ogg Vorbis through libvorbisfile, reading the source by callbacks.
    class VorbisDecoder : public AudioDecoder
    {
    public:
        explicit VorbisDecoder(std::shared_ptr<ByteSource> source) : m_Source(std::move(source)) {}
        ~VorbisDecoder() override
        {
            if (m_Open)
                ov_clear(&m_File);
        }
        bool Open()
        {
            // A file that cannot seek opens as a plain stream: no scan for its length at the end.
            ov_callbacks callbacks = {&ReadCallback, &SeekCallback, nullptr, &TellCallback};
            if (!m_Source->CanSeek())
                callbacks = {&ReadCallback, nullptr, nullptr, nullptr};
            if (ov_open_callbacks(this, &m_File, nullptr, 0, callbacks) != 0)
                return false;
            m_Open = true;
            const vorbis_info* vi = ov_info(&m_File, -1);
            if (vi == nullptr || !ValidShape(vi->channels, int(vi->rate)))
                return false;
            type = kAudioKitTypeOggVorbis;
            format = kAudioKitFormatPcm16;
            bits = 16;
            channels = vi->channels;
            sampleRate = int(vi->rate);
            const ogg_int64_t total = ov_pcm_total(&m_File, -1);
            lengthFrames = total >= 0 ? total : -1;
            return true;
        }
        int64_t Read(float* out, int64_t frames) override
        {
            int64_t done = 0;
            while (done < frames)
            {
                float** pcm = nullptr;
                int section = 0;
                const long n = ov_read_float(&m_File, &pcm, int(std::min<int64_t>(frames - done, 4096)), &section);
                if (n == OV_HOLE)
                    continue;
                if (n < 0 || n == 0)
                {
                    // Caught up with a file that is still arriving: silent until more comes.
                    if (m_Source->IsWaiting())
                        return done > 0 ? done : kAudioDecoderNotReady;
                    if (n < 0)
                        return done > 0 ? done : -1;
                    break;
                }
                const vorbis_info* vi = ov_info(&m_File, section);
                if (vi == nullptr || vi->channels != channels)
                    return -1; // a chained stream that changes its channel count
                for (long i = 0; i < n; ++i)
                    for (int c = 0; c < channels; ++c)
                        out[(done + i) * channels + c] = pcm[c][i];
                done += n;
            }
            return done;
        }
        bool Seek(int64_t frame) override { return ov_pcm_seek(&m_File, frame) == 0; }

    private:
        static size_t ReadCallback(void* data, size_t size, size_t count, void* self)
        {
            auto* d = static_cast<VorbisDecoder*>(self);
            const size_t n = d->m_Source->ReadAt(d->m_Position, data, size * count);
            d->m_Position += n;
            errno = 0; // a short read is the end of what there is, not a read error
            return size == 0 ? 0 : n / size;
        }
        static int SeekCallback(void* self, ogg_int64_t offset, int whence)
        {
            auto* d = static_cast<VorbisDecoder*>(self);
            const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(d->m_Position) : int64_t(d->m_Source->Size());
            const int64_t target = base + offset;
            if (target < 0 || uint64_t(target) > d->m_Source->Size())
                return -1;
            d->m_Position = uint64_t(target);
            return 0;
        }
        static long TellCallback(void* self) { return long(static_cast<VorbisDecoder*>(self)->m_Position); }

        std::shared_ptr<ByteSource> m_Source;
        uint64_t m_Position = 0;
        OggVorbis_File m_File{};
        bool m_Open = false;
    };

    // IT, MOD, S3M and XM through libopenmpt, rendered once through, stereo at the mixer's rate.
    class TrackerDecoder : public AudioDecoder
    {
    public:
        ~TrackerDecoder() override
        {
            if (m_Module != nullptr)
                openmpt_module_destroy(m_Module);
        }
        bool Open(const std::shared_ptr<ByteSource>& source, int wantedType)
        {
            KitVector<uint8_t> bytes(size_t(source->Size()));
            if (source->ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
                return false;
            int error = 0;
            m_Module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &openmpt_log_func_silent, nullptr, nullptr, nullptr, &error,
                                                          nullptr, nullptr);
            if (m_Module == nullptr)
                return false;
            openmpt_module_set_repeat_count(m_Module, 0);
            const char* kind = openmpt_module_get_metadata(m_Module, "type");
            type = wantedType;
            if (kind != nullptr)
            {
                if (std::strcmp(kind, "it") == 0)
                    type = kAudioKitTypeIt;
                else if (std::strcmp(kind, "mod") == 0)
                    type = kAudioKitTypeMod;
                else if (std::strcmp(kind, "s3m") == 0)
                    type = kAudioKitTypeS3m;
                else if (std::strcmp(kind, "xm") == 0)
                    type = kAudioKitTypeXm;
                openmpt_free_string(kind);
            }
            format = kAudioKitFormatPcm16;
            bits = 16;
            channels = 2;
            sampleRate = 48000;
            lengthFrames = int64_t(std::llround(openmpt_module_get_duration_seconds(m_Module) * sampleRate));
            return true;
        }
        // The song's own length: what the player renders after the last row is not part of it.
        int64_t Read(float* out, int64_t frames) override
        {
            frames = std::min(frames, lengthFrames - m_Frame);
            int64_t done = 0;
            while (done < frames)
            {
                const size_t n = openmpt_module_read_interleaved_float_stereo(m_Module, sampleRate, size_t(std::min<int64_t>(frames - done, 4096)),
                                                                               out + done * 2);
                if (n == 0)
                    break;
                done += int64_t(n);
            }
            m_Frame += done;
            return done;
        }
        bool Seek(int64_t frame) override
        {
            if (frame < 0 || frame > lengthFrames)
                return false;
            openmpt_module_set_position_seconds(m_Module, double(frame) / sampleRate);
            m_Frame = frame;
            return true;
        }

    private:
        openmpt_module* m_Module = nullptr;
        int64_t m_Frame = 0;
    };

    bool IsTrackerType(int type)
    {
        return type == kAudioKitTypeIt || type == kAudioKitTypeMod || type == kAudioKitTypeS3m || type == kAudioKitTypeXm;
    }
}

std::shared_ptr<ByteSource> MakeMemorySource(const void* data, size_t size, bool borrow)
{
    return KitMakeShared<MemorySource>(data, size, borrow);
}

std::shared_ptr<ByteSource> MakeFileSource(const std::string& path, uint64_t offset, uint64_t length)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) < offset || (length != 0 && uint64_t(st.st_size) - offset < length))
    {
        ::close(fd);
        return nullptr;
    }
    return KitMakeShared<FileSource>(fd, offset, length != 0 ? length : uint64_t(st.st_size) - offset);
}

std::shared_ptr<ByteSource> MakeCallbackSource(const void* name, bool unicode, const AudioKitCreateInfo& info, int* result)
{
    if (info.fileOpen == nullptr || info.fileClose == nullptr || info.fileRead == nullptr || info.fileSeek == nullptr)
    {
        *result = kAudioKitErrInvalidParam;
        return nullptr;
    }
    unsigned size = 0;
    void* handle = nullptr;
    void* userData = info.userData;
    *result = info.fileOpen(name, unicode, &size, &handle, &userData);
    if (*result != kAudioKitOk)
        return nullptr;
    return KitMakeShared<CallbackSource>(info, handle, userData, size);
}

std::unique_ptr<AudioDecoder> OpenUserDecoder(const AudioKitCreateInfo& info, uint32_t mode, int* result)
{
    const int bits = BitsForFormat(info.format);
    if (bits == 0 || !ValidShape(info.numChannels, info.defaultFrequency))
    {
        *result = kAudioKitErrFormat;
        return nullptr;
    }
    const uint64_t frameBytes = uint64_t(info.numChannels) * uint64_t(bits / 8);
    if (info.length == 0 && (mode & kAudioKitCreateStream) == 0)
    {
        *result = kAudioKitErrInvalidParam;
        return nullptr;
    }
    auto decoder = std::make_unique<UserDecoder>(info);
    decoder->type = kAudioKitTypeUser;
    decoder->format = info.format;
    decoder->bits = bits;
    decoder->channels = info.numChannels;
    decoder->sampleRate = info.defaultFrequency;
    decoder->lengthFrames = info.length != 0 ? int64_t(info.length / frameBytes) : -1;
    *result = kAudioKitOk;
    return decoder;
}

std::unique_ptr<AudioDecoder> OpenAudioDecoder(const std::shared_ptr<ByteSource>& source, uint32_t mode, const AudioKitCreateInfo& info,
                                               int* result)
{
    int ignored = 0;
    int* r = result != nullptr ? result : &ignored;
    *r = kAudioKitErrFormat;
    const int suggested = info.suggestedSoundType;
    if ((mode & kAudioKitOpenRaw) != 0 || suggested == kAudioKitTypeRaw)
    {
        const int format = info.format != 0 ? info.format : kAudioKitFormatPcm16;
        const int channels = info.numChannels != 0 ? info.numChannels : 1;
        const int rate = info.defaultFrequency != 0 ? info.defaultFrequency : 44100;
        return MakePcm(source, kAudioKitTypeRaw, format, channels, rate, 0, source->Size(), false, false, r);
    }
    if (suggested == kAudioKitTypeMpeg || suggested == kAudioKitTypeGcadpcm || suggested == kAudioKitTypeXma)
    {
        *r = kAudioKitErrUnsupported;
        return nullptr;
    }
    uint8_t magic[12] = {};
    if (source->ReadAt(0, magic, sizeof(magic)) != sizeof(magic) && source->IsWaiting())
    {
        *r = kAudioKitErrNotReady;
        return nullptr;
    }
    std::unique_ptr<AudioDecoder> decoder;
    if (std::memcmp(magic, "RIFF", 4) == 0)
        decoder = OpenWav(source, r);
    else if (std::memcmp(magic, "FORM", 4) == 0)
        decoder = OpenAiff(source, r);
    else if (std::memcmp(magic, "OggS", 4) == 0)
    {
        auto vorbis = std::make_unique<VorbisDecoder>(source);
        if (vorbis->Open())
            decoder = std::move(vorbis);
    }
    else
    {
        auto tracker = std::make_unique<TrackerDecoder>();
        if (tracker->Open(source, IsTrackerType(suggested) ? suggested : kAudioKitTypeMod))
            decoder = std::move(tracker);
    }
    if (decoder == nullptr)
    {
        if (source->IsWaiting())
            *r = kAudioKitErrNotReady;
        else if (*r == kAudioKitOk)
            *r = kAudioKitErrFormat;
        return nullptr;
    }
    *r = kAudioKitOk;
    return decoder;
}
