#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(CharacterController, &CharacterController::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)
INSTANTIATE_TEMPLATE_TRANSFER(CharacterController)

using namespace physkit;

namespace
{
    constexpr float kControllerSmallestSize = 0.00001F;

    ControllerManager* s_ControllerManager = nullptr;

    // One touched collider of a move, recorded inside the kit's move and delivered after it.
    struct RecordedControllerColliderHit
    {
        Collider* collider = nullptr;
        Vector3f point;
        Vector3f normal;
        Vector3f motionDirection;
        float motionLength = 0.0F;
    };

    // The single report object of every controller.
    class ControllerHitReportRecorder final : public physkit::ControllerHitReport
    {
    public:
        int OnShapeHit(const ControllerShapeHit& hit) override
        {
            CharacterController* controller =
                s_ControllerManager != nullptr ? static_cast<CharacterController*>(s_ControllerManager->GetUserData(hit.controller)) : nullptr;
            Nerin::GameObject* go = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
            if (go == nullptr || !go->WillHandleMessage(kControllerColliderHit))
                return 0;
            PhysicsKit* kit = GetDynamicsSDK();
            RecordedControllerColliderHit record;
            record.collider = kit != nullptr ? static_cast<Collider*>(kit->GetShapeUserData(hit.shape)) : nullptr;
            record.point = Vector3f(float(hit.worldPosition.x), float(hit.worldPosition.y), float(hit.worldPosition.z));
            record.normal = hit.worldNormal;
            record.motionDirection = hit.direction;
            record.motionLength = hit.length;
            m_Records.push_back(record);
            return 0;
        }
        int OnControllerHit(ControllerHandle, ControllerHandle) override { return 0; }

        // Empties the storage into `records`.
        void TakeRecords(std::vector<RecordedControllerColliderHit>& records)
        {
            records.clear();
            records.swap(m_Records);
        }

    private:
        std::vector<RecordedControllerColliderHit> m_Records;
    };
    ControllerHitReportRecorder s_HitReport;

    // The script-side "ControllerColliderHit", its fields filled in declaration order; null without a
    // script runtime.
    MonoObject* MakeScriptControllerHit(CharacterController& controller, const RecordedControllerColliderHit& record)
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
        if (klass == nullptr)
            return nullptr;
        MonoObject* object = mono_object_new(mono_domain_get(), klass);
        if (object == nullptr)
            return nullptr;
        const int push = 0;
        void* iterator = nullptr;
        int index = 0;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                continue;
            switch (index++)
            {
                case 0: mono_field_set_value(object, field, ObjectToScriptingObjectImpl(&controller)); break;
                case 1: mono_field_set_value(object, field, ObjectToScriptingObjectImpl(record.collider)); break;
                case 2: mono_field_set_value(object, field, const_cast<Vector3f*>(&record.point)); break;
                case 3: mono_field_set_value(object, field, const_cast<Vector3f*>(&record.normal)); break;
                case 4: mono_field_set_value(object, field, const_cast<Vector3f*>(&record.motionDirection)); break;
                case 5: mono_field_set_value(object, field, const_cast<float*>(&record.motionLength)); break;
                case 6: mono_field_set_value(object, field, const_cast<int*>(&push)); break;
                default: break;
            }
        }
        return object;
    }

    void OnControllerAnimatorMoveBuiltin(void* receiver, int, MessageData& data)
    {
        if (data.data.pointer != nullptr)
            static_cast<CharacterController*>(static_cast<Object*>(receiver))
                ->ApplyRootMotionBuiltin(*static_cast<RootMotionData*>(data.data.pointer));
    }

    // Mutes (or restores) "OnTransformChanged" for every character controller.
    void SetControllerTransformHandler(bool enabled)
    {
        if (Nerin::HasMessageHandler())
            Nerin::GetMessageHandler().SetMessageCallbackEnabled(kTransformChanged.messageID, ClassID(CharacterController), enabled);
    }

    Vector3f NarrowControllerPosition(const ExtendedVec3& v) { return Vector3f(float(v.x), float(v.y), float(v.z)); }
} // namespace

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

CharacterController::~CharacterController() { CharacterController::Cleanup(); }

