#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

NERIN_IMPLEMENT_CLASS(ParticleSystemRenderer, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)
INSTANTIATE_TEMPLATE_TRANSFER(ParticleSystemRenderer)

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(RendererType::ParticleSystem, label, mode), m_LocalSpaceAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_Data = ParticleSystemRendererData();
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
    m_LocalSpaceAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void ParticleSystemRenderer::UpdateCachedMesh()
{
    int k = 0;
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        m_CachedMesh[i] = nullptr;
        Mesh* mesh = m_Mesh[i];
        if (mesh == nullptr)
            continue;
        if (mesh->GetSubMeshCount() != 1)
        {
            m_CachedIndexBuffer[i].resize_uninitialized(0);
            continue;
        }
        m_CachedMesh[k] = mesh;
        dynamic_array<uint16_t>& out = m_CachedIndexBuffer[k];
        out.resize_uninitialized(0);
        const int topology = mesh->GetSubMeshFast(0).topology;
        if (topology == 0 || topology == 1)
        {
            MeshIndexList indices;
            if (topology == 0)
                mesh->GetIndices(indices, 0);
            else
                mesh->GetTriangles(indices, 0);
            out.resize_uninitialized(indices.size());
            for (size_t j = 0; j < indices.size(); ++j)
                out[j] = uint16_t(indices[j]);
        }
        ++k;
    }
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    m_Data.maxParticleSize = std::max(0.0F, m_Data.maxParticleSize);
    m_Data.normalDirection = m_Data.normalDirection < 0.0F ? 0.0F : std::min(1.0F, m_Data.normalDirection);
}

void ParticleSystemRenderer::Update(const AABB& localBounds)
{
    m_LocalSpaceAABB = localBounds;
    UpdateManagerState(true);
}

void ParticleSystemRenderer::UpdateRenderer()
{
    if (QueryComponent<ParticleSystem>() != nullptr)
    {
        SetVisible(true);
        BoundsChanged();
    }
    else
        UpdateManagerState(false);
    Super::UpdateRenderer();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalSpaceAABB;
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    info.invScale = 1.0F;
    info.localAABB = m_LocalSpaceAABB;
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        info.worldMatrix = Matrix4x4f::identity;
        info.transformType = kNoScaleTransform;
        info.worldAABB = m_LocalSpaceAABB;
        return;
    }
    info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    // The particles are simulated and drawn without the transform's scale, so the bounds leave it out.
    TransformAABB(m_LocalSpaceAABB, transform->GetPosition(), transform->GetRotation(), info.worldAABB);
}
