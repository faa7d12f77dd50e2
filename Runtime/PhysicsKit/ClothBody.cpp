#include "Runtime/PhysicsKit/ClothBody.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

#include "Runtime/PhysicsKit/CookedMesh.h"

namespace physkit
{
namespace
{
    btVector3 ClothToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
    Vector3f ClothFromBt(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }

    // Bullet divides by a material's stiffness: "no stiffness" is the smallest one it takes.
    float ClothStiffness(float value) { return std::clamp(std::isfinite(value) ? value : 1.0F, 1e-6F, 1.0F); }
    float ClothUnit(float value) { return std::clamp(std::isfinite(value) ? value : 0.0F, 0.0F, 1.0F); }
    // The soft body's margin: Bullet flings the nodes of a huge one past the range its contact test
    // indexes.
    float ClothMargin(float thickness) { return std::isfinite(thickness) ? std::clamp(thickness, 0.0F, kLargestClothThickness) : 0.0F; }

    // A node this close outside a shape still counts as inside it, so that a cloth laid against a
    // collider's face attaches to it.
    constexpr float kAttachTolerance = 1e-3F;

    Vector3f ReadClothVector(const void* base, uint32_t strideBytes, int index)
    {
        Vector3f v;
        std::memcpy(&v, static_cast<const uint8_t*>(base) + size_t(index) * strideBytes, sizeof(Vector3f));
        return v;
    }
} // namespace

std::unique_ptr<ClothBody> ClothBody::Create(btSoftRigidDynamicsWorld& world, const CookedMesh& mesh, const ClothDesc& desc,
                                             const Vector3f& sceneGravity)
{
    const int nodeCount = int(mesh.vertices.size() / 3);
    const int triangleCount = int(mesh.triangles.size() / 3);
    const ClothReceiveBuffers& buffers = desc.meshData;
    if (nodeCount == 0 || triangleCount == 0 || buffers.positions == nullptr || buffers.maxVertices < uint32_t(nodeCount) ||
        buffers.indices == nullptr || buffers.maxIndices < uint32_t(triangleCount) * 3)
        return nullptr;

    std::unique_ptr<ClothBody> cloth(new ClothBody());
    cloth->m_Desc = desc;
    cloth->m_World = &world;
    cloth->m_SceneGravity = sceneGravity;
    cloth->m_WorldInfo = std::make_unique<btSoftBodyWorldInfo>();
    btSoftBodyWorldInfo& info = *cloth->m_WorldInfo;
    info.m_broadphase = world.getBroadphase();
    info.m_dispatcher = world.getDispatcher();
    info.m_maxDisplacement = 3.4e38F;
    info.m_sparsesdf.Initialize();

    // The nodes in the mesh's order, in the description's pose; a link per edge, a face per triangle.
    btQuaternion rotation(desc.rotation.x, desc.rotation.y, desc.rotation.z, desc.rotation.w);
    if (!(rotation.length2() > 0.0F) || !std::isfinite(rotation.length2()))
        rotation = btQuaternion::getIdentity();
    const btTransform pose(rotation.normalized(), std::isfinite(desc.position.x + desc.position.y + desc.position.z) ? ClothToBt(desc.position) : btVector3(0, 0, 0));
    std::vector<btVector3> points(static_cast<size_t>(nodeCount));
    for (int i = 0; i < nodeCount; ++i)
        points[size_t(i)] = pose * btVector3(mesh.vertices[size_t(i) * 3], mesh.vertices[size_t(i) * 3 + 1], mesh.vertices[size_t(i) * 3 + 2]);
    cloth->m_Body = std::make_unique<btSoftBody>(&info, nodeCount, points.data(), nullptr);
    btSoftBody& body = *cloth->m_Body;
    cloth->m_Parents.resize(size_t(nodeCount));
    for (int i = 0; i < nodeCount; ++i)
        cloth->m_Parents[size_t(i)] = uint16_t(i);
    std::unordered_set<uint32_t> edges;
    for (int t = 0; t < triangleCount; ++t)
    {
        const int idx[3] = {mesh.triangles[size_t(t) * 3], mesh.triangles[size_t(t) * 3 + 1], mesh.triangles[size_t(t) * 3 + 2]};
        for (int k = 0; k < 3; ++k)
        {
            const int a = std::min(idx[k], idx[(k + 1) % 3]);
            const int b = std::max(idx[k], idx[(k + 1) % 3]);
            if (a != b && edges.insert(uint32_t(a) << 16 | uint32_t(b)).second)
                body.appendLink(a, b);
        }
        if (idx[0] != idx[1] && idx[1] != idx[2] && idx[0] != idx[2])
            body.appendFace(idx[0], idx[1], idx[2]);
    }

    float area = 0.0F;
    for (int f = 0; f < body.m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = body.m_faces[f];
        area += 0.5F * (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x).length();
    }
    const float density = std::isfinite(desc.density) && desc.density > 0.0F ? desc.density : 1e-6F;
    if (area > 0.0F)
        body.setTotalMass(density * area, true);
    else
        body.setTotalMass(1.0F, false);
    cloth->m_Desc.density = desc.density;
    if (!(cloth->m_Desc.sleepLinearVelocity >= 0.0F))
        cloth->m_Desc.sleepLinearVelocity = 0.0F;

    body.getCollisionShape()->setMargin(ClothMargin(desc.thickness));
    body.m_cfg.piterations = 4;
    body.setUserIndex(0);
    body.setUserPointer(desc.userData);
    world.addSoftBody(&body);
    cloth->SetStretchingStiffness(desc.stretchingStiffness);
    cloth->SetFlags(desc.flags);
    cloth->SetFriction(desc.friction);
    cloth->SetCollisionResponse(desc.collisionResponseCoefficient);
    cloth->SetAttachmentResponse(desc.attachmentResponseCoefficient);
    body.updateNormals();
    cloth->WriteReceiveBuffers();
    return cloth;
}

ClothBody::~ClothBody()
{
    if (m_Body)
        m_World->removeSoftBody(m_Body.get());
}

int ClothBody::GetParticleCount() const { return m_Body->m_nodes.size(); }

bool ClothBody::IsSimulated() const { return !m_Sleeping && !m_Resting && !(m_Desc.flags & kClothStatic); }

void ClothBody::ApplySimulationState()
{
    // Out of the simulation for good while asleep or static: no island logic brings it back.
    m_Body->forceActivationState(IsSimulated() ? DISABLE_DEACTIVATION : DISABLE_SIMULATION);
}

void ClothBody::ApplyCollisions()
{
    int collisions = 0;
    if (!(m_Desc.flags & kClothDisableCollision))
    {
        collisions = btSoftBody::fCollision::SDF_RS;
        if (m_Desc.flags & kClothSelfCollision)
        {
            if (m_Body->m_clusters.size() == 0)
                m_Body->generateClusters(std::min(64, m_Body->m_faces.size()));
            collisions |= btSoftBody::fCollision::CL_SELF;
        }
    }
    m_Body->m_cfg.collisions = collisions;
}

void ClothBody::SetFlags(uint32_t flags)
{
    m_Desc.flags = flags;
    btSoftBody& body = *m_Body;
    body.m_cfg.kDP = (flags & kClothDamping) ? ClothUnit(m_Desc.dampingCoefficient) : 0.0F;
    body.m_cfg.kPR = (flags & kClothPressure) && std::isfinite(m_Desc.pressure) ? m_Desc.pressure : 0.0F;
    m_WorldInfo->m_gravity = (flags & kClothGravity) ? ClothToBt(m_SceneGravity) : btVector3(0, 0, 0);
    if ((flags & kClothBending) && m_BendingMaterial == nullptr)
    {
        btSoftBody::Material* material = body.appendMaterial();
        material->m_kLST = ClothStiffness(m_Desc.bendingStiffness);
        body.generateBendingConstraints(2, material);
        m_BendingMaterial = material;
    }
    SetBendingStiffness(m_Desc.bendingStiffness);
    SetCollisionResponse(m_Desc.collisionResponseCoefficient);
    ApplyCollisions();
    ApplySimulationState();
}

void ClothBody::SetBendingStiffness(float stiffness)
{
    m_Desc.bendingStiffness = stiffness;
    if (m_BendingMaterial != nullptr)
        static_cast<btSoftBody::Material*>(m_BendingMaterial)->m_kLST = (m_Desc.flags & kClothBending) ? ClothStiffness(stiffness) : ClothStiffness(0.0F);
}

void ClothBody::SetStretchingStiffness(float stiffness)
{
    m_Desc.stretchingStiffness = stiffness;
    m_Body->m_materials[0]->m_kLST = ClothStiffness(stiffness);
}

void ClothBody::SetDamping(float damping)
{
    m_Desc.dampingCoefficient = damping;
    m_Body->m_cfg.kDP = (m_Desc.flags & kClothDamping) ? ClothUnit(damping) : 0.0F;
}

void ClothBody::SetThickness(float thickness)
{
    m_Desc.thickness = thickness;
    m_Body->getCollisionShape()->setMargin(ClothMargin(thickness));
}

void ClothBody::SetFriction(float friction)
{
    m_Desc.friction = friction;
    m_Body->m_cfg.kDF = ClothUnit(friction);
}

void ClothBody::SetPressure(float pressure)
{
    m_Desc.pressure = pressure;
    m_Body->m_cfg.kPR = (m_Desc.flags & kClothPressure) && std::isfinite(pressure) ? pressure : 0.0F;
}

void ClothBody::SetCollisionResponse(float coefficient)
{
    m_Desc.collisionResponseCoefficient = coefficient;
    // Contacts are full-strength unless the two-way response softens them.
    m_Body->m_cfg.kCHR = (m_Desc.flags & kClothCollisionTwoWay) ? ClothUnit(coefficient) : 1.0F;
}

void ClothBody::SetAttachmentResponse(float coefficient)
{
    m_Desc.attachmentResponseCoefficient = coefficient;
    m_Body->m_cfg.kAHR = ClothUnit(coefficient);
}

void ClothBody::SetSceneGravity(const Vector3f& gravity)
{
    m_SceneGravity = gravity;
    m_WorldInfo->m_gravity = (m_Desc.flags & kClothGravity) ? ClothToBt(gravity) : btVector3(0, 0, 0);
}

void ClothBody::PutToSleep()
{
    m_Sleeping = true;
    ApplySimulationState();
}

void ClothBody::WakeUp()
{
    m_Sleeping = false;
    m_Resting = false;
    m_RestSeconds = 0.0F;
    ApplySimulationState();
}

void ClothBody::UpdateRest(float seconds)
{
    const btSoftBody& body = *m_Body;
    float fastest = 0.0F;
    for (int i = 0; i < body.m_nodes.size(); ++i)
        if (body.m_nodes[i].m_im > 0.0F)
            fastest = std::max(fastest, float(body.m_nodes[i].m_v.length()));
    const float sleepVelocity = m_Desc.sleepLinearVelocity;
    if (!m_Coefficients.empty() || !(fastest < sleepVelocity))
    {
        m_RestSeconds = 0.0F;
        return;
    }
    m_RestSeconds += seconds;
    if (m_RestSeconds < kDefaultWakeCounter)
        return;
    m_Resting = true;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_v = btVector3(0, 0, 0);
    ApplySimulationState();
}

void ClothBody::WakeIfTouched(const btVector3& boundsMin, const btVector3& boundsMax)
{
    if (!m_Resting)
        return;
    btVector3 low, high;
    m_Body->getAabb(low, high);
    if (boundsMin.x() <= high.x() && boundsMax.x() >= low.x() && boundsMin.y() <= high.y() && boundsMax.y() >= low.y() &&
        boundsMin.z() <= high.z() && boundsMax.z() >= low.z())
        WakeUp();
}

void ClothBody::AddDirectedForce(const Vector3f& position, const Vector3f& force, float radius, int mode)
{
    // A static or sleeping cloth takes no force; a resting one wakes.
    if (m_Resting && !m_Sleeping)
        WakeUp();
    if (!IsSimulated() || !std::isfinite(position.x + position.y + position.z + force.x + force.y + force.z + radius))
        return;
    const btVector3 centre = ClothToBt(position);
    const btVector3 f = ClothToBt(force);
    btSoftBody& body = *m_Body;
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = body.m_nodes[i];
        if ((node.m_x - centre).length() > radius || node.m_im <= 0.0F)
            continue;
        switch (mode)
        {
            case kImpulse:
            case kSmoothImpulse: node.m_v += f * node.m_im; break;
            case kVelocityChange:
            case kSmoothVelocityChange: node.m_v += f; break;
            case kAcceleration: node.m_f += f / node.m_im; break;
            default: node.m_f += f; break;
        }
    }
}

