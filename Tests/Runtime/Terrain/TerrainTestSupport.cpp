#include "Tests/Runtime/Terrain/TerrainTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

void (*g_OnTerrainChange)(const TerrainChange& change) = nullptr;

namespace
{
    void RecordTerrainChange(void* receiver, int, MessageData& data)
    {
        Nerin::GameObject* go = static_cast<Transform*>(receiver)->GetGameObjectPtr();
        const TerrainChange change{go != nullptr ? go->GetInstanceID() : 0, data.data.intValue};
        ReceivedTerrainChanges().push_back(change);
        if (g_OnTerrainChange != nullptr)
            g_OnTerrainChange(change);
    }

    void RegisterRecorder()
    {
        Nerin::RegisterMessageHandler(ClassID(Transform), kTerrainChanged, &RecordTerrainChange, kTerrainChanged.parameterClassId);
    }

    const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
        new EngineTestEnvironment({&kPlayerModule, &kTerrainModule, &kWindModule}, EngineTestEnvironment::kWithMessageHandlers, &RegisterRecorder));
}

std::vector<TerrainChange>& ReceivedTerrainChanges()
{
    static std::vector<TerrainChange> s_Changes;
    return s_Changes;
}

void TerrainTest::SetUp()
{
    ReceivedTerrainChanges().clear();
    g_OnTerrainChange = nullptr;
}

void TerrainTest::TearDown()
{
    g_OnTerrainChange = nullptr;
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
        {
            if (object->IsDerivedFrom(ClassID(GameObject)))
                DestroyObjectHighLevel(object, false);
            else
                DestroySingleObject(object);
        }
    m_Objects.clear();
}

Object* TerrainTest::MakeObject(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
    object->Reset();
    m_Objects.push_back(object->GetInstanceID());
    return object;
}

Nerin::GameObject& TerrainTest::MakeGameObject(const char* name, std::vector<int> components, int instanceID)
{
    TestGameObjectDesc desc = { .name = name, .instanceID = instanceID };
    for (int classID : components)
        desc.components.push_back(Object::ClassIDToString(classID));
    Nerin::GameObject& go = ::MakeGameObject(desc);
    m_Objects.push_back(go.GetInstanceID());
    return go;
}

std::string SampleBytes(const Heightmap& heightmap)
{
    const std::vector<int16_t>& samples = heightmap.GetRawHeights();
    std::string bytes(samples.size() * 2, '\0');
    for (size_t i = 0; i < samples.size(); ++i)
    {
        bytes[2 * i] = char(uint16_t(samples[i]) & 0xFF);
        bytes[2 * i + 1] = char(uint16_t(samples[i]) >> 8);
    }
    return bytes;
}

std::vector<uint8_t> RunTerrainReference(const std::string& arguments, const std::vector<uint8_t>& input)
{
    return RunPythonScript(NERIN_TERRAIN_REFERENCE, arguments, input);
}

std::vector<std::vector<float>> ParseRows(const std::vector<uint8_t>& output)
{
    std::vector<std::vector<float>> rows;
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::vector<float> row;
        std::string word;
        while (words >> word)
            row.push_back(word == "none" ? std::nanf("") : std::strtof(word.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}
