#pragma once
// TerrainCollider (class 154): the collider that makes a terrain solid. Its shape is a height field over
// the terrain data's heightmap (the field belongs to the heightmap and may serve several colliders),
// placed at the transform's position without rotation or scale; while the world plays and the option is
// on, every tree whose prefab has a capsule collider gets a static capsule actor. Every Create rebuilds
// both from scratch; "OnTerrainChanged" with the will-be-destroyed flag cleans up. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Dynamics/Collider.h"

class TerrainData;

class TerrainCollider : public Collider
{
    NERIN_DECLARE_OBJECT(TerrainCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(TerrainCollider)
public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode);
    ~TerrainCollider() override;

    static void InitializeClass();

    // An equal reference changes nothing; another one is stored and the shape rebuilt.
    void SetTerrainData(PPtr<TerrainData> terrainData);
    TerrainData* GetTerrainData() const;
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;

    // 1 / size of the terrain at the last shape creation, for hit texture coordinates.
    const Vector3f& GetCachedInvSize() const { return m_CachedInvSize; }
    const std::vector<physkit::ShapeHandle>& GetTreeShapes() const { return m_TreeShapes; }
    ListNode<TerrainCollider>& GetColliderNode() { return m_Node; }

private:
    void CreateTrees(TerrainData& terrain);
    void ReleaseTrees();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders = true;
    ListNode<TerrainCollider> m_Node;
    std::vector<physkit::ShapeHandle> m_TreeShapes;
    Vector3f m_CachedInvSize = Vector3f(1.0F, 1.0F, 1.0F);
};

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}

void RegisterClass_TerrainCollider();
