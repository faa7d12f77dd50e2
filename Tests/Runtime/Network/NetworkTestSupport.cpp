#include "Tests/Runtime/Network/NetworkTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::vector<std::string> s_Events;
const char* s_Side = "";
Nerin::GameObject* s_Listener = nullptr;

void Record(void*, int messageID, MessageData& data)
{
    std::string entry = std::string(s_Side) + ":" + Nerin::GetMessageHandler().MessageIDToName(messageID);
    if (data.type == kMessageParamInt)
        entry += ":" + std::to_string(data.data.intValue);
    s_Events.push_back(entry);
}
}

void RegisterNetworkMessageRecorders()
{
    for (const MessageIdentifier* message : { &kServerInitialized, &kPlayerConnected, &kPlayerDisconnected,
                                              &kDisconnectedFromServer, &kConnectionAttemptFailed, &kMasterServerEvent,
                                              &kMasterServerConnectionAttemptFailed, &kDisconnectedFromMasterServer })
        Nerin::RegisterMessageHandler(ClassID(Transform), *message, &Record, kMessageParamInt);
    Nerin::RegisterMessageHandler(ClassID(Transform), kConnectedToServer, &Record, kMessageParamNone);
}

std::vector<std::string>& NetworkEvents()
{
    return s_Events;
}

void SetRecordingSide(const char* side)
{
    s_Side = side;
}

int CountNetworkEvents(const std::string& entry)
{
    int n = 0;
    for (const std::string& e : s_Events)
        n += e == entry;
    return n;
}

void CreateListener()
{
    s_Listener = CreateGameObject("Listener", "Transform", nullptr);
    s_Events.clear();
}

void DestroyListener()
{
    if (s_Listener)
        DestroyObjectHighLevel(s_Listener);
    s_Listener = nullptr;
}

NetworkManager* MakeManager()
{
    return CreateObjectFromCode<NetworkManager>();
}

void DestroyManager(NetworkManager* manager)
{
    if (manager)
        DestroySingleObject(manager);
}

bool PumpUntil(std::initializer_list<Pumped> managers, const std::function<bool()>& done, unsigned timeoutMs)
{
    const uint64_t end = PeerGetTime() + timeoutMs;
    for (;;)
    {
        for (const Pumped& p : managers)
        {
            SetRecordingSide(p.side);
            p.manager->NetworkUpdate();
        }
        SetRecordingSide("");
        if (done())
            return true;
        if (PeerGetTime() >= end)
            return false;
        PeerSleep(2);
    }
}

std::vector<uint8_t> BuildBits(const std::string& lines)
{
    return RunPythonScript(std::string(NETPEER_TEST_DATA) + "/BitWriter.py", "",
                           std::vector<uint8_t>(lines.begin(), lines.end()));
}

SystemAddress Loopback(uint16_t port)
{
    SystemAddress a;
    a.SetBinaryAddress("127.0.0.1");
    a.port = port;
    return a;
}

ChildTestRun::ChildTestRun(const std::string& testFilter, const std::vector<std::string>& environment)
{
    ChildProgram program;
    program.arguments = { "/proc/self/exe", "--gtest_filter=" + testFilter };
    program.environment = environment;
    program.inputPipe = true;
    program.timeoutSeconds = 300;
    m_Child.Start(program);
}

void ChildTestRun::Kill()
{
    m_Child.Stop(SIGKILL, 0);
}

const std::vector<std::string>& ChildTestRun::Lines()
{
    const std::string output = m_Child.Output();
    for (size_t end; (end = output.find('\n', m_Read)) != std::string::npos; m_Read = end + 1)
        m_Lines.push_back(output.substr(m_Read, end - m_Read));
    return m_Lines;
}

bool ChildTestRun::HasLine(const std::string& line)
{
    for (const std::string& l : Lines())
        if (l == line)
            return true;
    return false;
}

void ChildTestRun::Send(const std::string& line)
{
    m_Child.WriteInput(line + "\n");
}

bool ReadParentLine(std::string& line)
{
    static std::string pending;
    static bool nonBlocking = false;
    if (!nonBlocking)
    {
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        nonBlocking = true;
    }
    char buffer[256];
    ssize_t got;
    while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
        pending.append(buffer, size_t(got));
    const size_t end = pending.find('\n');
    if (end == std::string::npos)
        return false;
    line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return true;
}

int RunInOwnNetworkNamespace(const std::function<int()>& body)
{
    const int status = RunInChild([&body] { return unshare(CLONE_NEWNET) != 0 ? 100 : body(); });
    if (status == -1)
        return -2;
    return status == 100 ? -1 : status;
}