void ClothBody::Attach(uint32_t shapeKey, const btCollisionShape& shape, const btTransform& pose, btRigidBody& body, uint32_t flags)
{
    if (!shape.isConvex())
        return;
    const btConvexShape& convex = static_cast<const btConvexShape&>(shape);
    const btTransform inverse = pose.inverse();
    btTransform identity;
    identity.setIdentity();
    const bool twoWay = (flags & kClothAttachmentTwoWay) != 0;
    const bool tearable = (flags & kClothAttachmentTearable) != 0;
    btSoftBody& cloth = *m_Body;
    btRigidBody* anchorBody = &body;
    if (tearable && !twoWay)
    {
        auto standIn = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0F, nullptr, nullptr));
        standIn->setWorldTransform(body.getWorldTransform());
        anchorBody = standIn.get();
        m_Followers.push_back({shapeKey, &body, std::move(standIn)});
    }
    std::vector<float> restLengths(size_t(cloth.m_nodes.size()), 0.0F);
    std::vector<int> linkCounts(size_t(cloth.m_nodes.size()), 0);
    for (int l = 0; l < cloth.m_links.size(); ++l)
        if (!cloth.m_links[l].m_bbending)
            for (const btSoftBody::Node* end : cloth.m_links[l].m_n)
            {
                const size_t n = size_t(end - &cloth.m_nodes[0]);
                restLengths[n] += cloth.m_links[l].m_rl;
                ++linkCounts[n];
            }
    for (int i = 0; i < cloth.m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = cloth.m_nodes[i];
        btGjkEpaSolver2::sResults results;
        if (btGjkEpaSolver2::SignedDistance(inverse * node.m_x, 0.0F, &convex, identity, results) > kAttachTolerance)
            continue;
        const btVector3 local = body.getWorldTransform().inverse() * node.m_x;
        const float restLength = linkCounts[size_t(i)] > 0 ? restLengths[size_t(i)] / float(linkCounts[size_t(i)]) : 0.0F;
        m_Attachments.push_back({shapeKey, i, &body, local, twoWay, tearable, node.m_im, restLength});
        if (twoWay || tearable)
            cloth.appendAnchor(i, anchorBody, local, false, 1.0F);
        else
        {
            node.m_im = 0.0F;
            node.m_battach = 1;
        }
    }
    if (cloth.m_collisionDisabledObjects.findLinearSearch(&body) == cloth.m_collisionDisabledObjects.size())
        cloth.m_collisionDisabledObjects.push_back(&body);
    // The links' solver weights follow the nodes' masses.
    cloth.updateLinkConstants();
}

