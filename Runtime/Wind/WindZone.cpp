#include "Runtime/Wind/WindZone.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(WindZone, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(WindZone)
INSTANTIATE_TEMPLATE_TRANSFER(WindZone)

namespace
{
    // v divided by its length; a vector without length gives no direction (no wind) instead of NaN.
    Vector3f DirectionOf(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.0F ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
    }
}

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Mode(kWindZoneDirectional), m_Radius(20.0F), m_WindMain(1.0F), m_WindTurbulence(1.0F),
      m_WindPulseMagnitude(0.5F), m_WindPulseFrequency(0.01F), m_Node(this)
{
}

WindZone::~WindZone()
{
    m_Node.RemoveFromList();
}

void WindZone::Reset()
{
    Super::Reset();
    m_Mode = kWindZoneDirectional;
    m_Radius = 20.0F;
    m_WindMain = 1.0F;
    m_WindTurbulence = 1.0F;
    m_WindPulseMagnitude = 0.5F;
    m_WindPulseFrequency = 0.01F;
}

void WindZone::AddToManager()
{
    WindManager::GetInstance().GetList().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    const float phase = time * 3.1415927F * m_WindPulseFrequency + c.x * 0.1F + c.z * 0.1F;
    const float pulse = (std::cos(phase * 0.375F) + std::cos(phase) + std::cos(phase * 0.05F)) * 0.333F * m_WindPulseMagnitude + 1.0F;
    const Vector3f sample(c.x, c.y + ((c.y + e.y) - (c.y - e.y)) * 0.25F, c.z);
    const Transform& transform = GetTransform();
    const Vector3f position = transform.GetPosition();
    if (m_Mode == kWindZoneDirectional)
    {
        const Vector3f d = DirectionOf(transform.TransformDirection(Vector3f(0.0F, 0.0F, 1.0F)));
        const Vector3f wind = d * m_WindMain * pulse;
        return Vector4f(wind.x, wind.y, wind.z, pulse * m_WindTurbulence);
    }
    float a = 1.0F - CalculateSqrDistance(position, bounds) / (m_Radius * m_Radius);
    // Not above 0 (NaN included, for a zone of radius 0): no force.
    if (!(a > 0.0F))
        return Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
    a *= pulse;
    const Vector3f v = DirectionOf(sample - position);
    const Vector3f wind = v * m_WindMain * a;
    return Vector4f(wind.x, wind.y, wind.z, a * m_WindTurbulence);
}

WindManager& WindManager::GetInstance()
{
    static WindManager s_WindManager;
    return s_WindManager;
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    Vector4f force(0.0F, 0.0F, 0.0F, 0.0F);
    if (m_Zones.empty())
        return force;
    TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0F;
    for (ListNode<WindZone>* node = m_Zones.begin(); node != m_Zones.end(); node = node->GetNext())
    {
        const Vector4f zone = node->GetData()->ComputeWindForce(bounds, time);
        force.x += zone.x;
        force.y += zone.y;
        force.z += zone.z;
        force.w += zone.w;
    }
    return force;
}
