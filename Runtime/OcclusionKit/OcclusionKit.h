#pragma once
// The occlusion kit: loads a level's baked visibility data (a block the engine treats as opaque) and
// answers camera visibility queries on it. The scene and culling reach it through exactly these
// operations; the kit installed with SetOcclusionKit stands behind them. The player's own kit reads the
// cell visibility blocks of OcclusionData.h (made by OcclusionBaker.h): the level's view volumes cut into
// cells, each with the baked objects and cells seen from it and those seen only while certain portal gates
// stand open. A query looks up the cells the camera's near plane lies in: cheap (a few bit-vector ORs and
// one pass over the objects' bits), with no allocation after the query is made. The kit depends on the core
// alone.
//
// Memory: loaded data is owned by whoever loaded it and freed with FreeData; queries by whoever created
// them (DestroyQuery). A visibility region lives inside kOcclusionRegionBytes of caller memory: the kit
// constructs it there, must not allocate for it, and the caller frees the memory without a destructor
// call; it borrows the data its query ran on, so it is used only while that data lives. Gate states are a
// caller-owned bit vector (one bit per gate, set = open) that a query reads at every run after
// SetGateStates. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// Bytes of caller memory a visibility region is built in.
const size_t kOcclusionRegionBytes = 34816;

// Loaded baked data: its objects and portal gates, each with the user ID the baker gave it.
class OcclusionData
{
public:
    virtual ~OcclusionData() {}
    // Bytes of the data's memory image (what a level stores).
    virtual size_t GetSize() const = 0;
    // The memory image itself (GetSize bytes), which LoadFromBuffer reads back as equal data; null when
    // the kit cannot give it.
    virtual const void* GetImage() const { return nullptr; }
    virtual int GetObjectCount() const = 0;
    virtual int32_t GetObjectUserID(int index) const = 0;
    virtual int GetGateCount() const = 0;
    virtual int32_t GetGateUserID(int index) const = 0;
    // Bytes of the gate-state bit vector: 4 * ceil(gates / 32).
    size_t GetGateStateSize() const { return 4 * ((size_t(GetGateCount()) + 31) / 32); }
};

// One bit per gate in caller memory; zeroed memory means every gate is closed.
class OcclusionGateStates
{
public:
    OcclusionGateStates(void* bits, size_t byteSize) : m_Bits(static_cast<uint32_t*>(bits)), m_ByteSize(byteSize) {}
    void SetState(int gate, bool open)
    {
        if (gate < 0 || size_t(gate / 32) * 4 >= m_ByteSize)
            return;
        const uint32_t bit = 1u << (gate & 31);
        if (open)
            m_Bits[gate / 32] |= bit;
        else
            m_Bits[gate / 32] &= ~bit;
    }
    bool GetState(int gate) const { return gate >= 0 && size_t(gate / 32) * 4 < m_ByteSize && (m_Bits[gate / 32] >> (gate & 31)) & 1u; }

private:
    uint32_t* m_Bits;
    size_t m_ByteSize;
};

// The camera a query looks through: extra clip planes, the world-to-clip matrix and the position.
class OcclusionCamera
{
public:
    enum { kMaxUserClipPlanes = 4 };
    // Planes beyond kMaxUserClipPlanes are ignored.
    void SetUserClipPlanes(const Plane* planes, int count)
    {
        m_UserClipPlaneCount = count < 0 ? 0 : (count > kMaxUserClipPlanes ? int(kMaxUserClipPlanes) : count);
        for (int i = 0; i < m_UserClipPlaneCount; ++i)
            m_UserClipPlanes[i] = planes[i];
    }
    void Set(const Matrix4x4f& worldToClip, const Vector3f& position)
    {
        m_WorldToClip = worldToClip;
        m_Position = position;
    }

    Matrix4x4f m_WorldToClip;
    Vector3f m_Position;
    Plane m_UserClipPlanes[kMaxUserClipPlanes];
    int m_UserClipPlaneCount = 0;
};

// Caller memory receiving the indices of the visible baked objects.
class OcclusionIndexList
{
public:
    OcclusionIndexList(int* buffer, int capacity) : m_Buffer(buffer), m_Capacity(capacity), m_Size(0) {}
    int GetSize() const { return m_Size; }
    int GetCapacity() const { return m_Capacity; }
    int* GetBuffer() const { return m_Buffer; }
    // For the kit: false when the list is full.
    bool Push(int index)
    {
        if (m_Size >= m_Capacity)
            return false;
        m_Buffer[m_Size++] = index;
        return true;
    }
    void Clear() { m_Size = 0; }

private:
    int* m_Buffer;
    int m_Capacity;
    int m_Size;
};

// What a query leaves behind for boxes that are not baked objects: still usable after the query
// detached it.
class OcclusionRegion
{
public:
    // Whether the box (minimum and maximum corners) can be seen, by view and occlusion.
    virtual bool IsAABBVisible(const Vector3f& minimum, const Vector3f& maximum) const = 0;

protected:
    // Regions live in caller memory that is freed without a destructor call.
    ~OcclusionRegion() {}
};

class OcclusionQuery
{
public:
    virtual ~OcclusionQuery() {}
    // The query keeps the pointer: later SetState calls affect later queries. Null detaches.
    virtual void SetGateStates(const OcclusionGateStates* states) = 0;
    // Where the next query writes its visibility region; null detaches.
    virtual void SetVisibilityRegionOutput(OcclusionRegion* region) = 0;
    // Fills `visible` with the visible baked objects, each at most once.
    virtual void QueryCameraVisibility(uint32_t flags, OcclusionIndexList& visible, const OcclusionCamera& camera) = 0;
    // Whether the objects a query returns are already culled by the view frustum.
    virtual bool SupportsFrustumCulling() const = 0;
};

class OcclusionKit
{
public:
    virtual ~OcclusionKit() {}
    // A new loaded copy of the bytes (the caller may free them at once), or null for empty or unusable
    // bytes; for unusable ones `whyRefused` says what is wrong with them (empty bytes leave it empty).
    virtual OcclusionData* LoadFromBuffer(const void* bytes, size_t byteCount, std::string& whyRefused) = 0;
    // Null allowed.
    virtual void FreeData(OcclusionData* data) = 0;
    // Null when the data cannot be queried.
    virtual OcclusionQuery* CreateQuery(const OcclusionData& data) = 0;
    virtual void DestroyQuery(OcclusionQuery* query) = 0;
    // Builds a region in `memory` (at least kOcclusionRegionBytes, 16-byte aligned).
    virtual OcclusionRegion* InitRegion(void* memory, size_t byteSize) = 0;
};

// The installed kit; the player's own kit until another is installed.
OcclusionKit& GetOcclusionKit();
// Test seam: null puts the player's own kit back. The scene's occlusion tests (OcclusionTests,
// OcclusionDataTests) install a kit whose queries return what each case names, so that the scene's
// binding, ordering and portal bookkeeping are checked apart from any baked block.
void SetOcclusionKit(OcclusionKit* kit);