btRigidBody* ClothBody::AnchorBodyOf(const Attachment& attachment) const
{
    if (attachment.twoWay)
        return attachment.body;
    for (const Follower& follower : m_Followers)
        if (follower.shapeKey == attachment.shapeKey)
            return follower.standIn.get();
    return nullptr;
}

// A stand-in takes the pose its body has when Bullet solves the cloth, after the bodies moved: a static or
// kinematic body is already there (its target), a dynamic one is carried on by its velocity.
void ClothBody::PlaceFollowers(float seconds)
{
    for (Follower& follower : m_Followers)
    {
        const btRigidBody& body = *follower.body;
        btVector3 linear, angular;
        btTransform pose = body.getWorldTransform();
        if (body.isStaticOrKinematicObject())
            btTransformUtil::calculateVelocity(body.getInterpolationWorldTransform(), pose, seconds, linear, angular);
        else
        {
            linear = body.getLinearVelocity();
            angular = body.getAngularVelocity();
            btTransformUtil::integrateTransform(body.getWorldTransform(), linear, angular, seconds, pose);
        }
        follower.standIn->setWorldTransform(pose);
        follower.standIn->setLinearVelocity(linear);
        follower.standIn->setAngularVelocity(angular);
    }
}

void ClothBody::PlaceHeldNodes()
{
    for (const Attachment& attachment : m_Attachments)
    {
        if (!attachment.IsPinned())
            continue;
        btSoftBody::Node& node = m_Body->m_nodes[attachment.node];
        node.m_x = node.m_q = attachment.body->getWorldTransform() * attachment.local;
        node.m_v = attachment.body->getVelocityInLocalPoint(node.m_x - attachment.body->getCenterOfMassPosition());
    }
}

