#include "Runtime/Animation/AvatarPlayback.h"

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace
{
const int kMaxFrameCount = 10000;
}

AvatarPlayback::AvatarPlayback(MemLabelId label) : m_FrameCount(-1), m_StartIndex(-1), m_StopIndex(-1), m_CursorIndex(-1), m_Allocator(label)
{
}

AvatarPlayback::~AvatarPlayback() { ReleaseFrames(); }

void AvatarPlayback::ReleaseFrames()
{
    for (AvatarFrame& frame : m_Frames)
    {
        gaitrix::animation::DestroyAvatarMemory(frame.m_Memory, m_Allocator);
        frame.m_Memory = nullptr;
    }
    m_Frames.clear();
}

void AvatarPlayback::Init(int frameCount)
{
    ReleaseFrames();
    if (frameCount <= 0)
        m_FrameCount = 0;
    else
    {
        if (frameCount > kMaxFrameCount)
        {
            WarningString("Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.");
            frameCount = kMaxFrameCount;
        }
        m_Frames.resize(size_t(frameCount));
        m_FrameCount = int(m_Frames.size());
    }
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

void AvatarPlayback::Clear()
{
    // The counters go with the frames: a ring whose slots are gone must not be written to.
    ReleaseFrames();
    m_FrameCount = -1;
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

int AvatarPlayback::NextIndex(int index) const
{
    const int next = index + 1;
    return m_FrameCount > 0 ? next % m_FrameCount : next;
}

float AvatarPlayback::TimeAt(int index) const
{
    if (m_CursorIndex == -1 || index < 0 || size_t(index) >= m_Frames.size())
        return -1.0F;
    return m_Frames[size_t(index)].m_Time;
}

void AvatarPlayback::RecordFrame(float deltaTime, const gaitrix::animation::AvatarMemory& memory)
{
    if (m_FrameCount == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    const float time = m_StartIndex == -1 ? 0.0F : m_Frames[size_t(m_CursorIndex)].m_Time + deltaTime;
    size_t size = 0;
    gaitrix::animation::AvatarMemory* copy = CopyBlob(const_cast<gaitrix::animation::AvatarMemory&>(memory), m_Allocator, size);
    if (copy == nullptr)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    m_CursorIndex = NextIndex(m_CursorIndex);
    if (m_CursorIndex == m_StartIndex)
        m_StartIndex = NextIndex(m_StartIndex);
    if (m_StartIndex == -1)
        m_StartIndex = 0;
    m_StopIndex = m_CursorIndex;
    if (m_FrameCount == 0 && size_t(m_CursorIndex) == m_Frames.size())
        m_Frames.push_back(AvatarFrame());
    AvatarFrame& slot = m_Frames[size_t(m_CursorIndex)];
    gaitrix::animation::DestroyAvatarMemory(slot.m_Memory, m_Allocator);
    slot.m_Memory = copy;
    slot.m_Time = time;
    slot.m_Size = uint32_t(size);
}

const gaitrix::animation::AvatarMemory* AvatarPlayback::PlayFrame(float time, float& outTime)
{
    uint32_t size = 0;
    return PlayFrame(time, outTime, size);
}

const gaitrix::animation::AvatarMemory* AvatarPlayback::PlayFrame(float time, float& outTime, uint32_t& outSize)
{
    if (m_StartIndex == -1)
        return nullptr;
    int found = m_StopIndex;
    int previous = -1;
    for (int index = m_StartIndex;; index = NextIndex(index))
    {
        if (m_Frames[size_t(index)].m_Time > time)
        {
            found = previous == -1 ? index : previous;
            break;
        }
        if (index == m_StopIndex)
            break;
        previous = index;
    }
    m_CursorIndex = found;
    outTime = m_Frames[size_t(found)].m_Time;
    outSize = m_Frames[size_t(found)].m_Size;
    return m_Frames[size_t(found)].m_Memory;
}
