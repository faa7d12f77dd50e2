#include "Tests/Runtime/Camera/Lighting/LightTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
const ::testing::Environment* const s_LightEnvironment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kTexturesModule, &kCameraModule, &kLightsModule}, EngineTestEnvironment::kWithMessageHandlers));
}

void LightTest::SetUp()
{
    LightManager::CleanupClass();
    LightManager::InitializeClass();
}

void LightTest::TearDown()
{
    for (int id : m_Objects)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroyObjectHighLevel(object, true);
    m_Objects.clear();
    LightManager::CleanupClass();
}

Nerin::GameObject& LightTest::MakeGameObject(const char* name, const Vector3f& position)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = name, .position = position });
    Track(go);
    return go;
}

Light& LightTest::MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation)
{
    Nerin::GameObject& go = MakeGameObject("Light", position);
    go.QueryTransform()->SetRotation(rotation);
    Light& light = *static_cast<Light*>(AddComponent(go, ClassID(Light), nullptr, nullptr));
    light.SetType(type);
    return light;
}

Camera& LightTest::MakeCamera(const Vector3f& position, const Quaternionf& rotation)
{
    Nerin::GameObject& go = MakeGameObject("Camera", position);
    go.QueryTransform()->SetRotation(rotation);
    return *static_cast<Camera*>(AddComponent(go, ClassID(Camera), nullptr, nullptr));
}

TypeTree* FindTypeTreeChild(TypeTree& tree, const char* name)
{
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

TypeTree& ArrayElementType(TypeTree& vector)
{
    TypeTree& array = vector.m_Children.front();
    return *std::next(array.m_Children.begin());
}

std::vector<std::string> RunLightReference(const std::string& command, const std::string& input)
{
    PythonScriptRun run;
    std::string arguments = command;
    if (!input.empty())
    {
        run.Write("input.txt", input);
        arguments += " " + run.Argument("input.txt");
    }
    EXPECT_TRUE(run.Run(NERIN_LIGHT_REFERENCE, arguments + " " + run.Argument("output.txt")));
    return run.ReadLines("output.txt");
}
