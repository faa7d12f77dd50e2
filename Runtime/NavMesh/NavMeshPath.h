#pragma once
// NavMeshPath: a planned path as scripts hold it: the polygon corridor (at most 256 polygons), the points
// it runs between on the mesh, its status and the mesh change stamp it was planned under. A plain record
// owned by the managed path object's binding, not an engine object.

#include <cstdint>

#include "Runtime/Math/Vector3.h"

class NavMeshPath
{
public:
    enum { kMaxPathPolygons = 256 };
    enum Status
    {
        kPathComplete = 0,
        kPathPartial = 1,
        kPathInvalid = 2
    };

    NavMeshPath() = default;

    unsigned int GetTimeStamp() const { return m_TimeStamp; }
    void SetTimeStamp(unsigned int stamp) { m_TimeStamp = stamp; }
    int GetStatus() const { return m_Status; }
    void SetStatus(int status) { m_Status = status; }
    int GetPolygonCount() const { return m_PolygonCount; }
    void SetPolygonCount(int count) { m_PolygonCount = count; }
    unsigned int* GetPolygonPath() { return m_Polygons; }
    const unsigned int* GetPolygonPath() const { return m_Polygons; }
    const Vector3f& GetSourcePosition() const { return m_SourcePosition; }
    void SetSourcePosition(const Vector3f& p) { m_SourcePosition = p; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetPosition(const Vector3f& p) { m_TargetPosition = p; }
    // Drops the corners; the status stays.
    void ClearCorners() { m_PolygonCount = 0; }

private:
    unsigned int m_TimeStamp = 0;
    int m_Status = kPathInvalid;
    unsigned int m_Polygons[kMaxPathPolygons];
    int m_PolygonCount = 0;
    Vector3f m_SourcePosition;
    Vector3f m_TargetPosition;
};
