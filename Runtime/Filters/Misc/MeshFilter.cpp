#include "Runtime/Filters/Misc/MeshFilter.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    MeshRenderer* RendererOf(const Nerin::GameObject& go)
    {
        return static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(ClassID(MeshRenderer)));
    }

    void OnDidAddComponent(void* receiver, int, MessageData&)
    {
        static_cast<MeshFilter*>(static_cast<Object*>(receiver))->AssignMeshToRenderer();
    }
}

NERIN_IMPLEMENT_CLASS(MeshFilter, &MeshFilter::InitializeClass, nullptr, &MeshFilter::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
INSTANTIATE_TEMPLATE_TRANSFER(MeshFilter)

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

MeshFilter::~MeshFilter() = default;

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    if (Nerin::GameObject* go = GetGameObjectPtr())
    {
        if (MeshRenderer* renderer = RendererOf(*go))
            renderer->SetSharedMesh(m_Mesh);
        if (IMeshFilterMeshUsers* users = GetIMeshFilterMeshUsers())
            users->MeshFilterMeshChanged(*go, m_Mesh);
    }
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    const int id = mesh != nullptr ? mesh->GetInstanceID() : 0;
    if (id != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}

void MeshFilter::AssignMeshToRenderer()
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    if (MeshRenderer* renderer = RendererOf(*go))
        if (renderer->GetSharedMesh() != m_Mesh)
            renderer->SetSharedMesh(m_Mesh);
    if (IMeshFilterMeshUsers* users = GetIMeshFilterMeshUsers())
        users->MeshFilterMeshChanged(*go, m_Mesh);
}

void MeshFilter::InitializeClass()
{
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    Nerin::GameObject::RegisterMessageHandler(ClassID(MeshFilter), kDidAddComponent, &OnDidAddComponent, kMessageParamNone);
}
