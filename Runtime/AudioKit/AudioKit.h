#pragma once
// The audio kit: our own software mixer behind one abstract system. A system owns sounds (decoded
// samples, compressed samples decoded per channel while playing, and streams decoded ahead on the stream
// thread), a fixed set of channels that play them, and a tree of channel groups whose volumes multiply.
// It mixes in float on the output's thread, in blocks of the DSP buffer size at the software rate,
// resampling each channel linearly by its frequency; the DSP clock counts output sample frames. A block
// takes each channel at once: the sound's frames under the block (read where they lie for a decoded
// sample), resampled, recorded as the channel's signal, then panned onto the output, so that the cost is
// a few operations per frame and does not depend on the block size.
//
// 3D channels, per block: the distance gain (the rolloff callback, else min / clamped distance) and the
// cone gain scale the channel; the pitch is shifted by Doppler; each input channel is panned by its
// azimuth around listener 0 with constant power between the two neighbouring speakers of the speaker
// mode's layout (AudioKitPanGains), widened by the spread, and blended with the 2D pan by the pan level.
//
// Effects: DSP units (the built-in types of KitEffects.h, or a read callback of the caller's) sit on
// channel groups; a group with units mixes its channels and child groups into a block of its own, runs
// it through its units in order and hands it to its parent. 3D reverbs take every channel's send after
// its gains and panning and add their wet sound to the output, weighted by the listener's distance.
//
// Objects the kit owns are named by handles (slot index plus generation, 0 is null): a channel whose
// sound ended, a stopped channel and a released sound have stale handles, and every call on them answers
// kAudioKitErrInvalidHandle. Every call returns a result code; failures never throw.
//
// Threads: any thread may call (the engine calls from its main and loading threads); every call takes
// the system's lock, which the mixer and the stream thread also take for each block, so calls are cheap
// but not wait-free. CreateSound decodes outside the lock. The rolloff callback runs on the mixer thread
// with the lock held: it may read channels (the lock is recursive) but must not wait for another thread,
// and must only read data that other threads do not change under it. The system callback runs on the
// thread that calls Update, without the lock. A thread the kit cannot make is done without, with one
// line on standard error: the no-sound output then mixes on Update (the blocks due by its clock), and
// streams are decoded on Update and by the mixer.
//
// Numbers that are data keep their values: sound types and sample formats (stored in clips), speaker
// modes (stored in the audio settings), and the mode bits.

#include <cstddef>
#include <cstdint>

#include "Runtime/AudioKit/AudioKitHandles.h"

enum AudioKitResult : int
{
    kAudioKitOk = 0,
    kAudioKitErrChannelAlloc = 10,
    kAudioKitErrFileBad = 19,
    kAudioKitErrFileCouldNotSeek = 20,
    kAudioKitErrFileEof = 22,
    kAudioKitErrFileNotFound = 23,
    kAudioKitErrFormat = 25,
    kAudioKitErrInitialization = 31,
    kAudioKitErrInitialized = 32,
    kAudioKitErrInvalidHandle = 36,
    kAudioKitErrInvalidParam = 37,
    kAudioKitErrInvalidPosition = 38,
    kAudioKitErrInvalidSpeaker = 39,
    kAudioKitErrMemory = 43,
    kAudioKitErrNotReady = 54,
    kAudioKitErrOutputInit = 60,
    kAudioKitErrRecord = 71,
    kAudioKitErrUnsupported = 75,
};
// A text of our own for every code; "Unknown error." for others.
const char* AudioKitErrorString(int result);

