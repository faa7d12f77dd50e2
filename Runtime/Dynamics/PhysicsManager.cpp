#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include <unistd.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/DynamicsRaycast.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(PhysicsManager, &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

namespace
{
    using namespace physkit;

    constexpr int kLayerCount = 32;

    PhysicsKit* s_Kit = nullptr;
    SceneHandle s_Scene;
    SceneHandle s_InactiveScene;
    std::vector<SceneHandle> s_ClothingScenes;

    SceneDesc MakeSceneDesc()
    {
        // The kit's defaults: software simulation on the caller's thread, no report objects.
        return SceneDesc();
    }

    SceneHandle CreateTimedScene()
    {
        SceneDesc desc = MakeSceneDesc();
        desc.softBodies = true;
        SceneHandle scene = s_Kit->CreateScene(desc);
        s_Kit->SetGravity(scene, Vector3f(0.0F, -9.81F, 0.0F));
        // One simulate call advances the scene by exactly the time given.
        s_Kit->SetTiming(scene, 1.0F, 8, false);
        return scene;
    }

    void CreateDynamicsScene()
    {
        if (!s_InactiveScene)
            s_InactiveScene = s_Kit->CreateScene(MakeSceneDesc());
        SceneDesc desc = MakeSceneDesc();
        desc.softBodies = true;
        s_Scene = s_Kit->CreateScene(desc);
        s_Kit->SetGravity(s_Scene, Vector3f(0.0F, -9.81F, 0.0F));
        s_Kit->SetTiming(s_Scene, 1.0F, 8, false);

        s_ClothingScenes.assign(size_t(ClothingSceneSlotsForProcessors(int(sysconf(_SC_NPROCESSORS_ONLN)))), SceneHandle{});

        // Actor groups: 0 no contact reports, 1 start and end of touch, 2 also continued touch.
        const uint32_t masks[3] = {0, kContactStartTouch | kContactEndTouch, kContactStartTouch | kContactEndTouch | kContactTouch};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                s_Kit->SetActorGroupPairFlags(s_Scene, i, j, masks[i] | masks[j]);
        s_Kit->SetGroupCollisionFlag(s_Scene, 3, 3, false);

        MaterialDesc plain;
        plain.dynamicFriction = plain.staticFriction = plain.restitution = 0.0F;
        s_Kit->CreateMaterial(s_Scene, plain);
        plain.flags = kMaterialDisableFriction;
        s_Kit->CreateMaterial(s_Scene, plain);
    }

    void ReleaseClothingScenes()
    {
        for (SceneHandle& scene : s_ClothingScenes)
        {
            s_Kit->ReleaseScene(scene);
            scene = SceneHandle{};
        }
    }

    std::vector<PhysicMaterial*> LoadedMaterials()
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(PhysicMaterial), &objects, true);
        std::vector<PhysicMaterial*> materials;
        for (Object* object : objects)
            materials.push_back(static_cast<PhysicMaterial*>(object));
        return materials;
    }

    struct ClothJob
    {
        SceneHandle scene;
        Vector3f gravity;
        float fixedDeltaTime;
        float smoothedFrameTime;
    };
    // The jobs of one frame's cloth update, kept between frames: a steady frame does not touch the heap.
    std::vector<ClothJob> s_ClothJobs;

    void* SimulateClothingJob(void* data)
    {
        const ClothJob& job = *static_cast<ClothJob*>(data);
        SimulateClothingScene(job.scene, job.gravity, job.fixedDeltaTime, job.smoothedFrameTime);
        return nullptr;
    }
} // namespace

int ClothingSceneSlotsForProcessors(int processorCount)
{
    if (processorCount < 2)
        return 1;
    return std::min(4 * processorCount, 32);
}

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LayerCollisionMatrix(kLayerCount, 0xFFFFFFFFU)
{
    if (s_Kit == nullptr)
        return;
    s_Kit->SetParameter(Parameter::SkinWidth, 0.01F);
    s_Kit->SetParameter(Parameter::ContinuousCD, 1.0F);
    s_Kit->SetParameter(Parameter::CCDEpsilon, 0.01F);
    SetupDefaultMaterial();
}

