#pragma once
// The kit's system, private to the kit: sounds, channels and groups in handle pools under one recursive
// lock, mixed block by block for the output. Streams are decoded ahead into ring buffers by the stream
// thread (and by the mixer itself when the output is not real-time, so that offline mixes never underrun).
// The class's parts live by topic in MixerSystem*.cpp: the system and its output (MixerSystem.cpp),
// sounds, channels, groups, DSP units, 3D reverbs, 3D placement, output data (wave and spectrum),
// recording, the mix and the stream thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/AudioKit/AudioDecoder.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/AudioKit/KitEffects.h"
#include "Runtime/AudioKit/KitLock.h"
#include "Runtime/AudioKit/KitMemory.h"
#include "Runtime/AudioKit/KitOutput.h"
#include "Runtime/Handles/SlotTable.h"

namespace audiokit
{
const int kSoftwareRate = 48000;
const unsigned kDefaultBlockFrames = 1024;
const int kDefaultBlockCount = 4;
const int kMaxOutputChannels = 8;
const int64_t kMaxSampleFloats = int64_t(1) << 26;
const int64_t kStreamRingFrames = 16384;
// How far ahead of the frames it mixes the mixer asks for a voice's samples, in floats: sounds read in
// place are mostly not in the cache.
const int kPrefetchFloats = 256;
// Handles of sounds, channels, groups, units and reverbs: 16 index bits, the generation above them.
const uint32_t kIndexBits = 16;
template <class T>
using KitSlotTable = handles::SlotTable<T, kIndexBits>;

// A stream's decoder and the frames decoded ahead of the mixer.
struct StreamState
{
    std::mutex mutex;
    std::unique_ptr<AudioDecoder> decoder;
    KitVector<float> ring;
    int channels = 0;
    int64_t readFrame = 0; // ring positions in frames, growing
    int64_t writeFrame = 0;
    int64_t nextDecodeIndex = 0; // source frame index of the next decoded frame
    bool atEnd = false;
    bool loop = false;
    std::atomic<bool> released{false};

    // Decodes until the ring is full or the stream ended; mutex held.
    void FillLocked();
    void RestartLocked(int64_t frame);
};

enum class SoundKind
{
    Sample,
    Compressed,
    Stream,
    Dsp // a unit played as a channel's sound (PlayDSP)
};

struct SoundData
{
    SoundKind kind = SoundKind::Sample;
    uint32_t mode = 0;
    int type = 0, format = 0, channels = 0, bits = 0, rate = 0;
    int64_t lengthFrames = 0; // -1: not known
    KitVector<float> samples;
    std::shared_ptr<ByteSource> source;
    AudioKitCreateInfo info;
    std::shared_ptr<StreamState> stream;
    uint32_t dspId = 0; // Dsp: the unit
    void* userData = nullptr;
    KitVector<uint8_t> lockBytes; // the locked region's copy while locked
    int64_t lockOffset = -1;      // its first byte, -1 while not locked
};

// One sample value in `format` at `bytes` (little-endian), as the kit's float, and back.
float SampleToFloat(int format, const uint8_t* b);
void FloatToSample(int format, float f, uint8_t* b);

// Groups, units and channels link each other by slot index (a group's parent, a unit's group, a
// channel's group); the master group is slot 0.
struct GroupSlot
{
    std::string name;
    int parent = -1;
    float volume = 1.0F;
    std::vector<int> dsps; // unit slots in processing order
    KitVector<float> bus;  // its mix of one block while it has units
};

struct DSPSlot
{
    int type = 0;
    std::unique_ptr<KitEffect> effect;
    AudioKitDSPReadCallback read = nullptr;
    void* userData = nullptr;
    bool bypass = false;
    int group = -1;
};

struct ReverbSlot
{
    bool active = true;
    AudioKitVector position;
    float minDistance = 0.0F, maxDistance = 0.0F;
    AudioKitReverbProperties properties;
    std::unique_ptr<KitEffect> engine;
};

float MillibelGain(int millibels);
// out[f][o] += sum over i of m[i][o] * v[f][i], for `frames` frames of `ins` channels onto `outs`.
void AddPanned(const float* v, int ins, int frames, const float (*m)[kMaxOutputChannels], int outs, float* out);
// The SFX reverb's parameters from a room record.
void ApplyReverbProperties(KitEffect& effect, const AudioKitReverbProperties& p, float dryLevel);

// A block of a channel's signal that the mixer read in place from its sample: `count` frames from
// history frame `at` on, resampled from sample frame `frame` at 32.32 position `start` by `increment`
// a frame, scaled by `gain`.
struct HistoryBlock
{
    uint64_t at = 0;
    int64_t frame = 0;
    uint64_t start = 0, increment = 0;
    float gain = 0.0F;
    int count = 0;
};
const int kPendingHistoryBlocks = 32;

struct ChannelSlot
{
    uint32_t soundId = 0;
    std::shared_ptr<SoundData> sound;
    std::unique_ptr<AudioDecoder> decoder; // compressed samples
    bool paused = false, mute = false;
    float volume = 1.0F, pan = 0.0F, frequency = 0.0F;
    uint32_t mode = 0;
    int group = 0;
    AudioKitVector position, velocity;
    float minDistance = 1.0F, maxDistance = 10000.0F;
    float panLevel = 1.0F, spread = 0.0F, dopplerLevel = 1.0F;
    float coneInside = 360.0F, coneOutside = 360.0F, coneOutsideVolume = 1.0F;
    AudioKitVector coneOrientation;
    int priority = 128;
    AudioKitReverbChannelProperties reverb;
    // Frames of the channel's signal (after its gains) recorded into its slot's ring so far.
    uint64_t historyWritten = 0;
    // Blocks of that signal read in place from the sample, not yet written into the ring: each is made
    // again, to the bit, when the ring is read or the sample is written to (oldest first, a ring of them
    // in the slot's place in MixerSystem::m_PendingHistory, kept apart from the state every block reads).
    int pendingFirst = 0, pendingCount = 0;
    void* userData = nullptr;
    // DSP clocks at which the channel starts and ends; 0 for none.
    uint64_t startClock = 0, endClock = 0;

