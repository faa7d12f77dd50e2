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
#include "Runtime/Graphics/TexturesModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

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
    Nerin::GameObject* go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
    go->QueryTransform()->SetPosition(position);
    Track(*go);
    return *go;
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

std::vector<uint8_t> WriteStoredObject(Object& object)
{
    SerializationByteArray bytes;
    WriteObjectToVector(object, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ReadStoredObject(Object& object, const std::vector<uint8_t>& bytes, bool swap)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    if (swap)
    {
        StreamedBinaryRead<true> reader;
        CachedReader& cache = reader.Init(kFlagSwapBytes);
        cache.InitRead(cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(reader);
        cache.End();
        return !cache.IsOutOfBounds();
    }
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}

bool SafeReadStoredObject(Object& object, const TypeTree& storedTree, const std::vector<uint8_t>& bytes, bool swap)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(storedTree, 0, bytes.size(), swap ? kFlagSwapBytes : kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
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

std::string LightReferenceTempPath(const char* stem)
{
    static int s_Counter = 0;
    return testing::TempDir() + stem + "_" + std::to_string(++s_Counter) + ".txt";
}

std::vector<std::string> RunLightReference(const std::string& arguments)
{
    const std::string output = LightReferenceTempPath("light_reference");
    const std::string command = std::string("/usr/bin/python3 ") + NERIN_LIGHT_REFERENCE + " " + arguments + " " + output;
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    std::ifstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::remove(output.c_str());
    return lines;
}