// The lists let go of the bodies' nodes, which stay with their bodies.
PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::AddBody(int depth, ListNode<Rigidbody>& node)
{
    if (depth >= kDepthListCount - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthListCount - 1;
    }
    GetDepthList(depth).push_back(node);
    m_WalkStale = true;
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (s_Kit == nullptr)
        return;
    m_Gravity = Vector3f(0.0F, -9.81F, 0.0F);
    MakeLayerMatrixComplete();
    m_SolverIterationCount = 6;
    s_Kit->SetParameter(Parameter::SkinWidth, 0.01F);
}

// Exactly 32 rows; rows that exist keep their bits, new rows collide with everything.
void PhysicsManager::MakeLayerMatrixComplete()
{
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFU);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (s_Kit == nullptr)
        return;
    s_Kit->SetGravity(s_Scene, m_Gravity);
    SetupCollisionLayerMatrix();
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == this)
        SetupDefaultMaterial();
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");

    // Held by the kit; written from it and pushed into it as soon as read.
    float bounceThreshold = s_Kit ? GetBounceThreshold() : 0.0F;
    float sleepVelocity = s_Kit ? GetSleepVelocity() : 0.0F;
    float sleepAngularVelocity = s_Kit ? GetSleepAngularVelocity() : 0.0F;
    float maxAngularVelocity = s_Kit ? GetMaxAngularVelocity() : 0.0F;
    float minPenetration = GetMinPenetrationForPenalty();
    int solverIterationCount = m_SolverIterationCount;
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
    if (TransferFunction::IsReading() && s_Kit != nullptr)
    {
        SetBounceThreshold(bounceThreshold);
        SetSleepVelocity(sleepVelocity);
        SetSleepAngularVelocity(sleepAngularVelocity);
        SetMaxAngularVelocity(maxAngularVelocity);
        SetMinPenetrationForPenalty(minPenetration);
        SetSolverIterationCount(solverIterationCount);
    }
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    // A stored matrix of fewer rows would be indexed past its end.
    if (TransferFunction::IsReading())
        MakeLayerMatrixComplete();
}

INSTANTIATE_TEMPLATE_TRANSFER(PhysicsManager)

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (s_Kit == nullptr || (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z))
        return;
    m_Gravity = gravity;
    s_Kit->SetGravity(s_Scene, gravity);
    WakeUpScene();
}

void PhysicsManager::WakeUpScene()
{
    if (s_Kit == nullptr)
        return;
    for (ActorHandle actor : s_Kit->GetActors(s_Scene))
        if (s_Kit->IsDynamic(actor))
            s_Kit->WakeUp(actor, kDefaultWakeCounter);
}

float PhysicsManager::GetBounceThreshold() const { return s_Kit ? -s_Kit->GetParameter(Parameter::BounceThreshold) : 0.0F; }
void PhysicsManager::SetBounceThreshold(float threshold)
{
    if (s_Kit)
        s_Kit->SetParameter(Parameter::BounceThreshold, -threshold);
}
float PhysicsManager::GetSleepVelocity() const { return s_Kit ? std::sqrt(s_Kit->GetParameter(Parameter::DefaultSleepLinVelSquared)) : 0.0F; }
void PhysicsManager::SetSleepVelocity(float velocity)
{
    if (s_Kit)
        s_Kit->SetParameter(Parameter::DefaultSleepLinVelSquared, velocity * velocity);
}
float PhysicsManager::GetSleepAngularVelocity() const { return s_Kit ? std::sqrt(s_Kit->GetParameter(Parameter::DefaultSleepAngVelSquared)) : 0.0F; }
void PhysicsManager::SetSleepAngularVelocity(float velocity)
{
    if (s_Kit)
        s_Kit->SetParameter(Parameter::DefaultSleepAngVelSquared, velocity * velocity);
}
float PhysicsManager::GetMaxAngularVelocity() const { return s_Kit ? s_Kit->GetParameter(Parameter::MaxAngularVelocity) : 0.0F; }
void PhysicsManager::SetMaxAngularVelocity(float velocity)
{
    if (s_Kit)
        s_Kit->SetParameter(Parameter::MaxAngularVelocity, velocity);
}
float PhysicsManager::GetMinPenetrationForPenalty() const { return s_Kit ? s_Kit->GetParameter(Parameter::SkinWidth) : 1.0F; }
void PhysicsManager::SetMinPenetrationForPenalty(float penetration)
{
    if (s_Kit)
        s_Kit->SetParameter(Parameter::SkinWidth, penetration);
}
void PhysicsManager::SetSolverIterationCount(int count)
{
    if (s_Kit)
        m_SolverIterationCount = std::clamp(count, 1, 100);
}