// Sound types (containers and codecs) and sample formats.
enum AudioKitSoundType : int
{
    kAudioKitTypeUnknown = 0,
    kAudioKitTypeAiff = 2,
    kAudioKitTypeGcadpcm = 9,
    kAudioKitTypeIt = 10,
    kAudioKitTypeMod = 12,
    kAudioKitTypeMpeg = 13,
    kAudioKitTypeOggVorbis = 14,
    kAudioKitTypeRaw = 16,
    kAudioKitTypeS3m = 17,
    kAudioKitTypeUser = 19,
    kAudioKitTypeWav = 20,
    kAudioKitTypeXm = 21,
    kAudioKitTypeXma = 22,
};
enum AudioKitSoundFormat : int
{
    kAudioKitFormatNone = 0,
    kAudioKitFormatPcm8 = 1,
    kAudioKitFormatPcm16 = 2,
    kAudioKitFormatPcm24 = 3,
    kAudioKitFormatPcm32 = 4,
    kAudioKitFormatPcmFloat = 5,
};
// Speaker modes 0 to 6; the kit refuses any other value with kAudioKitErrInvalidParam.
enum AudioKitSpeakerMode : int
{
    kAudioKitSpeakerRaw = 0,
    kAudioKitSpeakerMono = 1,
    kAudioKitSpeakerStereo = 2,
    kAudioKitSpeakerQuad = 3,
    kAudioKitSpeakerSurround = 4,
    kAudioKitSpeaker5Point1 = 5,
    kAudioKitSpeaker7Point1 = 6,
    kAudioKitSpeakerModeCount = 7,
};
// Output channels of a valid speaker mode (raw mixes stereo); 0 for an invalid one.
int AudioKitSpeakerModeChannels(int speakerMode);

enum AudioKitOutputType : int
{
    kAudioKitOutputAutoDetect = 0,
    kAudioKitOutputNoSound = 1,  // silent, clock in real time
    kAudioKitOutputWavWriter = 2, // test output: MixOutputBlocks appends blocks to a WAV file
    kAudioKitOutputSdl = 3,
};

// Mode bits of sounds and channels.
enum : uint32_t
{
    kAudioKitDefault = 0x0,
    kAudioKitLoopOff = 0x1,
    kAudioKitLoopNormal = 0x2,
    kAudioKitLoopBidi = 0x4,
    kAudioKit2D = 0x8,
    kAudioKit3D = 0x10,
    kAudioKitHardware = 0x20,
    kAudioKitSoftware = 0x40,
    kAudioKitCreateStream = 0x80,
    kAudioKitCreateSample = 0x100,
    kAudioKitCreateCompressedSample = 0x200,
    kAudioKitOpenUser = 0x400,
    kAudioKitOpenMemory = 0x800,
    kAudioKitOpenRaw = 0x1000,
    kAudioKitOpenOnly = 0x2000,
    kAudioKitAccurateTime = 0x4000,
    kAudioKitMpegSearch = 0x8000,
    kAudioKit3DCustomRolloff = 0x04000000,
    kAudioKitUnicode = 0x01000000,
    kAudioKitIgnoreTags = 0x02000000,
    kAudioKitOpenMemoryPoint = 0x10000000,
};

enum AudioKitTimeUnit : uint32_t
{
    kAudioKitTimeUnitMs = 0x1,
    kAudioKitTimeUnitPcm = 0x2,
    kAudioKitTimeUnitPcmBytes = 0x4,
    kAudioKitTimeUnitRawBytes = 0x8,
};

// Capability bits of a driver.
enum : uint32_t
{
    kAudioKitCapsNone = 0,
    kAudioKitCapsOutputMultichannel = 0x2,
    kAudioKitCapsOutputFormatPcm8 = 0x4,
    kAudioKitCapsOutputFormatPcm16 = 0x8,
    kAudioKitCapsOutputFormatPcm24 = 0x10,
    kAudioKitCapsOutputFormatPcm32 = 0x20,
    kAudioKitCapsOutputFormatPcmFloat = 0x40,
};

// Kinds of channel delay: the DSP clock at which the channel starts, or ends (0 for none).
enum AudioKitDelayType : int
{
    kAudioKitDelayDSPClockStart = 0,
    kAudioKitDelayDSPClockEnd = 1,
};

enum : uint32_t
{
    kAudioKitInitNormal = 0,
    kAudioKitInitEnableProfile = 0x20, // accepted; the kit has no profiler
};

enum AudioKitSystemCallbackType : int
{
    kAudioKitSystemCallbackDeviceListChanged = 0,
};

struct AudioKitVector
{
    float x = 0.0F, y = 0.0F, z = 0.0F;
};

