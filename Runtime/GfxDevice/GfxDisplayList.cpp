#include "Runtime/GfxDevice/GfxDisplayList.h"

#include "Runtime/Allocator/MemoryMacros.h"

void GfxDisplayList::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        GfxDisplayList* self = this;
        NERIN_DELETE(self, kMemGfxDevice);
    }
}
