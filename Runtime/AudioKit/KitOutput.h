#pragma once
// The kit's outputs. An output pulls mixed frames from its mixer: the SDL output from SDL's audio thread,
// the no-sound output from a thread of its own at the real-time rate (or, when no thread can be made, on
// the controlling thread's calls to Pump, by the same clock), the WAV writer only when the controlling
// thread asks for blocks (MixOutputBlocks).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What an output pulls from.
class KitMixSource
{
public:
    virtual ~KitMixSource() {}
    // Fills `frames` interleaved frames of the output's channel count; any thread, one at a time.
    virtual void MixFrames(float* out, int frames) = 0;
};

class KitOutput
{
public:
    virtual ~KitOutput() {}
    // Starts pulling; the source outlives the output's run (until Stop returns). The mixer's ring holds
    // `blockCount` blocks of `blockFrames`: an output that plays in real time takes half of it a time,
    // so that one block is mixed while the other plays, and wakes once for both.
    virtual int Start(KitMixSource& source, int sampleRate, int channels, int blockFrames, int blockCount) = 0;
    virtual void Stop() = 0;
    // The controlling thread, once per frame: an output without a thread of its own mixes what is due.
    virtual void Pump() {}
    // False for the WAV writer: its mixer may wait for decoding instead of playing silence.
    virtual bool IsRealtime() const { return true; }
};

std::unique_ptr<KitOutput> MakeNoSoundOutput();
std::unique_ptr<KitOutput> MakeSdlOutput(int driver);
std::unique_ptr<KitOutput> MakeWavFileOutput(const std::string& path);
// The WAV writer's blocks on the controlling thread; false for other outputs.
bool WriteWavOutputBlocks(KitOutput& output, int blocks);

// An open SDL capture device, delivering interleaved float frames to its sink on SDL's capture thread
// until it is destroyed (which waits for a delivery in progress: never destroy it from inside the sink,
// nor while holding a lock the sink takes).
class KitCapture
{
public:
    virtual ~KitCapture() {}
};
typedef std::function<void(const float* frames, int count)> KitCaptureSink;
// Opens capture device `device` at `sampleRate` with `channels` (SDL converts); null with the result set.
std::unique_ptr<KitCapture> OpenSdlCapture(int device, int sampleRate, int channels, KitCaptureSink sink, int* result);

// SDL's output devices; 0 when its audio part cannot start.
int CountSdlOutputDevices();
// SDL's capture devices (0 when its audio part cannot start) and their names ("" for an unknown index).
int CountSdlCaptureDevices();
std::string GetSdlCaptureDeviceName(int device);
// The device's channel count, 0 when unknown.
int GetSdlOutputDeviceChannels(int driver);
