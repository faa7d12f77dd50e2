#pragma once
// A download as the readers of its growing data see it: the bytes received so far, how far along it is
// and whether it is done. The download's own thread appends to the data; readers touch the data pointer
// and size only between LockPartialData and UnlockPartialData and keep no pointer into it past the
// unlock. Reference counted: a reader that keeps the download calls Retain and, when done with it,
// Release. No download exists until the web-download subsystem makes one, so every reader must cope
// with none. Readers call from the main thread.

#include <cstddef>
#include <cstdint>

class Object;

class IDownloadStream
{
public:
    typedef void WhenDoneCallback(Object* object, void* userData);
    typedef void WhenDoneCleanup(void* userData);
    virtual void Retain() = 0;
    virtual void Release() = 0;

    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Valid only while the partial data is locked.
    virtual const uint8_t* GetPartialData() const = 0;
    virtual size_t GetPartialSize() const = 0;

    // 0 to 1.
    virtual float GetProgress() const = 0;
    // Estimated remaining seconds; 0 once finished.
    virtual float GetETA() const = 0;
    virtual bool IsDone() const = 0;
    // Runs callback(object, userData) on the main thread once the download is done, then cleanup(userData)
    // (also when the object goes first). A download that cannot wait runs only the cleanup, at once.
    virtual void CallWhenDone(WhenDoneCallback* callback, Object* object, void* userData, WhenDoneCleanup* cleanup)
    {
        (void)callback;
        (void)object;
        if (cleanup != nullptr)
            cleanup(userData);
    }

protected:
    virtual ~IDownloadStream() {}
};
