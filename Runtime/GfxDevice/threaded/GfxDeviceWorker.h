#pragma once
// The render-thread half of the threaded device. The worker owns the real device, reads the command
// stream (GfxCommands.h) and runs each command on it. Threaded, it runs its own thread
// "NerinGfxDeviceWorker" over the live queue until kGfxCmd_Quit; otherwise it has no thread and only
// replays display lists on the calling thread (CallImmediate).
//
// Everything the main thread waits for goes through the wait operations here: the reply event (commands
// that answer), the present event, and CPU fences (polled every millisecond). The fence counter and the
// last presented frame are written by the worker only and read without a lock. The scratch bytes, skin
// records, replay streams and lists are touched only by the thread running RunCommand.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxThreadableDevice;
class ThreadedDisplayList;
class ThreadedStreamBuffer;
class Thread;
class VBO;
struct SkinMeshInfo;

class GfxDeviceWorker
{
public:
    enum EventType
    {
        kEventTypePresent = 0,
        kEventTypeCount
    };

    // The current stream starts as the command queue, which the caller owns.
    GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue);
    // Send kGfxCmd_Quit first when threaded: destruction joins the thread, then destroys the real device.
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates the real device (only renderer 0 has one) and, when threaded, the render thread, which
    // takes the device over. Null, with no thread started, when there is no device.
    GfxThreadableDevice* Startup(GfxDeviceRenderer renderer, bool threaded, bool forceRef);
    // Uses an existing device instead of creating one (tests); it is destroyed with the worker as the
    // real device is (DestroyRealGfxDevice), so it must be registered with SetRealGfxDevice here.
    GfxThreadableDevice* StartupWithDevice(GfxThreadableDevice* device, bool threaded);

    // Reads and runs one command from the stream. An identifier that is no command ends a display list
    // being replayed; on the live queue it stops the worker (HasStopped), since nothing after it can
    // be read, and lets every wait below return.
    void RunCommand(ThreadedStreamBuffer& stream);
    bool HasStopped() const { return m_Stopped.load(); }
    static void* RunGfxDeviceWorker(void* worker);
    // Replays the list on the calling thread until its end command.
    void CallImmediate(ThreadedDisplayList* dlist);
    // Reads a block of size bytes: streamed into the scratch bytes when above half the stream and not
    // in a list, else in place from the stream. The bytes stay valid until the next read.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, int size);

    void WaitForEvent(EventType type);
    void WaitForSignal();
    // Returns once the worker has run the fence's kGfxCmd_InsertCPUFence (signed 32-bit comparison).
    void WaitOnCPUFence(uint32_t fence);
    bool DidPresentFrame(uint32_t frameID) const;
    void GetLastFrameStats(GfxDeviceStats& stats);

    bool IsThreaded() const { return m_Thread != nullptr; }
    // The system's error number when the render thread could not be created (the device then stays on
    // the calling thread), else 0.
    int GetThreadStartError() const { return m_ThreadStartError; }
    GfxThreadableDevice* GetDevice() const { return m_Device; }
    // Gives the device up without a render thread: the worker no longer destroys it.
    GfxThreadableDevice* ReleaseDevice();
    int GetCallDepth() const { return m_CallDepth; }
    // The stream the loop reads next: the live queue, or the innermost list being replayed.
    ThreadedStreamBuffer& GetCurrentStream() const { return *m_CurrentStream; }
    uint32_t GetFenceCounter() const { return m_FenceCounter.load(); }
    // Restarts the count; only while no kGfxCmd_InsertCPUFence is in flight.
    void SetFenceCounter(uint32_t value) { m_FenceCounter.store(value); }
    bool IsQuitting() const { return m_Quit; }

    // The handler of each command of the command list (GfxDeviceWorker.cpp).
    struct Commands;

private:
    struct SkinTask;

    void RunLoop();
    void Signal() { m_ReplySignal.Signal(); }
    void StopAtUnknownCommand(ThreadedStreamBuffer& stream, uint32_t cmd);
    void EnterDisplayList(ThreadedDisplayList* dlist);
    void LeaveDisplayList();
    // Fills the scratch bytes with a streamed block of size bytes and returns them.
    uint8_t* ReadStreamIntoScratch(ThreadedStreamBuffer& stream, uint32_t size);
    void BeginSkinning(int maxSkinCount);
    void SkinMesh(ThreadedStreamBuffer& stream);
    void EndSkinning();

    int m_CallDepth;
    int m_MaxCallDepth;
    Thread* m_Thread;
    int m_ThreadStartError = 0;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_CommandQueue;
    ThreadedStreamBuffer* m_PlaybackCommandQueues;
    ThreadedDisplayList** m_PlaybackDisplayLists;
    dynamic_array<uint8_t> m_TempBuffer;

    // The skinning batch. Records live in storage that never moves while the batch's jobs run: room
    // for the announced count, and one allocation per record past it.
    uint8_t* m_SkinStorage;
    int m_SkinStorageCapacity;
    dynamic_array<SkinMeshInfo*> m_ActiveSkins;
    dynamic_array<uint8_t*> m_ExtraSkinRecords;
    dynamic_array<VBO*> m_MappedSkinDestinations;
    int m_SkinJobGroup;
    int m_SkinJobCapacity;

    Semaphore m_WaitSemaphores[kEventTypeCount];
    Semaphore m_ReplySignal;
    std::atomic<uint32_t> m_FenceCounter;
    std::atomic<uint32_t> m_LastPresentedFrame;
    std::atomic<bool> m_HasPresented;
    std::atomic<bool> m_Stopped;
    Mutex m_StatsMutex;
    GfxDeviceStats m_FrameStats;
    GfxThreadableDevice* m_Device;
    bool m_Quit;
    uint32_t m_LastCommand;
};
