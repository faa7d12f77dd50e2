#include "Runtime/Dynamics/DynamicsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IPhysics.h"

namespace
{
    // What the other subsystems ask of physics, answered by the loaded physics manager and the
    // components; before the manager loads there is no gravity and nothing is hit.
    class PhysicsService final : public IPhysics
    {
    public:
        Vector3f GetPhysicsGravity() const override
        {
            const PhysicsManager* manager = GetPhysicsManagerPtr();
            return manager != nullptr ? manager->GetGravity() : Vector3f(0.0F, 0.0F, 0.0F);
        }
        bool PhysicsRaycastTest(const Ray& ray, float distance, uint32_t layerMask) override
        {
            PhysicsManager* manager = GetPhysicsManagerPtr();
            return manager != nullptr && manager->RaycastTest(ray, distance, layerMask);
        }
        bool PhysicsRaycast(const Ray& ray, float distance, uint32_t layerMask, PhysicsRaycastHit& out) override
        {
            PhysicsManager* manager = GetPhysicsManagerPtr();
            RaycastHit hit;
            if (manager == nullptr || !manager->Raycast(ray, distance, hit, layerMask))
                return false;
            out.point = hit.point;
            out.normal = hit.normal;
            out.collider = hit.collider;
            return true;
        }
        bool GetRigidbodyVelocity(Nerin::GameObject& gameObject, Vector3f& velocity) override
        {
            const Rigidbody* body = gameObject.QueryComponent<Rigidbody>();
            if (body == nullptr)
                return false;
            velocity = body->GetVelocity();
            return true;
        }
        MonoObject* ConvertContactToMono(const Collision& collision) override { return Collider::ConvertContactToMono(collision); }
    };
    PhysicsService s_PhysicsService;

    void InstallServices(const EngineEventArgs&) { SetIPhysics(&s_PhysicsService); }

    void AddClasses()
    {
        // The manager's class hooks make the kit and its scenes before any material or body exists.
        AddImplementedClass(ClassID(PhysicsManager), &PhysicsManager::RegisterClass, &RegisterClass_PhysicsManager);
        AddImplementedClass(ClassID(PhysicMaterial), &PhysicMaterial::RegisterClass, &RegisterClass_PhysicMaterial);
        AddImplementedClass(ClassID(Rigidbody), &Rigidbody::RegisterClass, &RegisterClass_Rigidbody);
        // Collider first: its message handlers serve every collider class.
        AddImplementedClass(ClassID(Collider), &Collider::RegisterClass, &RegisterClass_Collider);
        AddImplementedClass(ClassID(BoxCollider), &BoxCollider::RegisterClass, &RegisterClass_BoxCollider);
        AddImplementedClass(ClassID(SphereCollider), &SphereCollider::RegisterClass, &RegisterClass_SphereCollider);
        AddImplementedClass(ClassID(CapsuleCollider), &CapsuleCollider::RegisterClass, &RegisterClass_CapsuleCollider);
        AddImplementedClass(ClassID(RaycastCollider), &RaycastCollider::RegisterClass, &RegisterClass_RaycastCollider);
        AddImplementedClass(ClassID(MeshCollider), &MeshCollider::RegisterClass, &RegisterClass_MeshCollider);
        AddImplementedClass(ClassID(WheelCollider), &WheelCollider::RegisterClass, &RegisterClass_WheelCollider);
        AddImplementedClass(ClassID(CharacterController), &CharacterController::RegisterClass, &RegisterClass_CharacterController);
        AddImplementedClass(ClassID(ConstantForce), &ConstantForce::RegisterClass, &RegisterClass_ConstantForce);
        AddImplementedClass(ClassID(Joint), &Nerin::Joint::RegisterClass, &RegisterClass_Joint);
        AddImplementedClass(ClassID(HingeJoint), &Nerin::HingeJoint::RegisterClass, &RegisterClass_HingeJoint);
        AddImplementedClass(ClassID(FixedJoint), &Nerin::FixedJoint::RegisterClass, &RegisterClass_FixedJoint);
        AddImplementedClass(ClassID(SpringJoint), &Nerin::SpringJoint::RegisterClass, &RegisterClass_SpringJoint);
        AddImplementedClass(ClassID(CharacterJoint), &Nerin::CharacterJoint::RegisterClass, &RegisterClass_CharacterJoint);
        AddImplementedClass(ClassID(ConfigurableJoint), &Nerin::ConfigurableJoint::RegisterClass, &RegisterClass_ConfigurableJoint);
        AddImplementedClass(ClassID(Cloth), &Nerin::Cloth::RegisterClass, &RegisterClass_Cloth);
        AddImplementedClass(ClassID(InteractiveCloth), &Nerin::InteractiveCloth::RegisterClass, &RegisterClass_InteractiveCloth);
        AddImplementedClass(ClassID(SkinnedCloth), &Nerin::SkinnedCloth::RegisterClass, &RegisterClass_SkinnedCloth);
    }

    const EngineEventBinding kDynamicsEvents[] = {
        {EngineEvent::InstallServices, &InstallServices},
    };
}

const EngineModule kDynamicsModule = {
    .name = "Dynamics",
    .addClasses = &AddClasses,
    .events = kDynamicsEvents,
};
