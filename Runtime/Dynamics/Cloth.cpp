#include "Runtime/Dynamics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/PhysicsKit/MemoryStream.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_ABSTRACT_CLASS_IN_NAMESPACE(Nerin, Cloth, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::Cloth)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::Cloth)

using namespace physkit;

namespace Nerin
{
Rand gClothRand(1);

namespace
{
    // The arrays grow in place; new entries are zero.
    template<class T>
    void GrowTo(dynamic_array<T>& array, size_t size)
    {
        if (array.size() < size)
            array.resize_initialized(size, T());
    }

    bool HasChannel(const Mesh& mesh, int channel) { return (mesh.GetAvailableChannels() & (1U << channel)) != 0; }
} // namespace

Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Vertices(kMemVertexData)
    , m_Normals(kMemVertexData)
    , m_Indices(kMemVertexData)
    , m_ParentIndices(kMemVertexData)
    , m_VertexRemap(kMemVertexData)
    , m_RenderVertices(kMemVertexData)
    , m_RenderNormals(kMemVertexData)
    , m_RenderIndices(kMemVertexData)
    , m_UV(kMemVertexData)
    , m_UV1(kMemVertexData)
    , m_Colors(kMemVertexData)
    , m_Tangents(kMemVertexData)
    , m_FixedUpdateNode(this)
{
}

Cloth::~Cloth()
{
    m_FixedUpdateNode.RemoveFromList();
    Cleanup();
}

void Cloth::ResetParameters()
{
    m_BendingStiffness = 0.0F;
    m_StretchingStiffness = 1.0F;
    m_Damping = 0.0F;
    m_Thickness = 0.2F;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = m_RandomAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
}

void Cloth::Reset()
{
    Super::Reset();
    ResetParameters();
}

float Cloth::CheckUnitRange(float value)
{
    if (value < 0.0F)
    {
        ErrorString("value must be greater than or equal to 0");
        return 0.0F;
    }
    if (value > 1.0F)
    {
        ErrorString("value must be smaller than or equal to 1");
        return 1.0F;
    }
    return value;
}

float Cloth::CheckNonNegative(float value)
{
    if (value < 0.0F)
    {
        ErrorString("value must be greater than or equal to 0");
        return 0.0F;
    }
    return value;
}

float Cloth::CheckPositive(float value)
{
    if (!(value > 0.0F))
    {
        ErrorString("value must be greater than 0");
        return 0.0F;
    }
    return value;
}

float Cloth::CheckPositiveUnit(float value)
{
    if (!(value > 0.0F))
    {
        ErrorString("value must be greater than 0");
        return 0.0F;
    }
    if (value > 1.0F)
    {
        ErrorString("value must be smaller than or equal to 1");
        return 1.0F;
    }
    return value;
}

void Cloth::SetKitFlag(uint32_t flag, bool set)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth)
        return;
    const uint32_t flags = kit->GetClothFlags(m_Cloth);
    kit->SetClothFlags(m_Cloth, set ? flags | flag : flags & ~flag);
}

void Cloth::SetBendingStiffness(float value)
{
    value = CheckUnitRange(value);
    if (value != m_BendingStiffness)
    {
        m_BendingStiffness = value;
        MarkChanged();
    }
    if (PhysicsKit* kit = GetDynamicsSDK(); kit && m_Cloth)
    {
        kit->SetClothBendingStiffness(m_Cloth, value);
        SetKitFlag(kClothBending, value > 0.0F);
    }
}

void Cloth::SetStretchingStiffness(float value)
{
    value = CheckPositiveUnit(value);
    if (value != m_StretchingStiffness)
    {
        m_StretchingStiffness = value;
        MarkChanged();
    }
    if (PhysicsKit* kit = GetDynamicsSDK(); kit && m_Cloth)
        kit->SetClothStretchingStiffness(m_Cloth, value);
}

void Cloth::SetDamping(float value)
{
    value = CheckUnitRange(value);
    if (value != m_Damping)
    {
        m_Damping = value;
        MarkChanged();
    }
    if (PhysicsKit* kit = GetDynamicsSDK(); kit && m_Cloth)
    {
        kit->SetClothDampingCoefficient(m_Cloth, value);
        SetKitFlag(kClothDamping, value > 0.0F);
    }
}

