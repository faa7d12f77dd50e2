// The cloth bindings called from C#: values stored and read back through the components, the vertex
// arrays (empty, never null, without a simulation), attachments to present and missing colliders, the
// coefficient array refused at the wrong length (with its logged error) and taken at the right one.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/ClothRenderer.h"
#include "Runtime/Filters/Misc/LineRenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
const bool s_Modules = AddBindingsTestModule(&kDynamicsModule) && AddBindingsTestModule(&kLineRenderersModule);

class ClothBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_Modules);
        m_Time = Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kObjectCreateDefault));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kObjectCreateDefault));
        const Vector3f p[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
        const Vector3f up[] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        const uint16_t t[] = {0, 2, 1, 1, 2, 3};
        m_Mesh->SetVertices(p, 4);
        m_Mesh->SetNormals(up, 4);
        m_Mesh->SetIndices(t, 6, 0, kPrimitiveTriangles);
    }
    void TearDown() override
    {
        for (Nerin::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        DestroySingleObject(m_Mesh);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Manager);
        DestroySingleObject(m_Time);
    }
    Nerin::GameObject& Node(const char* name)
    {
        m_Objects.push_back(CreateGameObject(name, "Transform", nullptr));
        return *m_Objects.back();
    }
    template<class T> T& Add(Nerin::GameObject& go)
    {
        std::string error;
        T* component = static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), nullptr, &error));
        EXPECT_NE(component, nullptr) << error;
        return *component;
    }

    Object* m_Time = nullptr;
    PhysicsManager* m_Manager = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<Nerin::GameObject*> m_Objects;
};
} // namespace

TEST_F(ClothBindings, InteractiveClothMembersReachTheComponent)
{
    Nerin::GameObject& flag = Node("Flag");
    Nerin::InteractiveCloth& cloth = Add<Nerin::InteractiveCloth>(flag);
    cloth.SetMesh(PPtr<Mesh>(m_Mesh));
    ClothRenderer& renderer = Add<ClothRenderer>(flag);
    Nerin::GameObject& pole = Node("Pole");
    BoxCollider& box = Add<BoxCollider>(pole);
    Nerin::InteractiveCloth& bare = Add<Nerin::InteractiveCloth>(Node("Bare"));
    LogCapture log;
    ExpectChecks(CallScriptString("ClothScripts", "Interactive",
                                  {ObjectToScriptingObjectImpl(&cloth), ObjectToScriptingObjectImpl(&box), ObjectToScriptingObjectImpl(&bare),
                                   ObjectToScriptingObjectImpl(&renderer)}),
                 {{"thickness", "0"},
                  {"external", "1 3"},
                  {"gravity", "False"},
                  {"pressure", "2"},
                  {"teared", "False"},
                  {"vertices", "4 4"},
                  {"bareVertices", "0"},
                  {"mesh", "True"},
                  {"bareMesh", "True"},
                  {"attach", "none"},
                  {"detach", "none"},
                  {"attachNull", "none"},
                  {"force", "none"},
                  {"enabled", "False"},
                  {"pause", "False"},
                  {"missing", "NullReferenceException"}});
    EXPECT_TRUE(log.Contains("value must be greater than 0"));
    EXPECT_EQ(cloth.GetExternalAcceleration(), Vector3f(1.0F, 2.0F, 3.0F));
    EXPECT_EQ(cloth.GetSuspendCount(), 1) << "disabled through the component's own SetEnabled";
    EXPECT_FALSE(renderer.GetPauseWhenNotVisible());
}

TEST_F(ClothBindings, CoefficientsOfTheWrongLengthAreRefusedWithTheError)
{
    Nerin::GameObject& dress = Node("Dress");
    Add<SkinnedMeshRenderer>(dress).SetMesh(m_Mesh);
    Nerin::SkinnedCloth& cloth = Add<Nerin::SkinnedCloth>(dress);
    ASSERT_EQ(cloth.GetCoefficients().size(), 4u);
    LogCapture log;
    ExpectChecks(CallScriptString("ClothScripts", "Skinned", {ObjectToScriptingObjectImpl(&cloth)}),
                 {{"count", "4"},
                  {"shorter", "none"},
                  {"null", "none"},
                  {"first", "0.25 0.05 0.5"},
                  {"velocityScale", "2"},
                  {"fading", "True"}});
    EXPECT_EQ(log.Count("Number of coefficients must match number of vertices!"), 2);
    EXPECT_EQ(cloth.GetCoefficients()[0].maxDistance, 0.25F);
    EXPECT_EQ(cloth.GetFadeTarget(), 0.0F);
}
