#include "Tests/Runtime/Network/NetworkTestSupport.h"

#include <csignal>
#include <sched.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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

extern char** environ;

ChildProcess::ChildProcess(const std::string& testFilter, const std::vector<std::string>& extra)
{
    int out[2], in[2];
    if (pipe(out) != 0)
        return;
    if (pipe(in) != 0)
    {
        close(out[0]);
        close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=" + testFilter;
    char* argv[] = { self.data(), filter.data(), nullptr };
    std::vector<std::string> environment = extra;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv, envp.data()) != 0)
        m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(in[0]);
    m_Out = out[0];
    m_In = in[1];
    fcntl(m_Out, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess()
{
    Kill();
    if (m_Out >= 0)
        close(m_Out);
    if (m_In >= 0)
        close(m_In);
}

void ChildProcess::Kill()
{
    if (m_Pid <= 0)
        return;
    kill(m_Pid, SIGKILL);
    waitpid(m_Pid, nullptr, 0);
    m_Pid = -1;
}

const std::vector<std::string>& ChildProcess::Lines()
{
    char buffer[512];
    ssize_t got;
    while (m_Out >= 0 && (got = read(m_Out, buffer, sizeof buffer)) > 0)
        m_Pending.append(buffer, size_t(got));
    for (size_t end; (end = m_Pending.find('\n')) != std::string::npos; m_Pending.erase(0, end + 1))
        m_Lines.push_back(m_Pending.substr(0, end));
    return m_Lines;
}

bool ChildProcess::HasLine(const std::string& line)
{
    for (const std::string& l : Lines())
        if (l == line)
            return true;
    return false;
}

void ChildProcess::Send(const std::string& line)
{
    const std::string text = line + "\n";
    if (m_In >= 0)
        (void)!write(m_In, text.data(), text.size());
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
    const pid_t child = fork();
    if (child == 0)
    {
        if (unshare(CLONE_NEWNET) != 0)
            _exit(100);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}