// Window of a channel's spectrum; w(i) over the n analysed samples, i = 0 .. n - 1, in their symmetric
// forms (denominator n - 1).
enum AudioKitFFTWindow : int
{
    kAudioKitWindowRect = 0,
    kAudioKitWindowTriangle = 1,      // 1 - |2i / (n - 1) - 1|
    kAudioKitWindowHamming = 2,       // 0.54 - 0.46 cos(2 pi i / (n - 1))
    kAudioKitWindowHanning = 3,       // 0.5 - 0.5 cos(2 pi i / (n - 1))
    kAudioKitWindowBlackman = 4,      // 0.42 - 0.5 cos(2 pi i / (n - 1)) + 0.08 cos(4 pi i / (n - 1))
    kAudioKitWindowBlackmanHarris = 5, // 0.35875 - 0.48829 cos + 0.14128 cos(2x) - 0.01168 cos(3x)
};
const int kAudioKitMaxWaveData = 16384;
const int kAudioKitMinSpectrum = 64;
const int kAudioKitMaxSpectrum = 8192;

// A channel's send to the reverb: room is the send level in millibels (0 full, -10000 none).
struct AudioKitReverbChannelProperties
{
    int direct = 0;
    int room = 0;
    uint32_t flags = 0;
};

// The speed of sound in distance units per second at distance factor 1.
const float kAudioKitSpeedOfSound = 340.0F;

// Constant-power gains of a sound from `azimuth` degrees (0 ahead, 90 right, -90 left) on the speakers
// of `speakerMode` (in its output channel order): the two speakers whose azimuths enclose it get
// cos(f * pi / 2) and sin(f * pi / 2), f the fraction of the way from the first to the second. Stereo's
// speakers stand at -90 and 90, quad's at -45, 45, -135, 135; surround's at -30, 30, 0, -110, 110; 5.1
// adds the low-frequency channel (never panned to) after the centre; 7.1 has -30, 30, 0, LFE, -150, 150,
// -90, 90. Mono gets gain 1. `gains` has AudioKitSpeakerModeChannels entries; false for an invalid mode.
bool AudioKitPanGains(int speakerMode, float azimuth, float* gains);

class AudioKitSystem;
// DSP unit types; the kit makes the ones named in Runtime/AudioKit/KitEffects.h, others are refused.
enum AudioKitDSPType : int
{
    kAudioKitDSPUnknown = 0,
    kAudioKitDSPLowPass = 3,
    kAudioKitDSPHighPass = 5,
    kAudioKitDSPEcho = 6,
    kAudioKitDSPDistortion = 8,
    kAudioKitDSPChorus = 12,
    kAudioKitDSPSfxReverb = 17,
};

// The room of a 3D reverb (and of the SFX reverb's parameters): levels in millibels, times in seconds,
// diffusion and density in percent, references in hertz.
struct AudioKitReverbProperties
{
    int instance = 0;
    int environment = -1;
    float environmentDiffusion = 1.0F;
    int room = -10000;
    int roomHF = 0;
    int roomLF = 0;
    float decayTime = 1.0F;
    float decayHFRatio = 0.5F;
    float decayLFRatio = 1.0F;
    int reflections = -10000;
    float reflectionsDelay = 0.02F;
    int reverb = 0;
    float reverbDelay = 0.04F;
    float modulationTime = 0.25F;
    float modulationDepth = 0.0F;
    float hfReference = 5000.0F;
    float lfReference = 250.0F;
    float diffusion = 100.0F;
    float density = 100.0F;
    uint32_t flags = 0;
};
static_assert(sizeof(AudioKitReverbProperties) == 80, "the reverb property record is 80 bytes");

struct AudioKitDSPState
{
    AudioKitSystem* system = nullptr;
    AudioKitDSP dsp;
};
// A unit's read callback, on the mixer thread with the system lock held: `length` frames of `inChannels`
// interleaved floats in `in`; `out` (as many) starts as a copy of `in`. Kit calls from it are allowed (the
// lock is recursive); waiting for another thread that takes the kit lock is not.
typedef int (*AudioKitDSPReadCallback)(AudioKitDSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);
struct AudioKitDSPDescription
{
    char name[32] = {};
    unsigned version = 0;
    int channels = 0; // 0: the channel count of its input
    AudioKitDSPReadCallback read = nullptr;
    void* userData = nullptr;
};

