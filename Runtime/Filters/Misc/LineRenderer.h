#pragma once
// LineRenderer (class 120, renderer type 7): draws its list of positions as one camera-facing strip
// (LineBuilder.h), rebuilt for every camera and pass in the device's dynamic buffer. The positions are
// world positions, or local to the game object's Transform. The renderer is visible exactly while it has
// more than one position. Its bounds are the box of the positions, without the widths, and are
// recomputed only when a change marked them dirty; drawing never touches them. Main thread only.

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class LineRenderer : public Renderer
{
    NERIN_DECLARE_OBJECT(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(LineRenderer)
public:
    typedef dynamic_array<Vector3f, 16, kMemRendererId> PositionArray;

    LineRenderer(MemLabelId label, ObjectCreationMode mode);
    ~LineRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // World space, the points (0, 0, 0) and (0, 0, 1), opaque white, visible; the widths stay.
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    // The subset index is not used.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // A negative count logs an error and counts as 0; new points are (0, 0, 0).
    void SetVertexCount(int count);
    int GetVertexCount() const { return int(m_Positions.size()); }
    // An index outside the list logs an error and stores nothing.
    void SetPosition(int index, const Vector3f& position);
    const PositionArray& GetPositions() const { return m_Positions; }
    void SetUseWorldSpace(bool useWorldSpace);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetWidth(float startWidth, float endWidth);
    // Each channel clamped to [0, 1], times 255, plus 0.5, truncated.
    void SetColors(const ColorRGBAf& startColor, const ColorRGBAf& endColor);
    const LineParameters& GetParameters() const { return m_Parameters; }

    static void InitializeClass();

private:
    LineParameters m_Parameters;
    PositionArray m_Positions;
    bool m_UseWorldSpace;
};

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", kLineSettingMetaFlag);
    transfer.Transfer(m_Parameters, "m_Parameters", kLineSettingMetaFlag);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

void RegisterClass_LineRenderer();