    // Linear resampler: the current and next source frames and the fraction between them.
    float current[kMaxDecoderChannels] = {};
    float next[kMaxDecoderChannels] = {};
    bool hasNext = false;
    int64_t currentIndex = 0, nextIndex = 0; // source frame indices
    double fraction = 0.0;
    int64_t readIndex = 0;                   // next source frame to read
    KitVector<float> fetch;                  // a played unit's block of output, read up to fetchPosition
    int64_t fetchPosition = 0, fetchCount = 0;
};

// What a 3D channel's placement is made from, compared as bytes: the channel's settings, the listener's
// and the system's 3D settings (by their change count) and the output's layout.
struct PlacementInputs
{
    AudioKitVector position, velocity, coneOrientation;
    float panLevel = 0.0F, spread = 0.0F, pan = 0.0F, dopplerLevel = 0.0F;
    float coneInside = 0.0F, coneOutside = 0.0F, coneOutsideVolume = 0.0F;
    int channels = 0, speakerMode = 0, outputs = 0;
    uint32_t listenerChanges = 0;
};

// A 3D channel slot's placement as last made: its Doppler factor, cone gain and speaker matrix. Sources
// and listener mostly stay put from one block to the next, so it is made again only when its inputs
// differ from those it was made from.
struct ChannelPlacement
{
    PlacementInputs inputs;
    bool valid = false;
    float doppler = 1.0F, cone = 1.0F;
    float matrix[kMaxDecoderChannels][kMaxOutputChannels] = {};
};

// A capture device writing into a sound.
struct Recording
{
    std::shared_ptr<SoundData> sound;
    int64_t position = 0; // frames into the sound
    bool loop = false;
    bool active = false; // false once stopped, or at the end of a recording that does not loop
    std::unique_ptr<KitCapture> capture;
};

class MixerSystem final : public AudioKitSystem, public KitMixSource
{
public:
    MixerSystem() = default;
    ~MixerSystem() override { Close(); }

