#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/PersistentManager/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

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
    char inputPath[] = "/tmp/nerin_mesh_inputXXXXXX";
    const int fd = mkstemp(inputPath);
    if (fd >= 0)
    {
        if (!input.empty() && write(fd, input.data(), input.size()) != ssize_t(input.size()))
            ADD_FAILURE() << "could not write the script input";
        close(fd);
    }
    const std::string command = "/usr/bin/python3 " + ScriptPath(script) + " " + arguments + " < " + inputPath;
    std::vector<uint8_t> output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "could not run " << command;
        return output;
    }
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.insert(output.end(), buffer, buffer + got);
    const int status = pclose(pipe);
    unlink(inputPath);
    EXPECT_EQ(0, status) << command;
    return output;
}

std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t flags)
{
    SerializationByteArray bytes;
    WriteObjectToVector(object, bytes, TransferInstructionFlags(flags));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    size_t end;
    bool outOfBounds;
    if (swap)
    {
        StreamedBinaryRead<true> reader;
        CachedReader& cache = reader.Init(TransferInstructionFlags(flags | kFlagSwapBytes));
        cache.InitRead(cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(reader);
        outOfBounds = cache.IsOutOfBounds();
        end = cache.End();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(TransferInstructionFlags(flags));
        cache.InitRead(cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(reader);
        outOfBounds = cache.IsOutOfBounds();
        end = cache.End();
    }
    return !outOfBounds && end == bytes.size();
}

bool SafeReadObjectBytes(Object& object, const TypeTree& stored, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored, 0, bytes.size(), TransferInstructionFlags(flags | (swap ? uint32_t(kFlagSwapBytes) : 0u)));
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    const bool outOfBounds = cache.IsOutOfBounds();
    cache.End();
    return !outOfBounds;
}
