#pragma once
// WindZone (class 182): wind blowing along its game object's forward axis everywhere (mode 0), or outward
// from its position within m_Radius (any other mode), with a strength that pulses over time. The
// WindManager lists the zones that are enabled on active game objects, in the order they became so, and
// sums their forces on a world-space box; the particle system walks the same list itself. A force is
// (wind vector, turbulence). A direction without length adds no wind. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector4.h"

class AABB;

class WindZone : public Behaviour
{
    NERIN_DECLARE_OBJECT(WindZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE(WindZone)
public:
    enum WindZoneMode
    {
        kWindZoneDirectional = 0,
        kWindZoneSpherical = 1
    };

    WindZone(MemLabelId label, ObjectCreationMode mode);
    ~WindZone() override;

    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The force on the box (world space) at `time` seconds since the level was loaded.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float value) { m_WindMain = value; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

    ListNode<WindZone>& GetNode() { return m_Node; }

private:
    int32_t m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
    ListNode<WindZone> m_Node;
};

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

class WindManager
{
public:
    typedef List<WindZone> WindZoneList;

    static WindManager& GetInstance();
    WindZoneList& GetList() { return m_Zones; }
    // The sum of the listed zones' forces on the box at the time since the level was loaded (0 without
    // a time manager); (0, 0, 0, 0) for an empty list.
    Vector4f ComputeWindForce(const AABB& bounds);

private:
    WindZoneList m_Zones;
};

void RegisterClass_WindZone();
