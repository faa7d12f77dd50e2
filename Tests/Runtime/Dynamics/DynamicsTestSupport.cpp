#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kPlayerModule, &kMeshModule, &kRenderersModule, &kDynamicsModule}, EngineTestEnvironment::kWithMessageHandlers));
}

void PhysicsTest::SetUp()
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, MakeObject(ClassID(TimeManager)));
    manager = static_cast<PhysicsManager*>(MakeObject(ClassID(PhysicsManager)));
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicsTest::TearDown()
{
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            DestroySingleObject(object);
    m_Objects.clear();
}

Object* PhysicsTest::MakeObject(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
    m_Objects.push_back(object->GetInstanceID());
    return object;
}

void PhysicsTest::Forget(Object* object)
{
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object->GetInstanceID()), m_Objects.end());
}
