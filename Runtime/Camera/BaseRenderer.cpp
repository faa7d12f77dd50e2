#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0F, 1.0F, 0.0F, 0.0F)
    , m_RendererType(type)
    , m_LightmapIndex(255)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
    , m_IsVisibleInScene(false)
    , m_TransformDirty(true)
    , m_BoundsDirty(true)
    , m_CustomProperties(nullptr)
{
    m_TransformInfo.worldAABB = AABB::zero;
    m_TransformInfo.localAABB = AABB::zero;
}

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::RefreshTransformInfoIfDirty()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    RefreshTransformInfoIfDirty();
    out = m_TransformInfo.worldAABB;
}

void BaseRenderer::GetLocalAABB(AABB& out)
{
    RefreshTransformInfoIfDirty();
    out = m_TransformInfo.localAABB;
}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    RefreshTransformInfoIfDirty();
    return m_TransformInfo;
}

void BaseRenderer::SetLightmapIndexIntNoDirty(int index)
{
    if (index == -1)
        m_LightmapIndex = 255;
    else if (unsigned(index) <= 255u)
        m_LightmapIndex = uint8_t(index);
    else
    {
        m_LightmapIndex = 255;
        ErrorString("Lightmap index must be less than 256");
    }
}

Vector3f BaseRenderer::GetLightProbeInterpolationPosition(const VisibleNode* node)
{
    if (node != nullptr)
        return node->worldAABB.GetCenter();
    return GetTransformInfo().worldAABB.GetCenter();
}
