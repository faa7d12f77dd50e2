// The networking bindings called from C#: settings and addresses (with and without their port), view
// IDs on a server started from a script, a network view's fields, a ping's life, and the state stream:
// what a script writes compared with the python bit writer's bytes, read back, and a stream the script
// kept after its serializer returned.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const bool s_NetworkingModule = AddBindingsTestModule(&kNetworkingModule);

class NetworkBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = CreateObjectFromCode<NetworkManager>();
        m_MasterServer = CreateObjectFromCode<MasterServerInterface>();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Manager);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_MasterServer);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroySingleObject(m_MasterServer);
        DestroySingleObject(m_Manager);
    }

    // A managed BitStream wrapping the packer, as the state serializer makes it.
    static MonoObject* ManagedStream(BitstreamPacker* packer)
    {
        MonoObject* stream = mono_object_new(mono_domain_get(), GetScriptingManager().GetCommonClasses().bitStream);
        SetNativeRecordOnHolder(stream, packer);
        return stream;
    }

    NetworkManager* m_Manager = nullptr;
    MasterServerInterface* m_MasterServer = nullptr;
};
} // namespace

TEST_F(NetworkBindings, SettingsAndAddresses)
{
    ExpectChecks(CallScriptString("NetworkScripts", "Settings"),
                 {
                     // Only the facilitator's address comes with its port.
                     { "facilitator", "127.0.0.1|50005" },
                     { "facilitatorPort", "50005" },
                     { "tester", "127.0.0.2 50006" },
                     { "proxy", "127.0.0.3 50007 True relay" },
                     { "master", "127.0.0.1 50008" },
                     { "negativeRate", "-3" },
                     { "zeroRate", "0" },
                     { "minimumViewIDs", "40" },
                     { "password", "secret" },
                     { "logLevel", "Informational" },
                     { "maxConnections", "7" },
                     { "masterFields", "3 True" },
                     { "hosts", "0" },
                     { "peerType", "Disconnected" },
                     { "connections", "0" },
                     { "unassigned", "True" },
                     { "messageQueue", "True" },
                 });
    EXPECT_EQ(40, m_Manager->GetViewIDAllocator().GetMinimumAvailable());
    // Setting the tester's address reset the tester.
    ASSERT_NE(nullptr, m_Manager->GetConnectionTester());
    EXPECT_EQ(50006, m_Manager->GetConnTesterAddress().port);
}

TEST_F(NetworkBindings, ViewIDsOfAServerStartedFromAScript)
{
    LogCapture log;
    ExpectChecks(CallScriptString("NetworkScripts", "ServerViewIDs"),
                 {
                     { "server", "NoError" },
                     { "isServer", "True False Server" },
                     { "mine", "True" },
                     { "owner", "0" },
                     { "text", "AllocatedID: 1" },
                     { "equal", "False True False" },
                     { "find", "True" },
                     { "player", "0" },
                     { "connections", "0" },
                     { "time", "True" },
                     { "after", "Disconnected" },
                     { "passwordAfter", "[]" },
                 });
    EXPECT_EQ(1, log.Count("View ID AllocatedID: 1 not found during lookup"));
}

TEST_F(NetworkBindings, ConnectByGuidText)
{
    ExpectChecks(CallScriptString("NetworkScripts", "ConnectByGuid", { CreateScriptingString("12345678901234567890") }),
                 { { "connect", "NoError" }, { "useNat", "True" } });
    EXPECT_EQ(12345678901234567890ull, m_Manager->GetNatTarget().g);
}

TEST_F(NetworkBindings, ViewFieldsAndInstantiatingNothing)
{
    ExpectChecks(CallScriptString("NetworkScripts", "ViewFields"),
                 {
                     { "observed", "True" },
                     { "cleared", "True" },
                     // Modes cross without a range test.
                     { "sync", "7" },
                     { "group", "3" },
                     { "scope", "False" },
                     { "networkView", "True" },
                     { "viewID", "True" },
                     { "instantiate", "NullReferenceException" },
                 });
}

TEST_F(NetworkBindings, PingReleasedByItsScript)
{
    ExpectChecks(CallScriptString("NetworkScripts", "PingLifetime"),
                 { { "ip", "127.0.0.1" }, { "done", "False" }, { "time", "-1" }, { "released", "0" } });
}

TEST_F(NetworkBindings, StateStreamWrittenReadAndKept)
{
    BitStream written;
    {
        BitstreamPacker packer(written, false);
        MonoObject* stream = ManagedStream(&packer);
        CallScript("NetworkScripts", "WriteValues", { stream });
        SetNativeRecordOnHolder(stream, nullptr);
    }
    // The character's low byte only; a null string goes as the empty one.
    const std::vector<uint8_t> expected = RunPythonScript(std::string(NETPEER_TEST_DATA) + "/BitWriter.py", "",
                                                          [] {
                                                              const std::string lines =
                                                                  "flag 1\nu8 65\nu16 -2\nu32 70000\nf32 1.5\nstr hi\nstr \n";
                                                              return std::vector<uint8_t>(lines.begin(), lines.end());
                                                          }());
    EXPECT_EQ(expected, std::vector<uint8_t>(written.GetData(), written.GetData() + written.GetNumberOfBytesUsed()));

    BitStream input(written.GetData(), written.GetNumberOfBytesUsed());
    BitstreamPacker reader(input, true);
    MonoObject* stream = ManagedStream(&reader);
    ExpectChecks(CallScriptString("NetworkScripts", "ReadValues", { stream }),
                 {
                     { "reading", "True False" },
                     { "flag", "True" },
                     // A read keeps the character's high byte.
                     { "character", "7741" },
                     { "small", "-2" },
                     { "number", "70000" },
                     { "real", "1.5" },
                     { "text", "hi" },
                     { "none", "[]" },
                 });
    SetNativeRecordOnHolder(stream, nullptr);

    std::vector<std::pair<std::string, std::string>> raised;
    for (int i = 0; i < 11; ++i)
        raised.emplace_back("member" + std::to_string(i), "[]");
    ExpectChecks(CallScriptString("NetworkScripts", "KeptStream"), raised);
}
