#include "Runtime/Filters/Misc/LineRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    uint8_t LineRendererColorByte(float value)
    {
        return uint8_t(std::min(std::max(value, 0.0F), 1.0F) * 255.0F + 0.5F);
    }

    ColorRGBA32 LineRendererColor(const ColorRGBAf& color)
    {
        return ColorRGBA32(LineRendererColorByte(color.r), LineRendererColorByte(color.g), LineRendererColorByte(color.b),
                           LineRendererColorByte(color.a));
    }
}

NERIN_IMPLEMENT_CLASS(LineRenderer, &LineRenderer::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)
INSTANTIATE_TEMPLATE_TRANSFER(LineRenderer)

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(RendererType::Line, label, mode)
    , m_Positions(kMemRenderer)
    , m_UseWorldSpace(true)
{
    m_Visible = false;
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0.0F, 0.0F, 0.0F));
    m_Positions.push_back(Vector3f(0.0F, 0.0F, 1.0F));
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetVisible(m_Positions.size() > 1);
    if (!(mode & kDidLoadFromDisk))
        BoundsChanged();
}

// ---------------------------------------------------------------------------------------------------------
// Editing

void LineRenderer::SetVertexCount(int count)
{
    UpdateManagerState(true);
    if (count < 0)
    {
        ErrorStringObject("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!", this);
        count = 0;
    }
    m_Positions.resize_initialized(size_t(count), Vector3f(0.0F, 0.0F, 0.0F));
    SetVisible(count > 1);
    BoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    UpdateManagerState(true);
    if (index < 0 || size_t(index) >= m_Positions.size())
        ErrorStringObject("LineRenderer.SetPosition index out of bounds!", this);
    else
        m_Positions[size_t(index)] = position;
    BoundsChanged();
}

void LineRenderer::SetUseWorldSpace(bool useWorldSpace)
{
    UpdateManagerState(true);
    m_UseWorldSpace = useWorldSpace;
    BoundsChanged();
}

void LineRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
    BoundsChanged();
}

void LineRenderer::SetColors(const ColorRGBAf& startColor, const ColorRGBAf& endColor)
{
    m_Parameters.m_StartColor = LineRendererColor(startColor);
    m_Parameters.m_EndColor = LineRendererColor(endColor);
}

// ---------------------------------------------------------------------------------------------------------
// Placement and the update list

void LineRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0F;
        if (transform != nullptr)
            info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
        else
        {
            info.worldMatrix = Matrix4x4f::identity;
            info.transformType = kNoScaleTransform;
        }
    }
    if (!m_BoundsDirty)
        return;
    MinMaxAABB box;
    for (const Vector3f& p : m_Positions)
        box.Encapsulate(p);
    const AABB bounds((box.m_Min + box.m_Max) * 0.5F, (box.m_Max - box.m_Min) * 0.5F);
    const Matrix4x4f localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    if (m_UseWorldSpace)
    {
        info.worldAABB = bounds;
        TransformAABB(bounds, worldToLocal, info.localAABB);
    }
    else
    {
        info.localAABB = bounds;
        TransformAABB(bounds, localToWorld, info.worldAABB);
    }
}

void LineRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    if (m_BoundsDirty)
        BoundsChanged();
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = int(m_Positions.size());
    if (count < 2)
        return;
    LineScratchPoints scratch(count);
    Vector3f* points = scratch.Get();
    if (points == nullptr)
        return;
    Transform* transform = m_UseWorldSpace ? nullptr : GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    for (int i = 0; i < count; ++i)
        points[i] = transform != nullptr ? transform->TransformPoint(m_Positions[size_t(i)]) : m_Positions[size_t(i)];
    // The builder's box is scratch: the bounds come from the positions alone.
    MinMaxAABB unused(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    DrawLineStrip(m_Parameters, points, count, unused, channels, m_CustomProperties);
}

void LineRenderer::InitializeClass()
{
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}
