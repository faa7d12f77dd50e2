#include "Tests/Runtime/Mesh/MeshTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::vector<std::pair<Object*, std::string>> s_Received;

template<const MessageIdentifier* kMessage>
void Record(void* receiver, int, MessageData&)
{
    s_Received.push_back({static_cast<Object*>(receiver), kMessage->messageName});
}

class MeshClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AddMeshClassesToRegistry();
        StartObjectModel(kObjectModelWithMessageHandlers, [] {
            Nerin::RegisterMessageHandler(ClassID(Mesh), kDidModifyMesh, &Record<&kDidModifyMesh>, 0);
            Nerin::RegisterMessageHandler(ClassID(Mesh), kDidModifyBounds, &Record<&kDidModifyBounds>, 0);
            Nerin::RegisterMessageHandler(ClassID(Mesh), kDidDeleteMesh, &Record<&kDidDeleteMesh>, 0);
            Nerin::RegisterMessageHandler(ClassID(Mesh), kDidModifyMeshBlendShapeCount, &Record<&kDidModifyMeshBlendShapeCount>, 0);
        });
    }
    void TearDown() override { StopObjectModel(); }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new MeshClassesEnvironment);

} // namespace

RecordingMeshUser::RecordingMeshUser(Mesh& target) : m_User(CreateObjectFromCode<Mesh>()), m_Node(m_User)
{
    target.AddObjectUser(m_Node);
}

RecordingMeshUser::~RecordingMeshUser()
{
    m_Node.RemoveFromList();
    DestroySingleObject(m_User);
}

std::vector<std::string> RecordingMeshUser::Take()
{
    std::vector<std::string> names;
    for (const auto& entry : s_Received)
        if (entry.first == m_User)
            names.push_back(entry.second);
    s_Received.erase(std::remove_if(s_Received.begin(), s_Received.end(), [&](const auto& e) { return e.first == m_User; }), s_Received.end());
    return names;
}

MeshScope::~MeshScope()
{
    for (int id : m_Objects)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroySingleObject(object);
}

Mesh* MeshScope::Make()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Track(mesh);
    return mesh;
}

std::string ScriptPath(const std::string& script)
{
    return std::string(NERIN_MESH_TEST_SCRIPTS) + "/" + script;
}

std::vector<uint8_t> RunReferenceScript(const std::string& script, const std::string& arguments, const std::vector<uint8_t>& input)
{
    return RunPythonScript(ScriptPath(script), arguments, input);
}