void Cloth::SetThickness(float value)
{
    value = CheckPositive(value);
    if (value != m_Thickness)
    {
        m_Thickness = value;
        MarkChanged();
    }
    if (PhysicsKit* kit = GetDynamicsSDK(); kit && m_Cloth)
    {
        kit->SetClothThickness(m_Cloth, value);
        kit->SetClothSelfCollisionThickness(m_Cloth, value);
    }
}

void Cloth::SetUseGravity(bool value)
{
    if (value != m_UseGravity)
    {
        m_UseGravity = value;
        MarkChanged();
    }
    SetKitFlag(kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value != m_SelfCollision)
    {
        m_SelfCollision = value;
        MarkChanged();
    }
    SetKitFlag(kClothSelfCollision, value);
}

Vector3f Cloth::DrawExternalAcceleration() const
{
    const uint32_t d1 = gClothRand.Get();
    const uint32_t d2 = gClothRand.Get();
    const uint32_t d3 = gClothRand.Get();
    const Vector3f& ext = m_ExternalAcceleration;
    const Vector3f& rnd = m_RandomAcceleration;
    return Vector3f(ext.x + rnd.x * (1.0F - 2.0F * ClothRandomUnit(d3)), ext.y + rnd.y * (1.0F - 2.0F * ClothRandomUnit(d2)),
                    ext.z + rnd.z * (1.0F - 2.0F * ClothRandomUnit(d1)));
}

void Cloth::FixedUpdate()
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth)
    {
        m_NeedToWakeUp = false;
        return;
    }
    kit->SetClothExternalAcceleration(m_Cloth, DrawExternalAcceleration());
    if (m_NeedToWakeUp && !m_IsSuspended)
        kit->WakeUpCloth(m_Cloth, kDefaultWakeCounter);
    m_NeedToWakeUp = false;
}

void Cloth::PauseSimulation()
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth || kit->IsClothSleeping(m_Cloth))
        return;
    m_IsSuspended = true;
    kit->PutClothToSleep(m_Cloth);
}

void Cloth::ResumeSimulation()
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (!m_IsSuspended || kit == nullptr)
        return;
    m_IsSuspended = false;
    kit->WakeUpCloth(m_Cloth, kDefaultWakeCounter);
}

void Cloth::ApplySuspendCount()
{
    if (!m_Cloth)
        return;
    if (m_SuspendCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

void Cloth::SetSuspended(bool suspended)
{
    m_SuspendCount += suspended ? 1 : -1;
    ApplySuspendCount();
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    m_SuspendCount += enabled ? -1 : 1;
    ApplySuspendCount();
}

void Cloth::RefuseStoredThickness()
{
    m_ThicknessRefused = !(m_Thickness <= kLargestClothThickness);
    if (!m_ThicknessRefused)
        return;
    m_RefusedThickness = m_Thickness;
    m_Thickness = std::isnan(m_Thickness) ? 0.2F : kLargestClothThickness;
}

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_ThicknessRefused)
    {
        ErrorStringObject(Format("Cloth '%s' has the stored thickness %g, beyond the largest of %g; it is read as %g", GetName(),
                                 double(m_RefusedThickness), double(kLargestClothThickness), double(m_Thickness)),
                          this);
        m_ThicknessRefused = false;
    }
    if (m_Cloth)
    {
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    Super::AwakeFromLoad(mode);
    if (IsActive())
    {
        if (m_Cloth)
            m_NeedToWakeUp = true;
        else
            Create();
    }
    else
        Cleanup();
    m_SuspendCount = 0;
    if (!GetEnabled())
    {
        m_SuspendCount = 1;
        if (m_Cloth)
            PauseSimulation();
    }
}

void Cloth::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Cloth::Cleanup()
{
    if (m_Cloth)
    {
        if (PhysicsKit* kit = GetDynamicsSDK())
        {
            const ClothMeshHandle mesh = kit->GetClothMesh(m_Cloth);
            kit->ReleaseCloth(m_Cloth);
            kit->ReleaseClothMesh(mesh);
        }
        m_Cloth = ClothHandle{};
    }
    m_IsSuspended = false;
    m_NumVertices = m_NumVerticesFromKit = m_NumRenderVertices = 0;
    m_NumIndices = m_NumIndicesFromKit = m_NumRenderIndices = 0;
}

void Cloth::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0); }

