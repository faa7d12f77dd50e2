#pragma once
// The kit's built-in effect units, private to the kit. Each processes interleaved float frames of a fixed
// channel count at a fixed rate (the mixer's), keeps its state between blocks and clamps every parameter
// into its range as it is set. Delay lines are allocated when the unit is made (for the largest delay the
// parameters allow) or when the channel count changes, never in a steady block.
//
// Units by type (indices are the kit's parameter indices):
// - low-pass (3) and high-pass (5): resonant biquads of the audio-cookbook forms; 0 cutoff Hz (10..22000,
//   5000), 1 resonance Q (1..10, 1).
// - echo (6): y = dry x + wet e, e[n] = decay (x[n - D] + e[n - D]), so tap k sits at k D with gain
//   decay^k; 0 delay ms (10..5000, 500), 1 decay (0..1, 0.5), 2 channels (kept, unused), 3 dry (0..1, 1),
//   4 wet (0..1, 1).
// - distortion (8): y = (1 + k) x / (1 + k |x|), k = 2 level / (1 - level); 0 level (0..1, 0.5).
// - chorus (12): y = dry x + sum of three taps wet_i x[n - d_i(n)], d_i(n) = delay (1 + depth
//   sin(2 pi rate n / fs + 2 pi i / 3)), read with linear interpolation; 0 dry (0..1, 0.5), 1..3 wet
//   (0..1, 0.5), 4 delay ms (0.1..100, 40), 5 rate Hz (0..20, 0.8), 6 depth (0..1, 0.03).
// - SFX reverb (17): see SfxReverb in the .cpp; 0 dry level, 1 room, 2 room HF (mB), 3 decay time s,
//   4 decay HF ratio, 5 reflections (mB), 6 reflections delay s, 7 reverb (mB), 8 reverb delay s,
//   9 diffusion %, 10 density %, 11 HF reference Hz, 12 room LF (mB), 13 LF reference Hz.

#include <memory>

class KitEffect
{
public:
    virtual ~KitEffect() {}
    virtual int GetParameterCount() const = 0;
    // Clamped into the parameter's range; false for an index out of range.
    virtual bool SetParameter(int index, float value) = 0;
    virtual bool GetParameter(int index, float* value) const = 0;
    // `in` and `out` hold frames * channels floats and may be the same buffer.
    virtual void Process(const float* in, float* out, int frames, int channels) = 0;
    // Only the effect's output without its dry part (reverb sends); by default Process.
    virtual void ProcessWet(const float* in, float* out, int frames, int channels) { Process(in, out, frames, channels); }
};

// A unit of a built-in type at `sampleRate`, or null for a type the kit does not have.
std::unique_ptr<KitEffect> CreateKitEffect(int type, int sampleRate);
