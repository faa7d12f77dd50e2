#include "Runtime/Dynamics/SkinnedCloth.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, SkinnedCloth, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::SkinnedCloth)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::SkinnedCloth)

using namespace physkit;

namespace Nerin
{
static_assert(sizeof(SkinnedCloth::ClothConstrainCoefficients) == sizeof(physkit::ClothConstrainCoefficients),
              "the coefficients are handed to the kit as they are stored");

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_LateUpdateNode(this) {}

SkinnedCloth::~SkinnedCloth()
{
    m_LateUpdateNode.RemoveFromList();
    // The game object may already be gone: the renderer's reference was cleared before.
    Cloth::Cleanup();
}

void SkinnedCloth::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    if (SkinnedMeshRenderer* renderer = Renderer(); renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5F;
    m_WorldAccelerationScale = 1.0F;
}

SkinnedMeshRenderer* SkinnedCloth::Renderer() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

namespace
{
    Vector3f RootPosition(const SkinnedMeshRenderer& renderer)
    {
        const Transform* root = renderer.GetActualRootBone();
        return root != nullptr ? root->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    }
} // namespace

void SkinnedCloth::Create()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = Renderer();
    if (renderer == nullptr || renderer->GetMesh() == nullptr)
        return;
    m_LastRootPosition = RootPosition(*renderer);
    m_LastRootDelta = Vector3f(0.0F, 0.0F, 0.0F);
    renderer->SetCloth(this);
    m_Mesh = renderer->GetMesh();
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !SetupMeshData(false, true, 1.0F))
        return;
    ClothDesc desc;
    SetupClothDesc(desc, false);
    desc.flags |= kClothDisableCollision;
    m_ClothScene = GetClothingScene();
    m_Cloth = kit->CreateCloth(m_ClothScene, desc);
    if (!m_Cloth)
        kit->ReleaseClothMesh(desc.mesh);
    SetupCoefficients();
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
}

void SkinnedCloth::Cleanup()
{
    Super::Cleanup();
    if (SkinnedMeshRenderer* renderer = Renderer(); renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

void SkinnedCloth::SetupCoefficients()
{
    m_Coefficients.resize(m_NumVertices);
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth || m_Coefficients.empty())
        return;
    if (m_FadeWeight == 1.0F)
    {
        kit->SetClothConstrainCoefficients(m_Cloth, m_Coefficients.data(), sizeof(ClothConstrainCoefficients));
        return;
    }
    std::vector<ClothConstrainCoefficients> faded(m_Coefficients);
    for (ClothConstrainCoefficients& c : faded)
        c.maxDistance *= m_FadeWeight;
    kit->SetClothConstrainCoefficients(m_Cloth, faded.data(), sizeof(ClothConstrainCoefficients));
}

void SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count)
{
    std::copy(coefficients, coefficients + std::min(count, m_Coefficients.size()), m_Coefficients.begin());
    SetupCoefficients();
}

void SkinnedCloth::SetUpSkinnedBuffers(void* positions, void* normals, void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = Renderer();
    if (renderer == nullptr)
        return;
    if (renderer->GetMesh() != static_cast<Mesh*>(m_Mesh) || (renderer->GetMesh() != nullptr && size_t(renderer->GetMesh()->GetVertexCount()) != m_VertexRemap.size()))
        Create();
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth || positions == nullptr || stride < 12)
        return;
    const Transform* root = renderer->GetActualRootBone();
    QuaternionToMatrix(Inverse(root != nullptr ? root->GetRotation() : Quaternionf::identity), m_InverseRootRotation);
    const uint8_t* p = static_cast<const uint8_t*>(positions);
    const uint8_t* n = static_cast<const uint8_t*>(normals);
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        std::memcpy(&m_Vertices[m_VertexRemap[i]], p + i * size_t(stride), sizeof(Vector3f));
        if (n != nullptr)
            std::memcpy(&m_Normals[m_VertexRemap[i]], n + i * size_t(stride), sizeof(Vector3f));
    }
    if (m_TeleportOnSetup)
    {
        m_TeleportOnSetup = false;
        kit->SetClothPositions(m_Cloth, m_Vertices.data(), 12);
    }
    kit->SetClothConstrainPositions(m_Cloth, m_Vertices.data(), 12);
    if (n != nullptr)
        kit->SetClothConstrainNormals(m_Cloth, m_Normals.data(), 12);
    m_SkinnedPositions = static_cast<uint8_t*>(positions);
    m_SkinnedNormals = static_cast<uint8_t*>(normals);
    m_SkinnedTangents = static_cast<uint8_t*>(tangents);
    m_SkinnedStride = stride;
}

