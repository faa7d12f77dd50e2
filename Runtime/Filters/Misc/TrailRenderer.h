#pragma once
// TrailRenderer (class 96, renderer type 6): a fading ribbon behind a moving game object. Once per
// frame (from the renderer update list, which it rejoins every time) it forgets positions older than its
// lifetime and, in frames after its Transform moved, records the object's world position when it lies
// farther than the minimum distance from the newest recorded one (both comparisons strict). The bounds
// grow with every recorded position; drawing, which sees what is left, shrinks them again. Each camera
// draws the positions newest first, the head replaced by where the object is now, as one camera-facing
// strip with a five-stop gradient from head (stop 0) to tail (stop 4). With autodestruct on, the game
// object is destroyed while playing once a trail of two or more positions has died down to one or none.
// Main thread only.

#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Filters/Renderer.h"

class TrailRenderer : public Renderer
{
    NERIN_DECLARE_OBJECT(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(TrailRenderer)
public:
    typedef std::deque<Vector3f, stl_allocator<Vector3f, kMemRendererId>> PositionList;
    typedef std::deque<float, stl_allocator<float, kMemRendererId>> TimeList;

    TrailRenderer(MemLabelId label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    // White stops fading to alpha 0 at the tail, 5 seconds, minimum distance 0.1, recording from the next
    // update; the widths and the autodestruct flag stay.
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    // The subset index is not used.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // What the transform-changed message does.
    void TransformChanged();

    // Settings, read and written without side effects.
    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetStartWidth() const { return m_LineParameters.startWidth; }
    void SetStartWidth(float width) { m_LineParameters.startWidth = width; }
    float GetEndWidth() const { return m_LineParameters.endWidth; }
    void SetEndWidth(float width) { m_LineParameters.endWidth = width; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    const GradientDeprecated<5>& GetColors() const { return m_Colors; }
    void SetColor(int stop, ColorRGBA32 color) { m_Colors.m_Color[stop] = color; }
    // Half of the larger width: the padding of the bounds.
    float GetHalfMaxLineWidth() const;

    // Run-time state, newest first.
    const PositionList& GetTrailPositions() const { return m_TrailPositions; }
    const TimeList& GetTrailTimes() const { return m_TrailTimes; }
    const MinMaxAABB& GetTrailBounds() const { return m_TrailBounds; }
    bool HasTrail() const { return m_HasTrail; }

    static void InitializeClass();

private:
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
    GradientDeprecated<5> m_Colors;
    LineParameters m_LineParameters;
    PositionList m_TrailPositions;
    TimeList m_TrailTimes;
    MinMaxAABB m_TrailBounds;
    bool m_PositionChanged;
    bool m_HasTrail;
};

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", kLineSettingMetaFlag);
    transfer.Transfer(m_LineParameters.startWidth, "m_StartWidth", kLineSettingMetaFlag);
    transfer.Transfer(m_LineParameters.endWidth, "m_EndWidth", kLineSettingMetaFlag);
    transfer.Transfer(m_Colors, "m_Colors", kLineSettingMetaFlag);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // A trail seen before the load does not count once autodestruct is off.
    if (transfer.IsReading() && !m_Autodestruct)
        m_HasTrail = false;
}

void RegisterClass_TrailRenderer();
