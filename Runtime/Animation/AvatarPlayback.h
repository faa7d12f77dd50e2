#pragma once
// AvatarPlayback: an animator's recorder. Each recorded frame is a deep copy of the animator's avatar
// memory (one 16-byte aligned heap block under the recorder's label, position independent) with a time
// stamp on the recorder's own time line, the first frame at 0. Init chooses a ring of N frames (the last
// N recorded are kept; N at most 10000) or an unbounded list (N 0 or less). PlayFrame moves the cursor
// to a recorded frame and lends its memory, which stays the recorder's; the next RecordFrame continues
// from the cursor and cuts what followed it. Clear frees every frame and returns the recorder to its
// uninitialised state: it records again only after Init. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/AllocatorLabels.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix { namespace animation { struct AvatarMemory; } }

struct AvatarFrame
{
    gaitrix::animation::AvatarMemory* m_Memory = nullptr;
    float m_Time = 0.0F;
    // The copy's byte size: a frame goes back only into a block of the same size.
    uint32_t m_Size = 0;
};

class AvatarPlayback
{
public:
    explicit AvatarPlayback(MemLabelId label);
    ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Frees the frames; 0 or less selects unbounded recording, more than 10000 is cut to 10000 (warned).
    void Init(int frameCount);
    // Copies the memory as the frame after the cursor, deltaTime seconds after it (0 for the first).
    void RecordFrame(float deltaTime, const gaitrix::animation::AvatarMemory& memory);
    // The last frame recorded at or before time (the first when all are later), its time in outTime;
    // null, nothing changed, when nothing is recorded.
    const gaitrix::animation::AvatarMemory* PlayFrame(float time, float& outTime);
    // As above, with the found frame's byte size.
    const gaitrix::animation::AvatarMemory* PlayFrame(float time, float& outTime, uint32_t& outSize);
    // -1.0 while nothing is recorded.
    float StartTime() const { return TimeAt(m_StartIndex); }
    float StopTime() const { return TimeAt(m_StopIndex); }
    float CursorTime() const { return TimeAt(m_CursorIndex); }
    int NextIndex(int index) const;
    void Clear();

    int GetFrameCount() const { return m_FrameCount; }
    int GetStartIndex() const { return m_StartIndex; }
    int GetStopIndex() const { return m_StopIndex; }
    int GetCursorIndex() const { return m_CursorIndex; }
    const std::vector<AvatarFrame>& GetFrames() const { return m_Frames; }

private:
    float TimeAt(int index) const;
    void ReleaseFrames();

    std::vector<AvatarFrame> m_Frames;
    int m_FrameCount;
    int m_StartIndex;
    int m_StopIndex;
    int m_CursorIndex;
    gaitrix::memory::GaitrixAllocator m_Allocator;
};