void Cloth::RemoveFromManager() { GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode); }

ClothMeshHandle Cloth::CookClothMesh(bool tearable)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return ClothMeshHandle{};
    ClothMeshDesc desc;
    desc.numVertices = m_NumVertices;
    desc.numTriangles = m_NumIndices / 3;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = m_Vertices.data();
    desc.triangles = m_Indices.data();
    desc.flags = kClothMesh16BitIndices | (tearable ? uint32_t(kClothMeshTearable) : 0u);
    MemoryStream stream(nullptr, 0);
    if (!physkit::CookClothMesh(desc, stream))
    {
        ErrorString("Failed cooking cloth");
        return ClothMeshHandle{};
    }
    MemoryStream reader(stream.GetBuffer(), stream.GetWrittenSize());
    return kit->CreateClothMesh(reader);
}

void Cloth::SetupMeshBuffers(ClothReceiveBuffers& buffers)
{
    buffers.positions = m_Vertices.data();
    buffers.normals = m_Normals.empty() ? nullptr : m_Normals.data();
    buffers.maxVertices = uint32_t(m_Vertices.size());
    buffers.numVerticesWritten = &m_NumVerticesFromKit;
    buffers.indices = m_Indices.data();
    buffers.maxIndices = uint32_t(m_Indices.size());
    buffers.numIndicesWritten = &m_NumIndicesFromKit;
    if (!m_ParentIndices.empty())
    {
        buffers.parentIndices = m_ParentIndices.data();
        buffers.maxParentIndices = uint32_t(m_ParentIndices.size());
        buffers.numParentIndicesWritten = &m_NumParentIndicesFromKit;
    }
}

void Cloth::SetupClothDesc(ClothDesc& desc, bool tearable)
{
    SetupMeshBuffers(desc.meshData);
    desc.collisionGroup = uint16_t(GetGameObjectPtr() != nullptr ? GetGameObject().GetLayer() : 0);
    desc.mesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    auto flag = [&desc](uint32_t bit, bool set) { desc.flags = set ? desc.flags | bit : desc.flags & ~bit; };
    flag(kClothBending, m_BendingStiffness > 0.0F);
    flag(kClothDamping, m_Damping > 0.0F);
    flag(kClothGravity, m_UseGravity);
    flag(kClothSelfCollision, m_SelfCollision);
}

