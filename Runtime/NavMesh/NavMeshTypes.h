#pragma once
// The records the navigation queries hand to scripts: the result of a point query and the description of
// an off-mesh link. Both are laid out as the managed structs of the same names.

#include <cstdint>

#include "Runtime/Math/Vector3.h"

struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance = 0.0F;
    // The layer flags of the polygon concerned.
    uint32_t mask = 0;
    int32_t hit = 0;
};

struct OffMeshLinkData
{
    int32_t m_Valid = 0;
    int32_t m_Activated = 0;
    int32_t m_InstanceID = 0;
    int32_t m_LinkType = 0;
    Vector3f m_StartPos;
    Vector3f m_EndPos;
};

static_assert(sizeof(NavMeshHit) == 36, "NavMeshHit is 36 bytes");
static_assert(sizeof(OffMeshLinkData) == 40, "OffMeshLinkData is 40 bytes");

// Fills the validity, activation, link type and bound instance ID of `data` from the link polygon `ref`
// of the current level's mesh (all but m_Valid stay 0 without one).
void SetOffMeshLinkDataFlags(OffMeshLinkData& data, unsigned int ref);