    int SetOutput(int outputType) override;
    int GetOutput(int* outputType) override;
    int SetWavOutputPath(const char* path) override;
    int GetNumDrivers(int* count) override;
    int GetDriver(int* driver) override;
    int SetDriver(int driver) override;
    int GetRecordNumDrivers(int* count) override;
    int GetRecordDriverInfo(int id, char* name, int nameLength) override;
    int GetRecordDriverCaps(int id, uint32_t* caps, int* minFrequency, int* maxFrequency) override;
    int RecordStart(int id, AudioKitSound sound, bool loop) override;
    int RecordStop(int id) override;
    int IsRecording(int id, bool* recording) override;
    int GetRecordPosition(int id, unsigned* position) override;
    int GetDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* speakerMode) override;
    int SetSpeakerMode(int speakerMode) override;
    int GetSpeakerMode(int* speakerMode) override;
    int SetSoftwareFormat(int sampleRate) override;
    int GetSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) override;
    int SetDSPBufferSize(unsigned bufferLength, int numBuffers) override;
    int GetDSPBufferSize(unsigned* bufferLength, int* numBuffers) override;
    int SetStreamBufferSize(unsigned size, uint32_t timeUnit) override;
    int GetStreamBufferSize(unsigned* size, uint32_t* timeUnit) override;
    int SetCallback(AudioKitSystemCallback callback) override;
    int Set3DRolloffCallback(AudioKitRolloffCallback callback) override;
    int Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) override;
    int Set3DListenerAttributes(int listener, const AudioKitVector* position, const AudioKitVector* velocity, const AudioKitVector* forward,
                                const AudioKitVector* up) override;
    int Get3DListenerAttributes(int listener, AudioKitVector* position, AudioKitVector* velocity, AudioKitVector* forward,
                                AudioKitVector* up) override;

    int Init(int maxChannels, uint32_t) override;
    int Close() override;
    int Update() override;
    int GetDSPClock(uint64_t* clock) override;
    int GetCPUUsage(float* total) override;
    int MixOutputBlocks(int blocks) override;

    int GetMasterChannelGroup(AudioKitChannelGroup* group) override;
    int CreateChannelGroup(const char* name, AudioKitChannelGroup* group) override;
    int ChannelGroupAddGroup(AudioKitChannelGroup parent, AudioKitChannelGroup child) override;
    int ChannelGroupGetParentGroup(AudioKitChannelGroup group, AudioKitChannelGroup* parent) override;
    int ChannelGroupDisconnect(AudioKitChannelGroup group) override;
    int ChannelGroupSetVolume(AudioKitChannelGroup group, float volume) override;
    int ChannelGroupGetVolume(AudioKitChannelGroup group, float* volume) override;
    int ChannelGroupRelease(AudioKitChannelGroup group) override;

    int CreateDSPByType(int type, AudioKitDSP* dsp) override;
    int CreateDSP(const AudioKitDSPDescription* description, AudioKitDSP* dsp) override;
    int DSPRelease(AudioKitDSP dsp) override;
    int DSPRemove(AudioKitDSP dsp) override;
    int DSPSetParameter(AudioKitDSP dsp, int parameter, float value) override;
    int DSPGetParameter(AudioKitDSP dsp, int parameter, float* value) override;
    int DSPGetNumParameters(AudioKitDSP dsp, int* count) override;
    int DSPSetBypass(AudioKitDSP dsp, bool bypass) override;
    int DSPGetBypass(AudioKitDSP dsp, bool* bypass) override;
    int DSPSetUserData(AudioKitDSP dsp, void* userData) override;
    int DSPGetUserData(AudioKitDSP dsp, void** userData) override;
    int DSPGetType(AudioKitDSP dsp, int* type) override;
    int ChannelGroupAddDSP(AudioKitChannelGroup group, AudioKitDSP dsp) override;
    int ChannelGroupGetNumDSPs(AudioKitChannelGroup group, int* count) override;
    int ChannelGroupGetDSP(AudioKitChannelGroup group, int position, AudioKitDSP* dsp) override;

    int CreateReverb(AudioKitReverb* reverb) override;
    int ReverbRelease(AudioKitReverb reverb) override;
    int ReverbSet3DAttributes(AudioKitReverb reverb, const AudioKitVector* position, float minDistance, float maxDistance) override;
    int ReverbGet3DAttributes(AudioKitReverb reverb, AudioKitVector* position, float* minDistance, float* maxDistance) override;
    int ReverbSetProperties(AudioKitReverb reverb, const AudioKitReverbProperties* properties) override;
    int ReverbGetProperties(AudioKitReverb reverb, AudioKitReverbProperties* properties) override;
    int ReverbSetActive(AudioKitReverb reverb, bool active) override;
    int ReverbGetActive(AudioKitReverb reverb, bool* active) override;

    int CreateSound(const void* nameOrData, uint32_t mode, const AudioKitCreateInfo* info, AudioKitSound* sound) override;
    int SoundRelease(AudioKitSound sound) override;
    int SoundGetFormat(AudioKitSound sound, int* type, int* format, int* channels, int* bits) override;
    int SoundGetDefaults(AudioKitSound sound, float* frequency) override;
    int SoundGetMode(AudioKitSound sound, uint32_t* mode) override;
    int SoundSetMode(AudioKitSound sound, uint32_t mode) override;
    int SoundLock(AudioKitSound sound, unsigned offset, unsigned length, void** part1, void** part2, unsigned* length1,
                  unsigned* length2) override;
    int SoundUnlock(AudioKitSound sound, void* part1, void* part2, unsigned length1, unsigned length2) override;
    int SoundGetLength(AudioKitSound sound, unsigned* length, uint32_t timeUnit) override;
    int SoundGetMemoryInfo(AudioKitSound sound, unsigned* bytes) override;
    int SoundSetUserData(AudioKitSound sound, void* userData) override;
    int SoundGetUserData(AudioKitSound sound, void** userData) override;

    int PlayDSP(AudioKitDSP dsp, bool paused, AudioKitChannel* channel) override;
    int PlaySound(AudioKitSound sound, bool paused, AudioKitChannel* channel) override;
    // Lock held.
    int PlaySoundData(const std::shared_ptr<SoundData>& data, uint32_t soundId, bool paused, AudioKitChannel* channel);
    int ChannelStop(AudioKitChannel channel) override;
    int ChannelIsPlaying(AudioKitChannel channel, bool* playing) override;

    int ChannelSetDelay(AudioKitChannel channel, int delayType, uint64_t clock) override;
    int ChannelGetDelay(AudioKitChannel channel, int delayType, uint64_t* clock) override;
    int ChannelSetPaused(AudioKitChannel channel, bool paused) override;
    int ChannelGetPaused(AudioKitChannel channel, bool* paused) override;
    int ChannelSetMute(AudioKitChannel channel, bool mute) override;
    int ChannelSetVolume(AudioKitChannel channel, float volume) override;
    int ChannelGetVolume(AudioKitChannel channel, float* volume) override;
    int ChannelSetPan(AudioKitChannel channel, float pan) override;
    int ChannelSetFrequency(AudioKitChannel channel, float frequency) override;
    int ChannelGetFrequency(AudioKitChannel channel, float* frequency) override;
    int ChannelSetMode(AudioKitChannel channel, uint32_t mode) override;
    int ChannelGetMode(AudioKitChannel channel, uint32_t* mode) override;
    int ChannelSetPosition(AudioKitChannel channel, unsigned position, uint32_t timeUnit) override;
    int ChannelGetPosition(AudioKitChannel channel, unsigned* position, uint32_t timeUnit) override;
    int ChannelSetChannelGroup(AudioKitChannel channel, AudioKitChannelGroup group) override;
    int ChannelGetChannelGroup(AudioKitChannel channel, AudioKitChannelGroup* group) override;
    int ChannelSet3DAttributes(AudioKitChannel channel, const AudioKitVector* position, const AudioKitVector* velocity) override;
    int ChannelSet3DMinMaxDistance(AudioKitChannel channel, float minDistance, float maxDistance) override;
    int ChannelSetUserData(AudioKitChannel channel, void* userData) override;
    int ChannelGetUserData(AudioKitChannel channel, void** userData) override;
    int ChannelGetCurrentSound(AudioKitChannel channel, AudioKitSound* sound) override;
    int ChannelGet3DAttributes(AudioKitChannel channel, AudioKitVector* position, AudioKitVector* velocity) override;
    int ChannelSet3DPanLevel(AudioKitChannel channel, float level) override;
    int ChannelGet3DPanLevel(AudioKitChannel channel, float* level) override;
    int ChannelSet3DSpread(AudioKitChannel channel, float degrees) override;
    int ChannelGet3DSpread(AudioKitChannel channel, float* degrees) override;
    int ChannelSet3DDopplerLevel(AudioKitChannel channel, float level) override;
    int ChannelGet3DDopplerLevel(AudioKitChannel channel, float* level) override;
    int ChannelSet3DConeSettings(AudioKitChannel channel, float insideAngle, float outsideAngle, float outsideVolume) override;
    int ChannelGet3DConeSettings(AudioKitChannel channel, float* insideAngle, float* outsideAngle, float* outsideVolume) override;
    int ChannelSet3DConeOrientation(AudioKitChannel channel, const AudioKitVector* orientation) override;
    int ChannelGet3DConeOrientation(AudioKitChannel channel, AudioKitVector* orientation) override;
    int ChannelSetPriority(AudioKitChannel channel, int priority) override;
    int ChannelGetPriority(AudioKitChannel channel, int* priority) override;
    int ChannelSetReverbProperties(AudioKitChannel channel, const AudioKitReverbChannelProperties* properties) override;
    int ChannelGetReverbProperties(AudioKitChannel channel, AudioKitReverbChannelProperties* properties) override;
    int ChannelGetWaveData(AudioKitChannel channel, float* data, int count, int channelOffset) override;
    int ChannelGetSpectrum(AudioKitChannel channel, float* data, int count, int channelOffset, int window) override;

    int ChannelGroupGetWaveData(AudioKitChannelGroup group, float* data, int count, int channelOffset) override;
    int ChannelGroupGetSpectrum(AudioKitChannelGroup group, float* data, int count, int channelOffset, int window) override;
    // Lock held: the whole output is read from the master group only.
    int CheckOutputRead(AudioKitChannelGroup group, const float* data, int channelOffset, bool valid, const char* call);

    // The output's pull: whole blocks are mixed, any frame count is served from them.
    void MixFrames(float* out, int frames) override;