void ClothBody::Detach(uint32_t shapeKey)
{
    btSoftBody& cloth = *m_Body;
    bool any = false;
    for (const Attachment& attachment : m_Attachments)
        if (attachment.shapeKey == shapeKey)
        {
            any = true;
            btSoftBody::Node& node = cloth.m_nodes[attachment.node];
            if (attachment.IsPinned())
            {
                node.m_im = attachment.inverseMass;
                node.m_q = node.m_x;
                node.m_v = node.m_f = btVector3(0, 0, 0);
            }
            node.m_battach = 0;
        }
    if (!any)
        return;
    m_Resting = false;
    m_RestSeconds = 0.0F;
    ApplySimulationState();
    m_Attachments.erase(std::remove_if(m_Attachments.begin(), m_Attachments.end(),
                                       [shapeKey](const Attachment& a) { return a.shapeKey == shapeKey; }),
                        m_Attachments.end());
    RebuildAnchors();
    // After the anchors: none names a stand-in of the shape any more.
    m_Followers.erase(std::remove_if(m_Followers.begin(), m_Followers.end(), [shapeKey](const Follower& f) { return f.shapeKey == shapeKey; }),
                      m_Followers.end());
}

// The anchors from the attachments left. The cloth keeps ignoring the bodies it was held by: it starts
// inside them.
void ClothBody::RebuildAnchors()
{
    btSoftBody& cloth = *m_Body;
    cloth.m_anchors.resize(0);
    for (const Attachment& attachment : m_Attachments)
    {
        btSoftBody::Node& node = cloth.m_nodes[attachment.node];
        node.m_battach = 1;
        if (btRigidBody* anchorBody = attachment.IsPinned() ? nullptr : AnchorBodyOf(attachment))
            cloth.appendAnchor(attachment.node, anchorBody, attachment.local, false, 1.0F);
    }
    cloth.updateLinkConstants();
}

