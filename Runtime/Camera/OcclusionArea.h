#pragma once
// OcclusionArea (class 192): a box in its game object's space that tells
// the occlusion baker where view and target volumes lie. The player only keeps it and lets scripts read
// and change the box. Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

class OcclusionArea : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(OcclusionArea, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(OcclusionArea)
public:
    OcclusionArea(MemLabelId label, ObjectCreationMode mode);
    ~OcclusionArea() override;

    // Size (1, 1, 1), centre 0, resolution 0, both volume flags on.
    void Reset() override;

    // The box centre in world space.
    Vector3f GetGlobalCenter() const;
    // World half-extents: per axis |lossy world scale x size x 0.5|.
    Vector3f GetGlobalExtents() const;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    int GetTargetResolution() const { return m_TargetResolution; }
    void SetTargetResolution(int resolution) { m_TargetResolution = resolution; }
    bool IsViewVolume() const { return m_IsViewVolume; }
    void SetIsViewVolume(bool is) { m_IsViewVolume = is; }
    bool IsTargetVolume() const { return m_IsTargetVolume; }
    void SetIsTargetVolume(bool is) { m_IsTargetVolume = is; }

    static void InitializeClass();

private:
    Vector3f m_Size;
    Vector3f m_Center;
    int32_t m_TargetResolution;
    bool m_IsViewVolume;
    bool m_IsTargetVolume;
};

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Transfer(m_IsTargetVolume, "m_IsTargetVolume");
    transfer.Align();
    transfer.Transfer(m_TargetResolution, "m_TargetResolution");
}

void RegisterClass_OcclusionArea();
