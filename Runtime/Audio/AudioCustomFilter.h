#pragma once
// A script behaviour's audio filter: a kit DSP unit whose read callback hands each block to the script's
// filter method ("OnAudioFilterRead") through the script runtime (IAudioScripting) and takes its changes
// back. The audio manager owns one per behaviour that has the method, made when a source, the listener or
// the behaviour's enabling first asks for the unit; the unit starts bypassed and processes while the
// behaviour is enabled. It is chained like a filter component, and a script exception leaves the block
// as it came. Main thread, except the read callback (the mixer thread, with the kit's lock held: the
// release of the unit waits for the block in progress).

#include <atomic>

#include "Runtime/AudioKit/AudioKitHandles.h"

class AudioSource;
class Object;
struct AudioKitDSPState;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(Object& behaviour);
    virtual ~AudioCustomFilter();

    // Makes the unit (bypassed) when there is none; a failure is logged and the next call tries again.
    void Init();
    AudioKitDSP GetDSP() const { return m_DSP; }
    AudioKitDSP GetOrCreateDSP();
    // The unit processes while enabled and is bypassed, in place, while not.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_acquire); }
    // Releases the unit (after the block in progress); the next GetOrCreateDSP makes a new one.
    void Cleanup();
    // Forgets the unit of a kit that closed (the kit released it).
    void DropUnit() { m_DSP = AudioKitDSP(); }
    Object& GetBehaviour() const { return m_Behaviour; }
    // The source playing the unit as its own sound (it has no clip), or null; Cleanup stops it.
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }

    static int ReadCallback(AudioKitDSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);

private:
    Object& m_Behaviour;
    AudioKitDSP m_DSP;
    AudioSource* m_PlayingSource = nullptr;
    std::atomic<bool> m_Enabled{false};
};