private:
    static uint32_t MergeMode(uint32_t current, uint32_t change);

    static std::string Utf16ToUtf8(const uint16_t* text);

    static int DecodeAll(AudioDecoder& decoder, KitVector<float>& samples);

    static int64_t CountFrames(AudioDecoder& decoder);

    int Fail(int result, const char* call, bool log = true);

    // What a live handle names: a sound or reverb, else null; a slot index, else -1.
    SoundData* FindSound(AudioKitSound sound);
    int GroupIndex(AudioKitChannelGroup group) const;
    int DSPIndex(AudioKitDSP dsp) const;
    ReverbSlot* FindReverb(AudioKitReverb reverb);
    // Takes the unit off its group's chain.
    void Disconnect(int index);
    // The live group or unit in a slot (callers know it is live).
    GroupSlot& GroupAt(int index) { return *m_Groups.AtSlot(uint32_t(index)); }
    const GroupSlot& GroupAt(int index) const { return *m_Groups.AtSlot(uint32_t(index)); }
    DSPSlot& DSPAt(int index) { return *m_DSPs.AtSlot(uint32_t(index)); }

    void FreeChannel(int index);

    // Loads the resampler with the frames from `frame` on.
    void StartFrom(ChannelSlot& c, int64_t frame);
    // Up to `count` next source frames of the channel into `out` with their source indices; fewer past
    // the end of a sound that does not loop. A stream that has not decoded far enough gives silence that
    // does not move it on (index -2). -1 when a callback it ran stopped channel `id` (0: not playing yet).
    int64_t PullFrames(ChannelSlot& c, uint32_t id, float* out, int64_t count, int64_t* indices);
    // The channel's next `count` frames resampled by `step` (source frames per output frame), before its
    // gains, for frames not read in place (ReadsInPlace): *voice points at them (the window or m_Voice)
    // until the next channel is rendered. Fewer frames when the sound ends (*ended set); -1 when a
    // callback stopped the channel.
    int RenderVoice(ChannelSlot& c, uint32_t id, double step, int count, const float** voice, bool* ended);
    // Whether the channel's next `count` frames at `step` lie in its sample, ahead of its end, so that
    // they can be read in place (no callback runs on that path).
    bool ReadsInPlace(const ChannelSlot& c, double step, int count) const;
    // Those frames: their resampled voice (the sample itself at equal rates and no fraction, else m_Voice)
    // or, mixed straight in, `m` applied and added to `out` (`outs` interleaved channels); then the
    // resampler moves past them. Both remember the block for the channel's recorded signal (`slot`).
    const float* RenderInPlace(int slot, ChannelSlot& c, double step, int count, float gain);
    void MixInPlace(int slot, ChannelSlot& c, double step, int count, float gain, const float (*m)[kMaxOutputChannels], int outs, float* out);
    // Writes the channel's blocks read in place into its slot's ring (all, or the oldest one).
    void KeepHistory(int slot, ChannelSlot& c);
    void KeepOldestHistory(int slot, ChannelSlot& c);
    // The same for every channel that plays `sound`, before its samples change.
    void KeepHistoryOf(const SoundData* sound);
    // Remembers the block just read in place (the resampler still before it) as the signal's next frames.
    void PushHistory(int slot, ChannelSlot& c, uint64_t start, uint64_t increment, int count, float gain);
    // The same one frame at a time into m_Voice, for steps that pass over more frames than the window holds.
    int RenderVoiceFrameByFrame(ChannelSlot& c, uint32_t id, double step, int count, bool* ended);

    // The distance gain of a 3D channel: the rolloff callback's for a sound with custom rolloff, else
    // min / distance clamped to the channel's range.
    float DistanceGain(size_t index, ChannelSlot& c);

    // The last `count` frames of channel `offset`, oldest first, from a ring of kAudioKitMaxWaveData
    // frames of `n` channels that holds `written` frames so far.
    static void CopyRing(const KitVector<float>& ring, int n, uint64_t written, float* out, int count, int offset);

    static double WindowValue(int window, int i, int n);

    // |X(k)| * 2 / sum(w) for k < count, X the radix-2 transform of the 2 * count windowed frames.
    static void Spectrum(const std::vector<float>& frames, int window, float* out, int count);

    static float Dot(const AudioKitVector& a, const AudioKitVector& b);
    static float Length(const AudioKitVector& a);
    static AudioKitVector Scaled(const AudioKitVector& a, float s);
    static AudioKitVector Cross(const AudioKitVector& a, const AudioKitVector& b);

    // From the channel to the listener: the unit direction and the distance (a zero direction at 0).
    AudioKitVector ToListener(const ChannelSlot& c, float* distance) const;

    // Degrees from the listener's forward axis to the channel, positive to its right. A listener
    // without a usable forward and up looks along +z with +y up.
    float Azimuth(const ChannelSlot& c) const;

    // (c + listener closing speed) / (c - channel closing speed), both speeds scaled by the channel's
    // Doppler level and the system's Doppler scale.
    float DopplerFactor(const ChannelSlot& c) const;

    static float ConeGain(const ChannelSlot& c, const AudioKitVector& toListener);

    // The gains of each input channel on each output channel.
    void BuildMatrix(const ChannelSlot& c, bool threeD, float (*matrix)[kMaxOutputChannels]) const;

    // The placement of the 3D channel in `slot` for its settings and the listener's as they are now.
    const ChannelPlacement& Placement(int slot, const ChannelSlot& c);

    // Where a group's signal goes: the nearest group at or above it that has units (its bus buffer), or
    // the output block (nullptr with *volume set) once the chain reaches the master group; a loose
    // chain gives volume 0. The volumes of the groups on the way multiply, the bus's own included.
    float* RouteFrom(int group, float* volume);

    int GroupDepth(int group) const;

    // Runs the buses' units, deepest group first, and hands each bus on; lock held.
    void ProcessBuses(int frames, int outChannels);

    // The active 3D reverbs' wet sound of the block's sends, weighted by the listener's distance; lock held.
    void ProcessReverbs(int frames, int outChannels);

    // One block of every playing channel into m_Block; lock held.
    void MixBlock();
    // Asks for what the block's voices will read, all of them at once: their state, their sounds and a
    // line in each page of samples read in place.
    void PrefetchVoices(int frames);
    // The channel in `slot` into its group's bus or the block, and its reverb send; true when it ended.
    bool MixChannel(int slot, ChannelSlot& c, int frames, bool anyReverb);
    // `count` frames of `channels`, scaled by `gain`, into a ring of kAudioKitMaxWaveData frames that
    // holds `written` frames so far.
    static void RecordFrames(KitVector<float>& ring, uint64_t written, const float* frames, int count, int channels, float gain);

    void StreamThreadMain();
    // Whether the stream list holds any stream (released ones until FillStreams drops them).
    bool HasStreams();
    // One decoding pass over every stream (the stream thread's, or Update's without one); no kit lock.
    void FillStreams();

    // SDL's capture thread: the frames go into the sound from the recording's position on.
    void Capture(Recording& r, const float* frames, int count);

    void CloseLocked();

    KitLock m_Mutex;
    bool m_Initialized = false;
    int m_OutputType = kAudioKitOutputAutoDetect;
    int m_ActiveOutput = kAudioKitOutputAutoDetect;
    std::string m_WavPath = "audiokit.wav";
    int m_Driver = 0;
    int m_KnownDevices = 0;
    int m_SpeakerMode = kAudioKitSpeakerStereo;
    int m_SampleRate = kSoftwareRate;
    int m_OutputChannels = 2;
    unsigned m_BlockFrames = kDefaultBlockFrames;
    int m_BlockCount = kDefaultBlockCount;
    unsigned m_StreamBufferSize = 16384;
    uint32_t m_StreamBufferUnit = kAudioKitTimeUnitRawBytes;
    AudioKitSystemCallback m_SystemCallback = nullptr;
    AudioKitRolloffCallback m_RolloffCallback = nullptr;
    float m_DopplerScale = 1.0F, m_DistanceFactor = 1.0F, m_RolloffScale = 1.0F;
    AudioKitVector m_ListenerPosition, m_ListenerVelocity, m_ListenerForward, m_ListenerUp;
    // Counts changes of the listener and of the 3D settings, for the placements made from them.
    uint32_t m_ListenerChanges = 0;
    std::unique_ptr<KitOutput> m_Output;
    bool m_Realtime = true;
    uint64_t m_DSPClock = 0;
    float m_CPUUsage = 0.0F;
    KitVector<float> m_Block;
    unsigned m_BlockUsed = 0;
    KitSlotTable<std::shared_ptr<SoundData>> m_Sounds;
    // At most m_MaxChannels live; the table holds that many slots from Init on, so that a channel's
    // place never moves while the mixer works on it.
    KitSlotTable<ChannelSlot> m_Channels;
    int m_MaxChannels = 0;
    KitSlotTable<GroupSlot> m_Groups;
    KitSlotTable<DSPSlot> m_DSPs;
    KitSlotTable<ReverbSlot> m_Reverbs;
    KitVector<float> m_ReverbSend, m_Scratch, m_ScratchIn;
    std::vector<int> m_BusOrder, m_ChainScratch;
    // False once a block found no group with units, until ChannelGroupAddDSP adds one.
    bool m_GroupsMayHaveUnits = true;
    // Each channel slot's last kAudioKitMaxWaveData frames (of its sound's channels), kept across plays.
    std::vector<KitVector<float>> m_ChannelHistory;
    // Each channel slot's ring of kPendingHistoryBlocks blocks read in place (ChannelSlot::pendingFirst).
    KitVector<HistoryBlock> m_PendingHistory;
    HistoryBlock* PendingHistory(int slot) { return &m_PendingHistory[size_t(slot) * kPendingHistoryBlocks]; }
    // Each channel slot's placement, kept across blocks.
    KitVector<ChannelPlacement> m_Placements;
    // A voice's source frames for one block (m_WindowFrames frames and a silent one after them), their
    // source indices, and the resampled voice.
    int64_t m_WindowFrames = 0;
    KitVector<float> m_Window, m_Voice;
    // A block read in place made again for the channel's recorded signal.
    KitVector<float> m_HistoryScratch;
    std::vector<int64_t> m_WindowIndex;

    std::map<int, std::shared_ptr<Recording>> m_Recordings; // by capture device
    KitVector<float> m_DspSilence; // the input of units played as channels
    // The output's last kAudioKitMaxWaveData frames.
    KitVector<float> m_OutputHistory;
    uint64_t m_OutputHistoryWritten = 0;
    std::mutex m_StreamListMutex;
    std::vector<std::weak_ptr<StreamState>> m_Streams;
    std::mutex m_StreamWakeMutex;
    std::condition_variable m_StreamWake;
    bool m_StreamThreadRunning = false;
    std::thread m_StreamThread;
    // No stream thread could be made: Update and the mixer decode the streams.
    bool m_DecodeOnCaller = false;
};
} // namespace audiokit
