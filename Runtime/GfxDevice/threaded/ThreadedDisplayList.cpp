#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

ThreadedDisplayList::ThreadedDisplayList(const void* data, uint32_t size) : m_ListData(kMemGfxDevice)
{
    m_ListData.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(m_ListData.data(), data, size);
}

void ThreadedDisplayList::Call()
{
    ErrorString("A threaded display list is called through the client device");
}

void ThreadedDisplayList::Patch(ThreadedStreamBuffer& stream)
{
}
