#pragma once
// A recorded list of device commands that can be replayed many times (Call). Devices that record hand
// them out from EndRecording; the plain device never records. The reference count starts at 1 for the
// creator and changes only atomically, so lists may be shared with work queued for the render thread;
// the Release that brings it to 0 deletes the list. Lists are allocated under kMemGfxDevice.

#include <atomic>

class GfxDisplayList
{
public:
    GfxDisplayList() : m_RefCount(1) {}
    // Only Release destroys a list.
    virtual ~GfxDisplayList() = default;
    GfxDisplayList(const GfxDisplayList&) = delete;
    GfxDisplayList& operator=(const GfxDisplayList&) = delete;

    // Replays the recorded commands on the device that recorded them.
    virtual void Call() = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_RefCount;
};