void CharacterController::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(CharacterController), kAnimatorMoveBuiltin, &OnControllerAnimatorMoveBuiltin,
                                              kMessageParamRootMotion);
}

void CharacterController::CreateControllerManager()
{
    if (s_ControllerManager == nullptr)
        if (PhysicsKit* kit = GetDynamicsSDK())
            s_ControllerManager = new ControllerManager(*kit);
}

void CharacterController::CleanupControllerManager()
{
    delete s_ControllerManager;
    s_ControllerManager = nullptr;
}

ControllerManager* CharacterController::GetControllerManager() { return s_ControllerManager; }

void CharacterController::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_MinMoveDistance = 0.0F;
    m_SkinWidth = 0.08F;
    m_StepOffset = 0.3F;
    m_Height = 2.0F;
    m_Radius = 0.3F;
    m_SlopeLimit = 45.0F;
}

void CharacterController::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        const Vector3f c = bounds.GetCenter(), e = bounds.GetExtent();
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0F * (c.y + e.y));
        return;
    }
    SetRadius(0.5F);
    SetHeight(2.0F);
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

std::pair<float, float> CharacterController::GetGlobalExtents() const
{
    const Vector3f s = QueryTransform() ? GetTransform().GetWorldScaleLossy() : Vector3f(1.0F, 1.0F, 1.0F);
    const float r = std::max(std::fabs(s.x), std::fabs(s.z)) * m_Radius;
    const float h = std::max(kControllerSmallestSize, std::fabs(s.y * m_Height)) - 2.0F * r;
    return {std::max(r, kControllerSmallestSize), std::max(h, kControllerSmallestSize)};
}

Vector3f CharacterController::GetWorldCenterPosition() const
{
    return QueryTransform() ? GetTransform().TransformPoint(m_Center) : m_Center;
}

AABB CharacterController::GetBounds()
{
    if (!m_Shape)
        return Collider::GetBounds();
    const auto [radius, height] = GetGlobalExtents();
    return AABB(GetWorldCenterPosition(), Vector3f(radius, height * 0.5F + radius, radius));
}

void CharacterController::Create(const Rigidbody*)
{
    ControllerManager* manager = s_ControllerManager;
    PhysicsKit* kit = Kit();
    if (manager == nullptr || kit == nullptr || GetGameObjectPtr() == nullptr || QueryTransform() == nullptr)
        return;
    CapsuleControllerDesc desc;
    const Vector3f center = GetWorldCenterPosition();
    desc.position = ExtendedVec3{center.x, center.y, center.z};
    desc.upDirection = 1;
    desc.slopeLimit = std::max(0.0F, std::cos(m_SlopeLimit / 360.0F * 2.0F * 3.1415927F));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &s_HitReport;
    desc.interactionMode = 2;
    desc.userData = this;
    const auto [radius, height] = GetGlobalExtents();
    desc.radius = radius;
    desc.height = height;
    desc.climbingMode = 1;
    desc.group = uint16_t(GetGameObject().GetLayer() & 31);
    if (m_Controller)
        manager->ReleaseController(m_Controller);
    m_Controller = ControllerHandle{};
    m_Shape = ShapeHandle{};
    m_Controller = manager->CreateController(GetDynamicsScene(), desc);
    if (!m_Controller)
    {
        if (m_SkinWidth < 0.0F || m_StepOffset < 0.0F)
            ErrorStringObject("The character controller could not be created: its skin width and step offset must not be negative.", this);
        else
            ErrorStringObject("The character controller could not be created: it has illegal parameters.", this);
        return;
    }
    const std::vector<ShapeHandle> shapes = kit->GetShapes(manager->GetActor(m_Controller));
    if (!shapes.empty())
    {
        m_Shape = shapes[0];
        ChangeShape([this](ShapeDesc& shape) {
            shape.userData = this;
            shape.group = uint16_t(GetGameObject().GetLayer() & 31);
        });
    }
    manager->SetCollision(m_Controller, m_DetectCollisions);
}

void CharacterController::Cleanup()
{
    if (s_ControllerManager != nullptr && m_Controller)
        s_ControllerManager->ReleaseController(m_Controller);
    m_Controller = ControllerHandle{};
    m_Shape = ShapeHandle{};
}

