#include "Runtime/Dynamics/DynamicsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
    void AddClasses()
    {
        // The manager's class hooks make the kit and its scenes before any material or body exists.
        AddImplementedClass(ClassID(PhysicsManager), &PhysicsManager::RegisterClass, &RegisterClass_PhysicsManager);
        AddImplementedClass(ClassID(PhysicMaterial), &PhysicMaterial::RegisterClass, &RegisterClass_PhysicMaterial);
        AddImplementedClass(ClassID(Rigidbody), &Rigidbody::RegisterClass, &RegisterClass_Rigidbody);
    }
}

const EngineModule kDynamicsModule = {
    .name = "Dynamics",
    .addClasses = &AddClasses,
};
