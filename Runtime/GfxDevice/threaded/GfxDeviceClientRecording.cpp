// The client device's display-list recording.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientLocal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

// ---------------------------------------------------------------------------------------------------
// Display-list recording.

bool GfxDeviceClient::BeginRecording(bool callListAfterRecording)
{
    if (m_RecordDepth >= m_MaxRecordDepth)
        return false;
    const DisplayListContext& below = *m_CurrentContext;
    ++m_RecordDepth;
    m_CurrentContext = &m_DisplayListContexts[m_RecordDepth];
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_CurrentContext->shadersActive[i] = below.shadersActive[i];
    m_CurrentContext->hasSetShaders = false;
    m_CommandQueue = &m_CurrentContext->commandQueue;
    m_CallListAfterRecording = callListAfterRecording;
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outDisplayList)
{
    if (m_RecordDepth == 0)
    {
        if (outDisplayList != nullptr)
            *outDisplayList = nullptr;
        return false;
    }
    Write<kGfxCmd_DisplayList_End>();
    DisplayListContext& context = *m_CurrentContext;
    const bool failed = context.recordFailed;
    ThreadedDisplayList* list = NERIN_NEW(ThreadedDisplayList, kMemGfxDevice)(context.commandQueue.GetBuffer(), context.commandQueue.GetCurrentSize(), context);
    for (ThreadedDisplayList* called : context.calledLists)
        list->AdoptCalledList(called);
    context.calledLists.clear();
    context.Reset();

    --m_RecordDepth;
    m_Serialize = m_Threaded || m_RecordDepth != 0;
    m_CurrentContext = &m_DisplayListContexts[m_RecordDepth];
    m_CommandQueue = &m_CurrentContext->commandQueue;

    if (m_CallListAfterRecording)
    {
        list->Call();
        m_CallListAfterRecording = false;
    }
    if (failed)
    {
        list->Release();
        list = nullptr;
    }
    if (outDisplayList != nullptr)
        *outDisplayList = list;
    else if (list != nullptr)
        list->Release();
    return !failed;
}