// Distance gain of a 3D channel whose sound has kAudioKit3DCustomRolloff (mixer thread, system lock held).
typedef float (*AudioKitRolloffCallback)(AudioKitSystem& system, AudioKitChannel channel, float distance);
typedef int (*AudioKitSystemCallback)(AudioKitSystem& system, int type, void* data1, void* data2);

// A user sound's callbacks, with the create info's user data: the reader fills `bytes` bytes of the
// sound's format (interleaved frames) and answers kAudioKitOk, or kAudioKitErrNotReady to leave a stream
// silent until it asks again; the position callback hears the frame reading restarts from. A sample's
// reader runs in CreateSound on the calling thread; a stream's on the stream thread (with an offline
// output, or without a stream thread, also on the thread that mixes; without one on the thread that
// calls Update too), and its position callback where the stream starts over.
typedef int (*AudioKitPCMReadCallback)(void* userData, void* data, unsigned bytes);
typedef int (*AudioKitPCMSetPositionCallback)(void* userData, unsigned position, uint32_t timeUnit);

// A caller's file, for a sound whose bytes arrive while it plays (a download): CreateSound hands its name
// to the open callback, which answers the expected size in bytes (0xffffffff: not known) and a handle;
// reads and seeks go to that handle from then on, on the thread that decodes (the stream thread for a
// stream), and close comes once, when the sound's decoder goes. A read copies up to `size` bytes at the
// file's position and answers kAudioKitOk when it filled them all, kAudioKitErrFileEof with fewer, or
// kAudioKitErrNotReady with none yet; a seek answers kAudioKitErrFileCouldNotSeek when it cannot move. A
// stream that catches up with the bytes that arrived is silent, and goes on once more arrive; it ends when
// a read comes up short at the expected size. Callbacks never block.
typedef int (*AudioKitFileOpenCallback)(const void* name, bool unicode, unsigned* fileSize, void** handle, void** userData);
typedef int (*AudioKitFileCloseCallback)(void* handle, void* userData);
typedef int (*AudioKitFileReadCallback)(void* handle, void* buffer, unsigned size, unsigned* read, void* userData);
typedef int (*AudioKitFileSeekCallback)(void* handle, unsigned position, void* userData);

// What a sound is made from besides its name or bytes. Zero fields leave the value to the kit. A user
// sound (kAudioKitOpenUser, no name or bytes) needs numChannels, defaultFrequency, format and, unless it
// is an endless stream, length in bytes. With all four file callbacks the name is the caller's file.
struct AudioKitCreateInfo
{
    uint32_t length = 0;        // bytes of memory data, or of the file window starting at fileOffset
    uint32_t fileOffset = 0;
    int numChannels = 0;        // raw PCM: channel count
    int defaultFrequency = 0;   // raw PCM: rate; others: overrides the file's rate
    int format = 0;             // raw PCM: AudioKitSoundFormat
    int suggestedSoundType = 0; // AudioKitSoundType tried first
    void* userData = nullptr;   // the sound's user data
    AudioKitPCMReadCallback pcmRead = nullptr;
    AudioKitPCMSetPositionCallback pcmSetPosition = nullptr;
    AudioKitFileOpenCallback fileOpen = nullptr;
    AudioKitFileCloseCallback fileClose = nullptr;
    AudioKitFileReadCallback fileRead = nullptr;
    AudioKitFileSeekCallback fileSeek = nullptr;
};

// Memory hooks of the kit; any thread. Null entries restore malloc. Installed before CreateAudioKitSystem.
struct AudioKitMemoryHooks
{
    void* (*allocate)(size_t size) = nullptr;
    void* (*reallocate)(void* pointer, size_t size) = nullptr;
    void (*free)(void* pointer) = nullptr;
};
void AudioKitSetMemoryHooks(const AudioKitMemoryHooks& hooks);
// 0 silent (default); 1 and up print the kit's failures on standard error.
void AudioKitSetDebugLevel(int level);
int AudioKitGetDebugLevel();
// Bytes the kit holds through its hooks now.
size_t AudioKitGetMemoryAllocated();

class AudioKitSystem
{
public:
    virtual ~AudioKitSystem() {}