void SkinnedCloth::ReadBackSkinnedBuffers()
{
    if (m_SkinnedPositions == nullptr)
        return;
    for (uint32_t i = 0; i < m_NumVertices && i < m_Vertices.size(); ++i)
    {
        m_Vertices[i] = m_InverseRootRotation.MultiplyVector3(m_Vertices[i]);
        m_Normals[i] = m_InverseRootRotation.MultiplyVector3(m_Normals[i]);
    }
    const size_t stride = size_t(m_SkinnedStride);
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        std::memcpy(m_SkinnedPositions + i * stride, &m_Vertices[m_VertexRemap[i]], sizeof(Vector3f));
        if (m_SkinnedNormals != nullptr)
            std::memcpy(m_SkinnedNormals + i * stride, &m_Normals[m_VertexRemap[i]], sizeof(Vector3f));
        if (m_SkinnedTangents != nullptr)
        {
            Vector3f direction;
            std::memcpy(&direction, m_SkinnedTangents + i * stride, sizeof(Vector3f));
            direction = m_InverseRootRotation.MultiplyVector3(direction);
            std::memcpy(m_SkinnedTangents + i * stride, &direction, sizeof(Vector3f));
        }
    }
}

void SkinnedCloth::LateUpdate()
{
    const TimeManager& time = GetTimeManager();
    PhysicsKit* kit = GetDynamicsSDK();
    SkinnedMeshRenderer* renderer = Renderer();
    if (kit != nullptr && m_Cloth && renderer != nullptr)
    {
        const Vector3f r = DrawExternalAcceleration();
        const Vector3f p = RootPosition(*renderer);
        const float k = time.GetInvDeltaTime();
        const Vector3f d = (m_LastRootPosition - p) * k;
        const Vector3f acceleration = r + d * Magnitude(d) * m_WorldVelocityScale - (m_LastRootDelta - d) * k * m_WorldAccelerationScale;
        kit->SetClothExternalAcceleration(m_Cloth, acceleration);
        m_LastRootPosition = p;
        m_LastRootDelta = d;
    }
    if (m_FadeWeight != m_FadeTarget)
    {
        if (m_FadeTime == 0.0F)
            m_FadeWeight = m_FadeTarget;
        else
        {
            const float step = time.GetDeltaTime() / m_FadeTime;
            m_FadeWeight = m_FadeWeight < m_FadeTarget ? std::min(m_FadeWeight + step, m_FadeTarget) : std::max(m_FadeWeight - step, m_FadeTarget);
        }
        SetupCoefficients();
        if (m_FadeWeight == 0.0F && m_FadeTarget == 0.0F)
            SetEnabled(false);
    }
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = Renderer();
    if (!enabled)
    {
        if (renderer != nullptr && renderer->GetCloth() == this)
            renderer->SetCloth(nullptr);
        return;
    }
    m_FadeWeight = 0.0F;
    m_FadeTarget = 1.0F;
    m_FadeTime = 0.1F;
    m_TeleportOnSetup = true;
    if (renderer != nullptr)
    {
        renderer->SetCloth(this);
        m_LastRootPosition = RootPosition(*renderer);
    }
    m_LastRootDelta = Vector3f(0.0F, 0.0F, 0.0F);
}

void SkinnedCloth::SetEnabledFading(bool enabled, float seconds)
{
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_FadeTarget = enabled ? 1.0F : 0.0F;
    m_FadeTime = seconds;
}

void SkinnedCloth::AddToManager() { GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, 0); }

void SkinnedCloth::RemoveFromManager() { GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode); }
} // namespace Nerin
