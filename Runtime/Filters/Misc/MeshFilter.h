#pragma once
// MeshFilter (class 33): names the Mesh its game object shows and hands that reference on to the game
// object's MeshRenderer (the component of exactly class 23), when the reference is set, when the filter
// awakes and when a component is added to the game object. Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/ServiceSlot.h"

class Mesh;

class MeshFilter : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(MeshFilter, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(MeshFilter)
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);
    ~MeshFilter() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stores the reference and hands it to the mesh renderer, changed or not.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The filter's own copy of its mesh (made on first use), which then becomes the shared mesh.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    // Gives the mesh renderer the reference when it holds another.
    void AssignMeshToRenderer();
    void OnDidAddMesh() { AssignMeshToRenderer(); }

    static void InitializeClass();
    static void CleanupClass() {}

private:
    PPtr<Mesh> m_Mesh;
};

// Told of a filter's mesh whenever the filter gets a new one or hands it to the renderers, for the other
// components of its game object that follow it (the legacy mesh particle emitter). The particle systems'
// module installs it; while none is installed nobody is told. Main thread.
class IMeshFilterMeshUsers
{
public:
    virtual ~IMeshFilterMeshUsers() {}
    virtual void MeshFilterMeshChanged(Nerin::GameObject& go, PPtr<Mesh> mesh) = 0;
};

NERIN_SERVICE_ACCESSORS(IMeshFilterMeshUsers);

// The meta flag the stored mesh reference carries.
constexpr TransferMetaFlags kMeshFilterMeshMetaFlag = TransferMetaFlags(1u << 11);

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMeshFilterMeshMetaFlag);
}

void RegisterClass_MeshFilter();
