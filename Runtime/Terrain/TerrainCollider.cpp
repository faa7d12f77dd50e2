#include "Runtime/Terrain/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(TerrainCollider, &TerrainCollider::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)
INSTANTIATE_TEMPLATE_TRANSFER(TerrainCollider)

using namespace physkit;

namespace
{
void TerrainColliderChanged(void* receiver, int, MessageData& data)
{
    if (data.data.intValue == TerrainData::kChangedWillBeDestroyed)
        static_cast<TerrainCollider*>(static_cast<Object*>(receiver))->Cleanup();
}
} // namespace

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Node(this) {}

TerrainCollider::~TerrainCollider()
{
    m_Node.RemoveFromList();
}

void TerrainCollider::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(TerrainCollider), kTerrainChanged, &TerrainColliderChanged, kMessageParamInt);
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    Create(nullptr);
}

TerrainData* TerrainCollider::GetTerrainData() const
{
    return m_TerrainData;
}

void TerrainCollider::ReleaseTrees()
{
    PhysicsKit* kit = Kit();
    if (kit != nullptr)
        for (ShapeHandle shape : m_TreeShapes)
            if (const ActorHandle actor = kit->GetShapeActor(shape))
                kit->ReleaseActor(actor);
    m_TreeShapes.clear();
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTrees();
    m_Node.RemoveFromList();
}

void TerrainCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    TerrainData* terrain = GetTerrainData();
    if (terrain == nullptr)
        return;
    Heightmap& heightmap = terrain->GetHeightmap();
    if (heightmap.GetNxHeightField() == 0)
        heightmap.CreateNx();
    if (heightmap.GetNxHeightField() == 0)
        return;
    const Vector3f& scale = heightmap.GetScale();
    ShapeDesc desc;
    desc.type = ShapeType::HeightField;
    desc.heightField = HeightFieldHandle{heightmap.GetNxHeightField()};
    desc.heightScale = scale.y / float(Heightmap::kMaxHeight);
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    desc.materialIndexHighBits = uint16_t(heightmap.GetMaterialIndex() >> 7);
    desc.holeMaterial = 1;
    desc.meshFlags = kMeshSmoothSphereCollisions;
    m_CachedInvSize = Vector3f(1.0F / (float(heightmap.GetWidth() - 1) * scale.x), 1.0F / scale.y,
                               1.0F / (float(heightmap.GetHeight() - 1) * scale.z));
    FinalizeCreate(desc, true, ignoreRigidbody);
    if (m_Shape)
    {
        List<TerrainCollider>& colliders = heightmap.GetTerrainColliders();
        if (colliders.front() != &m_Node)
        {
            m_Node.RemoveFromList();
            m_Node.InsertBefore(colliders.begin());
        }
    }
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTrees(*terrain);
}

void TerrainCollider::CreateTrees(TerrainData& terrain)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || QueryTransform() == nullptr)
        return;
    const Heightmap& heightmap = terrain.GetHeightmap();
    const TreeDatabase& database = terrain.GetTreeDatabase();
    const std::vector<TreePrototype>& prototypes = database.GetTreePrototypes();
    const Vector3f& scale = heightmap.GetScale();
    const Vector3f size(float(heightmap.GetWidth() - 1) * scale.x, scale.y, float(heightmap.GetHeight() - 1) * scale.z);
    const Vector3f origin = GetTransform().GetPosition();
    int group = 0;
    if (Nerin::GameObject* go = GetGameObjectPtr())
    {
        const int messages = go->GetSupportedMessages();
        group = (messages & 1) != 0 ? 2 : ((messages & 2) != 0 ? 1 : 0);
    }
    ActorDesc actorDesc;
    actorDesc.group = uint16_t(group);
    ShapeDesc capsule;
    capsule.type = ShapeType::Capsule;
    capsule.materialIndex = GetMaterialIndex();
    capsule.userData = this;
    for (const TreeInstance& tree : database.GetInstances())
    {
        if (tree.index < 0 || size_t(tree.index) >= prototypes.size())
        {
            ErrorString("Prototype for tree missing.");
            continue;
        }
        const Vector3f p(tree.position.x * size.x + origin.x, tree.position.y * size.y + origin.y, tree.position.z * size.z + origin.z);
        Nerin::GameObject* prefab = prototypes[size_t(tree.index)].prefab;
        CapsuleCollider* source = prefab != nullptr ? prefab->QueryComponent<CapsuleCollider>() : nullptr;
        if (source == nullptr)
            continue;
        const float r = std::fabs(tree.widthScale) * source->GetRadius();
        capsule.radius = std::max(1e-5F, r);
        capsule.height = std::max(1e-5F, std::max(1e-5F, std::fabs(source->GetHeight() * tree.heightScale)) - 2.0F * r);
        capsule.group = uint16_t(prefab->GetLayer() & 31);
        const Vector3f& c = source->GetCenter();
        actorDesc.position = p + Vector3f(c.x * tree.widthScale, c.y * tree.heightScale, c.z * tree.widthScale);
        const ActorHandle actor = kit->CreateActor(GetDynamicsScene(), actorDesc);
        const ShapeHandle shape = actor ? kit->CreateShape(actor, capsule) : ShapeHandle{};
        if (!shape)
        {
            if (actor)
                kit->ReleaseActor(actor);
            ErrorString("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
            ReleaseTrees();
            return;
        }
        m_TreeShapes.push_back(shape);
    }
}

void TerrainCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape)
        FetchPoseFromTransform();
}

void TerrainCollider::FetchPoseFromTransform()
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Shape || QueryTransform() == nullptr)
        return;
    const ActorHandle actor = kit->GetShapeActor(m_Shape);
    kit->SetGlobalPosition(actor, GetTransform().GetPosition());
    kit->SetGlobalRotation(actor, Quaternionf::identity);
}