    // Before Init. The output is auto-detected (SDL, the no-sound output when SDL lists no device) unless set.
    virtual int SetOutput(int outputType) = 0;
    // While running, the output in use (what auto-detection chose).
    virtual int GetOutput(int* outputType) = 0;
    // WAV-writer output: the file the mixed blocks go to (before Init).
    virtual int SetWavOutputPath(const char* path) = 0;
    virtual int GetNumDrivers(int* count) = 0;
    virtual int GetDriver(int* driver) = 0;
    virtual int SetDriver(int driver) = 0;
    virtual int GetDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* speakerMode) = 0;
    // Recording devices: SDL's capture devices (whatever the output). SDL converts to any rate, so the caps
    // name PCM16 and a frequency range of 0 to 0 (any). RecordStart opens the device for the sound's rate
    // and channels and writes what it captures into the sound (a user sample) from its start: around it
    // again when looping, else until its end, where the recording stops by itself. The position counts
    // frames into the sound. Releasing the sound or closing the system stops its recording.
    virtual int GetRecordNumDrivers(int* count) = 0;
    // The name, cut to nameLength - 1 bytes and terminated.
    virtual int GetRecordDriverInfo(int id, char* name, int nameLength) = 0;
    virtual int GetRecordDriverCaps(int id, uint32_t* caps, int* minFrequency, int* maxFrequency) = 0;
    virtual int RecordStart(int id, AudioKitSound sound, bool loop) = 0;
    virtual int RecordStop(int id) = 0;
    virtual int IsRecording(int id, bool* recording) = 0;
    virtual int GetRecordPosition(int id, unsigned* position) = 0;
    virtual int SetSpeakerMode(int speakerMode) = 0;
    virtual int GetSpeakerMode(int* speakerMode) = 0;
    virtual int SetSoftwareFormat(int sampleRate) = 0;
    virtual int GetSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) = 0;
    virtual int SetDSPBufferSize(unsigned bufferLength, int numBuffers) = 0;
    virtual int GetDSPBufferSize(unsigned* bufferLength, int* numBuffers) = 0;
    virtual int SetStreamBufferSize(unsigned size, uint32_t timeUnit) = 0;
    virtual int GetStreamBufferSize(unsigned* size, uint32_t* timeUnit) = 0;
    virtual int SetCallback(AudioKitSystemCallback callback) = 0;
    virtual int Set3DRolloffCallback(AudioKitRolloffCallback callback) = 0;
    virtual int Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) = 0;
    virtual int Set3DListenerAttributes(int listener, const AudioKitVector* position, const AudioKitVector* velocity,
                                        const AudioKitVector* forward, const AudioKitVector* up) = 0;
    // The attributes last set for the listener (zero vectors before any).
    virtual int Get3DListenerAttributes(int listener, AudioKitVector* position, AudioKitVector* velocity, AudioKitVector* forward,
                                        AudioKitVector* up) = 0;

    // Opens the output and starts mixing with up to `maxChannels` channels.
    virtual int Init(int maxChannels, uint32_t flags) = 0;
    // Stops the output; every sound, channel and group is released. The system can be started again.
    virtual int Close() = 0;
    // Device checks and the system callback (and the work of the threads the kit could not make); the
    // controlling thread, once per frame.
    virtual int Update() = 0;
    // Output sample frames mixed since Init.
    virtual int GetDSPClock(uint64_t* clock) = 0;
    virtual int GetCPUUsage(float* total) = 0;
    // WAV-writer output: mixes `blocks` blocks on the calling thread and appends them to the file.
    virtual int MixOutputBlocks(int blocks) = 0;

    virtual int GetMasterChannelGroup(AudioKitChannelGroup* group) = 0;
    virtual int CreateChannelGroup(const char* name, AudioKitChannelGroup* group) = 0;
    // Hangs `child` under `parent` (also a loose child).
    virtual int ChannelGroupAddGroup(AudioKitChannelGroup parent, AudioKitChannelGroup child) = 0;
    // The group it hangs under: the master group's, and a loose group's, is null.
    virtual int ChannelGroupGetParentGroup(AudioKitChannelGroup group, AudioKitChannelGroup* parent) = 0;
    // Cuts the group's output: it hangs loose, and its channels and child groups are not heard (they go
    // on playing) until ChannelGroupAddGroup hangs it under a group again. The master group cannot be cut.
    virtual int ChannelGroupDisconnect(AudioKitChannelGroup group) = 0;
    virtual int ChannelGroupSetVolume(AudioKitChannelGroup group, float volume) = 0;
    virtual int ChannelGroupGetVolume(AudioKitChannelGroup group, float* volume) = 0;
    // Its channels and child groups move to the master group.
    virtual int ChannelGroupRelease(AudioKitChannelGroup group) = 0;
    // The whole output, read from the master group (other groups answer kAudioKitErrUnsupported), as the
    // channel reads below do for one channel: output channel `channelOffset` after every group, unit and
    // reverb, recorded from the start (frames before it read as 0).
    virtual int ChannelGroupGetWaveData(AudioKitChannelGroup group, float* data, int count, int channelOffset) = 0;
    virtual int ChannelGroupGetSpectrum(AudioKitChannelGroup group, float* data, int count, int channelOffset, int window) = 0;

    // `nameOrData` is a UTF-8 path (UTF-16 with kAudioKitUnicode), or the bytes with kAudioKitOpenMemory
    // (copied) and kAudioKitOpenMemoryPoint (borrowed for the sound's life).
    virtual int CreateSound(const void* nameOrData, uint32_t mode, const AudioKitCreateInfo* info, AudioKitSound* sound) = 0;
    // Stops the sound's channels.
    virtual int SoundRelease(AudioKitSound sound) = 0;
    virtual int SoundGetFormat(AudioKitSound sound, int* type, int* format, int* channels, int* bits) = 0;
    virtual int SoundGetDefaults(AudioKitSound sound, float* frequency) = 0;
    virtual int SoundGetMode(AudioKitSound sound, uint32_t* mode) = 0;
    // Only the loop and 2D/3D bits change.
    virtual int SoundSetMode(AudioKitSound sound, uint32_t mode) = 0;
    // In kAudioKitTimeUnitMs or kAudioKitTimeUnitPcm; 0xffffffff for an endless stream.
    virtual int SoundGetLength(AudioKitSound sound, unsigned* length, uint32_t timeUnit) = 0;
    virtual int SoundGetMemoryInfo(AudioKitSound sound, unsigned* bytes) = 0;
    // A decoded sample's bytes in its own format (AudioKitSoundFormat, bits): `length` bytes from byte
    // `offset`, in one part or, when the region runs past the end, two (the second from the start). The
    // parts are the kit's copies: Unlock with the same parts writes them back into the sample (integer
    // formats scaled by 2^-(bits - 1)). Streams and compressed samples answer kAudioKitErrUnsupported;
    // one lock at a time per sound.
    virtual int SoundLock(AudioKitSound sound, unsigned offset, unsigned length, void** part1, void** part2, unsigned* length1,
                          unsigned* length2) = 0;
    virtual int SoundUnlock(AudioKitSound sound, void* part1, void* part2, unsigned length1, unsigned length2) = 0;
    virtual int SoundSetUserData(AudioKitSound sound, void* userData) = 0;
    virtual int SoundGetUserData(AudioKitSound sound, void** userData) = 0;

    // A free channel playing the sound from its start, paused or not, in the master group. A stream has
    // one channel: playing it again stops the old one and starts the stream over.
    virtual int PlaySound(AudioKitSound sound, bool paused, AudioKitChannel* channel) = 0;
    // A free channel whose sound is the unit (a read-callback unit, taken off its group): each block the
    // unit's callback fills the output's channel layout from silence, until the unit is released. The
    // channel has no sound handle (ChannelGetCurrentSound answers a null one).
    virtual int PlayDSP(AudioKitDSP dsp, bool paused, AudioKitChannel* channel) = 0;
    virtual int ChannelStop(AudioKitChannel channel) = 0;
    virtual int ChannelIsPlaying(AudioKitChannel channel, bool* playing) = 0;
    virtual int ChannelSetPaused(AudioKitChannel channel, bool paused) = 0;
    virtual int ChannelGetPaused(AudioKitChannel channel, bool* paused) = 0;
    // Sample-exact: the channel is silent (and does not advance) before its start clock and ends at its end clock,
    // freed by the block that plays its last frame (also when that frame ends the block), as a sound's end frees it.
    virtual int ChannelSetDelay(AudioKitChannel channel, int delayType, uint64_t clock) = 0;
    virtual int ChannelGetDelay(AudioKitChannel channel, int delayType, uint64_t* clock) = 0;
    virtual int ChannelSetMute(AudioKitChannel channel, bool mute) = 0;
    virtual int ChannelSetVolume(AudioKitChannel channel, float volume) = 0;
    virtual int ChannelGetVolume(AudioKitChannel channel, float* volume) = 0;
    // -1 left to 1 right.
    virtual int ChannelSetPan(AudioKitChannel channel, float pan) = 0;
    virtual int ChannelSetFrequency(AudioKitChannel channel, float frequency) = 0;
    virtual int ChannelGetFrequency(AudioKitChannel channel, float* frequency) = 0;
    // Loop and 2D/3D bits.
    virtual int ChannelSetMode(AudioKitChannel channel, uint32_t mode) = 0;
    virtual int ChannelGetMode(AudioKitChannel channel, uint32_t* mode) = 0;
    virtual int ChannelSetPosition(AudioKitChannel channel, unsigned position, uint32_t timeUnit) = 0;
    virtual int ChannelGetPosition(AudioKitChannel channel, unsigned* position, uint32_t timeUnit) = 0;
    virtual int ChannelSetChannelGroup(AudioKitChannel channel, AudioKitChannelGroup group) = 0;
    virtual int ChannelGetChannelGroup(AudioKitChannel channel, AudioKitChannelGroup* group) = 0;
    virtual int ChannelSet3DAttributes(AudioKitChannel channel, const AudioKitVector* position, const AudioKitVector* velocity) = 0;
    virtual int ChannelSet3DMinMaxDistance(AudioKitChannel channel, float minDistance, float maxDistance) = 0;
    virtual int ChannelSetUserData(AudioKitChannel channel, void* userData) = 0;
    virtual int ChannelGetUserData(AudioKitChannel channel, void** userData) = 0;
    virtual int ChannelGetCurrentSound(AudioKitChannel channel, AudioKitSound* sound) = 0;

    // 3D placement (used while the channel has kAudioKit3D). Pan level 0 (2D pan) to 1 (3D pan), 1 at
    // the start; spread 0 to 360 degrees between the sound's input channels (a mono sound as two halves),
    // 0 at the start; Doppler level 0 to 5, 1 at the start.
    virtual int ChannelGet3DAttributes(AudioKitChannel channel, AudioKitVector* position, AudioKitVector* velocity) = 0;
    virtual int ChannelSet3DPanLevel(AudioKitChannel channel, float level) = 0;
    virtual int ChannelGet3DPanLevel(AudioKitChannel channel, float* level) = 0;
    virtual int ChannelSet3DSpread(AudioKitChannel channel, float degrees) = 0;
    virtual int ChannelGet3DSpread(AudioKitChannel channel, float* degrees) = 0;
    virtual int ChannelSet3DDopplerLevel(AudioKitChannel channel, float level) = 0;
    virtual int ChannelGet3DDopplerLevel(AudioKitChannel channel, float* level) = 0;
    // The cone: full angles of 0 to 360 degrees; gain 1 within half the inside angle of the orientation,
    // else the outside volume beyond half the outside angle, linear between. A zero orientation (the
    // start) has no cone.
    virtual int ChannelSet3DConeSettings(AudioKitChannel channel, float insideAngle, float outsideAngle, float outsideVolume) = 0;
    virtual int ChannelGet3DConeSettings(AudioKitChannel channel, float* insideAngle, float* outsideAngle, float* outsideVolume) = 0;
    virtual int ChannelSet3DConeOrientation(AudioKitChannel channel, const AudioKitVector* orientation) = 0;
    virtual int ChannelGet3DConeOrientation(AudioKitChannel channel, AudioKitVector* orientation) = 0;
    // 0 (most important) to 256, 128 at the start; kept for the channel, no channel is taken over.
    virtual int ChannelSetPriority(AudioKitChannel channel, int priority) = 0;
    virtual int ChannelGetPriority(AudioKitChannel channel, int* priority) = 0;
    virtual int ChannelSetReverbProperties(AudioKitChannel channel, const AudioKitReverbChannelProperties* properties) = 0;
    virtual int ChannelGetReverbProperties(AudioKitChannel channel, AudioKitReverbChannelProperties* properties) = 0;
    // The channel's own signal, after its gains and before panning, of input channel `channelOffset`:
    // the last `count` frames mixed (count 1 to kAudioKitMaxWaveData), oldest first. Every channel is
    // recorded from its first mixed frame on, so the first request already holds them; frames before it
    // read as 0.
    virtual int ChannelGetWaveData(AudioKitChannel channel, float* data, int count, int channelOffset) = 0;
    // The spectrum of the last 2 * count frames of that signal (count a power of two from
    // kAudioKitMinSpectrum to kAudioKitMaxSpectrum) under `window`: entry k is |X(k)| * 2 / sum(w), X
    // the discrete Fourier transform of the windowed frames, for k = 0 .. count - 1.
    virtual int ChannelGetSpectrum(AudioKitChannel channel, float* data, int count, int channelOffset, int window) = 0;

    // DSP units: made bypass-free and unconnected. A group processes its mix (its channels and child
    // groups, in the output's channel layout) through its units in the order they were added, then applies
    // its volume and hands the result to its parent. A bypassed unit stays in place and passes its input.
    // Release waits for a block in progress (the system lock) and disconnects the unit.
    virtual int CreateDSPByType(int type, AudioKitDSP* dsp) = 0;
    virtual int CreateDSP(const AudioKitDSPDescription* description, AudioKitDSP* dsp) = 0;
    virtual int DSPRelease(AudioKitDSP dsp) = 0;
    // Disconnects the unit from the group it is on (nothing when it is on none).
    virtual int DSPRemove(AudioKitDSP dsp) = 0;
    virtual int DSPSetParameter(AudioKitDSP dsp, int index, float value) = 0;
    virtual int DSPGetParameter(AudioKitDSP dsp, int index, float* value) = 0;
    virtual int DSPGetNumParameters(AudioKitDSP dsp, int* count) = 0;
    virtual int DSPSetBypass(AudioKitDSP dsp, bool bypass) = 0;
    virtual int DSPGetBypass(AudioKitDSP dsp, bool* bypass) = 0;
    virtual int DSPSetUserData(AudioKitDSP dsp, void* userData) = 0;
    virtual int DSPGetUserData(AudioKitDSP dsp, void** userData) = 0;
    virtual int DSPGetType(AudioKitDSP dsp, int* type) = 0;
    // Adds the unit last on the group's chain; a unit on another group moves.
    virtual int ChannelGroupAddDSP(AudioKitChannelGroup group, AudioKitDSP dsp) = 0;
    virtual int ChannelGroupGetNumDSPs(AudioKitChannelGroup group, int* count) = 0;
    virtual int ChannelGroupGetDSP(AudioKitChannelGroup group, int index, AudioKitDSP* dsp) = 0;

    // 3D reverbs: a room heard fully while the listener is within its minimum distance, fading linearly
    // to nothing at its maximum distance. Every channel sends its signal (after its gains and panning) at
    // its reverb send's room level; each active reverb adds its wet sound to the master output.
    virtual int CreateReverb(AudioKitReverb* reverb) = 0;
    virtual int ReverbRelease(AudioKitReverb reverb) = 0;
    virtual int ReverbSet3DAttributes(AudioKitReverb reverb, const AudioKitVector* position, float minDistance, float maxDistance) = 0;
    virtual int ReverbGet3DAttributes(AudioKitReverb reverb, AudioKitVector* position, float* minDistance, float* maxDistance) = 0;
    virtual int ReverbSetProperties(AudioKitReverb reverb, const AudioKitReverbProperties* properties) = 0;
    virtual int ReverbGetProperties(AudioKitReverb reverb, AudioKitReverbProperties* properties) = 0;
    virtual int ReverbSetActive(AudioKitReverb reverb, bool active) = 0;
    virtual int ReverbGetActive(AudioKitReverb reverb, bool* active) = 0;
};

// A new system, not started. Null only when memory ran out.
AudioKitSystem* CreateAudioKitSystem();