bool Cloth::SetupMeshData(bool worldSpace, bool positionsOnly, float tearMemoryFactor)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || !CollisionMeshData::ExtractFromMesh(*mesh, m_Vertices, m_Indices, m_VertexRemap))
        return false;
    m_NumVertices = uint32_t(m_Vertices.size());
    m_NumIndices = uint32_t(m_Indices.size());
    const uint32_t meshVertexCount = uint32_t(mesh->GetVertexCount());

    bool shared = false;
    if (!positionsOnly)
    {
        // Shared only when vertices welded together agree in every attribute the renderer draws.
        shared = true;
        std::vector<Vector2f> uv(HasChannel(*mesh, kShaderChannelTexCoord0) ? meshVertexCount : 0);
        std::vector<Vector2f> uv1(HasChannel(*mesh, kShaderChannelTexCoord1) ? meshVertexCount : 0);
        std::vector<ColorRGBA32> colors(HasChannel(*mesh, kShaderChannelColor) ? meshVertexCount : 0);
        if (!uv.empty())
            mesh->ExtractUvArray(0, uv.data());
        if (!uv1.empty())
            mesh->ExtractUvArray(1, uv1.data());
        if (!colors.empty())
            mesh->ExtractColorArray(colors.data());
        // Each mesh vertex must agree with the one at its simulation vertex's index, whose attributes
        // the renderer would draw.
        auto same = [](const auto& values, uint32_t a, uint32_t b) {
            return values.empty() || std::memcmp(&values[a], &values[b], sizeof(values[a])) == 0;
        };
        for (uint32_t i = 0; i < meshVertexCount && i < m_VertexRemap.size() && shared; ++i)
        {
            const uint32_t simulated = m_VertexRemap[i];
            shared = simulated < meshVertexCount && same(uv, i, simulated) && same(uv1, i, simulated) && same(colors, i, simulated);
        }
        if (shared)
            m_VertexRemap.clear_dealloc();
    }
    const bool separate = !positionsOnly && !shared;

    const float f = tearMemoryFactor;
    const uint32_t n = std::max({m_NumVertices, m_NumVerticesFromKit, uint32_t(float(m_NumVertices) * f)});
    m_Vertices.resize_initialized(n, Vector3f(0.0F, 0.0F, 0.0F));
    m_Normals.resize_initialized(n, Vector3f(0.0F, 0.0F, 0.0F));
    m_Indices.resize_initialized(std::max(m_NumIndices, uint32_t(f * float(m_NumIndices))), 0);
    if (f < 2.0F)
        m_ParentIndices.clear_dealloc();
    else
        m_ParentIndices.resize_initialized(n, 0);

    MeshIndexList triangles;
    if (!separate)
    {
        m_RenderVertices.clear_dealloc();
        m_RenderNormals.clear_dealloc();
        m_RenderIndices.clear_dealloc();
        m_ViewVertices = &m_Vertices;
        m_ViewNormals = &m_Normals;
        m_ViewIndices = &m_Indices;
        m_NumRenderVertices = m_NumVertices;
        m_NumRenderIndices = m_NumIndices;
    }
    else
    {
        mesh->GetTriangles(triangles);
        const uint32_t extraIndices = uint32_t(std::max(f - 1.0F, 0.0F) * float(m_NumIndices));
        m_RenderIndices.resize_initialized(triangles.size() + extraIndices, 0);
        for (size_t i = 0; i < triangles.size(); ++i)
            m_RenderIndices[i] = uint16_t(triangles[i]);
        m_NumRenderIndices = uint32_t(triangles.size());
        const uint32_t renderSize = uint32_t(std::max(f - 1.0F, 0.0F) * float(m_NumVertices)) + meshVertexCount;
        m_RenderVertices.resize_initialized(renderSize, Vector3f(0.0F, 0.0F, 0.0F));
        m_RenderNormals.resize_initialized(renderSize, Vector3f(0.0F, 0.0F, 0.0F));
        m_NumRenderVertices = meshVertexCount;
        m_ViewVertices = &m_RenderVertices;
        m_ViewNormals = &m_RenderNormals;
        m_ViewIndices = &m_RenderIndices;
    }

    const bool hasNormals = HasChannel(*mesh, kShaderChannelNormal);
    if (hasNormals)
    {
        std::vector<Vector3f> normals(meshVertexCount);
        mesh->ExtractNormalArray(normals.data());
        if (!m_VertexRemap.empty())
            for (uint32_t i = 0; i < meshVertexCount && i < m_VertexRemap.size(); ++i)
                m_Normals[m_VertexRemap[i]] = normals[i];
        else
            for (uint32_t i = 0; i < m_NumVertices && i < meshVertexCount; ++i)
                m_Normals[i] = normals[i];
    }
    else
    {
        WarningStringObject("Cloth simulation requires normals!", this);
        std::fill(m_Normals.begin(), m_Normals.end(), Vector3f(0.0F, 0.0F, 0.0F));
    }

    if (!positionsOnly)
    {
        const size_t renderPositions = separate ? m_RenderVertices.size() : n;
        const uint32_t copied = std::min(m_NumRenderVertices, meshVertexCount);
        auto fill = [&](auto& array, int channel, auto extract) {
            if (!HasChannel(*mesh, channel))
            {
                array.clear_dealloc();
                return;
            }
            typedef std::decay_t<decltype(array[0])> Element;
            std::vector<Element> values(meshVertexCount);
            extract(values.data());
            array.resize_initialized(renderPositions, Element());
            std::copy(values.begin(), values.begin() + copied, array.begin());
        };
        fill(m_UV, kShaderChannelTexCoord0, [&](Vector2f* out) { mesh->ExtractUvArray(0, out); });
        fill(m_UV1, kShaderChannelTexCoord1, [&](Vector2f* out) { mesh->ExtractUvArray(1, out); });
        fill(m_Colors, kShaderChannelColor, [&](ColorRGBA32* out) { mesh->ExtractColorArray(out); });
        fill(m_Tangents, kShaderChannelTangent, [&](Vector4f* out) { mesh->ExtractTangentArray(out); });
    }

    if (worldSpace)
    {
        const Transform& transform = GetTransform();
        const Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();
        const Quaternionf rotation = transform.GetRotation();
        for (uint32_t i = 0; i < m_NumVertices; ++i)
            m_Vertices[i] = localToWorld.MultiplyPoint3(m_Vertices[i]);
        if (hasNormals)
            for (uint32_t i = 0; i < m_NumVertices; ++i)
                m_Normals[i] = RotateVectorByQuat(rotation, m_Normals[i]);
        for (uint32_t i = 0; i < m_NumVertices && i < m_Tangents.size(); ++i)
        {
            Vector4f& t = m_Tangents[i];
            Vector3f direction = RotateVectorByQuat(rotation, Vector3f(t.x, t.y, t.z));
            const float length = Magnitude(direction);
            direction = length > 0.00001F ? direction / length : Vector3f(0.0F, 0.0F, 0.0F);
            t = Vector4f(direction.x, direction.y, direction.z, t.w);
        }
        m_NumVerticesFromKit = m_NumVertices;
    }
    return true;
}