void ClothBody::SetCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t strideBytes)
{
    const int count = GetParticleCount();
    m_Coefficients.resize(size_t(count));
    if (coefficients == nullptr || strideBytes < sizeof(ClothConstrainCoefficients))
    {
        m_Coefficients.clear();
        return;
    }
    for (int i = 0; i < count; ++i)
        std::memcpy(&m_Coefficients[size_t(i)], reinterpret_cast<const uint8_t*>(coefficients) + size_t(i) * strideBytes,
                    sizeof(ClothConstrainCoefficients));
}

void ClothBody::SetPositions(const void* positions, uint32_t strideBytes)
{
    if (positions == nullptr || strideBytes < 12)
        return;
    btSoftBody& body = *m_Body;
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        const Vector3f p = ReadClothVector(positions, strideBytes, i);
        if (!std::isfinite(p.x + p.y + p.z))
            continue;
        body.m_nodes[i].m_x = body.m_nodes[i].m_q = ClothToBt(p);
        body.m_nodes[i].m_v = btVector3(0, 0, 0);
    }
    body.updateNormals();
    body.updateBounds();
    WriteReceiveBuffers();
}

void ClothBody::SetConstrainPositions(const void* positions, uint32_t strideBytes)
{
    if (positions == nullptr || strideBytes < 12)
        return;
    m_ConstrainPositions.resize(size_t(GetParticleCount()));
    for (size_t i = 0; i < m_ConstrainPositions.size(); ++i)
        m_ConstrainPositions[i] = ReadClothVector(positions, strideBytes, int(i));
}

void ClothBody::SetConstrainNormals(const void* normals, uint32_t strideBytes)
{
    if (normals == nullptr || strideBytes < 12)
        return;
    m_ConstrainNormals.resize(size_t(GetParticleCount()));
    for (size_t i = 0; i < m_ConstrainNormals.size(); ++i)
        m_ConstrainNormals[i] = ReadClothVector(normals, strideBytes, int(i));
}

