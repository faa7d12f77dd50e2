#pragma once
// The kit's decoders: our WAV and AIFF readers, raw PCM, Ogg Vorbis and the tracker formats. Each reads
// interleaved float frames from a byte source, front to back, and can seek to a frame. A decoder is used
// by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/AudioKit/KitMemory.h"

struct AudioKitCreateInfo;

// Bytes a sound is made from: a copy in kit memory, borrowed memory, or a window of a file.
class ByteSource
{
public:
    virtual ~ByteSource() {}
    virtual uint64_t Size() const = 0;
    // Bytes copied; fewer at the end (or on a read error).
    virtual size_t ReadAt(uint64_t offset, void* destination, size_t count) const = 0;
    // The whole content when it lies in memory, else null.
    virtual const uint8_t* Data() const { return nullptr; }
    // True when the last read came up short because the bytes have not arrived yet (a caller's file that
    // is still growing): a decoder reports kAudioDecoderNotReady and reads again later.
    virtual bool IsWaiting() const { return false; }
    // Whether a read may go back before what was read last (a caller's file may refuse to seek).
    virtual bool CanSeek() const { return true; }
};

// Copies the bytes (borrow: keeps the pointer).
std::shared_ptr<ByteSource> MakeMemorySource(const void* data, size_t size, bool borrow);
// The window [offset, offset + length) of the file (length 0: to its end); null when it cannot be opened
// or the window lies beyond the end.
std::shared_ptr<ByteSource> MakeFileSource(const std::string& path, uint64_t offset, uint64_t length);
// The caller's file of the info's four callbacks, opened with `name`; null with the result set when the
// open fails (kAudioKitErrNotReady while nothing has arrived). It reads front to back; the first and the
// last 64 KiB read are kept, so that probing the start and stepping back a little need no seek.
std::shared_ptr<ByteSource> MakeCallbackSource(const void* name, bool unicode, const AudioKitCreateInfo& info, int* result);

class AudioDecoder
{
public:
    virtual ~AudioDecoder() {}
    // Up to `frames` interleaved frames; 0 at the end; -1 on damaged data; kAudioDecoderNotReady when a
    // user sound's reader has no data yet (a stream asks again later).
    virtual int64_t Read(float* out, int64_t frames) = 0;
    virtual bool Seek(int64_t frame) = 0;

    int type = 0;           // AudioKitSoundType
    int format = 0;         // AudioKitSoundFormat of the stored samples
    int channels = 0;
    int bits = 0;
    int sampleRate = 0;
    int64_t lengthFrames = -1; // -1: not known
};

const int64_t kAudioDecoderNotReady = -2;

// A user sound (kAudioKitOpenUser) of the info's format, channels, rate and length in bytes (0: an endless
// stream), reading through its callbacks; null with the result set for a shape the kit cannot mix.
std::unique_ptr<AudioDecoder> OpenUserDecoder(const AudioKitCreateInfo& info, uint32_t mode, int* result);

// Opens the source as the given type, else by its content; null with the result set when nothing reads it.
std::unique_ptr<AudioDecoder> OpenAudioDecoder(const std::shared_ptr<ByteSource>& source, uint32_t mode,
                                               const AudioKitCreateInfo& info, int* result);

// One channel per frame: the smallest and largest channel counts and rates a decoder accepts.
const int kMaxDecoderChannels = 16;
const int kMaxDecoderRate = 768000;