void CharacterController::PushExtents()
{
    if (s_ControllerManager == nullptr || !m_Controller)
        return;
    const auto [radius, height] = GetGlobalExtents();
    s_ControllerManager->SetRadius(m_Controller, radius);
    s_ControllerManager->SetHeight(m_Controller, height);
}

void CharacterController::ScaleChanged() { PushExtents(); }

void CharacterController::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (s_ControllerManager == nullptr || !m_Controller)
        return;
    if (mask & Transform::kScaleChanged)
        PushExtents();
    if (mask & Transform::kPositionChanged)
    {
        const Vector3f center = GetWorldCenterPosition();
        s_ControllerManager->SetPosition(m_Controller, ExtendedVec3{center.x, center.y, center.z});
        m_FallSpeed = 0.0F;
    }
}

uint32_t CharacterController::Move(const Vector3f& motion)
{
    ControllerManager* manager = s_ControllerManager;
    if (manager == nullptr || !m_Controller || GetGameObjectPtr() == nullptr)
        return 0;
    const Vector3f start = NarrowControllerPosition(manager->GetDebugPosition(m_Controller));
    manager->ReportSceneChanged(m_Controller);
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    const uint32_t groups = physics != nullptr ? physics->GetLayerCollisionMask(GetGameObject().GetLayer()) : 0xFFFFFFFFu;
    const uint32_t flags = manager->Move(m_Controller, motion, groups, m_MinMoveDistance, 1.0F);

    const bool wasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    std::vector<RecordedControllerColliderHit> records;
    s_HitReport.TakeRecords(records);
    for (const RecordedControllerColliderHit& record : records)
    {
        MessageData data;
        data.SetScriptObject(MakeScriptControllerHit(*this, record));
        GetGameObject().SendMessageAny(kControllerColliderHit, data);
        if (!m_Controller)
        {
            SetDisableImmediateDestruction(wasDisabled);
            return flags;
        }
    }
    SetDisableImmediateDestruction(wasDisabled);

    m_CollisionFlags = flags;
    if ((flags & kControllerCollisionDown) && m_FallSpeed < 0.0F)
        m_FallSpeed = 0.0F;
    const Vector3f end = NarrowControllerPosition(manager->GetFilteredPosition(m_Controller));
    const TimeManager* time = GetTimeManagerPtr();
    m_Velocity = (end - start) * (time != nullptr ? time->GetInvDeltaTime() : 0.0F);
    SetControllerTransformHandler(false);
    GetTransform().SetPositionWithLocalOffset(end, m_Center);
    SetControllerTransformHandler(true);
    return flags;
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0F;
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    m_FallSpeed += (physics != nullptr ? physics->GetGravity().y : 0.0F) * dt;
    Vector3f velocity;
    if (IsGrounded())
    {
        velocity = Vector3f(speed.x, m_FallSpeed, speed.z);
        m_GroundSpeed = velocity;
    }
    else
        velocity = Vector3f(m_GroundSpeed.x, m_FallSpeed, m_GroundSpeed.z);
    Move(velocity * dt);
    return IsGrounded();
}

void CharacterController::ApplyRootMotionBuiltin(RootMotionData& motion)
{
    if (!GetEnabled())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0F;
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    m_FallSpeed += (physics != nullptr ? physics->GetGravity().y : 0.0F) * dt;
    const float w = std::clamp(motion.gravityWeight, 0.0F, 1.0F);
    Vector3f delta = motion.deltaPosition;
    delta.y = m_FallSpeed * dt * w + (1.0F - w) * motion.deltaPosition.y;
    Move(delta);
    if (QueryTransform() != nullptr)
        GetTransform().SetRotation(motion.targetRotation);
    motion.didApply = true;
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    PushExtents();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    PushExtents();
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Controller)
        Create(nullptr);
}

void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    if (m_Controller)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (s_ControllerManager != nullptr && m_Controller)
        s_ControllerManager->SetStepOffset(m_Controller, offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (s_ControllerManager != nullptr && m_Controller)
        s_ControllerManager->SetCollision(m_Controller, detect);
}