void ClothBody::BeforeStep(float seconds, bool shapesChanged)
{
    // The distance cache is keyed by shape: a shape released or changed since may have left its cells.
    if (shapesChanged)
        m_WorldInfo->m_sparsesdf.Reset();
    if (!IsSimulated() || !(seconds > 0.0F))
        return;
    PlaceHeldNodes();
    PlaceFollowers(seconds);
    // Held nodes have no mass to accelerate.
    const btVector3 dv = ClothToBt(m_ExternalAcceleration) * seconds;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        if (m_Body->m_nodes[i].m_im > 0.0F)
            m_Body->m_nodes[i].m_v += dv;
}

void ClothBody::AfterStep(float seconds)
{
    m_WorldInfo->m_sparsesdf.GarbageCollect();
    if (IsSimulated() && seconds > 0.0F)
    {
        ConstrainPass(seconds);
        TearPulledAttachments();
        TearStretchedLinks();
        UpdateRest(seconds);
    }
    WriteReceiveBuffers();
}

// Each node back within its distance of the skin and out of its collision sphere; its velocity is then
// what the step moved it, so the limits take no energy from nowhere.
void ClothBody::ConstrainPass(float seconds)
{
    btSoftBody& body = *m_Body;
    const size_t count = size_t(body.m_nodes.size());
    if (m_Coefficients.size() != count || m_ConstrainPositions.size() != count)
        return;
    const bool hasNormals = m_ConstrainNormals.size() == count;
    for (size_t i = 0; i < count; ++i)
    {
        btSoftBody::Node& node = body.m_nodes[int(i)];
        const ClothConstrainCoefficients& c = m_Coefficients[i];
        const btVector3 skin = ClothToBt(m_ConstrainPositions[i]);
        const btVector3 normal = hasNormals ? ClothToBt(m_ConstrainNormals[i]) : btVector3(0, 0, 0);
        btVector3 x = node.m_x;
        const float maxDistance = std::max(c.maxDistance, 0.0F);
        const btVector3 centre = skin + normal * (c.maxDistanceBias * maxDistance);
        const btVector3 away = x - centre;
        const float distance = away.length();
        if (distance > maxDistance)
            x = distance > 0.0F ? centre + away * (maxDistance / distance) : centre;
        if (hasNormals && c.collisionSphereRadius > 0.0F && normal.length2() > 0.0F)
        {
            const btVector3 sphere = skin - normal.normalized() * (c.collisionSphereDistance + c.collisionSphereRadius);
            const btVector3 out = x - sphere;
            const float d = out.length();
            if (d < c.collisionSphereRadius && d > 0.0F)
                x = sphere + out * (c.collisionSphereRadius / d);
        }
        if (x != node.m_x)
        {
            node.m_x = x;
            node.m_v = (x - node.m_q) / seconds;
        }
    }
    body.updateNormals();
    body.updateBounds();
}

void ClothBody::WriteReceiveBuffers()
{
    const btSoftBody& body = *m_Body;
    const ClothReceiveBuffers& buffers = m_Desc.meshData;
    const uint32_t vertices = std::min(uint32_t(body.m_nodes.size()), buffers.maxVertices);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        buffers.positions[i] = ClothFromBt(body.m_nodes[int(i)].m_x);
        if (buffers.normals != nullptr)
            buffers.normals[i] = ClothFromBt(body.m_nodes[int(i)].m_n);
    }
    if (buffers.numVerticesWritten != nullptr)
        *buffers.numVerticesWritten = vertices;
    uint32_t indices = 0;
    for (int f = 0; f < body.m_faces.size() && indices + 3 <= buffers.maxIndices; ++f)
        for (int k = 0; k < 3; ++k)
            buffers.indices[indices++] = uint16_t(body.m_faces[f].m_n[k] - &body.m_nodes[0]);
    if (buffers.numIndicesWritten != nullptr)
        *buffers.numIndicesWritten = indices;
    uint32_t parents = 0;
    if (buffers.parentIndices != nullptr)
        for (; parents < vertices && parents < buffers.maxParentIndices && parents < m_Parents.size(); ++parents)
            buffers.parentIndices[parents] = m_Parents[parents];
    if (buffers.numParentIndicesWritten != nullptr)
        *buffers.numParentIndicesWritten = parents;
}
} // namespace physkit
