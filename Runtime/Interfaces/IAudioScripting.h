#pragma once
// What the audio subsystem asks of the script runtime: the managed reader and position callbacks of
// clips that scripts generate, and the audio filter method of script behaviours ("OnAudioFilterRead").
// The calls run on the kit's threads (the stream thread, the mixer, or the thread that creates or mixes
// a sound); the runtime attaches the calling thread for the call when it is not the main thread. Samples
// reach scripts through two pooled managed float arrays (one for readers, one for filters) made on the
// main thread (CreateScriptBuffers) and never allocated on the kit's threads: a request longer than an
// array's capacity is served in parts no longer than it (whole frames for filters). While nothing is
// installed, or before the pool exists, no script is called and the buffers stay as the kit handed them.
//
// The reverse direction, IAudioScriptFilters, is the audio subsystem's: the script runtime tells it when
// a script behaviour is enabled, disabled or destroyed, so that its filter unit follows.

#include <cstddef>

#include "Runtime/Utilities/ServiceSlot.h"

class Object;

class IAudioScripting
{
public:
    virtual ~IAudioScripting() {}
    // Main thread: makes the pool's PCM read array and DSP filter array with room for that many floats
    // (again after ReleaseScriptBuffers); nothing while they exist. False while the script runtime has
    // no domain to make them in (a later call tries again).
    virtual bool CreateScriptBuffers(size_t pcmCapacity, size_t dspCapacity) = 0;
    // Main thread, with no callback running: frees the pool.
    virtual void ReleaseScriptBuffers() = 0;
    // Main thread: whether the clip has a script object whose reader and position methods resolve.
    virtual bool HasClipCallbacks(Object& clip) = 0;
    // The clip's reader fills `count` floats of `data`; false, with `data` unchanged from the failing part
    // on, when the script threw (logged against the clip) or there is nothing to call.
    virtual bool CallClipReader(Object& clip, float* data, size_t count) = 0;
    // The clip's position callback hears where reading restarts; exceptions are logged.
    virtual void CallClipSetPosition(Object& clip, int position) = 0;
    // Main thread: whether the component is a script behaviour whose script has the audio filter method.
    virtual bool HasAudioFilter(Object& component) = 0;
    // The behaviour's filter method on `frames` interleaved frames of `channels` floats in `data`, which
    // receives the script's changes; false, with the failing part unchanged, when the script threw
    // (logged against the behaviour) or there is nothing to call. The behaviour outlives the call (its
    // unit is released, waiting for the block in progress, before it goes).
    virtual bool CallAudioFilter(Object& behaviour, float* data, unsigned frames, int channels) = 0;
};

NERIN_SERVICE_ACCESSORS(IAudioScripting);

class IAudioScriptFilters
{
public:
    virtual ~IAudioScriptFilters() {}
    // Main thread. Enabling a behaviour with a filter method makes its unit (when its game object is
    // active) and lets it process; disabling bypasses the unit where it is connected.
    virtual void SetScriptFilterEnabled(Object& behaviour, bool enabled) = 0;
    // Main thread, while the behaviour is destroyed: its unit is released after the block in progress.
    virtual void ReleaseScriptFilter(Object& behaviour) = 0;
};

NERIN_SERVICE_ACCESSORS(IAudioScriptFilters);
