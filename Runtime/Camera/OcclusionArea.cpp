#include "Runtime/Camera/OcclusionArea.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(OcclusionArea, &OcclusionArea::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)
INSTANTIATE_TEMPLATE_TRANSFER(OcclusionArea)

OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Size(0, 0, 0), m_Center(0, 0, 0), m_TargetResolution(0), m_IsViewVolume(true), m_IsTargetVolume(true)
{
}

OcclusionArea::~OcclusionArea() = default;

void OcclusionArea::InitializeClass()
{
    RegisterAllowNameConversion("OcclusionArea", "m_Resolution", "m_TargetResolution");
}

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
    m_TargetResolution = 0;
    m_IsViewVolume = true;
    m_IsTargetVolume = true;
}

Vector3f OcclusionArea::GetGlobalCenter() const
{
    const Transform* transform = QueryTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

Vector3f OcclusionArea::GetGlobalExtents() const
{
    const Transform* transform = QueryTransform();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    return Vector3f(std::fabs(scale.x * m_Size.x * 0.5F), std::fabs(scale.y * m_Size.y * 0.5F), std::fabs(scale.z * m_Size.z * 0.5F));
}