void PhysicsManager::SetupCollisionLayerMatrix()
{
    if (s_Kit == nullptr)
        return;
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            s_Kit->SetGroupCollisionFlag(s_Scene, i, j, (m_LayerCollisionMatrix[size_t(i)] >> j & 1) != 0);
}

void PhysicsManager::SetupDefaultMaterial()
{
    if (s_Kit == nullptr)
        return;
    m_CachedDefaultMaterial = m_DefaultMaterial.GetInstanceID() != 0 ? static_cast<PhysicMaterial*>(m_DefaultMaterial) : nullptr;
    if (m_CachedDefaultMaterial != nullptr)
    {
        m_CachedDefaultMaterial->CopyMaterialToDefault();
        return;
    }
    MaterialDesc desc;
    desc.dynamicFriction = desc.staticFriction = 0.6F;
    s_Kit->SetMaterialDesc(s_Kit->GetMaterialFromIndex(s_Scene, 0), desc);
}

void PhysicsManager::PhysicsSkinnedClothUpdate()
{
    const TimeManager& time = GetTimeManager();
    if (m_SmoothedClothTime == 0.0F)
        m_SmoothedClothTime = time.GetDeltaTime();
    else
        m_SmoothedClothTime = 0.01F * time.GetDeltaTime() + 0.99F * m_SmoothedClothTime;
    if (s_Kit == nullptr || s_ClothingScenes.empty())
        return;
    // The renderers that carry skinned cloth skin first and hand their skins to their cloths.
    static std::vector<SkinnedMeshRenderer*> s_ClothRenderers;
    s_ClothRenderers.clear();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &s_ClothRenderers);
    // Skinned cloth is the only tenant of these scenes; an emptied scene is given back.
    std::vector<ClothJob>& jobs = s_ClothJobs;
    jobs.clear();
    for (SceneHandle& scene : s_ClothingScenes)
    {
        if (!scene)
            continue;
        if (s_Kit->GetClothCount(scene) > 0)
            jobs.push_back({scene, m_Gravity, time.GetFixedDeltaTime(), m_SmoothedClothTime});
        else
        {
            s_Kit->ReleaseScene(scene);
            scene = SceneHandle{};
        }
    }
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
        for (ClothJob& job : jobs)
            SimulateClothingJob(&job);
    else if (!jobs.empty())
    {
        JobScheduler::JobGroupID group = scheduler->BeginGroup(int(jobs.size()));
        for (ClothJob& job : jobs)
            scheduler->SubmitJob(group, &SimulateClothingJob, &job, nullptr);
        scheduler->WaitForGroup(group);
    }
    SkinnedMeshRenderer::UploadSkinnedClothes(s_ClothRenderers);
    s_ClothRenderers.clear();
}

void SimulateClothingScene(SceneHandle scene, const Vector3f& gravity, float fixedDeltaTime, float smoothedFrameTime)
{
    // Without a frame time yet the ratio has no value.
    if (s_Kit == nullptr || !(smoothedFrameTime > 0.0F))
        return;
    const float ratio = fixedDeltaTime / smoothedFrameTime;
    s_Kit->SetGravity(scene, gravity * ratio);
    const std::vector<ClothHandle> cloths = s_Kit->GetCloths(scene);
    for (ClothHandle cloth : cloths)
        s_Kit->SetClothExternalAcceleration(cloth, s_Kit->GetClothExternalAcceleration(cloth) * ratio);
    s_Kit->Simulate(scene, smoothedFrameTime);
    // Only skinned cloth lives in clothing scenes.
    for (ClothHandle cloth : cloths)
        if (void* component = s_Kit->GetClothUserData(cloth))
            static_cast<Nerin::SkinnedCloth*>(static_cast<Nerin::Cloth*>(component))->ReadBackSkinnedBuffers();
}