void Cloth::ProcessMeshForRenderer()
{
    const bool separate = !m_VertexRemap.empty() && m_ViewVertices == &m_RenderVertices;
    if (m_NumVerticesFromKit > m_NumVertices)
    {
        // Torn vertices take the attributes of the vertex they were torn from.
        const uint32_t k = m_NumVerticesFromKit - m_NumVertices;
        const uint32_t firstRender = separate ? uint32_t(m_VertexRemap.size()) : m_NumVertices;
        if (separate)
            for (uint32_t j = 0; j < k; ++j)
                m_VertexRemap.push_back(uint16_t(m_NumVertices + j));
        for (uint32_t j = 0; j < k; ++j)
        {
            const uint32_t target = firstRender + j;
            const uint32_t parentSlot = m_NumVertices + j;
            const uint32_t parent = parentSlot < m_ParentIndices.size() ? m_ParentIndices[parentSlot] : 0;
            auto copyFromParent = [&](auto& array) {
                if (!array.empty() && target < array.size() && parent < array.size())
                    array[target] = array[parent];
            };
            copyFromParent(m_UV);
            copyFromParent(m_UV1);
            copyFromParent(m_Colors);
            copyFromParent(m_Tangents);
        }
        m_NumVertices = m_NumVerticesFromKit;
        m_NumRenderVertices += k;
    }
    if (!separate)
    {
        if (m_NumIndicesFromKit > m_NumIndices)
            m_NumIndices = m_NumRenderIndices = m_NumIndicesFromKit;
        return;
    }
    for (size_t i = 0; i < m_VertexRemap.size() && i < m_RenderVertices.size(); ++i)
    {
        const uint16_t simulated = m_VertexRemap[i];
        if (simulated < m_Vertices.size())
        {
            m_RenderVertices[i] = m_Vertices[simulated];
            m_RenderNormals[i] = m_Normals[simulated];
        }
    }
    if (m_NumIndicesFromKit > m_NumIndices && m_NumIndices < m_Indices.size() && m_NumRenderIndices < m_RenderIndices.size())
    {
        m_RenderIndices[m_NumRenderIndices++] = m_Indices[m_NumIndices];
        m_NumIndices = m_NumIndicesFromKit;
    }
}

ClothRenderMesh Cloth::GetRenderMesh()
{
    ClothRenderMesh mesh;
    mesh.positions = m_ViewVertices->data();
    mesh.positionCount = uint32_t(m_ViewVertices->size());
    mesh.normals = m_ViewNormals->data();
    mesh.indices = m_ViewIndices->data();
    mesh.indexCount = uint32_t(m_ViewIndices->size());
    mesh.uv = m_UV.data();
    mesh.uvCount = uint32_t(m_UV.size());
    mesh.uv1 = m_UV1.data();
    mesh.uv1Count = uint32_t(m_UV1.size());
    mesh.tangents = m_Tangents.data();
    mesh.tangentCount = uint32_t(m_Tangents.size());
    mesh.colors = &m_Colors;
    mesh.renderVertexCount = m_NumRenderVertices;
    mesh.renderIndexCount = m_NumRenderIndices;
    return mesh;
}
} // namespace Nerin
