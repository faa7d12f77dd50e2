#include "Runtime/Filters/Misc/TrailRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    void TrailRendererOnTransformChanged(void* receiver, int, MessageData&)
    {
        static_cast<TrailRenderer*>(static_cast<Object*>(receiver))->TransformChanged();
    }

    // The game time positions are stamped with; 0 without a time manager.
    float TrailRendererNow()
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? float(time->GetCurTime()) : 0.0F;
    }

    bool TrailRendererSameBits(const MinMaxAABB& a, const MinMaxAABB& b)
    {
        return std::memcmp(&a.m_Min, &b.m_Min, sizeof(Vector3f)) == 0 && std::memcmp(&a.m_Max, &b.m_Max, sizeof(Vector3f)) == 0;
    }

    // The destruction that autodestruct asks for: due at the next run of delayed calls.
    const float kTrailRendererDestroyDelay = -100.0F;
}

NERIN_IMPLEMENT_CLASS(TrailRenderer, &TrailRenderer::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)
INSTANTIATE_TEMPLATE_TRANSFER(TrailRenderer)

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(RendererType::Trail, label, mode)
    , m_Time(0.0F)
    , m_MinVertexDistance(0.0F)
    , m_Autodestruct(false)
    , m_TrailBounds(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F))
    , m_PositionChanged(false)
    , m_HasTrail(false)
{
}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int stop = 0; stop < 4; ++stop)
        m_Colors.m_Color[stop] = ColorRGBA32(255, 255, 255, 255);
    m_Colors.m_Color[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0F;
    m_MinVertexDistance = 0.1F;
    m_PositionChanged = true;
    m_TrailPositions.clear();
    m_TrailTimes.clear();
}

float TrailRenderer::GetHalfMaxLineWidth() const
{
    return std::max(m_LineParameters.startWidth, m_LineParameters.endWidth) * 0.5F;
}

void TrailRenderer::TransformChanged()
{
    Renderer::TransformChanged();
    m_PositionChanged = true;
}

// ---------------------------------------------------------------------------------------------------------
// Recording

void TrailRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    const float now = TrailRendererNow();
    while (!m_TrailTimes.empty() && now > m_TrailTimes.back() + m_Time)
    {
        m_TrailTimes.pop_back();
        m_TrailPositions.pop_back();
    }

    Nerin::GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (m_PositionChanged && transform != nullptr)
    {
        const Vector3f position = transform->GetPosition();
        if (m_TrailPositions.empty() || SqrMagnitude(position - m_TrailPositions.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_TrailPositions.push_front(position);
            m_TrailTimes.push_front(now);
        }
        const float w = GetHalfMaxLineWidth();
        const Vector3f& newest = m_TrailPositions.front();
        m_TrailBounds.Encapsulate(newest - Vector3f(w, w, w));
        m_TrailBounds.Encapsulate(newest + Vector3f(w, w, w));
        BoundsChanged();
    }

    if (m_TrailPositions.size() > 1)
        m_HasTrail = true;
    else if (m_Autodestruct && m_HasTrail && IsWorldPlaying() && go != nullptr)
        DestroyObjectDelayed(go, kTrailRendererDestroyDelay);

    UpdateManagerState(true);
    m_PositionChanged = false;
}

// ---------------------------------------------------------------------------------------------------------
// Placement and drawing

void TrailRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    info.invScale = 1.0F;
    const AABB world((m_TrailBounds.m_Min + m_TrailBounds.m_Max) * 0.5F, (m_TrailBounds.m_Max - m_TrailBounds.m_Min) * 0.5F);
    info.worldAABB = world;
    if (transform == nullptr)
    {
        info.worldMatrix = Matrix4x4f::identity;
        info.transformType = kNoScaleTransform;
        info.localAABB = world;
        return;
    }
    info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    InverseTransformAABB(world, transform->GetPosition(), transform->GetRotation(), info.localAABB);
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = int(m_TrailPositions.size());
    if (count < 2)
        return;
    LineScratchPoints scratch(count);
    Vector3f* points = scratch.Get();
    if (points == nullptr)
        return;
    std::copy(m_TrailPositions.begin(), m_TrailPositions.end(), points);
    Nerin::GameObject* go = GetGameObjectPtr();
    if (Transform* transform = go != nullptr ? go->QueryTransform() : nullptr)
        points[0] = transform->GetPosition();

    MinMaxAABB built;
    m_LineParameters.gradient = m_Colors.m_Color;
    if (!DrawLineStrip(m_LineParameters, points, count, built, channels, m_CustomProperties))
        return;

    // What is left of the trail, padded by the width: this is where expired points leave the bounds.
    const float w = GetHalfMaxLineWidth();
    const MinMaxAABB padded(built.m_Min - Vector3f(w, w, w), built.m_Max + Vector3f(w, w, w));
    if (!TrailRendererSameBits(padded, m_TrailBounds))
    {
        m_TrailBounds = padded;
        BoundsChanged();
    }
}

void TrailRenderer::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(TrailRenderer), kTransformChanged, &TrailRendererOnTransformChanged, kMessageParamNone);
}