void PhysicsManager::PhysicsRecreateScene()
{
    if (s_Kit == nullptr)
        return;
    if (s_Kit->GetActorCount(s_Scene) != 0 || s_Kit->GetStaticShapeCount(s_Scene) != 0 || s_Kit->GetJointCount(s_Scene) != 0)
        return;
    // Cloths cannot move to a new scene: a scene holding one is kept, and so are clothing scenes with one.
    if (s_Kit->GetClothCount(s_Scene) != 0)
        return;
    std::vector<PhysicMaterial*> materials = LoadedMaterials();
    std::vector<std::pair<PhysicMaterial*, MaterialDesc>> saved;
    for (PhysicMaterial* material : materials)
    {
        MaterialDesc desc;
        if (material->ReleaseKitMaterial(desc))
            saved.push_back({material, desc});
    }
    std::vector<SceneHandle> keptClothing;
    for (SceneHandle scene : s_ClothingScenes)
    {
        if (scene && s_Kit->GetClothCount(scene) > 0)
            keptClothing.push_back(scene);
        else
            s_Kit->ReleaseScene(scene);
    }
    s_Kit->ReleaseScene(s_Scene);
    CreateDynamicsScene();
    for (size_t i = 0; i < keptClothing.size() && i < s_ClothingScenes.size(); ++i)
        s_ClothingScenes[i] = keptClothing[i];
    for (auto& [material, desc] : saved)
    {
        material->RecreateKitMaterial(desc);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicsManager::InitializeClass()
{
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    s_Kit = CreatePhysicsKit();
    if (s_Kit == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    s_Kit->SetParameter(Parameter::ImprovedSpringSolver, 0.0F);
    CreateDynamicsScene();
    DynamicsRaycast::InitializeClass();
    CharacterController::CreateControllerManager();
}

void PhysicsManager::CleanupClass()
{
    DynamicsRaycast::CleanupClass();
    if (s_Kit == nullptr)
        return;
    CharacterController::CleanupControllerManager();
    for (PhysicMaterial* material : LoadedMaterials())
    {
        MaterialDesc unused;
        material->ReleaseKitMaterial(unused);
    }
    s_Kit->ReleaseScene(s_Scene);
    s_Kit->ReleaseScene(s_InactiveScene);
    ReleaseClothingScenes();
    s_ClothingScenes.clear();
    s_Scene = SceneHandle{};
    s_InactiveScene = SceneHandle{};
    ReleasePhysicsKit(s_Kit);
    s_Kit = nullptr;
}

PhysicsKit* GetDynamicsSDK() { return s_Kit; }
SceneHandle GetDynamicsScene() { return s_Scene; }
SceneHandle GetInactiveDynamicsScene() { return s_InactiveScene; }
PhysicsManager& GetPhysicsManager() { return *GetPhysicsManagerPtr(); }
PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}
int GetClothingSceneSlotCount() { return int(s_ClothingScenes.size()); }

SceneHandle GetClothingScene()
{
    if (s_Kit == nullptr)
        return SceneHandle{};
    SceneHandle chosen;
    int fewest = -1;
    for (SceneHandle& slot : s_ClothingScenes)
    {
        if (!slot)
            slot = CreateTimedScene();
        if (s_Kit->GetClothCount(slot) == 0)
            return slot;
        const int particles = s_Kit->GetClothParticleCount(slot);
        if (fewest < 0 || particles < fewest)
        {
            fewest = particles;
            chosen = slot;
        }
        if (particles == 0)
            break;
    }
    return chosen;
}
