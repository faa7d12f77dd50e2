#pragma once
// What the audio subsystem asks of the script runtime: the managed reader and position callbacks of
// clips that scripts generate. The callbacks run on the kit's threads (the stream thread, or the thread
// that creates or mixes a sound); the runtime attaches the calling thread for the call when it is not the
// main thread. Samples reach scripts through a pooled managed float array that is made on the main
// thread (CreateScriptBuffers) and never allocated on the kit's threads: a request longer than the pool's
// capacity is served in parts no longer than it. While nothing is installed, or before the pool exists,
// no script is called and the buffers stay as the kit handed them.

#include <cstddef>

#include "Runtime/Utilities/ServiceSlot.h"

class Object;

class IAudioScripting
{
public:
    virtual ~IAudioScripting() {}
    // Main thread: makes the pool's PCM read array with room for `pcmCapacity` floats (again after
    // ReleaseScriptBuffers); nothing while it exists.
    virtual void CreateScriptBuffers(size_t pcmCapacity) = 0;
    // Main thread, with no callback running: frees the pool.
    virtual void ReleaseScriptBuffers() = 0;
    // Main thread: whether the clip has a script object whose reader and position methods resolve.
    virtual bool HasClipCallbacks(Object& clip) = 0;
    // The clip's reader fills `count` floats of `data`; false, with `data` unchanged from the failing part
    // on, when the script threw (logged against the clip) or there is nothing to call.
    virtual bool CallClipReader(Object& clip, float* data, size_t count) = 0;
    // The clip's position callback hears where reading restarts; exceptions are logged.
    virtual void CallClipSetPosition(Object& clip, int position) = 0;
};

NERIN_SERVICE_ACCESSORS(IAudioScripting);
